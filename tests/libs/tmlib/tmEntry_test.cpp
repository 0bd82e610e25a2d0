// The translation-memory library as the workbench loads it: registration,
// look-ups, stop, close and reopen, and exchange files.
#include "tmExchange.h"
#include "tmStore.h"
#include "tmlibApi.h"
#include "trmAccessManage.h"

#include "testFiles.h"

#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace {

// Gives each test its own temporary folder and a freshly started library, so pairs registered by
// one test are not found by the next. Tests mix calls through m_tm with entries resolved through
// m_extra, and rely on both reaching the same library state: a pair set through m_tm is what a
// search entry from m_extra then looks for.
class TmLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are fatal assertions: when one fails in SetUp, GoogleTest skips the test body, so
        // no test runs on a library that did not start.
        ASSERT_TRUE(m_dir.isValid());
        m_user = m_dir.path().toStdString() + "/";
        // The path holds a Windows-style ".\" segment on purpose, while m_extra opens the same
        // file by its plain path. Load has to cope with it, or every test here fails at the start.
        ASSERT_EQ(m_tm.Load("Maravel", "QuillonV2", m_user.c_str(), m_user.c_str(),
                            QUILLON_STAGE_DIR "/bin/.\\rira400.dll"),
                  0);
        m_tm.SetStartMode(1);
        ASSERT_EQ(m_tm.Init(), 0);
        ASSERT_TRUE(m_tm.IsReady());
        ASSERT_TRUE(m_extra.Open(QUILLON_STAGE_DIR "/bin/rira400.dll"));
    }

    template <typename F>
    F entry(const char* name)
    {
        // The cast checks nothing, so F must be the true function type of the entry that is named.
        return reinterpret_cast<F>(m_extra.Resolve(name));
    }

    // The translation TMSrch2 gives (empty: no hit) and the kind of the hit.
    std::pair<std::string, int> lookUp(const std::string& source,
                                       int options = TM_SRCH_EXACT | TM_SRCH_FUZZY | TM_SRCH_PATTERN)
    {
        char buffer[4096];
        int r = m_tm.TMSrch2(nullptr, source.c_str(), buffer, sizeof buffer, options, nullptr, nullptr);
        // Any nonzero result, a failure as much as a missing hit, becomes an empty text with kind
        // 0. The kind belongs to the look-up just made, so it is read before another one can
        // replace it. The mask keeps the low three bits, where the tests expect 1 for exact, 2 for
        // near and 4 for pattern.
        return r == 0 ? std::make_pair(std::string(buffer), m_tm.TMGetTranType() & 7) : std::make_pair(std::string(), 0);
    }

    std::string userDb()
    {
        // The library is asked for the path instead of having it rebuilt here. Some tests call
        // this while the database is closed, so the answer must not depend on an open file.
        CString path;
        m_tm.TMGetWritableUserDBPath(path);
        return path.GetString();
    }

    // Declared first and so destroyed last: the folder is removed only after both library handles
    // are gone.
    QTemporaryDir m_dir;
    std::string m_user;
    CtrmAccessManage m_tm;
    // A second handle on the same library for the entries the workbench never calls.
    CtrmDlSymbolTable m_extra;
};

TEST_F(TmLibrary, DirectRegistrationAddsOnceThenReportsThePairPresent)
{
    // The sign of the result carries the outcome: 0 for a pair added, positive for one already
    // present, negative for one refused, here because the translation is empty.
    EXPECT_EQ(m_tm.TMAddSentencePairDirect("Open the file.", J("ファイルを開く。").c_str(), 0), 0);
    EXPECT_GT(m_tm.TMAddSentencePairDirect("Open the file.", J("ファイルを開く。").c_str(), 0), 0);
    EXPECT_LT(m_tm.TMAddSentencePairDirect("Open the file.", "", 0), 0);
}

TEST_F(TmLibrary, LookUpHitsExactAsKindOneAndNearAsKindTwo)
{
    ASSERT_EQ(m_tm.TMAddSentencePairDirect("The cat sat on the mat.", J("猫がマットに座った。").c_str(), 0), 0);
    EXPECT_EQ(lookUp("The cat sat on the mat."), std::make_pair(J("猫がマットに座った。"), 1));
    // One word differs, so the stored sentence is still offered, but as kind 2. The next line
    // shares no word with it and must give nothing.
    EXPECT_EQ(lookUp("The dog sat on the mat.").second, 2);
    EXPECT_EQ(lookUp("Completely different words here.").second, 0);
    // A Japanese source is compared by characters.
    ASSERT_EQ(m_tm.TMAddSentencePairDirect(J("猫がマットの上に座った。").c_str(), "The cat sat.", 0), 0);
    // One of twelve characters differs. Split at spaces, the sentence would be a single word that
    // matches nothing, so this hit depends on the comparison by characters.
    EXPECT_EQ(lookUp(J("犬がマットの上に座った。")), std::make_pair(std::string("The cat sat."), 2));
}

TEST_F(TmLibrary, TaggedPatternCarriesTheNumbersOfTheNewSentence)
{
    // The window has to exist first, because the pair is put into it, tagged there and then
    // registered from it. TMPatternTag must come before TMAddSentencePair, or the pair is stored
    // with plain numbers.
    auto create = entry<PFN_TMCreate>("TMCreate");
    ASSERT_TRUE(create(nullptr, nullptr));
    m_tm.TMSetSentencePair("Page 3 of 10", J("10ページ中3ページ").c_str(), 0);
    m_tm.TMPatternTag();
    m_tm.TMAddSentencePair();
    // The Japanese names the total first, so numbers have to be carried by their role and not by
    // their position: 3 becomes 7 and 10 becomes 12, which turns 10ページ中3ページ into 12ページ中7ページ.
    EXPECT_EQ(lookUp("Page 7 of 12"), std::make_pair(J("12ページ中7ページ"), 4));
}

TEST_F(TmLibrary, LookUpGivesOnlyTheKindsOfHitItsOptionsAsk)
{
    ASSERT_EQ(m_tm.TMAddSentencePairDirect("The cat sat on the mat.", J("猫がマットに座った。").c_str(), 0), 0);
    ASSERT_TRUE(entry<PFN_TMCreate>("TMCreate")(nullptr, nullptr));
    m_tm.TMSetSentencePair("Page 3 of 10", J("10ページ中3ページ").c_str(), 0);
    m_tm.TMPatternTag();
    m_tm.TMAddSentencePair();
    struct Case {
        const char* source;
        int options, kind;
    };
    // The memory holds one plain pair and one tagged pattern. The rows expecting 0 have a hit of a
    // kind that was not asked for: "The dog..." is only a near match, and "Page 7 of 12" is found
    // only through the pattern.
    const Case cases[] = {
        {"The cat sat on the mat.", TM_SRCH_EXACT, 1},
        {"The cat sat on the mat.", TM_SRCH_FUZZY, 2},  // the same sentence is a near one at 100%
        {"The dog sat on the mat.", TM_SRCH_EXACT | TM_SRCH_PATTERN, 0},
        {"Page 7 of 12", TM_SRCH_EXACT | TM_SRCH_FUZZY, 0},
        {"Page 7 of 12", TM_SRCH_PATTERN, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.options));
        EXPECT_EQ(lookUp(c.source, c.options).second, c.kind);
    }
}

TEST_F(TmLibrary, StopEndsARunningFuzzySearchAndAPendingLookUp)
{
    std::string tsv;
    // The running number makes every source distinct, so the import can be expected to count all
    // 60000. All of them resemble the sentence searched for, which gives the fuzzy search enough
    // work to be caught running.
    for (int i = 0; i < 60000; ++i)
        tsv += "The quick brown fox number " + std::to_string(i) + " jumps over the lazy dog.\tfox " +
               std::to_string(i) + "\n";
    std::string file = m_user + "many.txt";
    std::ofstream(file) << tsv;
    ASSERT_EQ(entry<PFN_TMImportPairFile>("TMImportPairFile")(file.c_str(), TM_FORMAT_TSV), 60000);
    ASSERT_TRUE(entry<PFN_TMCreate>("TMCreate")(nullptr, nullptr));
    m_tm.TMSetSentencePair("The quick brown fox jumps over the lazy cat.", "", 0);

    auto searchFuzzy = entry<PFN_TMSearch>("TMSearchFuzzy");
    bool stopped = false;
    // The search must be seen running, and the look-up waiting behind it,
    // before the stop; an attempt where either ran out first is tried again,
    // with the stop a little later each time. The search takes well under
    // 100 ms on a fast machine, so the first stops come early.
    const int delaysMs[] = {2, 5, 10, 20, 40, 80, 160, 320};
    for (int delayMs : delaysMs) {
        if (stopped)
            break;
        auto search = std::async(std::launch::async, searchFuzzy);
        // Waits until command 3008 reports 0, taken here as the sign that the search is running.
        // The second condition ends the loop when the search finished before that was seen;
        // without it the loop could spin forever.
        while (m_tm.TMEnableUpdateCmdUI(3008) != 0 &&
               search.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            std::this_thread::yield();
        // The search is already over and there is nothing left to stop, so this attempt is dropped
        // and the next delay tried.
        if (search.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready)
            continue;
        // Runs on a thread of its own because the look-up is expected to block behind the search;
        // called here, it would keep this thread from reaching TMStop.
        auto pending = std::async(std::launch::async, [this] {
            char buffer[4096];
            return m_tm.TMSrch2(nullptr, "The quick brown fox jumps over the lazy cat.", buffer, sizeof buffer,
                                TM_SRCH_EXACT | TM_SRCH_FUZZY, nullptr, nullptr);
        });
        // Gives the look-up time to start waiting. Too short a delay stops the search before the
        // look-up is there, too long a one lets the search finish, hence the growing series.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        m_tm.TMStop();
        // Both results are collected before the next attempt, so no thread of this one is still
        // running when a new search starts. Only an attempt in which both calls report TM_STOPPED
        // counts.
        int searched = search.get();
        int looked = pending.get();
        stopped = searched == TM_STOPPED && looked == TM_STOPPED;
    }
    EXPECT_TRUE(stopped);
    // The next look-up runs normally.
    EXPECT_EQ(lookUp("The quick brown fox number 5 jumps over the lazy dog.").second, 1);
}

TEST_F(TmLibrary, CloseAndReopenReleaseTheFileForAnotherProcess)
{
    ASSERT_EQ(m_tm.TMAddSentencePairDirect("Registered long before any copying.", "A", 0), 0);
    std::string other = m_user + "other.qtm";
    {
        // The inner block destroys db before cp reads its file.
        tmlib::Database db(other, false);
        ASSERT_TRUE(db.open());
        ASSERT_EQ(db.add({"Arrived with the other file.", "B", 0, false}), 0);
    }
    // The library has to let go of its file before cp overwrites it, and may read it again only
    // after the copy is complete.
    ASSERT_EQ(m_tm.TMCloseRegDB(), 0);
    ASSERT_EQ(QProcess::execute("cp", {QString::fromStdString(other), QString::fromStdString(userDb())}), 0);
    ASSERT_EQ(m_tm.TMReopenRegDB(), 0);
    // The two look-ups belong together: the new unit must be found and the old one gone. A library
    // that kept answering from what it had read before would fail one of them.
    EXPECT_EQ(lookUp("Arrived with the other file.").first, "B");
    EXPECT_EQ(lookUp("Registered long before any copying.").second, 0);
}

TEST_F(TmLibrary, ExportedTmxImportsBackToTheSameUnits)
{
    // One unit in each direction, so the export has to handle a Japanese source as well as an
    // English one.
    ASSERT_EQ(m_tm.TMAddSentencePairDirect("Save the file.", J("ファイルを保存する。").c_str(), 0), 0);
    ASSERT_EQ(m_tm.TMAddSentencePairDirect(J("閉じる。").c_str(), "Close.", 0), 0);
    auto exportFile = entry<PFN_TMExportPairFile>("TMExportPairFile");
    auto importFile = entry<PFN_TMImportPairFile>("TMImportPairFile");
    std::string first = m_user + "first.tmx", second = m_user + "second.tmx";
    ASSERT_EQ(exportFile(first.c_str(), TM_FORMAT_TMX), 2);

    // An empty memory takes the file back.
    ASSERT_EQ(m_tm.TMCloseRegDB(), 0);
    // The file is removed while the database is closed, and the reopening starts an empty one. The
    // look-up that follows confirms this; otherwise the old units could pass for imported ones.
    std::remove(userDb().c_str());
    ASSERT_EQ(m_tm.TMReopenRegDB(), 0);
    EXPECT_EQ(lookUp("Save the file.").second, 0);
    ASSERT_EQ(importFile(first.c_str(), TM_FORMAT_AUTO), 2);
    ASSERT_EQ(exportFile(second.c_str(), TM_FORMAT_TMX), 2);

    std::vector<tmlib::Unit> a, b;
    // Both files are parsed and compared unit by unit, position by position, so the order of the
    // units must survive the round trip as well as their texts.
    ASSERT_TRUE(tmlib::readTmx(fileBytes(first), a));
    ASSERT_TRUE(tmlib::readTmx(fileBytes(second), b));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].source, b[i].source);
        EXPECT_EQ(a[i].translation, b[i].translation);
    }
    EXPECT_EQ(lookUp("Save the file.").first, J("ファイルを保存する。"));
}

TEST_F(TmLibrary, TmxOfAnotherToolImports)
{
    auto importFile = entry<PFN_TMImportPairFile>("TMImportPairFile");
    EXPECT_EQ(importFile(QUILLON_SOURCE_DIR "/tests/data/tmlib/foreign.tmx", TM_FORMAT_AUTO), 2);
    EXPECT_EQ(lookUp("Open the file.").first, J("ファイルを開く。"));
}

TEST_F(TmLibrary, WindowTextsComeBackTerminatedWithTheirLength)
{
    ASSERT_TRUE(entry<PFN_TMCreate>("TMCreate")(nullptr, nullptr));
    m_tm.TMSetSentencePair("Source text", J("訳文").c_str(), 0);
    char buffer[64];
    // The result counts the bytes of the text without its terminator: "Source text" has 11.
    EXPECT_EQ(m_tm.TMGetSrcText(buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "Source text");
    // 訳文 takes four bytes and a terminator, but the buffer has room for three bytes of text. Three
    // would split 文, so only 訳 is given and the result is 2.
    EXPECT_EQ(m_tm.TMGetTrnText(buffer, 4, 1), 2);
    EXPECT_EQ(std::string(buffer), J("訳"));  // a double-byte character is never cut
}

TEST_F(TmLibrary, WindowListsFuzzyMatchesWithScoresAndMarkedDifferences)
{
    ASSERT_EQ(m_tm.TMAddSentencePairDirect("The cat sat on the mat.", J("猫が座った。").c_str(), 0), 0);
    ASSERT_TRUE(entry<PFN_TMCreate>("TMCreate")(nullptr, nullptr));
    m_tm.TMSetSentencePair("The dog sat on the mat.", "", 0);
    EXPECT_EQ(entry<PFN_TMSearch>("TMSearchFuzzy")(), 1);
    // Lets Qt deliver pending events, so that the list is looked at only after any queued update
    // has reached it.
    QApplication::processEvents();
    QListWidget* list = nullptr;
    // The test holds no pointer to the library's window, so the list is found by its Qt object
    // name among the top-level widgets. Renaming "matches" in the window breaks this test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = w->findChild<QListWidget*>("matches"))
            list = found;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    auto* label = qobject_cast<QLabel*>(list->itemWidget(list->item(0)));
    ASSERT_NE(label, nullptr);
    // The score agrees with six equal parts out of seven when the full stop counts as one: 6/7 is
    // 85.7%, rounded to 86. The word marked is the stored one, "cat", not the "dog" of the new
    // sentence.
    EXPECT_TRUE(label->text().contains("86%"));
    EXPECT_TRUE(label->text().contains("<b>cat</b>"));
}

}  // namespace

namespace {

// The memory's writable database as TMSetNames places it under a user folder.
std::string userDbIn(const std::string& user) { return user + "dic/user.qtm"; }

// A damaged memory is moved aside under a name that says so and the start goes
// on with a new memory, telling the user which file went where.
TEST(TmLibraryStart, DamagedUserMemoryIsSetAsideAndANewOneBegins)
{
    // The fixture is not used because its SetUp would start the library before the damaged file is
    // in place. An empty bytes field is not the content to test but asks for a real memory to be
    // built and cut short.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a database", "This is no database, just text that took its name.\n"},
        {"cut short", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string user = dir.path().toStdString() + "/";
        // The folder must exist beforehand, since an output file stream does not create
        // directories.
        QDir().mkpath(QString::fromStdString(user + "dic"));
        std::string bytes = c.bytes;
        if (bytes.empty()) {
            // A real memory of a few hundred units, cut to its first page.
            tmlib::Database db(userDbIn(user), false);
            ASSERT_TRUE(db.open());
            std::vector<tmlib::Unit> units;
            // 400 sources of 32 to 34 characters are over 13,000 characters of text, well past the
            // 4096 bytes kept, so the cut is sure to lose data.
            for (int i = 0; i < 400; ++i)
                units.push_back({"Sentence number " + std::to_string(i) + " of the manual.", "訳 " + std::to_string(i), 0, false});
            ASSERT_EQ(db.addMany(units), 400);
            db.close();
            bytes = fileBytes(userDbIn(user)).substr(0, 4096);
        }
        std::ofstream(userDbIn(user), std::ios::binary | std::ios::trunc) << bytes;
        // Clears what earlier cases recorded, so the single box expected below belongs to this
        // start.
        platform::clearRecordedBoxes();
        {
            CtrmAccessManage tm;
            ASSERT_EQ(tm.Load("Maravel", "QuillonV2", user.c_str(), user.c_str(), QUILLON_STAGE_DIR "/bin/rira400.dll"), 0);
            tm.SetStartMode(1);
            ASSERT_EQ(tm.Init(), 0);
            EXPECT_EQ(tm.TMAddSentencePairDirect("A new memory takes pairs.", J("新しい翻訳メモリ。").c_str(), 0), 0);
        }
        // Nothing deleted: the damaged bytes stand under the new name.
        EXPECT_EQ(fileBytes(userDbIn(user) + ".damaged"), bytes);
        auto boxes = platform::recordedBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        const std::string text = platform::fromCp932(boxes[0].text.c_str()).toStdString();
        EXPECT_NE(text.find(userDbIn(user) + ".damaged"), std::string::npos) << text;
        EXPECT_NE(text.find(userDbIn(user)), std::string::npos) << text;
    }
}

}  // namespace

TEST_F(TmLibrary, ExportThatCannotReadEveryUnitFailsAndLeavesNoFile)
{
    std::vector<tmlib::Unit> units;
    for (int i = 0; i < 5000; ++i)
        units.push_back({"Unit number " + std::to_string(i) + " of a large memory, with some words to fill it.",
                         "大きな翻訳メモリの単位 " + std::to_string(i), 0, false});
    std::string tsv;
    for (const auto& u : units)
        tsv += u.source + "\t" + u.translation + "\n";
    const std::string file = m_user + "units.txt";
    std::ofstream(file) << tsv;
    ASSERT_EQ(entry<PFN_TMImportPairFile>("TMImportPairFile")(file.c_str(), TM_FORMAT_TSV), 5000);
    // Pages in the middle of the file overwritten: the header still stands.
    ASSERT_EQ(m_tm.TMCloseAllDB(), 0);
    std::string bytes = fileBytes(userDb());
    // Guards the damage below: above 200,000 bytes, a third of the size lies past byte 66,000 and
    // 40,000 bytes from there still end inside the file. With 240,000 bytes, bytes 80,000 to
    // 119,999 are overwritten.
    ASSERT_GT(bytes.size(), 200000u);
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 40000; ++i)
        bytes[i] = static_cast<char>(0xA5);
    std::ofstream(userDb(), std::ios::binary | std::ios::trunc) << bytes;
    // Reopening still succeeds, so the damage has to be noticed while the export reads the units.
    ASSERT_EQ(m_tm.TMReopenAllDB(), 0);
    const std::string out = m_user + "out.tmx";
    EXPECT_LT(entry<PFN_TMExportPairFile>("TMExportPairFile")(out.c_str(), TM_FORMAT_TMX), 0);
    // Units read before the damaged pages must not remain as a partial file that could be taken
    // for a full export.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

// UTF-16 TMX, as some tools write it, is TMX whatever its byte order.
TEST_F(TmLibrary, Utf16TmxImportsAsTmx)
{
    const QString tmx = QString::fromUtf8(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<tmx version=\"1.4\"><header srclang=\"en\"/><body>"
        "<tu><tuv xml:lang=\"en\"><seg>Print the “report”.</seg></tuv><tuv xml:lang=\"ja\"><seg>「報告書」を印刷する。</seg></tuv></tu>"
        "</body></tmx>");
    for (bool littleEndian : {true, false}) {
        SCOPED_TRACE(littleEndian ? "little-endian" : "big-endian");
        std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
        for (QChar c : tmx) {
            // Splits each UTF-16 unit into its two bytes: 「 is U+300C and is written as 0C 30 in
            // little-endian order and 30 0C in big-endian order, in line with the byte order mark
            // put first.
            const char lo = static_cast<char>(c.unicode() & 0xFF), hi = static_cast<char>(c.unicode() >> 8);
            bytes += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
        }
        const std::string file = m_user + (littleEndian ? "le.tmx" : "be.tmx");
        std::ofstream(file, std::ios::binary) << bytes;
        // The second pass brings the same pair again, so only the absence of a failure is asked
        // for and no count is fixed.
        EXPECT_GE(entry<PFN_TMImportPairFile>("TMImportPairFile")(file.c_str(), TM_FORMAT_AUTO), 0);
        EXPECT_EQ(lookUp(J("Print the “report”.")).first, J("「報告書」を印刷する。"));
    }
}

// The keyword search looks for what the user marked in the window.
TEST_F(TmLibrary, KeywordSearchLooksForTheSelectedWords)
{
    ASSERT_EQ(m_tm.TMAddSentencePairDirect("Save the report before printing.", J("印刷の前に報告書を保存する。").c_str(), 0), 0);
    ASSERT_EQ(m_tm.TMAddSentencePairDirect("Close the window.", J("ウィンドウを閉じる。").c_str(), 0), 0);
    ASSERT_TRUE(entry<PFN_TMCreate>("TMCreate")(nullptr, nullptr));
    m_tm.TMSetSentencePair("Print the report and close the window.", "", 0);
    QPlainTextEdit* source = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = w->findChild<QPlainTextEdit*>("source"))
            source = found;
    ASSERT_NE(source, nullptr);
    QTextCursor cursor = source->textCursor();
    // Counted from 0, "Print the " fills positions 0 to 9, so "report" runs from 10 up to, but not
    // including, 16.
    cursor.setPosition(10);
    cursor.setPosition(16, QTextCursor::KeepAnchor);  // "report"
    source->setTextCursor(cursor);
    // Searching for the whole sentence could also bring "Close the window.", which shares several
    // words with it. One hit shows that only the selection was used.
    EXPECT_EQ(entry<PFN_TMSearch>("TMSearchKeyword")(), 1);
}

// A TMX that another tool wrote from a PO file imports with every unit.
TEST_F(TmLibrary, TmxWrittenByPo2tmxImportsEveryUnit)
{
    if (!QFile::exists("/usr/bin/po2tmx"))
        GTEST_SKIP() << "translate-toolkit is not installed (scripts/setup.sh)";
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"Open the “Settings” window.", "「設定」ウィンドウを開きます。"},
        {"Save the file before you close it.", "閉じる前にファイルを保存します。"},
        {"Windows starts.", "Windowsが起動します。"},
        {"Page 3 of 10", "10ページ中3ページ"},
    };
    // The entry with the empty msgid is the PO header, which names the character set and language
    // of the file. It is not a unit, so four are expected below and not five.
    std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: ja\\n\"\n\n";
    for (const auto& [source, translation] : pairs)
        po += "msgid \"" + source + "\"\nmsgstr \"" + translation + "\"\n\n";
    const std::string poFile = m_user + "manual.po", tmxFile = m_user + "manual.tmx";
    std::ofstream(poFile, std::ios::binary) << po;
    ASSERT_EQ(QProcess::execute("/usr/bin/po2tmx", {"-l", "ja", QString::fromStdString(poFile),
                                                     QString::fromStdString(tmxFile)}),
              0);
    EXPECT_EQ(entry<PFN_TMImportPairFile>("TMImportPairFile")(tmxFile.c_str(), TM_FORMAT_AUTO),
              static_cast<int>(pairs.size()));
    // Asking for exact hits alone keeps a near match from hiding a source that changed on its way
    // through the PO file and the TMX.
    for (const auto& [source, translation] : pairs)
        EXPECT_EQ(lookUp(J(source.c_str()), TM_SRCH_EXACT).first, J(translation.c_str())) << source;
}

namespace {

// A main window that keeps the memory's search notices it receives.
class NoticeWindow : public CWnd {
public:
    // Holds, for each notice, its wParam and whether its lParam named an existing window at the
    // moment the notice arrived.
    std::vector<std::pair<WPARAM, BOOL>> notices;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Registering the same text gives the same message number throughout the session, so the
        // number need not be shared through a header. Notices are passed on to CWnd like other
        // messages.
        if (message == RegisterWindowMessageA("WM_TMEM_SEARCH_NOTIFY"))
            notices.emplace_back(wParam, IsWindow(reinterpret_cast<HWND>(lParam)));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

// The main window hears of each interactive search before it starts and after
// it ends, with the memory's window as the one searching.
TEST_F(TmLibrary, InteractiveSearchIsAnnouncedToTheMainWindowBeforeAndAfter)
{
    NoticeWindow main;
    ASSERT_TRUE(main.Create(new QWidget, nullptr, 0, WS_VISIBLE));
    CWnd pane;
    ASSERT_TRUE(pane.Create(new QWidget(main.widget()), &main, 1, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(entry<PFN_TMCreate>("TMCreate")(pane.widget(), main.widget()));
    ASSERT_EQ(m_tm.TMAddSentencePairDirect("The cat sat on the mat.", J("猫が座った。").c_str(), 0), 0);
    m_tm.TMSetSentencePair("The dog sat on the mat.", "", 0);
    EXPECT_EQ(entry<PFN_TMSearch>("TMSearchFuzzy")(), 1);
    // Delivers messages still waiting in the queue, so that the notices are complete before they
    // are compared. The first pair is the start of the search, wParam 1, the second its end,
    // wParam 2.
    platform::pumpMessages();
    const std::vector<std::pair<WPARAM, BOOL>> expected = {{1, TRUE}, {2, TRUE}};
    EXPECT_EQ(main.notices, expected);
}
