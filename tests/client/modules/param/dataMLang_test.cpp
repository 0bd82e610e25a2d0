// Encoding tables, detection, chunked file conversion and string conversion.
#include "dataFileKind.h"
#include "dataMLang.h"
#include "encodeFixture.h"
#include "libs/mlang/mlang.h"

#include <iconv.h>

#include <chrono>
#include <future>
#include <vector>

namespace {

// The system's own conversion, as the reference.
std::string sysIconv(const char* from, const char* to, const std::string& in, bool* ok = nullptr)
{
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 4 + 16, '\0');
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv(cd, nullptr, nullptr, &op, &ol);  // back to the initial shift state
    iconv_close(cd);
    if (ok)
        *ok = r != static_cast<size_t>(-1) && il == 0;
    out.resize(out.size() - ol);
    return out;
}

// Equality of long byte strings, reported by the first differing offset.
testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at " << at;
}

TEST(CharsetTables, NamesAndAliasesGiveTheirCodePage)
{
    const struct {
        const char* name;
        int codePage;
    } cases[] = {{"x-SJIS", 932},   {"Windows-31J", 932}, {"csISO2022JP", 50220}, {"eucjp", 51932},
                 {"UTF8", 65001},   {"unicodebig", 1201}, {"latin1", 28591},      {"CP1252", 1252},
                 {"us", 20127},     {"utf-7", 0},         {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetCodePageOfCharset(c.name), c.codePage) << c.name;
    EXPECT_EQ(GetCodePageOfCharset(nullptr), 0);
}

TEST(CharsetTables, DialogOrderLabelsAndNames)
{
    const int order[] = {20127, 932, 50220, 51932, 65001, 1200, 1201};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(GetCodePageAt(i), order[i]);
        EXPECT_EQ(GetCodePageIndex(order[i]), i);
    }
    EXPECT_EQ(GetCodePageIndex(1252), -1);
    EXPECT_EQ(GetCharsetLabel(932), CString(J("日本語(シフトJIS)")));
    EXPECT_EQ(GetCharsetLabel(28591), CString(J("西欧(ISO-8859-1)")));
    EXPECT_EQ(GetCharsetName(51932), CString("EUC-JP"));
    EXPECT_TRUE(GetCharsetName(437).IsEmpty());
    EXPECT_TRUE(GetCharsetLabel(437).IsEmpty());
}

TEST(AnalyzeTextBytes, CountsLinesControlsAndBinaryBytes)
{
    double bin = -1, asc = -1, ctl = -1, ja = -1, oth = -1;
    AnalyzeTextBytes("AB\r\nD\rE", 7, &bin, &asc, &ctl, &ja, &oth);
    EXPECT_DOUBLE_EQ(asc, 4 * 100.0 / 7);
    EXPECT_DOUBLE_EQ(ctl, 2 * 100.0 / 7);
    EXPECT_DOUBLE_EQ(bin, 1 * 100.0 / 7);
    EXPECT_DOUBLE_EQ(ja, 0);

    std::string text = J("日本ｱ") + "\x80";  // two double-byte, one half-width, one stray byte
    AnalyzeTextBytes(text.data(), static_cast<int>(text.size()), &bin, &asc, &ctl, &ja, &oth);
    EXPECT_DOUBLE_EQ(ja, 5 * 100.0 / 6);
    EXPECT_DOUBLE_EQ(oth, 1 * 100.0 / 6);

    double untouched = 42;
    AnalyzeTextBytes("", 0, &untouched, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(untouched, 42);
}

TEST(LastCharBoundary, KeepsNoSplitCharacter)
{
    const struct {
        int codePage;
        std::string bytes;
        int expected;  // index of the last byte kept
    } cases[] = {
        {932, "ab\x93", 1},                    // lead byte at the end
        {932, "a\x93\xfa", 2},                 // whole character
        {932, "\x93\x81", 1},                  // 0x81 is a trail here, not a lead
        {51932, "a\xc6\xfc", 2},
        {51932, "a\xc6", 0},
        {51932, "a\x8f\xb0", 0},               // three-byte character cut
        {65001, "a\xe6\x97\xa5", 0},           // the last multibyte character is left to the next chunk
        {65001, "a\xe6\x97", 0},               // cut before the lead byte
        {65001, "abc", 2},
        {1200, std::string("a\0b", 3), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CdataMLang::GetLastCharBoundary(c.codePage, c.bytes.data(), static_cast<int>(c.bytes.size()) - 1),
                  c.expected)
            << c.codePage << " " << c.bytes.size();
}

TEST(DetectCodePage, ProvenFormsComeFirst)
{
    std::string ja = "日本語の文章です。カタカナもあります。";
    bool ok = false;
    const struct {
        const char* what;
        std::string bytes;
        int expected;
    } cases[] = {
        {"utf-8 bom", "\xEF\xBB\xBF" "abc", 65001},
        {"utf-8", ja, 65001},
        {"utf-16le bom", "\xFF\xFE" + sysIconv("UTF-8", "UTF-16LE", ja), 1200},
        {"utf-16be bom", "\xFE\xFF" + sysIconv("UTF-8", "UTF-16BE", ja), 1201},
        {"utf-16le no bom", sysIconv("UTF-8", "UTF-16LE", "Plain English text.\r\n"), 1200},
        {"short shift-jis", J("日本"), 932},
        {"shift-jis", J(ja.c_str()), 932},
        {"short euc-jp", sysIconv("UTF-8", "EUC-JP", "日本"), 51932},
        {"euc-jp", sysIconv("UTF-8", "EUC-JP", ja, &ok), 51932},
        {"iso-2022-jp", sysIconv("UTF-8", "ISO-2022-JP", ja), 50220},
        {"ascii", "Hello, world.\r\n", 20127},
    };
    ASSERT_TRUE(ok);
    for (const auto& c : cases) {
        CdataMLang ml;
        ASSERT_TRUE(ml.Create("", 4096));
        int cp = -1, cp2 = -1;
        EXPECT_TRUE(ml.DetectCodePage(&cp, &cp2, c.bytes.data(), static_cast<int>(c.bytes.size()))) << c.what;
        EXPECT_EQ(cp, c.expected) << c.what;
    }
}

TEST(DetectCodePage, BytesValidInBothJapaneseFormsGiveBoth)
{
    const struct {
        std::string bytes;
        int first, second;
    } cases[] = {
        {"\xA5\xA2\xA5\xA4", 51932, 932},  // EUC-JP katakana, or four half-width katakana
        {"\xB1\xB2\xB3\xB4", 932, 51932},  // no kana row of EUC-JP: half-width katakana
    };
    for (const auto& c : cases) {
        CdataMLang ml;
        ASSERT_TRUE(ml.Create("", 4096));
        int cp = 0, cp2 = 0;
        EXPECT_TRUE(ml.DetectCodePage(&cp, &cp2, c.bytes.data(), static_cast<int>(c.bytes.size())));
        EXPECT_EQ(cp, c.first) << c.bytes;
        EXPECT_EQ(cp2, c.second) << c.bytes;
    }
}

TEST(DetectCodePage, WithoutServiceOrBytesFails)
{
    CdataMLang ml;
    int cp = -1, cp2 = -1;
    EXPECT_FALSE(ml.DetectCodePage(&cp, &cp2, "abc", 3));
    EXPECT_EQ(ml.m_nError, MLANG_ERR_NO_SERVICE);
    ASSERT_TRUE(ml.Create("", 4096));
    EXPECT_FALSE(ml.DetectCodePage(&cp, &cp2, "", 0));
    EXPECT_EQ(cp, 0);
    EXPECT_EQ(cp2, 0);
}

// Every assigned CP932 double-byte code converts to the Unicode character of
// the system's WINDOWS-31J table, and back to itself; only Windows' duplicate
// codes (NEC row 13 forms of JIS symbols, NEC-selected IBM extensions, IBM
// forms of NEC characters) come back as the one form Windows writes.
TEST(ConvertString, EveryCp932DoubleByteCharacterRoundTrips)
{
    std::vector<std::string> chars;
    std::string all;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            std::string c = {static_cast<char>(lead), static_cast<char>(trail)};
            bool ok = false;
            std::string u = sysIconv("WINDOWS-31J", "UTF-16LE", c, &ok);
            if (ok && u.size() == 2) {
                chars.push_back(c);
                all += c;
            }
        }
    }
    ASSERT_GT(chars.size(), 9000u);

    CdataMLang ml;
    ASSERT_TRUE(ml.Create("", 4096));
    ASSERT_TRUE(ml.ConvertString(932, 1200, all.data(), static_cast<int>(all.size())));
    std::string unicode(ml.GetString(), static_cast<size_t>(ml.GetStringLength()));
    ASSERT_TRUE(sameBytes(unicode, sysIconv("WINDOWS-31J", "UTF-16LE", all)));
    EXPECT_EQ(ml.m_nLossy, 0);

    ASSERT_TRUE(ml.ConvertString(1200, 932, unicode.data(), static_cast<int>(unicode.size())));
    std::string back(ml.GetString(), static_cast<size_t>(ml.GetStringLength()));
    EXPECT_EQ(ml.m_nLossy, 0);
    ASSERT_EQ(back.size(), all.size());
    int duplicates = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        std::string b = back.substr(i * 2, 2);
        if (b == chars[i])
            continue;
        unsigned code = static_cast<unsigned char>(chars[i][0]) << 8 | static_cast<unsigned char>(chars[i][1]);
        bool duplicateRange = (code >= 0x8790 && code <= 0x879C) || (code >= 0xED40 && code <= 0xEEFC) ||
                              (code >= 0xFA4A && code <= 0xFA5B);
        EXPECT_TRUE(duplicateRange) << std::hex << code;
        EXPECT_EQ(b, sysIconv("UTF-16LE", "WINDOWS-31J", unicode.substr(i * 2, 2))) << std::hex << code;
        ++duplicates;
    }
    EXPECT_GT(duplicates, 0);
}

TEST(ConvertString, UnrepresentableIsLossyAndUndecodableFails)
{
    CdataMLang ml;
    ASSERT_TRUE(ml.Create("", 4096));
    std::string withEmoji = "a\xF0\x9F\x98\x80" "b";
    ASSERT_TRUE(ml.ConvertString(65001, 932, withEmoji.data(), static_cast<int>(withEmoji.size())));
    EXPECT_EQ(std::string(ml.GetString()), std::string("a") + mlang::kLostMark + "b");
    EXPECT_EQ(ml.m_nLossy, MLANG_LOSSY);

    ASSERT_FALSE(ml.ConvertString(65001, 932, "a\xFF" "b", 3));
    EXPECT_EQ(ml.m_nError, MLANG_ERR_CONVERT);
    EXPECT_EQ(ml.GetString(), nullptr);

    EXPECT_FALSE(ml.ConvertString(437, 932, "a", 1));
}

// Into Shift-JIS a character CP932 lacks takes its nearest form, else the
// geta mark; none of them is a sentence end that the text did not have.
TEST(ConvertString, CharactersWithoutCp932FormTakeTheirNearestForm)
{
    const struct {
        const char* utf8;
        std::string sjis;
        int replaced;
    } cases[] = {
        {"Copyright © 2019 Acme", "Copyright (c) 2019 Acme", 1},
        {"café résumé naïve", "cafe resume naive", 4},
        {"Œuvre, Łódź and straße", "OEuvre, Lodz and strasse", 5},
        {"pages 10–12", "pages 10-12", 1},
        {"wait—what", "wait\x81\x5Cwhat", 0},        // CP932 has the dash (0x815C)
        {"\xC2\xA0no-break\xC2\xA0space", " no-break space", 2},
        {"• item", "\x81\x45 item", 1},
        {"a\xE2\x80\x89thin\xE2\x80\x8Bspace", "a thinspace", 2},
        {"Quillon™ and ®", "QuillonTM and (R)", 2},
        {"½ price, 5 €", "1/2 price, 5 EUR", 2},
        {"smile 😀 now", std::string("smile ") + mlang::kLostMark + " now", 1},
        {"¿Qué? ¡Sí!", std::string(mlang::kLostMark) + "Que? " + mlang::kLostMark + "Si!", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        CdataMLang ml;
        ASSERT_TRUE(ml.Create("", 4096));
        ASSERT_TRUE(ml.ConvertString(65001, 932, c.utf8, static_cast<int>(std::strlen(c.utf8))));
        EXPECT_EQ(std::string(ml.GetString(), static_cast<size_t>(ml.GetStringLength())), c.sjis);
        EXPECT_EQ(ml.m_nReplaced, c.replaced);
        EXPECT_EQ(ml.m_nLossy, c.replaced ? MLANG_LOSSY : 0);
    }
    // Out of Shift-JIS into a code page that lacks a character, it is '?'.
    CdataMLang ml;
    ASSERT_TRUE(ml.Create("", 4096));
    ASSERT_TRUE(ml.ConvertString(932, 20127, J("猫 cat").c_str(), 6));
    EXPECT_EQ(std::string(ml.GetString()), "? cat");
}

TEST(ConvertString, JisRoundTripKeepsHalfWidthKatakanaAndNecRow13)
{
    std::string text = J("漢字①ｶﾀｶﾅ、ABC～");
    CdataMLang ml;
    ASSERT_TRUE(ml.Create("", 4096));
    ASSERT_TRUE(ml.ConvertString(932, 50220, text.data(), static_cast<int>(text.size())));
    std::string jis(ml.GetString(), static_cast<size_t>(ml.GetStringLength()));
    EXPECT_EQ(jis.find_first_of("\x80\xff"), std::string::npos);  // seven bits only
    EXPECT_EQ(jis.substr(jis.size() - 3), "\x1b(B");
    ASSERT_TRUE(ml.ConvertString(50220, 932, jis.data(), static_cast<int>(jis.size())));
    EXPECT_EQ(std::string(ml.GetString(), static_cast<size_t>(ml.GetStringLength())), text);
}

class ConvertEncodingFiles : public EncodeFiles {
protected:
    int convert(const std::string& source, const std::string& target, int codePage, bool toSjis = true)
    {
        return m_kinds.ConvertEncoding(source.c_str(), target.c_str(), codePage, toSjis ? TRUE : FALSE);
    }
    CdataFileKind m_kinds;
};

// A character across the 8192-byte edge of two chunks comes out whole.
TEST_F(ConvertEncodingFiles, CharacterAcrossChunkEdgeIsByteExact)
{
    const std::string tail = "\r\nend";
    const struct {
        const char* what;
        int codePage;
        std::string mark;
        std::string unit;    // the character in the source encoding
        std::string sjis;    // and what it becomes
        size_t before;       // its bytes before the edge
        int result;
    } cases[] = {
        {"utf-8 bom, one byte before", 65001, "\xEF\xBB\xBF", "\xE6\x97\xA5", J("日"), 1, 1},
        {"utf-8 bom, two bytes before", 65001, "\xEF\xBB\xBF", "\xE6\x97\xA5", J("日"), 2, 1},
        {"utf-8", 65001, "", "\xE6\x97\xA5", J("日"), 2, 1},
        {"euc-jp", 51932, "", "\xC6\xFC", J("日"), 1, 1},
        {"euc-jp three bytes", 51932, "", "\x8F\xF3\xF3", "\xFA\x40", 2, 1},
        // U+20B9F has no CP932 form: the pair becomes one mark, not two halves.
        {"utf-16le surrogate pair", 1200, "\xFF\xFE", "\x42\xD8\x9F\xDF", mlang::kLostMark, 2, -2},
        {"utf-16be surrogate pair", 1201, "\xFE\xFF", "\xD8\x42\xDF\x9F", mlang::kLostMark, 2, -2},
    };
    for (const auto& c : cases) {
        bool utf16 = c.codePage == 1200 || c.codePage == 1201;
        auto unitOf = [&](char ch) {
            return utf16 ? (c.codePage == 1200 ? std::string{ch, '\0'} : std::string{'\0', ch}) : std::string{ch};
        };
        // Chunks are counted after the byte-order mark.
        std::string ascii(utf16 ? (8192 - c.before) / 2 : 8192 - c.before, 'a');
        std::string src = c.mark;
        for (char ch : ascii)
            src += unitOf(ch);
        src += c.unit;
        for (char ch : tail)
            src += unitOf(ch);
        std::string in = write("in.txt", src);
        std::string out = dir() + "out.txt";
        EXPECT_EQ(convert(in, out, c.codePage), c.result) << c.what;
        EXPECT_TRUE(sameBytes(read(out), ascii + c.sjis + tail)) << c.what;
    }
}

TEST_F(ConvertEncodingFiles, ShiftJisLeadByteAtChunkEdgeConvertsWhole)
{
    std::string src = std::string(8191, 'x') + J("日本") + "\r\n";
    std::string in = write("in.txt", src);
    std::string out = dir() + "out.txt";
    EXPECT_EQ(convert(in, out, 65001, false), 1);
    EXPECT_TRUE(sameBytes(read(out), "\xEF\xBB\xBF" + std::string(8191, 'x') + "日本\r\n"));
}

// ISO-2022-JP: the shift state runs on from one chunk to the next, so long
// ASCII or kanji stretches between escapes and an escape cut by the edge work.
TEST_F(ConvertEncodingFiles, JisWithLongRunsBetweenEscapesConverts)
{
    std::string kanji = sysIconv("UTF-8", "ISO-2022-JP", "漢字");  // ESC $ B ... ESC ( B
    std::string longKanji = "\x1b$B";
    std::string longKanjiSjis;
    for (int i = 0; i < 5000; ++i) {
        longKanji += "F|";  // 日 in JIS X 0208
        longKanjiSjis += J("日");
    }
    longKanji += "\x1b(B";
    const struct {
        const char* what;
        std::string src;
        std::string expected;
    } cases[] = {
        {"20 KB of ASCII between escapes", kanji + std::string(20000, 'a') + kanji,
         J("漢字") + std::string(20000, 'a') + J("漢字")},
        {"10 KB of kanji after one escape", longKanji + "z", longKanjiSjis + "z"},
        {"escape cut by the edge", std::string(8190, 'b') + kanji, std::string(8190, 'b') + J("漢字")},
    };
    for (const auto& c : cases) {
        std::string in = write("in.txt", c.src);
        std::string out = dir() + "out.txt";
        EXPECT_EQ(convert(in, out, 50220), 1) << c.what;
        EXPECT_TRUE(sameBytes(read(out), c.expected)) << c.what;
    }
}

// A last character cut off by the end of the file is converted to the mark and
// reported; the conversion ends (before, it read the same bytes for ever).
TEST_F(ConvertEncodingFiles, TruncatedLastCharacterEndsAndIsReported)
{
    const struct {
        const char* what;
        int codePage;
        std::string src;
        std::string expected;
    } cases[] = {
        {"utf-8", 65001, "\xE6\x97\xA5\xE6\x97", J("日") + mlang::kLostMark},
        {"utf-8 full chunk", 65001, std::string(8190, 'a') + "\xE6\x97", std::string(8190, 'a') + mlang::kLostMark},
        {"utf-16le odd size", 1200, std::string("\xFF\xFE" "a\0b", 5), std::string("a") + mlang::kLostMark},
        {"euc-jp", 51932, "ab\xC6", std::string("ab") + mlang::kLostMark},
    };
    for (const auto& c : cases) {
        std::string in = write("in.txt", c.src);
        std::string out = dir() + "out.txt";
        auto job = std::async(std::launch::async, [&] { return convert(in, out, c.codePage); });
        ASSERT_EQ(job.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.what;
        EXPECT_EQ(job.get(), -2) << c.what;
        EXPECT_TRUE(sameBytes(read(out), c.expected)) << c.what;
        EXPECT_NE(m_kinds.m_strLastConvError.Find(J("一部変換できない文字").c_str()), -1);
    }
}

// The message of a lossy load names the characters replaced and the line of
// the first, counted in the converted text whatever its line ends and
// however far into the file.
TEST_F(ConvertEncodingFiles, LossyLoadNamesTheCountAndTheFirstLine)
{
    const std::string manual = "Quillon User\xE2\x80\x99s Guide\r\n"
                               "\r\n"
                               "Install the \xE2\x80\x9C" "base\xE2\x80\x9D package first.\n"
                               "\xE8\xA8\xAD\xE5\xAE\x9A\xE3\x82\x92\xE9\x96\x8B\xE3\x81\x8F\n"
                               "Copyright \xC2\xA9 2019 Acme \xE2\x80\x94 r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x93\x98\n";
    const struct {
        const char* what;
        std::string text;
        int line;
    } cases[] = {
        {"short manual", manual, 5},
        {"after many chunks", "\xE7\x9B\xAE\xE6\xAC\xA1\n" + std::string(20000, 'x') + "\n" + std::string(20000, 'y') + "\r\n" + manual, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string in = write("manual.txt", c.text);
        std::string out = dir() + "manual-sjis.txt";
        EXPECT_EQ(convert(in, out, 0), -2);
        EXPECT_EQ(m_kinds.m_nLastReplaced, 4);  // ©, é, é and the book
        EXPECT_EQ(m_kinds.m_nLastReplacedLine, c.line);
        const std::string message(m_kinds.m_strLastConvError.GetString());
        EXPECT_NE(message.find(J("4 文字")), std::string::npos) << message;
        EXPECT_NE(message.find(J((std::to_string(c.line) + " 行目").c_str())), std::string::npos) << message;
        const std::string text = read(out);
        EXPECT_NE(text.find("Copyright (c) 2019 Acme \x81\x5C resume " + std::string(mlang::kLostMark)), std::string::npos);
        EXPECT_NE(text.find("Install the \x81\x67" "base\x81\x68 package"), std::string::npos);
    }
}

TEST_F(ConvertEncodingFiles, UndecodableFileFailsAndLeavesNoTarget)
{
    std::string src = "\xEF\xBB\xBF" + std::string(9000, 'a') + "\xFF\xFE bad";
    std::string in = write("in.txt", src);
    std::string out = dir() + "out.txt";
    EXPECT_EQ(convert(in, out, 65001), -1);
    EXPECT_EQ(m_kinds.m_strLastConvError, CString(J("エンコード処理エラー(変換できませんでした)\n")));
    EXPECT_FALSE(exists(out));
}

TEST_F(ConvertEncodingFiles, EffectiveCodePageAndNothingToConvert)
{
    std::string in = write("sjis.txt", J("日本語の文です。\r\n"));
    std::string out = dir() + "out.txt";
    EXPECT_EQ(convert(in, out, 0), 0);  // detected Shift-JIS: nothing to do
    EXPECT_FALSE(exists(out));

    // A detected ISO-2022-JP wins over the chosen UTF-8.
    std::string jis = write("jis.txt", sysIconv("UTF-8", "ISO-2022-JP", "日本語\r\n"));
    EXPECT_EQ(convert(jis, out, 65001), 1);
    EXPECT_EQ(read(out), J("日本語\r\n"));

    EXPECT_EQ(convert(dir() + "missing.txt", out, 65001), -1);
    EXPECT_EQ(m_kinds.m_strLastConvError,
              CString(J("エンコード処理エラー(関連するファイルに例外が発生しました errcode=2)\n")));
}

TEST_F(ConvertEncodingFiles, ToUtfWritesItsMark)
{
    std::string in = write("in.txt", J("日本\r\n"));
    const struct {
        int codePage;
        std::string expected;
    } cases[] = {
        {65001, "\xEF\xBB\xBF" "日本\r\n"},
        {1200, "\xFF\xFE" + sysIconv("UTF-8", "UTF-16LE", "日本\r\n")},
        {1201, "\xFE\xFF" + sysIconv("UTF-8", "UTF-16BE", "日本\r\n")},
        {51932, sysIconv("UTF-8", "EUC-JP", "日本\r\n")},
    };
    for (const auto& c : cases) {
        std::string out = dir() + "out.txt";
        EXPECT_EQ(convert(in, out, c.codePage, false), 1) << c.codePage;
        EXPECT_EQ(read(out), c.expected) << c.codePage;
    }
}

TEST_F(ConvertEncodingFiles, ToAsciiKeepsAsciiAndMarksEveryOtherCharacter)
{
    const struct {
        std::string sjis;
        int result;
        std::string expected;
    } cases[] = {
        {J("Cat 猫です。\r\n"), -2, "Cat ????\r\n"},
        {J("ｱ and Ａ\r\n"), -2, "? and ?\r\n"},
        {"Plain words.\r\n", 1, "Plain words.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string in = write("in.txt", c.sjis);
        std::string out = dir() + "out.txt";
        m_kinds.m_strLastConvError.Empty();
        EXPECT_EQ(convert(in, out, 20127, false), c.result);
        EXPECT_EQ(read(out), c.expected);
        if (c.result == -2) {
            EXPECT_EQ(m_kinds.m_strLastConvError,
                      CString(J("エンコード処理中に一部変換できない文字がありました。(？マークが該当箇所です)\n")));
        }
    }
    // Read as ASCII a Shift-JIS text stands as it is, and so does an ASCII
    // text written out without a chosen code page.
    std::string in = write("in.txt", J("Cat 猫\r\n"));
    EXPECT_EQ(convert(in, dir() + "back.txt", 20127, true), 0);
    EXPECT_FALSE(exists(dir() + "back.txt"));
    std::string plain = write("plain.txt", "Plain words.\r\n");
    EXPECT_EQ(convert(plain, dir() + "detected.txt", 0, false), 0);
    EXPECT_FALSE(exists(dir() + "detected.txt"));
}

// Files of several read blocks with characters cut by chunk edges all
// through, and characters without a CP932 form among the others, give the
// bytes of the pieces converted one by one.
TEST_F(ConvertEncodingFiles, LongMixedFileMatchesPieceByPieceConversion)
{
    // "é" and U+20B9F have no CP932 form: they become "e" and the mark.
    const char* pieces[] = {"本日は晴天なり。", "The quick brown fox ", "\r\n", "ｶﾀｶﾅ", "①㈱～", "é", "𠮟", "a", "、"};
    const struct {
        int codePage;
        const char* iconvName;
        std::string mark;
    } cases[] = {
        {65001, "UTF-8", "\xEF\xBB\xBF"},
        {1200, "UTF-16LE", "\xFF\xFE"},
        {1201, "UTF-16BE", "\xFE\xFF"},
        {51932, "EUC-JP-MS", ""},
    };
    for (const auto& c : cases) {
        std::string bytes[9], sjis[9];
        bool known[9];
        for (int i = 0; i < 9; ++i) {
            bytes[i] = sysIconv("UTF-8", c.iconvName, pieces[i], &known[i]);
            bool whole = false;
            sjis[i] = sysIconv("UTF-8", "CP932", pieces[i], &whole);
            if (!whole)
                sjis[i] = i == 5 ? "e" : mlang::kLostMark;
        }
        std::string src = c.mark, expected;
        unsigned seed = 1;
        while (src.size() < 700 * 1024) {
            seed = seed * 1103515245u + 12345u;
            int i = static_cast<int>((seed >> 16) % 9);
            if (!known[i])  // U+20B9F in EUC-JP
                continue;
            src += bytes[i];
            expected += sjis[i];
        }
        std::string in = write("in.txt", src);
        std::string out = dir() + "out.txt";
        EXPECT_EQ(convert(in, out, c.codePage), -2) << c.iconvName;
        EXPECT_TRUE(sameBytes(read(out), expected)) << c.iconvName;
    }
}

// A bad sequence far into a long text fails the conversion even where it is
// cut short by ASCII, which a decoder could mistake for a character the next
// chunk completes.
TEST(ConvertString, BadSequenceFollowedByAsciiInLongTextFails)
{
    const struct {
        const char* what;
        int codePage;
        std::string bad;
        std::string (*unit)(const std::string&);
    } cases[] = {
        {"utf-8 cut sequence", 65001, "\xE6\x97", [](const std::string& a) { return a; }},
        {"utf-8 stray continuation", 65001, "\x97", [](const std::string& a) { return a; }},
        {"euc-jp cut character", 51932, "\xC6", [](const std::string& a) { return a; }},
        {"utf-16le lone high surrogate", 1200, std::string("\x3D\xD8", 2),
         [](const std::string& a) { return sysIconv("UTF-8", "UTF-16LE", a); }},
        {"utf-16be lone low surrogate", 1201, std::string("\xDE\x00", 2),
         [](const std::string& a) { return sysIconv("UTF-8", "UTF-16BE", a); }},
    };
    std::string head;
    for (int i = 0; i < 300; ++i)
        head += "日本語 and English ";
    for (const auto& c : cases) {
        std::string text = c.unit(head) + c.bad + c.unit("abcdefghijklmnop");
        CdataMLang ml;
        ASSERT_TRUE(ml.Create("", 4096));
        EXPECT_FALSE(ml.ConvertString(c.codePage, 932, text.data(), static_cast<int>(text.size()))) << c.what;
        EXPECT_EQ(ml.m_nError, MLANG_ERR_CONVERT) << c.what;
    }
}

}  // namespace
