// The assignment's sentence records: ruby HTML with its patterns and joins,
// escaping, the sentence limit, the result texts, the decoding checks and the
// pages built from the TRANSRUBI settings.
#include "assignTranInfo.h"

#include "dataAppParam.h"
#include "engineAccess.h"
#include "platform/codepage.h"
#include "platform/literal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

namespace {

// Checks sentence records from their making to the HTML page. Records are built by hand with
// record() and added through AddEquiv, or come out of a decoded table or a scripted engine;
// AppendRubyHtml then turns them into text that is converted back to UTF-8 for comparison. Two
// ways of counting meet here: a decoded table and the engine's answers give byte positions in
// CP932 text, while the stored records give wide character positions. A build that fails has to
// leave the target info without records.
std::u16string u(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }
std::string utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

DassignTranEquiv record(std::initializer_list<std::pair<int, int>> src, std::initializer_list<std::pair<int, int>> trs)
{
    // The two lists share one array: source ranges come first and translation ranges follow at
    // index nSrc. record({{4, 3}}, {{0, 2}}) puts (4,3) in range[0] and (0,2) in range[1]. The
    // caller keeps the total within what the array holds.
    DassignTranEquiv r;
    r.nSrc = uint16_t(src.size());
    r.nTrs = uint16_t(trs.size());
    int i = 0;
    for (auto [s, l] : src)
        r.range[i++] = {uint16_t(s), uint16_t(l)};
    // The index runs on from the source loop; starting again at 0 would overwrite the source
    // ranges.
    for (auto [s, l] : trs)
        r.range[i++] = {uint16_t(s), uint16_t(l)};
    return r;
}

TEST(AssignTranRuby, TranslationRangesThatDoNotTouchAreJoinedWithWaveDash)
{
    // Joining depends on whether one range ends where the next begins. (3,2) ends at 5, so (6,1)
    // leaves a gap and gets the wave dash, while (5,1) touches and is appended directly. Ranges
    // are put in order of start first, so the reversed pair gives the same text, and the second
    // range at start 3 adds nothing.
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, int>> trs;
        const char* ruby;
    };
    // Translation "あいうえおかきく": (3,2) is えお, (6,1) is き, (5,1) is か.
    const Case cases[] = {
        {"apart", {{3, 2}, {6, 1}}, "えお～き"},
        {"apart, given in reverse", {{6, 1}, {3, 2}}, "えお～き"},
        {"touching", {{3, 2}, {5, 1}}, "えおか"},
        {"the same start once", {{3, 2}, {3, 1}}, "えお"},
        {"one range", {{0, 2}}, "あい"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new info for each case, since they share source start 0 and a start already held is
        // refused.
        CassignTranEquivInfo info;
        info.m_strSource = u("keep in mind");
        info.m_strTranslation = u("あいうえおかきく");
        ASSERT_TRUE(info.AddEquiv(record({{0, 4}}, c.trs)));
        std::u16string out;
        // This alignment adds no &nbsp; around the ruby, so the expected text is the joined ranges
        // alone.
        ASSERT_TRUE(info.AppendRubyHtml(out, ASSIGN_ALIGN_DISTRIBUTE));
        EXPECT_EQ(utf8(out), std::string("<DIV><RUBY class=\"MRHTML_RUBY\"><RB>keep<RT>") + c.ruby +
                                 "</RUBY> in mind</DIV>");
    }
}

TEST(AssignTranRuby, EachAlignmentHasItsPatternAndPlainTextStaysBetween)
{
    CassignTranEquivInfo info;
    info.m_strSource = u("The dog runs.");
    info.m_strTranslation = u("犬が走る。");
    // The later word is added first; the output must still follow the source order, "dog" before
    // "runs".
    ASSERT_TRUE(info.AddEquiv(record({{8, 4}}, {{2, 2}})));
    ASSERT_TRUE(info.AddEquiv(record({{4, 3}}, {{0, 1}})));
    // A second record at a start already held is not taken.
    EXPECT_FALSE(info.AddEquiv(record({{4, 2}}, {{1, 1}})));
    // The alignment decides where the padding goes: 0 after the ruby text, 1 on both sides, 2
    // before it, 3 nowhere. 7 has no pattern of its own and gets that of 0.
    const std::pair<int, const char*> cases[] = {
        {0, "<RT>犬&nbsp;</RUBY>"}, {1, "<RT>&nbsp;犬&nbsp;</RUBY>"}, {2, "<RT>&nbsp;犬</RUBY>"},
        {3, "<RT>犬</RUBY>"}, {7, "<RT>犬&nbsp;</RUBY>"}};
    for (auto [align, part] : cases) {
        SCOPED_TRACE(align);
        std::u16string out;
        ASSERT_TRUE(info.AppendRubyHtml(out, align));
        const std::string html = utf8(out);
        // rfind with position 0 can match only at the very start, so this is a prefix check.
        EXPECT_EQ(html.rfind("<DIV>The <RUBY", 0), 0u) << html;
        EXPECT_NE(html.find(std::string("<RB>dog") + part), std::string::npos) << html;
        EXPECT_NE(html.find("<RB>runs"), std::string::npos) << html;
        // ".</DIV>" is seven characters long: the full stop after "runs" lies outside the records
        // and is copied as plain text.
        EXPECT_EQ(html.substr(html.size() - 7), ".</DIV>");
    }
    // With no records there is no ruby to write, and the call reports false.
    CassignTranEquivInfo empty;
    std::u16string out;
    EXPECT_FALSE(empty.AppendRubyHtml(out, 0));
}

TEST(AssignTranRuby, EveryTextOfTheDocumentIsEscaped)
{
    CassignTranEquivInfo info;
    info.m_strSource = u("Tom & “Jerry” <script>alert(1)</script>");
    info.m_strTranslation = u("トム<b>と</b>");
    ASSERT_TRUE(info.AddEquiv(record({{0, 3}}, {{0, 11}})));
    std::u16string out;
    ASSERT_TRUE(info.AppendRubyHtml(out, 0));
    const std::string html = utf8(out);
    // Tags in the source outside a record and tags inside the ruby text take different paths
    // through the output, so both are looked for.
    EXPECT_EQ(html.find("<script"), std::string::npos) << html;
    EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
    EXPECT_NE(html.find(" &amp; “Jerry” &lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find("<RT>トム&lt;b&gt;と&lt;/b&gt;&nbsp;"), std::string::npos) << html;
    // This variant replaces the angle brackets and leaves the ampersand alone, unlike escapeHtml
    // below.
    EXPECT_EQ(std::string(escapeHtmlBrackets("a<b>&").GetString()), "a&lt;b&gt;&");
    // CP932 text: a trail byte that looks like an ASCII bracket stays as it is.
    EXPECT_EQ(escapeHtml(J("ソ<表>&")), J("ソ&lt;表&gt;&amp;"));
}

// The count is last - first + 1, so 3..7 is five sentences and fits a limit of 5, while 3..8 is
// six and does not. A limit of 0 works as 1, and one above 100 works as 100, which is also the
// number the message then names. An empty message means that the selection is accepted.
TEST(AssignTranLimit, MaxSentNumTakesThatManyAndCapsAtOneHundred)
{
    const CString many = J("選択している文が多すぎます。訳振り可能な文は%d文までです。").c_str();
    auto tooMany = [&](int n) {
        CString s;
        s.Format(many.GetString(), n);
        return std::string(s.GetString());
    };
    // A limit of one has its own wording without a number, whether it was set as 1 or came from 0.
    const std::string single = J("複数の文は訳振りできません。");
    struct Case {
        int max, first, last;
        std::string expect;
    };
    const Case cases[] = {
        {5, 3, 7, ""},            {5, 3, 8, tooMany(5)},      {0, 1, 1, single},  {1, 4, 4, ""},
        {1, 4, 5, single},        {150, 1, 100, ""},          {150, 1, 101, tooMany(100)},
        {100, 1, 101, tooMany(100)}, {2, 1, 2, ""},          {2, 1, 3, tooMany(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + ": " + std::to_string(c.first) + ".." + std::to_string(c.last));
        EXPECT_EQ(std::string(assignTranLimitMessage(c.first, c.last, c.max).GetString()), c.expect);
    }
}

TEST(AssignTranResult, CodesHaveTheirTexts)
{
    // The last three codes have no text of their own and must give an empty string.
    const std::pair<int, const char*> cases[] = {{0, "訳振り処理が正常に終了しました。"},
                                                 {-1, "訳振り処理対象の原文が空です。"},
                                                 {-6, "対訳情報の生成に失敗しました。"},
                                                 {-11, "訳振り処理を中止しました。"},
                                                 {-12, "翻訳エンジンが使用中です。"},
                                                 {-14, "エラーが発生しました。"},
                                                 {-15, ""},
                                                 {1, ""},
                                                 {-104, ""}};
    for (auto [code, text] : cases)
        EXPECT_EQ(std::string(assignTranResultText(code).GetString()), J(text)) << code;
}

TEST(AssignTranDecode, ByteRangesBecomeWideCharacterRanges)
{
    // In CP932 the two kanji take bytes 0 to 3, the space byte 4 and "cat" bytes 5 to 7. Bytes
    // (5,3) are therefore characters (3,3), and (2,2) is the second kanji, (1,1). (6,3) would end
    // at byte 9 of 8 and is refused, as is a negative start.
    const std::string text = J("日本 cat");
    uint16_t s = 0, l = 0;
    ASSERT_TRUE(assignTranWideRange(text, 5, 3, &s, &l));
    EXPECT_EQ(s, 3);
    EXPECT_EQ(l, 3);
    ASSERT_TRUE(assignTranWideRange(text, 2, 2, &s, &l));
    EXPECT_EQ(s, 1);
    EXPECT_EQ(l, 1);
    EXPECT_FALSE(assignTranWideRange(text, 6, 3, &s, &l));
    EXPECT_FALSE(assignTranWideRange(text, -1, 1, &s, &l));
}

// A decoded table made by hand: "The dog runs." / "犬が走る。".
CassignTranDecoded decodedSample()
{
    CassignTranDecoded d;
    d.m_source = "The dog runs.";
    d.m_translation = J("犬が走る。");
    // Byte ranges: (4,3) is "dog", (0,2) 犬, (8,4) "runs" and (4,4) 走る, since each Japanese
    // character takes two bytes.
    d.m_ranges = {{4, 3}, {0, 2}, {8, 4}, {4, 4}};
    // value[0] is the index of the element's first range, value[1] its number of source ranges and
    // value[2] its number of translation ranges, which follow the source ones. The second element
    // starts at index 2 and so pairs "runs" with 走る. The third takes ranges 0 and 1 as source and
    // 2 and 3 as translation.
    d.m_elements = {{{0, 1, 1, 1, 0, 0, 1}}, {{2, 1, 1, 2, 0, 0, 1}}, {{0, 2, 2, 0, 2, 0, -1}}};
    return d;
}

TEST(AssignTranDecode, ElementsGiveRecordsAndInconsistentTablesGiveNone)
{
    CassignTranEquivInfo info;
    ASSERT_TRUE(assignTranBuildFromTranslateInfo(decodedSample(), TRUE, &info));
    ASSERT_EQ(info.m_equivs.size(), 2u);
    std::u16string out;
    ASSERT_TRUE(info.AppendRubyHtml(out, 3));
    EXPECT_EQ(utf8(out), "<DIV>The <RUBY class=\"MRHTML_RUBY\"><RB>dog<RT>犬</RUBY> "
                         "<RUBY class=\"MRHTML_RUBY\"><RB>runs<RT>走る</RUBY>.</DIV>");
    // JE takes the phrase element (with children) too, whose ranges run past the translation: refused.
    CassignTranEquivInfo je;
    // The third element reads (8,4) as a translation range; it ends at byte 12, but the
    // translation has 10 bytes.
    EXPECT_FALSE(assignTranBuildFromTranslateInfo(decodedSample(), FALSE, &je));

    struct Case {
        const char* name;
        std::function<void(CassignTranDecoded&)> spoil;
    };
    // Each entry breaks one thing in a sound table. Index 3 is itself valid, but the element needs
    // ranges 3 and 4 and the table ends at 3. In the count case one source range plus ten
    // translation ranges makes eleven.
    const Case cases[] = {
        {"range index past the table", [](CassignTranDecoded& d) { d.m_elements[1].value[0] = 3; }},
        {"negative range index", [](CassignTranDecoded& d) { d.m_elements[1].value[0] = -2; }},
        {"source range past the text", [](CassignTranDecoded& d) { d.m_ranges[2] = {10, 9}; }},
        {"translation range past the text", [](CassignTranDecoded& d) { d.m_ranges[1] = {0, 40}; }},
        {"more than ten ranges", [](CassignTranDecoded& d) { d.m_elements[0].value[2] = 10; }},
        {"no usable element", [](CassignTranDecoded& d) { d.m_elements.resize(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CassignTranDecoded d = decodedSample();
        c.spoil(d);
        CassignTranEquivInfo none;
        EXPECT_FALSE(assignTranBuildFromTranslateInfo(d, TRUE, &none));
        // The first element is still good in several of these cases, so this shows that a build is
        // all or nothing.
        EXPECT_TRUE(none.m_equivs.empty());
    }
}

TEST(AssignTranDecode, ShortOrForeignInformationDecodesToNothing)
{
    // One object takes the four calls in turn, and none of the refused inputs may leave elements
    // behind in it.
    CassignTranDecoded d;
    EXPECT_FALSE(d.Decode(nullptr, 0, TRUE));
    EXPECT_FALSE(d.Decode("EGINFO", 6, TRUE));
    const std::string junk(200, '\x7f');
    EXPECT_FALSE(d.Decode(junk.data(), int(junk.size()), TRUE));
    EXPECT_FALSE(d.Decode(junk.data(), int(junk.size()), FALSE));
    EXPECT_TRUE(d.m_elements.empty());
}

// An engine that answers request 14 from a table of byte positions.
class EquivEngine : public CengineAccessBase {
public:
    std::map<int, DassignTranEquiv> answers;
    // Starts count from 0, so -1 matches no request and switches the failure off.
    int failAt = -1;
    std::vector<int> asked;
    BOOL Request(int type, CengineAccessParam* param) override
    {
        if (type != eRequestTypeGetEquiv)
            return FALSE;
        const int start = param->GetEquivStart();
        asked.push_back(start);
        // Tested before the table, so a position can be made to fail although it has an answer.
        if (start == failAt) {
            m_resultCode = -104;
            return FALSE;
        }
        auto it = answers.find(start);
        if (it == answers.end()) {
            // The builder tells "nothing here, go on" from a real failure by this result code, as
            // both return FALSE.
            m_resultCode = ENGINE_ERR_NO_EQUIV;
            return FALSE;
        }
        // The param gets the address of the map's own entry, which std::map keeps in place while
        // other entries are added.
        param->SetEquivResult(&it->second, 0);
        return TRUE;
    }
    int GetEngineType() const override { return ENGINE_TYPE_SINGLE; }
};

TEST(AssignTranDecode, EquivalentsAreAskedByteByByteAndSkipWhatTheyCover)
{
    CassignTranDecoded d = decodedSample();
    EquivEngine engine;
    engine.answers[4] = record({{4, 3}}, {{0, 2}});
    engine.answers[8] = record({{8, 4}}, {{4, 4}});
    engine.answers[12] = record({{12, 1}}, {});  // no translation: not taken
    CassignTranEquivInfo info;
    ASSERT_TRUE(assignTranBuildFromEquivs(&engine, d, &info));
    // Bytes 0 to 3 have no answer and are passed one at a time. The record at 4 covers 4 to 6, so
    // 7 is next; the one at 8 covers 8 to 11, so 12 is next, the last of the 13 source bytes.
    EXPECT_EQ(engine.asked, (std::vector<int>{0, 1, 2, 3, 4, 7, 8, 12}));
    ASSERT_EQ(info.m_equivs.size(), 2u);
    EXPECT_EQ(info.m_equivs.at(4).range[1].start, 0);
    EXPECT_EQ(info.m_equivs.at(4).range[1].length, 1);  // "犬" is one wide character

    // Another failure than "no equivalent" discards what was gathered.
    engine.failAt = 8;
    // Shared by the three failing builds below. In each the record at 4 has been answered before
    // the trouble at 8, and it must not remain.
    CassignTranEquivInfo none;
    EXPECT_FALSE(assignTranBuildFromEquivs(&engine, d, &none));
    // So does a record that claims more than the text holds or than ten ranges.
    engine.failAt = -1;
    engine.answers[8] = record({{8, 30}}, {{4, 4}});
    EXPECT_FALSE(assignTranBuildFromEquivs(&engine, d, &none));
    DassignTranEquiv wide = record({{8, 4}}, {{4, 4}});
    // Only the count is raised, to eleven ranges with the source one, so it has to be checked
    // before the ranges are read.
    wide.nTrs = 10;
    engine.answers[8] = wide;
    EXPECT_FALSE(assignTranBuildFromEquivs(&engine, d, &none));
    EXPECT_TRUE(none.m_equivs.empty());
}

TEST(AssignTranPage, StyleSheetAndPageFollowTheSettings)
{
    // The line height is the sum of the two font heights without their signs: 16 + 10 = 26. The
    // ruby face name loses the brace and the bracket, which would otherwise end the CSS block or
    // open a tag.
    DdataAppParamRubi rubi;
    std::strcpy(rubi.m_lfOrgFont.lfFaceName, J("ＭＳ 明朝").c_str());
    rubi.m_lfOrgFont.lfHeight = -16;
    rubi.m_nOrgFontSize = 12;
    rubi.m_crOrgFont = RGB(1, 2, 3);
    std::strcpy(rubi.m_lfRubiFont.lfFaceName, "Noto}<Sans");
    rubi.m_lfRubiFont.lfHeight = 10;
    rubi.m_nRubiFontSize = 7;
    rubi.m_crRubiFont = RGB(0, 0, 255);
    rubi.m_nRubiPos = 1;
    EXPECT_EQ(assignTranStyleSheet(rubi),
              J("BODY { font-size: 12pt; font-family: ＭＳ 明朝; color: rgb(1, 2, 3);} \n"
                "RUBY { ruby-align: center;} \n"
                "RT { font-size: 7pt; font-family: NotoSans; color: rgb(0, 0, 255);vertical-align:sub;} \n"
                "DIV { line-height: 26pt;} \n"));
    // A position outside the known ones gives an empty ruby-align value; the pages below are still
    // built with it.
    rubi.m_nRubiPos = 9;
    EXPECT_NE(assignTranStyleSheet(rubi).find("RUBY { ruby-align: ;}"), std::string::npos);

    std::vector<CassignTranEquivInfo> infos(3);
    for (auto& info : infos) {
        // The percent sign must reach the page unchanged, so sentence text cannot be used as a
        // format string.
        info.m_strSource = u("100% “sure”");
        info.m_strTranslation = u("確か");
        info.AddEquiv(record({{5, 6}}, {{0, 2}}));
    }
    const std::string page = assignTranResultPage(infos, rubi);
    EXPECT_NE(page.find("charset=Shift_JIS"), std::string::npos);
    EXPECT_NE(page.find("background-color: #eeeeee"), std::string::npos);
    size_t hr = 0;
    for (size_t at = page.find("<hr>"); at != std::string::npos; at = page.find("<hr>", at + 1))
        ++hr;
    // Three sentences give two rules: they stand between sentences, not after the last.
    EXPECT_EQ(hr, 2u);
    // The page is CP932, so the expected part is converted before the search. The &nbsp; after the
    // ruby is the pattern of alignment 0, which position 9 falls back to.
    EXPECT_NE(page.find(platform::utf8ToCp932("<DIV>100% <RUBY class=\"MRHTML_RUBY\"><RB>“sure”<RT>確か&nbsp;</RUBY></DIV>")),
              std::string::npos);
    const std::string message = assignTranMessagePage("<i>&");
    EXPECT_NE(message.find("<td>&lt;i&gt;&amp;</td>"), std::string::npos);
}

}  // namespace
