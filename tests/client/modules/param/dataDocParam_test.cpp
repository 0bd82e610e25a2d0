// Document parameters of both directions: defaults, stores, pair-file blocks,
// summaries, the requests of ApplyMode, the dictionary block and repair.
#include "appParamFixture.h"
#include "recordingEngine.h"
#include "testFiles.h"

#include "dataDocParamEJ.h"
#include "dataDocParamJE.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Exercises the parameters a document carries for each translation direction, CdataDocParamEJ and
// CdataDocParamJE, built on application parameters made anew for each test. Settings travel by
// three routes: the registry, style files and the binary blocks of a pair file, and most round
// trips read into a second object so that leftovers cannot pass for loaded values. RecordingEngine
// stands in for the translation engine, keeps the requests it gets and refuses dictionaries on
// demand, which drives the repair of the dictionary list. CmsgApi records messages and takes
// queued answers, so an answer has to be queued before the call that asks.
class DocParamTest : public AppParamFixture {
protected:
    void SetUp() override
    {
        AppParamFixture::SetUp();
        // The message record is static and outlasts a single test, so it is emptied here as well
        // as switched to unattended use.
        CmsgApi::SetInteractive(false);
        CmsgApi::ClearRecorded();
        m_app = initParam();
    }
    std::string style(int dir, const char* name) { return m_app->GetUserStylePath(dir).str() + name; }
    // A user dictionary file of a direction; returns its path without extension.
    std::string makeDict(int dir, const char* title)
    {
        const std::string path = m_app->GetUserSubPath(dir).str() + title;
        // Direction 0 gets .udc and any other value .jdc. Callers receive the path without the
        // suffix because dictionary entries hold it in that form.
        writeRaw(path + (dir ? ".jdc" : ".udc"), "dict\n");
        return path;
    }
    std::unique_ptr<CdataAppParam> m_app;
};

TEST_F(DocParamTest, NewDocumentsStartFromTheBuiltInDefaults)
{
    CdataDocParamEJ ej(m_app.get(), nullptr);
    EXPECT_EQ(ej.m_nTMSrchExact, 1);
    EXPECT_EQ(ej.m_nTMSrchNear, 0);
    EXPECT_EQ(ej.m_nTMSrchPattern, 0);
    EXPECT_EQ(ej.m_nTMSrchKelmo, 1);
    EXPECT_EQ(ej.GetUseTM(), 1);
    EXPECT_EQ(ej.m_mode.m_nNakaguro, 1);
    EXPECT_EQ(ej.m_mode.m_nCompound, 1);
    EXPECT_EQ(ej.m_mode.m_nUp + ej.m_mode.m_nLong + ej.m_mode.m_nMeirei + ej.m_mode.m_nDesumasu
                  + ej.m_mode.m_nProperNoun + ej.m_mode.m_nApostropheS,
              0);
    // The first index picks a group of rules and the second a rule within it. The stored value is
    // the displayed text itself, so a change of wording also changes what is saved.
    EXPECT_EQ(ej.m_specList[0][0].str(), J("<< 辞書の訳 >>"));
    EXPECT_EQ(ej.m_specList[4][0].str(), J("辞書登録のまま"));
    EXPECT_EQ(ej.m_specList[4][1].str(), J("・（全角中点）"));
    EXPECT_EQ(ej.m_specList[5][0].str(), J("<< 自動変換 >>"));
    EXPECT_EQ(ej.m_specList[5][2].str(), J("。 (句点)"));
    EXPECT_EQ(ej.m_specList[5][3].str(), J("、 (読点)"));

    CdataDocParamJE je(m_app.get(), nullptr);
    EXPECT_EQ(je.GetUseTM(), 0);
    EXPECT_EQ(je.m_mode.m_nSyugo, 1);
    EXPECT_EQ(je.m_mode.m_nSyugoIndex, 1);
    EXPECT_EQ(je.m_mode.m_nSiteiru, 1);
    EXPECT_EQ(je.m_mode.m_nMokutekiIndex, 1);
    EXPECT_EQ(je.m_mode.m_nNotShort, 0);
    EXPECT_EQ(je.m_mode.m_nUnknownRoman, 0);
    // For this direction the list is flat, one string for each rule, where the other direction has
    // a list of lists.
    EXPECT_EQ(je.m_specList, std::vector<CString>{CString("auto")});
}

TEST_F(DocParamTest, TMAndSpellBlocksRoundTripAndRefuseWithoutMarker)
{
    CdataDocParamEJ p(m_app.get(), nullptr);
    BYTE block[12];
    // The block is three 32-bit words: the marker -1, the search flags and a last word. 0x15 is 1
    // + 4 + 16, which turns on exact, pattern and Kelmo search and leaves out near search, whose
    // flag is 2.
    PutBlockWord(block, 0, -1);
    PutBlockWord(block, 1, 0x15);
    PutBlockWord(block, 2, 0);
    EXPECT_EQ(p.ReadTMBlock(block, 12), 1);
    EXPECT_TRUE(p.m_nTMSrchExact && p.m_nTMSrchPattern && p.m_nTMSrchKelmo);
    EXPECT_FALSE(p.m_nTMSrchNear || p.m_nOptTranUseTM);
    BYTE out[12];
    int length = 0;
    p.WriteTMBlock(out, &length);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(memcmp(block, out, 12), 0);

    EXPECT_EQ(p.ReadTMBlock(block, 4), 1);  // the marker alone changes nothing
    // The value set by the earlier full read is still there, so a block that ends after its marker
    // is accepted without resetting the switches.
    EXPECT_TRUE(p.m_nTMSrchExact);
    // With the first word no longer -1, both the TM reader and the spell reader refuse the block
    // although its length is right.
    PutBlockWord(block, 0, 0);
    EXPECT_EQ(p.ReadTMBlock(block, 12), 0);
    EXPECT_EQ(p.ReadSpellBlock(block, 12), 0);

    p.m_nSpellCheck = 1;
    p.m_nSyntaxLevel = 7;
    p.WriteSpellBlock(out, &length);
    CdataDocParamEJ q(m_app.get(), nullptr);
    EXPECT_EQ(q.ReadSpellBlock(out, length), 1);
    EXPECT_EQ(q.m_nSpellCheck, 1);
    EXPECT_EQ(q.m_nSyntaxLevel, 7);
}

TEST_F(DocParamTest, EJModeBlockRoundTripsAndStopsWhereItSays)
{
    CdataDocParamEJ p(m_app.get(), nullptr);
    // The two zeros fall on the middle dot and compound switches, the ones that start at 1, and
    // the other six are set to 1. Every switch is thus the opposite of its default, and one that
    // was not carried over would show.
    p.m_mode = {1, 1, 1, 1, 0, 1, 0, 1};
    p.m_nTMSrchNear = 1;
    p.m_nOptTranUseTM = 0;
    p.m_dictInfo.m_nUseLearnDic = 1;
    BYTE block[60] = {};
    int length = 0;
    EXPECT_TRUE(p.WriteModeBlock(block, &length));
    // 52 bytes are 13 words of 4 bytes. The buffer is larger so that a longer length can be tried
    // further down.
    EXPECT_EQ(length, 52);
    CdataDocParamEJ q(m_app.get(), nullptr);
    EXPECT_TRUE(q.ReadModeBlock(block, length, 0));
    EXPECT_EQ(q.m_mode.m_nUp, 1);
    EXPECT_EQ(q.m_mode.m_nNakaguro, 0);
    EXPECT_EQ(q.m_mode.m_nProperNoun, 1);
    EXPECT_EQ(q.m_mode.m_nCompound, 0);
    EXPECT_EQ(q.m_mode.m_nApostropheS, 1);
    EXPECT_EQ(q.m_nTMSrchExact, 1);
    // A search switch read from this block holds its flag bit, not 1: near search was written as 1
    // and comes back as 2, Kelmo as 0x10. Code that uses these fields has to test for non-zero and
    // not compare with 1.
    EXPECT_EQ(q.m_nTMSrchNear, 2);
    EXPECT_EQ(q.m_nTMSrchKelmo, 0x10);
    EXPECT_EQ(q.m_nOptTranUseTM, 0);
    EXPECT_EQ(q.m_dictInfo.m_nUseLearnDic, 1);

    CdataDocParamEJ r(m_app.get(), nullptr);
    // A -1 in word 8 ends the block early. The read still succeeds, and the settings stored from
    // there on keep the defaults of the new object: proper noun 0, compound 1, use of the TM 1.
    PutBlockWord(block, 8, -1);
    EXPECT_TRUE(r.ReadModeBlock(block, length, 0));
    EXPECT_EQ(r.m_mode.m_nProperNoun, 0);
    EXPECT_EQ(r.m_mode.m_nCompound, 1);
    EXPECT_EQ(r.m_nOptTranUseTM, 1);
    PutBlockWord(block, 8, 0);
    // The claimed length is 56 where 52 was written, and word 8 holds 0 instead of the end mark,
    // so the block is refused. The array has 60 bytes, so the claim stays inside it.
    EXPECT_FALSE(r.ReadModeBlock(block, 56, 0));
}

TEST_F(DocParamTest, SettingsRoundTripThroughRegistryAndStyleFile)
{
    CdataDocParamEJ p(m_app.get(), nullptr);
    p.m_mode.m_nDesumasu = 1;
    p.m_nTMSrchPattern = 1;
    p.m_nSyntaxLevel = 2;
    p.m_specList[0][2] = "mine";
    const std::string file = style(0, "Mine.ini");
    p.WriteSettings(file.c_str(), 1, nullptr);
    // A null file name means the registry, for writing as well as for reading.
    p.WriteSettings(nullptr, 1, nullptr);
    // The cast is needed because a braced list in a range-for must have one element type, and a
    // bare nullptr would not be a const char*.
    for (const char* source : {file.c_str(), static_cast<const char*>(nullptr)}) {
        // A new object for each source starts from the defaults, so the changed values can only
        // come from that source.
        CdataDocParamEJ q(m_app.get(), nullptr);
        q.ReadSettings(source);
        EXPECT_EQ(q.m_mode.m_nDesumasu, 1);
        EXPECT_EQ(q.m_nTMSrchPattern, 1);
        EXPECT_EQ(q.m_nSyntaxLevel, 2);
        EXPECT_EQ(q.m_specList[0][2], "mine");
    }
    // The registry write also created the no-style file.
    EXPECT_TRUE(m_app->GetStyleList().StyleFileExists(m_app->GetStyleName(0), 0));

    CdataDocParamJE je(m_app.get(), nullptr);
    je.m_mode.m_strSyugoStr = "Someone";
    je.m_mode.m_nUnknownRoman = 1;
    je.m_specList[0] = "digit";
    je.WriteSettings(nullptr, 1, nullptr);
    CdataDocParamJE back(m_app.get(), nullptr);
    back.ReadSettings(nullptr);
    EXPECT_EQ(back.m_mode.m_strSyugoStr, "Someone");
    EXPECT_EQ(back.m_mode.m_nUnknownRoman, 1);
    EXPECT_EQ(back.m_specList[0], "digit");
}

TEST_F(DocParamTest, OldWordingOfLetterConversionIsReadInTheNewForm)
{
    CutilRegStore mode = userKey("MODE\\EJ");
    // The older text is put into the registry directly, since WriteSettings would store whatever
    // the object holds now. The value ETC02 under MODE\EJ supplies the second rule of group 5.
    mode.WriteString("ETC02", J("全角文字を半角文字に変換する"));
    CdataDocParamEJ p(m_app.get(), nullptr);
    p.ReadSettings(nullptr);
    EXPECT_EQ(p.m_specList[5][1].str(), J("全角文字を半角に変換する"));
}

TEST_F(DocParamTest, JEModeBlockRoundTripsAndRefusesRecordsBeyondTheBlock)
{
    CdataDocParamJE p(m_app.get(), nullptr);
    p.m_mode.m_nSyugo = 5;
    p.m_mode.m_strSyugoStr = "";
    p.m_mode.m_nArticle = 3;
    BYTE block[128] = {};
    int length = 0;
    EXPECT_TRUE(p.WriteModeBlock(block, &length));
    // The 60 bytes are a head of 32, whose last word at offset 28 is the marker, the empty subject
    // text at 32, the object text [O] at 40 and 12 closing bytes from 48. Each text starts with
    // its count, and [O] also takes 8 bytes: 4 for the count and 4 for three characters and their
    // end.
    EXPECT_EQ(length, 32 + 8 + 8 + 12);  // an empty text takes 8 bytes
    CdataDocParamJE q(m_app.get(), nullptr);
    EXPECT_TRUE(q.ReadModeBlock(block, length, 0));
    EXPECT_EQ(q.m_mode.m_nSyugo, 5);
    EXPECT_EQ(q.m_mode.m_nShugoRyaku, 2);
    EXPECT_EQ(q.m_mode.m_strSyugoStr, "");
    EXPECT_EQ(q.m_mode.m_strMokutekiStr, "[O]");
    EXPECT_EQ(q.m_mode.m_nArticle, 3);
    EXPECT_NE(q.GetSummaryText().str().find(J("Are …/Take …")), std::string::npos);

    struct Case {
        const char* what;
        int offset;
        int32_t value;
        int length;
    };
    // Each row damages one thing: the marker at 28, the subject's count at 32, or the object's
    // count at 40, which says 2 for a text of three characters. The last row changes no byte but
    // ends the block at 38, inside the subject's record, which runs from 32 to 40.
    const Case cases[] = {{"marker missing", 28, 0, length},
                          {"count past the end", 32, 1000, length},
                          {"count not the text's", 40, 2, length},
                          {"block cut inside a record", 0, 0, 38}};
    for (const Case& c : cases) {
        BYTE copy[128];
        // Each case starts from a copy of the good block, so damage does not add up from row to
        // row.
        memcpy(copy, block, sizeof copy);
        // Only a row with both offset and value zero is left unpatched. The first row writes a 0
        // too, but at offset 28, so it still takes effect.
        if (c.value || c.offset)
            PutBlockWord(copy + c.offset, 0, c.value);
        CdataDocParamJE r(m_app.get(), nullptr);
        EXPECT_FALSE(r.ReadModeBlock(copy, c.length, 0)) << c.what;
    }
}

// The JE block is written into the pair file's 64000-byte block buffer: two
// texts of 31,999 bytes once overran it. What fits is written whole; what does
// not is refused and the buffer left alone past its end.
TEST_F(DocParamTest, JEModeBlockThatWouldNotFitThePairFilesBufferIsRefused)
{
    // 44 bytes are fixed: the head of 32 and the closing 12. Two texts of 31970 bring that to
    // 63984 and leave 16 bytes for the counts and ends, which is enough. One text of 63950 gives
    // 63994, and the 8 bytes of the empty other text alone already pass 64000.
    struct Case { int subject, object; bool fits; } cases[] = {
        {31999, 31999, false}, {63950, 0, false}, {31970, 31970, true}, {0, 0, true},
    };
    for (const Case& c : cases) {
        CdataDocParamJE p(m_app.get(), nullptr);
        p.m_mode.m_strSyugoStr = CString(std::string(size_t(c.subject), 'S').c_str());
        p.m_mode.m_strMokutekiStr = CString(std::string(size_t(c.object), 'O').c_str());
        // 256 extra bytes of a known pattern lie behind the 64000 allowed ones. A write past the
        // limit lands in owned memory and is seen as a changed byte.
        std::vector<BYTE> buffer(64000 + 256, 0xEE);
        // Starting at -1 shows that a refusal sets the length to 0 itself, so the caller cannot go
        // on with an old length.
        int length = -1;
        EXPECT_EQ(p.WriteModeBlock(buffer.data(), &length), c.fits ? TRUE : FALSE) << c.subject;
        EXPECT_TRUE(std::all_of(buffer.begin() + 64000, buffer.end(), [](BYTE b) { return b == 0xEE; })) << c.subject;
        if (!c.fits) {
            EXPECT_EQ(length, 0);
            // Nothing was written for a refused case, so there is nothing to read back.
            continue;
        }
        EXPECT_LE(length, 64000);
        CdataDocParamJE q(m_app.get(), nullptr);
        EXPECT_TRUE(q.ReadModeBlock(buffer.data(), length, 0));
        EXPECT_EQ(q.m_mode.m_strSyugoStr.GetLength(), c.subject);
        EXPECT_EQ(q.m_mode.m_strMokutekiStr.GetLength(), c.object);
    }
}

TEST_F(DocParamTest, SummariesAreExact)
{
    CdataDocParamEJ p(m_app.get(), nullptr);
    // The qualified name calls the base class version, which covers only the search and TM part.
    // The plain call further down gets the text of the EJ class.
    EXPECT_EQ(p.CdataDocParam::GetSummaryText().str(),
              J("<訳文生成方法>\r\n　完全一致検索 (+)\r\n　類似文検索 (-)\r\n　文型一致検索 (-)\r\n　機械翻訳 (+)\r\n"
                "<オプション翻訳>\r\n　翻訳メモリを訳に反映させる (+)\r\n"));
    EXPECT_EQ(p.GetSpellSummaryText().str(), J("<チェック項目>\r\n　スペルのみチェック\r\n"));
    p.m_nSpellCheck = 1;
    p.m_nSyntaxLevel = 7;
    EXPECT_EQ(p.GetSpellSummaryText().str(), J("<チェック項目>\r\n　スペル＋文法チェック\r\n<文法チェックのレベル>\r\n"
                                               "　フォーマル(契約/ビジネスの正式書類など)\r\n"));
    const std::string text = p.GetSummaryText().str();
    // Position 0, not merely found: the translation switches have to open the text.
    EXPECT_EQ(text.find(J("<訳出方法>\r\n　大文字を小文字にして訳す (-)\r\n")), 0u);
    // The angle brackets of the stored rule text appear as entities in this summary, so a search
    // for the raw wording would not match.
    EXPECT_NE(text.find(J("　　\"and\"(文接続) = \"&lt;&lt; 辞書の訳 &gt;&gt;\"\r\n")), std::string::npos);
    EXPECT_NE(text.find(J("　　\"can\" = \"&lt;&lt; 辞書の訳 &gt;&gt;\"\r\n")), std::string::npos);
    const std::string rules = p.GetSpecSummaryHtml().str();
    // The headword cell spans four rows because "and" has four rules, one for each kind of
    // connection. It is written only with the first of them.
    EXPECT_NE(rules.find(J("<tr>\n<td rowspan=4>\nand\n</td>\n<td>\n文接続\n</td>\n<td>\n<< 辞書の訳 >>\n</td>\n</tr>\n")),
              std::string::npos);
}

TEST_F(DocParamTest, ApplyModeSendsOneSpecificationPerHeadwordRunThenTheSwitches)
{
    CdataDocParamEJ p(m_app.get(), nullptr);
    p.m_dictInfo.m_nUseLearnDic = 1;
    RecordingEngine engine;
    EXPECT_TRUE(p.ApplyMode(&engine));
    // 30 requests in all: 29 specifications, one for each run of rules that share a headword, and
    // the switches as the last request.
    ASSERT_EQ(engine.requests.size(), 9u + 2 + 5 + 5 + 2 + 6 + 1);
    EXPECT_EQ(engine.requests.back().type, eRequestTypeSetAttributeMode);
    EXPECT_EQ(engine.requests.back().text, "0\t0\t0\t0\t1\t0\t1\t0\t1\t1");
    // Nine specifications come before it, so index 9 is the first of the second term in the sum
    // above.
    const RecordedRequest& conj = engine.requests[9];
    EXPECT_EQ(conj.rule[0], "and");
    EXPECT_EQ(conj.rule[1], "C");
    // Labels and chosen values travel as two tab-separated lists that match by position: the first
    // label belongs to the first value. Both need the same number of parts, here four.
    EXPECT_EQ(conj.rule[2], J("文接続\t動詞・形容詞接続\t名詞接続\t副詞・前置詞接続"));
    const std::string dict = J("<< 辞書の訳 >>");
    EXPECT_EQ(conj.rule[3], dict + "\t" + dict + "\t" + dict + "\t" + dict);
    EXPECT_FALSE(p.ApplyMode(nullptr));

    CdataDocParamJE je(m_app.get(), nullptr);
    je.m_mode.m_nSyugoIndex = 0;
    je.m_mode.m_nMokuteki = 0;
    RecordingEngine jeEngine;
    EXPECT_TRUE(je.ApplyMode(&jeEngine));
    // One rule gives one specification, followed by the switches.
    ASSERT_EQ(jeEngine.requests.size(), 2u);
    EXPECT_EQ(jeEngine.requests[0].rule, (std::vector<std::string>{"NUM", "OTHER", "", "auto"}));
    // Subject and object candidates are comma lists inside the tab-separated text. With
    // m_nMokuteki at 0 the object list opens with an empty item, while the subject list opens with
    // [S].
    EXPECT_EQ(jeEngine.requests[1].text, "0\t0\t1\t0\t1\t1\t0\t[S],I,you,it,he,she,we,they\t0\t,it,you,them,us,me,him,her,that");
}

TEST_F(DocParamTest, DictionaryBlockRoundTripsAndIsReadOnlyWithinItsLength)
{
    const std::string user = makeDict(0, "mine");
    CdataDocParamEJ p(m_app.get(), nullptr);
    CengineAccessDataDictList& list = p.m_dictInfo.m_dictList;
    // A new document already has entries in its list, so it is emptied to make the saved block
    // hold exactly the two added here.
    list.Clear();
    CengineAccessDataDict d;
    d.SetPathName(user.c_str());
    d.SetDictName("Mine");
    d.SetKind(DICTKIND_USER);
    d.SetID(120);
    list.Add(d);
    CengineAccessDataDict basic;
    // The basic dictionary has no path. Its name, kind and ID describe it, and the block has to
    // carry such an entry as well.
    basic.SetDictName("Basic");
    basic.SetKind(DICTKIND_BASIC);
    basic.SetID(1);
    list.Add(basic);
    std::vector<BYTE> block(64000);
    int length = 0;
    ASSERT_EQ(p.SaveDict(block.data(), &length), 1);

    CdataDocParamEJ q(m_app.get(), nullptr);
    ASSERT_EQ(q.LoadDict(block.data(), length), 1);
    // The count is 2 although q had a list of its own, so loading replaces that list and does not
    // append to it.
    ASSERT_EQ(q.m_dictInfo.m_dictList.GetCount(), 2);
    EXPECT_EQ(q.m_dictInfo.m_dictList.GetAt(0)->GetPathName().str(), user);
    EXPECT_EQ(q.m_dictInfo.m_dictList.GetAt(1)->GetKind(), DICTKIND_BASIC);
    // Every cut of the block is refused without reading past it.
    for (int cut = 0; cut < length; cut += 4) {
        // The copy holds exactly the bytes of the cut and no more, so a read beyond them leaves
        // the vector and a memory checker can report it. The first round passes an empty block.
        std::vector<BYTE> part(block.begin(), block.begin() + cut);
        CdataDocParamEJ r(m_app.get(), nullptr);
        EXPECT_EQ(r.LoadDict(part.data(), cut), 0) << cut;
    }
}

TEST_F(DocParamTest, DictionariesOfAForeignFileServeThatDocumentOnly)
{
    // The folder is made apart from the user's dictionary folder, which makes its dictionary one
    // that only the loaded block knows.
    QDir().mkpath(QString::fromStdString(os("elsewhere")));
    const std::string foreign = inner(os("elsewhere")) + "\\theirs";
    writeRaw(foreign + ".udc", "dict\n");
    CdataDocParamEJ p(m_app.get(), nullptr);
    CengineAccessDataDict d;
    d.SetPathName(foreign.c_str());
    d.SetDictName("Theirs");
    d.SetKind(DICTKIND_USER_READONLY);
    // A copy that differs only in path and name, so the absent file is what separates the two
    // entries.
    CengineAccessDataDict gone = d;
    gone.SetPathName((foreign + "-missing").c_str());
    gone.SetDictName("Gone");
    CdataDocParamEJ writer(m_app.get(), nullptr);
    writer.m_dictInfo.m_dictList.Clear();
    writer.m_dictInfo.m_dictList.Add(d);
    writer.m_dictInfo.m_dictList.Add(gone);
    std::vector<BYTE> block(64000);
    int length = 0;
    writer.SaveDict(block.data(), &length);

    // Taken before the load, to show that the foreign dictionary does not join the list of
    // available ones.
    const int available = p.m_dictInfo.m_pAvailList->GetCount();
    // A dictionary that cannot be found does not make the load fail. It is left out of the active
    // list and reported by GetMissingDicts as name, path in brackets and a line feed.
    ASSERT_EQ(p.LoadDict(block.data(), length), 1);
    ASSERT_EQ(p.m_dictInfo.m_dictList.GetCount(), 1);
    EXPECT_EQ(p.m_dictInfo.m_pAvailList->GetCount(), available);
    EXPECT_EQ(p.GetMissingDicts(), std::vector<CString>{CString("Gone(" + foreign + "-missing)\n")});
    p.WriteDictSettings(nullptr, 0);
    // The foreign dictionary is in the active list but is not saved among the user's own. The
    // default of -1 tells a stored count of 0 from a count that was never written.
    EXPECT_EQ(userKey("DICT\\EJ\\A").GetInt("_Count", -1), 0);
}

// A dictionary list file names dictionaries as the file system has them: a
// path with capitals is found and kept as written (it was lower-cased and lost),
// a relative one lies in the system folder, and a line without its file is left out.
TEST_F(DocParamTest, DictionaryListFileKeepsPathsAsWritten)
{
    const std::string system = m_app->GetSystemPath().str();
    const std::string folder = platform::toOsPath(system + "ej\\Dic Fields");
    QDir().mkpath(QString::fromStdString(folder));
    writeRaw(folder + "/Medical Terms.udc", "dict\n");
    const std::string listFile = os("DicLstEJ.ini");
    // Of the four lines only the second yields an entry: the first is a comment, the third names a
    // file that does not exist and the fourth has no name.
    writeRaw(listFile, "; comment\r\n" + J("医学 ;") + "  \\ej\\Dic Fields\\Medical Terms  \r\n"
                           "Gone=ej\\Dic Fields\\Medical TermsX\r\n=nameless\r\n");
    CdataDocParamEJ p(m_app.get(), nullptr);
    CengineAccessDataDictList list;
    p.ReadDictListFile(inner(listFile).c_str(), nullptr, &list);
    ASSERT_EQ(list.GetCount(), 1);
    // The blanks around the path and its leading backslash are dropped before the system folder is
    // put in front.
    EXPECT_EQ(list.GetAt(0)->GetPathName().str(), system + "ej\\Dic Fields\\Medical Terms");
    // The name runs up to the separator and keeps its trailing blank, unlike the path.
    EXPECT_EQ(list.GetAt(0)->GetDictName().str(), J("医学 "));
    // A list file states no kind, so the entry is marked as having no description yet.
    EXPECT_EQ(list.GetAt(0)->GetKind(), DICTKIND_NO_DESC);
}

// The server numbers the records of the list it gets, which leaves out entries
// of kinds it takes no record of: the repair finds the refused entry by that
// number, not by its position in the whole list (which once removed the entry
// before it).
TEST_F(DocParamTest, RepairFindsTheRefusedEntryAmongTheEntriesSent)
{
    const std::string field = makeDict(0, "field");
    CdataDocParamEJ p(m_app.get(), nullptr);
    CengineAccessDataDictList& active = p.m_dictInfo.m_dictList;
    active.Clear();
    // Without the learning dictionary the records sent come from the active list alone, which
    // keeps their numbering simple.
    p.m_dictInfo.m_nUseLearnDic = 0;
    CengineAccessDataDict unsent;
    unsent.SetPathName("x\\refused");
    unsent.SetDictName("Unsent");
    unsent.SetKind(DICTKIND_REFUSED);
    CengineAccessDataDict f;
    f.SetPathName(field.c_str());
    f.SetDictName("Field");
    f.SetKind(DICTKIND_FIELD);
    CengineAccessDataDict basic;
    basic.SetDictName("Basic");
    basic.SetKind(DICTKIND_BASIC);
    basic.SetID(1);
    // Field stands at index 1 of the whole list but is the first record sent, number 0. Taken as a
    // list index, that number would point at Unsent.
    for (const CengineAccessDataDict& d : {unsent, f, basic})
        active.Add(d);
    RecordingEngine engine;
    engine.failing = {field + "#4"};
    // The result is 1 because the list is accepted once the refused entry is gone.
    EXPECT_EQ(p.ApplyDictToEngine(&engine, 0, 0, DICTREPORT_ALL), 1);
    ASSERT_EQ(active.GetCount(), 2);
    // The entry that was never sent has to survive the repair, and Basic moves up to index 1.
    EXPECT_EQ(active.GetAt(0)->GetDictName(), "Unsent");
    EXPECT_EQ(active.GetAt(1)->GetKind(), DICTKIND_BASIC);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_NE(CmsgApi::Recorded().back().text.str().find("Field"), std::string::npos);
    p.m_dictInfo.m_pAvailList->Clear();
}

TEST_F(DocParamTest, RepairOfRefusedDictionaries)
{
    const std::string user = makeDict(0, "user");
    const std::string field = makeDict(0, "field");
    CdataDocParamEJ p(m_app.get(), nullptr);
    CengineAccessDataDictList& active = p.m_dictInfo.m_dictList;
    ASSERT_GE(active.GetCount(), 1);
    // The files were made before p was constructed, and the constructor has already put the user
    // dictionary first. That is why only the field dictionary is inserted by hand.
    ASSERT_EQ(active.GetAt(0)->GetKind(), DICTKIND_USER);
    CengineAccessDataDict f;
    f.SetPathName(field.c_str());
    f.SetDictName("Field");
    f.SetKind(DICTKIND_FIELD);
    active.Insert(1, f);
    p.m_dictInfo.m_nUseLearnDic = 1;
    p.m_dictInfo.m_strLearnDic = "learn";

    RecordingEngine engine;
    // Several entries are refused within one call, so the repair has to go on through one refusal
    // after another until the engine takes the list. For the learning dictionary both listed forms
    // fail.
    engine.failing = {"learn#8", "learn#9", user + "#2", field + "#4"};
    EXPECT_EQ(p.ApplyDictToEngine(&engine, 0, 0, DICTREPORT_ALL), 1);
    EXPECT_EQ(p.m_dictInfo.m_nLearnDicReadOnly, 1);
    // With no form left that opens, the learning dictionary is switched off, and the read-only
    // flag from the earlier step stays set.
    EXPECT_EQ(p.m_dictInfo.m_nUseLearnDic, 0);
    // A user dictionary that cannot be opened for writing is kept as read-only, while a refused
    // field dictionary is removed from the active list.
    EXPECT_EQ(active.GetAt(0)->GetKind(), DICTKIND_USER_READONLY);
    EXPECT_EQ(active.Find(field.c_str()), -1);
    // The change of kind must reach the available list too, or adding the dictionary again from
    // there would bring back the kind that was refused.
    const int inAvail = p.m_dictInfo.m_pAvailList->Find(user.c_str());
    ASSERT_GE(inAvail, 0);
    EXPECT_EQ(p.m_dictInfo.m_pAvailList->GetAt(inAvail)->GetKind(), DICTKIND_USER_READONLY);
    const auto& shown = CmsgApi::Recorded();
    ASSERT_FALSE(shown.empty());
    // The message opens with the general heading and names the single problems after it.
    EXPECT_EQ(shown.back().text.str().find(J("次の辞書に異常がありました。再設定します。\n\n")), 0u);
    EXPECT_NE(shown.back().text.str().find(J("が書き込みモードで開けません。")), std::string::npos);
    p.m_dictInfo.m_pAvailList->Clear();
}

TEST_F(DocParamTest, RefusalsThatNameNoRepairableEntryEndTheApply)
{
    CdataDocParamEJ p(m_app.get(), nullptr);
    p.m_dictInfo.m_nUseLearnDic = 0;
    struct Case {
        const char* what;
        int code;
        int message;
    };
    // The list holds the basic dictionary only (entry 0).
    const Case cases[] = {{"basic dictionary", -4020, 40400}, {"entry beyond the list", -4025, 0},
                          {"outside the range", -4040, 0}, {"just above the range", -4019, 0}};
    for (const Case& c : cases) {
        RecordingEngine engine;
        engine.fixedCode = c.code;
        CengineAccessDataDict extra;
        extra.SetKind(DICTKIND_BASIC);
        // The list is rebuilt for each case, so an earlier case cannot influence the next one.
        p.m_dictInfo.m_dictList.Clear();
        p.m_dictInfo.m_dictList.Add(extra);
        p.m_dictInfo.m_dictList.Add(extra);
        CmsgApi::ClearRecorded();
        EXPECT_EQ(p.ApplyDictToEngine(&engine, 0, 0, DICTREPORT_ALL), 0) << c.what;
        // Exactly one list request: a refusal that cannot be repaired must not lead to another
        // attempt, which would meet the same answer again.
        EXPECT_EQ(engine.of(eRequestTypeSetDictList).size(), 1u) << c.what;
        if (c.message) {
            EXPECT_EQ(CmsgApi::Recorded().back().number, c.message) << c.what;
        }
    }
}

TEST_F(DocParamTest, CheckDictAsksForTheNameOfADictionaryWithoutDescription)
{
    CdataDocParamEJ p(m_app.get(), nullptr);
    RecordingEngine engine;
    engine.kinds["x\\new"] = DICTKIND_NO_DESC;
    CengineAccessDataDict d;
    d.SetPathName("x\\new");
    const int before = p.m_dictInfo.m_pAvailList->GetCount();
    // The question comes up inside AddDict, so the answer must be waiting before the call. A No
    // gives 0 and leaves the available list as it was.
    CmsgApi::QueueAnswer(MSGRESULT_NO);
    EXPECT_EQ(p.AddDict(&engine, &d), 0);
    EXPECT_EQ(p.m_dictInfo.m_pAvailList->GetCount(), before);
    CmsgApi::QueueAnswer(MSGRESULT_YES);
    EXPECT_EQ(p.AddDict(&engine, &d), 1);
    // The suggested name is the last part of the path. Accepting it sets the name in the caller's
    // entry and also writes it into the dictionary through the engine.
    EXPECT_EQ(d.GetDictName(), "new");
    EXPECT_EQ(engine.names["x\\new"], "new");
    // A file name with printf directives in it is shown as it stands.
    engine.kinds["x\\100%s%n"] = DICTKIND_NO_DESC;
    CengineAccessDataDict odd;
    odd.SetPathName("x\\100%s%n");
    CmsgApi::ClearRecorded();
    CmsgApi::QueueAnswer(MSGRESULT_YES);
    EXPECT_EQ(p.AddDict(&engine, &odd), 1);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    // Had the name been used as a format string, the percent directives would not appear unchanged
    // in the recorded text.
    EXPECT_NE(CmsgApi::Recorded().back().text.str().find("100%s%n"), std::string::npos);
    EXPECT_EQ(odd.GetDictName(), "100%s%n");
    p.m_dictInfo.m_pAvailList->Clear();
}


// Renaming writes the new description into the dictionary through the window's
// engine before the lists change; with nothing to write it (no engine, or the
// engine refuses) it says so and changes nothing, rather than reporting success.
TEST_F(DocParamTest, RenamingADictionaryWritesItsDescriptionOrFails)
{
    const std::string user = makeDict(0, "terms");
    RecordingEngine engine;
    EngineFrame frame(&engine);
    CengineAccessDataDict old;
    old.SetPathName(user.c_str());
    old.SetDictName(J("用語").c_str());
    old.SetKind(DICTKIND_USER_READONLY);
    CengineAccessDataDict renamed = old;
    renamed.SetDictName(J("専門用語").c_str());
    // The last column is the name the list must hold afterwards: the old one for both failures,
    // the new one only when the engine has written it.
    struct Case { const char* what; CdataDocFrame* frame; bool refuse; int result; const char* kept; } cases[] = {
        {"no engine to write it", nullptr, false, 0, "用語"},
        {"the engine refuses", &frame, true, 0, "用語"},
        {"written", &frame, false, 1, "専門用語"},
    };
    for (const Case& c : cases) {
        CdataDocParamEJ p(m_app.get(), c.frame);
        // Placed at the front so that index 0 is known to be the entry being renamed.
        p.m_dictInfo.m_dictList.Insert(0, old);
        engine.refuseDescriptions = c.refuse;
        CmsgApi::ClearRecorded();
        EXPECT_EQ(p.RenameDict(old, renamed), c.result) << c.what;
        EXPECT_EQ(p.m_dictInfo.m_dictList.GetAt(0)->GetDictName().str(), J(c.kept)) << c.what;
        // A message is recorded exactly when the rename fails. Success stays silent.
        EXPECT_EQ(CmsgApi::Recorded().empty(), c.result == 1) << c.what;
        p.m_dictInfo.m_pAvailList->Clear();
    }
    // The engine is shared by all three cases, and only the last one gets its description
    // accepted.
    EXPECT_EQ(engine.names[user], J("専門用語"));
}

// Closing the user dictionaries sends the list without them; a dictionary the
// engine refuses on the way is repaired, and the list saved then (registry and
// style file) still holds the user dictionaries the window goes on using.
TEST_F(DocParamTest, ARepairWhileClosingUserDictionariesKeepsThemInTheSavedList)
{
    // Double-byte characters and typographic quotes in path and name have to survive both ways of
    // saving, as the reads at the end look the dictionary up by this path.
    const std::string user = makeDict(0, J("用語集 “社内”").c_str());
    const std::string field = makeDict(0, "field");
    RecordingEngine engine;
    EngineFrame frame(&engine);
    // Not a real window. The test passes the value only to SetDocParam and RemoveDocParam, where
    // it identifies the parameters.
    CWnd* window = reinterpret_cast<CWnd*>(0x20);
    // From SetDocParam on, the object is reached through m_app under that window. The test does
    // not delete it and ends by calling RemoveDocParam.
    auto* p = new CdataDocParamEJ(m_app.get(), &frame);
    m_app->SetDocParam(window, p);
    CengineAccessDataDictList& active = p->m_dictInfo.m_dictList;
    active.Clear();
    CengineAccessDataDict u;
    u.SetPathName(user.c_str());
    u.SetDictName(J("社内 “用語”").c_str());
    u.SetKind(DICTKIND_USER);
    CengineAccessDataDict f;
    f.SetPathName(field.c_str());
    f.SetDictName("Field");
    f.SetKind(DICTKIND_FIELD);
    CengineAccessDataDict basic;
    basic.SetDictName("Basic");
    basic.SetKind(DICTKIND_BASIC);
    basic.SetID(1);
    for (const CengineAccessDataDict& d : {u, f, basic})
        active.Add(d);
    p->m_dictInfo.m_nUseLearnDic = 0;
    // The field dictionary is refused by its path alone, without the number that the entries in
    // failing carry.
    engine.failingPaths = {field};

    EXPECT_EQ(p->CloseUserDict(), 1);
    const auto sent = engine.of(eRequestTypeSetDictList);
    ASSERT_FALSE(sent.empty());
    // The last list sent must lack the user dictionary, since closing it is the purpose of the
    // call, while the active list checked below still has it.
    EXPECT_EQ(sent.back().list.Find(user.c_str()), -1);
    EXPECT_EQ(active.Find(field.c_str()), -1);
    EXPECT_GE(active.Find(user.c_str()), 0);
    const CString style = p->GetStylePath();
    for (const char* source : {static_cast<const char*>(nullptr), style.GetString()}) {
        // An empty style path means that there is no style file to check, so only the registry is
        // read.
        if (source && !*source)
            continue;
        CdataDocParamEJ fresh(m_app.get(), nullptr);
        // The constructor may already have listed the dictionary from the user's folder. Without
        // this the search would succeed even if nothing had been saved.
        fresh.m_dictInfo.m_dictList.Clear();
        fresh.ReadDictSettings(source, nullptr, 0);
        const std::string where = source ? source : "registry";
        EXPECT_GE(fresh.m_dictInfo.m_dictList.Find(user.c_str()), 0) << where;
        EXPECT_EQ(fresh.m_dictInfo.m_dictList.Find(field.c_str()), -1) << where;
    }
    p->m_dictInfo.m_pAvailList->Clear();
    m_app->RemoveDocParam(window);
}

// The loaded-settings check with a recording sheet and style box.
class LoadedSettingsTest : public DocParamTest {
protected:
    // Plays the settings dialog without showing one: DoModal returns the result the test chose,
    // and Save only notes the file name it was given.
    struct Sheet : CdataSettingsSheet {
        LoadedSettingsTest* t;
        explicit Sheet(LoadedSettingsTest* owner) : t(owner) {}
        BOOL SetupPages() override { return TRUE; }
        INT_PTR DoModal() override { return t->sheetResult; }
        CString GetStyleName() override { return t->sheetName.c_str(); }
        // A null name is stored as an empty text, because a std::string must not be built from a
        // null pointer.
        void Save(const char* file) override { t->saved.push_back(file ? file : ""); }
    };
    // Takes the place of the program's own dialog and style box. It notes the three numbers and
    // the style a sheet was asked for, and joins direction and name for the style box, such as
    // 0:name.
    struct Services : CdataDocParamServices {
        LoadedSettingsTest* t;
        explicit Services(LoadedSettingsTest* owner) : t(owner) {}
        std::unique_ptr<CdataSettingsSheet> CreateSettingsSheet(CdataDocParam*, int a, int b, int c,
                                                                const char* name) override
        {
            t->sheets.push_back({a, b, c});
            t->sheetStyle = name ? name : "";
            return std::make_unique<Sheet>(t);
        }
        void ShowStyle(int direction, const char* name) override
        {
            t->shownStyle = std::to_string(direction) + ":" + (name ? name : "");
        }
    };
    void SetUp() override
    {
        DocParamTest::SetUp();
        // Only a pointer is handed over, and it is kept at class level. TearDown takes it back
        // before m_services is destroyed with the fixture.
        CdataDocParam::SetServices(&m_services);
    }
    void TearDown() override { CdataDocParam::SetServices(nullptr); }
    // Parameters that read a file naming the style and one dictionary that
    // is not there.
    std::unique_ptr<CdataDocParamEJ> loaded(const char* style, bool missingDict)
    {
        auto p = std::make_unique<CdataDocParamEJ>(m_app.get(), nullptr);
        if (missingDict) {
            CdataDocParamEJ writer(m_app.get(), nullptr);
            CengineAccessDataDict gone;
            // No file is created for this path, so loading the block succeeds but reports the
            // dictionary as missing.
            gone.SetPathName("x\\gone");
            gone.SetDictName("Gone");
            gone.SetKind(DICTKIND_USER_READONLY);
            writer.m_dictInfo.m_dictList.Clear();
            writer.m_dictInfo.m_dictList.Add(gone);
            std::vector<BYTE> block(64000);
            int length = 0;
            writer.SaveDict(block.data(), &length);
            EXPECT_EQ(p->LoadDict(block.data(), length), 1);
        }
        // The style is set for direction 0 after the block is loaded, which is the state
        // CheckLoadedSettings finds once a file has been read.
        m_app->SetStyleName(0, style);
        return p;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& r : CmsgApi::Recorded())
            out.push_back(r.text.str());
        return out;
    }
    std::string noStyleFile() const { return m_app->GetStyleList().GetStylePath(NoStyleName(), 0, 0).str(); }

    // Declared before the fields that its callbacks fill. Its constructor only stores the pointer
    // to the fixture, so nothing is touched too early.
    Services m_services{this};
    std::vector<std::vector<int>> sheets;
    std::string sheetStyle, sheetName, shownStyle;
    INT_PTR sheetResult = IDOK;
    std::vector<std::string> saved;
};

TEST_F(LoadedSettingsTest, AKnownStyleOpensWithoutAQuestionEvenWithDictionariesMissing)
{
    auto p = loaded(NoStyleName(), true);
    p->CheckLoadedSettings();
    EXPECT_TRUE(CmsgApi::Recorded().empty());
    // The missing dictionary alone does not cause a question here. The style box is still brought
    // up to date.
    EXPECT_TRUE(sheets.empty());
    EXPECT_EQ(shownStyle, "0:" + NoStyleName().str());
}

TEST_F(LoadedSettingsTest, NoStyleWithMissingDictionariesOffersTheSheetOnTheNoStyleFile)
{
    for (int answer : {MSGRESULT_YES, MSGRESULT_NO}) {
        CmsgApi::ClearRecorded();
        sheets.clear();
        saved.clear();
        // Removed in each round, so that its presence at the end shows this round created it,
        // whichever answer was given.
        QFile::remove(QString::fromStdString(platform::toOsPath(noStyleFile())));
        // The sheet reports Cancel on purpose, since with this question the settings are to be
        // saved regardless.
        sheetResult = IDCANCEL;
        auto p = loaded("", true);
        CmsgApi::QueueAnswer(answer);
        p->CheckLoadedSettings();
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(texts()[0], J("次の辞書が利用可能ではありません。追加設定を行いますか？\n\n") + "Gone(x\\gone)\n");
        EXPECT_EQ(CmsgApi::Recorded()[0].style, MSGSTYLE_QUESTION_CANCEL);
        // The empty style name has been replaced by the no-style name, both in the document and in
        // the application.
        EXPECT_EQ(p->GetStyleName(), NoStyleName());
        EXPECT_EQ(m_app->GetStyleName(0), NoStyleName());
        EXPECT_EQ(shownStyle, "0:" + NoStyleName().str());
        if (answer == MSGRESULT_YES) {
            // Saved into the no-style file whatever button closed the sheet.
            EXPECT_EQ(sheets, (std::vector<std::vector<int>>{{1, 0, 1}}));
            EXPECT_EQ(sheetStyle, NoStyleName().str());
            EXPECT_EQ(saved, std::vector<std::string>{noStyleFile()});
        } else {
            EXPECT_TRUE(sheets.empty());
            // The active list is the defaults' and the user's again.
            CdataDocParamEJ fresh(m_app.get(), nullptr);
            // The expected list is built by hand in the same order: emptied, then the defaults,
            // then the user's stored settings on top.
            fresh.m_dictInfo.m_dictList.Clear();
            fresh.ReadDictDefaults(nullptr, nullptr);
            fresh.ReadDictSettings(nullptr, nullptr, 0);
            // The counts must agree before the entries are compared, because the loop uses one
            // index for both lists.
            ASSERT_EQ(p->m_dictInfo.m_dictList.GetCount(), fresh.m_dictInfo.m_dictList.GetCount());
            for (int i = 0; i < fresh.m_dictInfo.m_dictList.GetCount(); ++i)
                EXPECT_EQ(p->m_dictInfo.m_dictList.GetAt(i)->GetPathName(),
                          fresh.m_dictInfo.m_dictList.GetAt(i)->GetPathName());
        }
        EXPECT_TRUE(QFile::exists(QString::fromStdString(platform::toOsPath(noStyleFile())))) << answer;
    }
}

TEST_F(LoadedSettingsTest, AnUnknownStyleIsRegisteredUnderTheSheetsNameOrFallsBackToNoStyle)
{
    const std::string question =
        J("指定されたファイルに含むスタイル(旅行)が現在利用可能ではありません。\r\n新規スタイルとして登録しますか？\r\n");
    const std::string dictNote =
        J("また次の辞書についても利用可能ではありません。必要であれば追加して下さい。\n\n") + "Gone(x\\gone)\n";
    const std::string fallback = NoStyleName().str() + J(" に設定されました。");
    struct Case {
        const char* label;
        int answer;
        INT_PTR sheetResult;
        const char* sheetName;  // UTF-8
        bool registered;
    };
    // Registration needs all three: a Yes, an OK and a usable name. Each of the other rows takes
    // away just one of them.
    const Case cases[] = {
        {"yes and OK", MSGRESULT_YES, IDOK, "旅行2", true},
        {"yes and cancel", MSGRESULT_YES, IDCANCEL, "旅行2", false},
        {"no", MSGRESULT_NO, IDOK, "旅行2", false},
        // A name that would lead out of the style folder is not taken.
        {"yes and a path for a name", MSGRESULT_YES, IDOK, "..\\旅行", false},
    };
    for (const Case& c : cases) {
        CmsgApi::ClearRecorded();
        sheets.clear();
        saved.clear();
        sheetResult = c.sheetResult;
        sheetName = J(c.sheetName);
        // The loaded style differs from the name the sheet returns, so the checks can tell which
        // of the two was registered.
        auto p = loaded(J("旅行").c_str(), true);
        CmsgApi::QueueAnswer(c.answer);
        p->CheckLoadedSettings();
        const std::vector<std::string> shownTexts = texts();
        ASSERT_FALSE(shownTexts.empty()) << c.label;
        EXPECT_EQ(shownTexts[0], question) << c.label;
        const bool yes = c.answer == MSGRESULT_YES;
        // The last number is 0 here and 1 in the no-style case. A No opens no sheet at all.
        const std::vector<std::vector<int>> expectSheets =
            yes ? std::vector<std::vector<int>>{{1, 0, 0}} : std::vector<std::vector<int>>{};
        EXPECT_EQ(sheets, expectSheets) << c.label;
        if (yes) {
            // The note on missing dictionaries follows only after a Yes, as a second message.
            // After a No the user gets the fallback message instead.
            EXPECT_EQ(shownTexts[1], dictNote) << c.label;
            EXPECT_EQ(sheetStyle, J("旅行")) << c.label;
        }
        const std::string style = c.registered ? sheetName : NoStyleName().str();
        EXPECT_EQ(p->GetStyleName().str(), style) << c.label;
        EXPECT_EQ(m_app->GetStyleName(0).str(), style) << c.label;
        EXPECT_EQ(shownStyle, "0:" + style) << c.label;
        // Also covers the name with a path in it, which must not turn up in the style list.
        EXPECT_EQ(m_app->GetStyleList().Find(sheetName.c_str(), 0, STYLEKIND_USER), c.registered) << c.label;
        if (c.registered) {
            EXPECT_EQ(saved, std::vector<std::string>{
                                 m_app->GetStyleList().GetStylePath(sheetName.c_str(), 0, STYLEKIND_USER).str()})
                << c.label;
            // Just the question and the dictionary note: a successful registration adds no closing
            // message.
            EXPECT_EQ(shownTexts.size(), 2u) << c.label;
            // Taken out again because the next rows expect the same name to be unregistered.
            m_app->GetStyleList().Remove(sheetName.c_str(), 0);
        } else {
            EXPECT_TRUE(saved.empty()) << c.label;
            // Each way of not registering ends with the message that no style is now in force,
            // shown as an error box.
            EXPECT_EQ(shownTexts.back(), fallback) << c.label;
            EXPECT_EQ(CmsgApi::Recorded().back().style, MSGSTYLE_BOX_ERROR) << c.label;
        }
    }
}

}  // namespace
