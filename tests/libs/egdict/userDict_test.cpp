// The user-dictionary file: round trip, the atomic save, the read-only mark
// and the refusal of damaged files.
#include "ejeglib.h"
#include "egShared.h"
#include "userDict.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

namespace {

using namespace ejeg;

// The dictionary holds CP932 text, so Japanese literals are converted. File names are passed in
// UTF-8 and do not go through this.
std::string J(const char* utf8) { return platform::utf8ToCp932(utf8); }

// Reads in binary mode so that line ends are compared as they are on disk. A file that cannot be
// opened reads as an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class UserDictFileTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.path().toStdString() + "/" + name; }
    // Three entries, two of which differ in part of speech and in the case of their first letter.
    // They stay separate because an entry is identified by its headword, ignoring case, together
    // with its part of speech.
    UserDict sample() const
    {
        UserDict d;
        d.description = J("ユーザー辞書");
        d.set({"Zorble", EG_POS_NOUN, J("ゾーブル")});
        d.set({"zorble", EG_POS_VERB, J("ゾーブルする")});
        d.set({"united zorbles", EG_POS_NOUN, J("ゾーブル連合")});
        return d;
    }
    QTemporaryDir dir;
};

TEST_F(UserDictFileTest, WrittenFileReadsBackEntryForEntry)
{
    const std::string file = path("辞書.udc");  // a file name in Japanese
    ASSERT_EQ(writeUserDict(file, sample()), 0);
    // The exact bytes are fixed here because files saved earlier must stay readable: a header with
    // the format version and the description, then one line per entry with headword,
    // part-of-speech number and translation between tabs.
    EXPECT_EQ(readAll(file), "QUILLON-USERDICT 1\t" + J("ユーザー辞書") + "\nZorble\t1\t" + J("ゾーブル")
                                 + "\nzorble\t2\t" + J("ゾーブルする") + "\nunited zorbles\t1\t"
                                 + J("ゾーブル連合") + "\n");
    UserDict back;
    UserDictError error;
    ASSERT_EQ(readUserDict(file, &back, &error), UserDictRead::Ok) << error.reason;
    EXPECT_EQ(back.description, J("ユーザー辞書"));
    ASSERT_EQ(back.entries().size(), 3u);
    // Headwords are found ignoring case, every part of speech in file order.
    const std::vector<Candidate> c = back.lookup("zorble");
    // Both spellings answer to the lowercase headword, with the noun first as it was in the file.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].text, J("ゾーブル"));
    EXPECT_EQ(c[1].pos, EG_POS_VERB);
    EXPECT_TRUE(back.contains("united zorbles"));
}

TEST_F(UserDictFileTest, SettingAnEntryAgainReplacesItsTranslationAndRemoveTakesTheHeadword)
{
    UserDict d = sample();
    // The same headword in capitals with the same part of speech is the same entry, so the count
    // stays at three and the new translation takes the old one's place in the order. The verb is
    // untouched.
    d.set({"ZORBLE", EG_POS_NOUN, J("ゾルブル")});
    ASSERT_EQ(d.entries().size(), 3u);
    EXPECT_EQ(d.lookup("zorble")[0].text, J("ゾルブル"));
    // One call removes the noun and the verb together, which is why the second call below finds
    // nothing and returns false.
    EXPECT_TRUE(d.remove("Zorble"));
    EXPECT_FALSE(d.contains("zorble"));
    EXPECT_TRUE(d.contains("united zorbles"));
    EXPECT_FALSE(d.remove("zorble"));
}

TEST_F(UserDictFileTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    const std::string file = path("user.udc");
    ASSERT_EQ(writeUserDict(file, sample()), 0);
    // Nothing is read from this stream until the second save is over. It can still deliver the old
    // contents because the save puts a new file under the name instead of writing into the open
    // one.
    std::ifstream reader(file, std::ios::binary);  // a reader that opened the old file
    UserDict smaller;
    smaller.set({"pen", EG_POS_NOUN, J("万年筆")});
    ASSERT_EQ(writeUserDict(file, smaller), 0);
    std::stringstream old;
    old << reader.rdbuf();
    // The header text has 18 characters and the tab before the description is the nineteenth.
    EXPECT_EQ(old.str().substr(0, 19), "QUILLON-USERDICT 1\t");  // it still reads the old one whole
    EXPECT_NE(old.str().find("united zorbles"), std::string::npos);
    // Without a description the header ends right after the version, with no tab.
    EXPECT_EQ(readAll(file), "QUILLON-USERDICT 1\npen\t1\t" + J("万年筆") + "\n");
    // The name filter is left open, so a temporary file would be listed whatever it is called.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"user.udc"});
}

TEST_F(UserDictFileTest, SaveThatCannotWriteKeepsTheOldFile)
{
    const std::string file = path("user.udc");
    ASSERT_EQ(writeUserDict(file, sample()), 0);
    const std::string before = readAll(file);

    // Marked read-only: refused, even for a process that could write it.
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(file), QFile::ReadOwner));
    EXPECT_TRUE(isReadOnlyFile(file));
    EXPECT_EQ(writeUserDict(file, UserDict()), EG_ERR_DICT_READONLY);
    EXPECT_EQ(readAll(file), before);
    UserDict back;
    // The error argument may be null when the caller does not want the reason. Reading is not
    // affected by the read-only mark.
    EXPECT_EQ(readUserDict(file, &back, nullptr), UserDictRead::Ok);

    // No folder to write the temporary file into.
    EXPECT_EQ(writeUserDict(path("missing/user.udc"), sample()), EG_ERR_DICT_WRITE);
    // An entry the reader would refuse is never written.
    UserDict bad = sample();
    // The line feed would end the header early, and "lines" would then stand as an entry line with
    // too few fields.
    bad.description = "two\nlines";
    // The file is made writable again first, otherwise the read-only mark could be what refuses
    // the save and the entry check would not be reached.
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(file), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(writeUserDict(file, bad), EG_ERR_ARG);
    EXPECT_EQ(readAll(file), before);
}

TEST_F(UserDictFileTest, AFieldDictionaryKeepsItsMarkWithOrWithoutADescription)
{
    // Without a description the mark might be mistaken for one, so the description must read back
    // empty and the mark must still be set.
    for (const char* description : {"", "医学"}) {
        UserDict d = sample();
        d.description = J(description);
        d.field = true;
        ASSERT_EQ(writeUserDict(path("med.udc"), d), 0);
        UserDict back;
        UserDictError error;
        ASSERT_EQ(readUserDict(path("med.udc"), &back, &error), UserDictRead::Ok) << error.reason;
        EXPECT_TRUE(back.field);
        EXPECT_EQ(back.description, J(description));
        EXPECT_EQ(back.entries().size(), 3u);
    }
}

TEST_F(UserDictFileTest, DamagedFilesAreRefusedWholeWithTheLineAndReason)
{
    struct Case {
        const char* what;
        std::string bytes;
        int line;
    };
    const std::string head = "QUILLON-USERDICT 1\tmine\n";
    const Case cases[] = {
        {"empty file", "", 0},
        {"other format", "pen\t" + J("ペン") + "\n", 1},
        {"later format version", "QUILLON-USERDICT 2\n", 1},
        {"two fields", head + "pen\t1\t" + J("ペン") + "\ndog\t" + J("犬") + "\n", 3},
        {"four fields", head + "pen\t1\t" + J("ペン") + "\tx\n", 2},
        {"empty headword", head + "\t1\t" + J("ペン") + "\n", 2},
        {"empty translation", head + "pen\t1\t\n", 2},
        {"part of speech out of range", head + "pen\t14\t" + J("ペン") + "\n", 2},
        {"part of speech not a number", head + "pen\tn\t" + J("ペン") + "\n", 2},
        {"blank line", head + "\n", 2},
        {"cut double-byte character", head + "pen\t1\t" + J("ペン").substr(0, 3) + "\n", 2},
        {"control character", head + "pen\t1\tp\x01n\n", 2},
        {"unknown dictionary kind", "QUILLON-USERDICT 1\tmine\tlegal\n", 1},
    };
    for (const Case& c : cases) {
        const std::string file = path("damaged.udc");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is read.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        // Filled beforehand, so the entry count afterwards shows that a refused file neither
        // clears the dictionary nor adds to it.
        UserDict kept = sample();
        UserDictError error;
        EXPECT_NE(readUserDict(file, &kept, &error), UserDictRead::Ok) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what;
        EXPECT_FALSE(error.reason.empty()) << c.what;
        // Nothing of a refused file is taken.
        EXPECT_EQ(kept.entries().size(), 3u) << c.what;
    }
}

TEST_F(UserDictFileTest, WindowsLineEndsAndAMissingLastLineEndAreAccepted)
{
    UserDict d;
    // Parsed from memory. The lookup of "pen" compares the whole translation, so a CR left at its
    // end would fail.
    ASSERT_TRUE(parseUserDict("QUILLON-USERDICT 1\r\npen\t1\t" + J("ペン") + "\r\ndog\t1\t" + J("犬"), &d, nullptr));
    EXPECT_EQ(d.description, "");
    EXPECT_EQ(d.lookup("dog")[0].text, J("犬"));
    EXPECT_EQ(d.lookup("pen")[0].text, J("ペン"));
    // A file that does not exist has its own result, so a caller can tell a dictionary not yet
    // made from a damaged one.
    EXPECT_EQ(readUserDict(path("none.udc"), &d, nullptr), UserDictRead::Missing);
}

// Which texts hold Japanese letters, and the direction a dictionary's entries
// tell; an engine refuses a user dictionary of the other direction.
TEST_F(UserDictFileTest, TheEntriesTellTheDirectionAndTheOtherEngineRefusesIt)
{
    struct Letters {
        const char* utf8;
        bool japanese;
    };
    // Being double-byte is not enough: full-width Latin, Greek, punctuation and a long-vowel mark
    // alone do not count. Kana of either width and kanji do, and one such letter within Latin text
    // is enough.
    const Letters letters[] = {{"pen", false},          {"“quill” nib…", false},
                               {"ＰＥＮ　１２", false}, {"ー、。「」", false},
                               {"ぺん", true},          {"ペン", true},
                               {"ﾍﾟﾝ", true},           {"筆", true},
                               {"pen 万年筆", true},    {"Ωμ", false}};
    for (const Letters& l : letters)
        EXPECT_EQ(holdsJapaneseLetters(J(l.utf8)), l.japanese) << l.utf8;

    // The direction is 0 for English headwords, 1 for Japanese ones and -1 when undecided. Entries
    // vote and the majority wins: two against one gives 0, one against one gives -1. An entry with
    // Japanese on both sides has no vote. The curly quotes around "quill" are double-byte but no
    // letters, so that headword still counts as English.
    struct Case {
        const char* what;
        std::vector<UserDictEntry> entries;
        int direction;
    };
    const std::vector<Case> cases = {
        {"no entries", {}, -1},
        {"English headwords", {{"pen", 1, J("ペン")}, {J("“quill”"), 1, J("羽根ペン")}}, 0},
        {"Japanese headwords", {{J("ペン"), 1, "pen"}}, 1},
        {"one of each", {{"pen", 1, J("ペン")}, {J("ペン"), 1, "pen"}}, -1},
        {"most tell", {{"pen", 1, J("ペン")}, {"cat", 1, J("猫")}, {J("犬"), 1, "dog"}}, 0},
        {"both sides Japanese", {{J("ペン"), 1, J("筆")}}, -1},
    };
    for (const Case& c : cases) {
        UserDict d;
        for (const UserDictEntry& e : c.entries)
            d.set(e);
        EXPECT_EQ(dictDirection(d), c.direction) << c.what;
        const std::string file = path("d.udc");
        d.description = "mine";
        ASSERT_EQ(writeUserDict(file, d), 0) << c.what;
        // The engine numbers match the directions. A dictionary is refused when its direction is
        // known and differs from the engine's, so an undecided one, such as an empty dictionary,
        // is accepted by both.
        for (int engine : {0, 1})
            EXPECT_EQ(dictKind(file.c_str(), engine),
                      c.direction >= 0 && c.direction != engine ? DICT_KIND_REFUSED : DICT_KIND_USER)
                << c.what << ", engine " << engine;
    }
}

}  // namespace
