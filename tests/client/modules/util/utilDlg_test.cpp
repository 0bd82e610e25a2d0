// Dialog, path and text helpers.
#include "client/modules/util/utilDlg.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/controls.h"
#include "platform/msgbox.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

enum {
    IDC_EDIT = 1001,
    IDC_CHECK = 1002,
    IDC_CHECK3 = 1003,
    IDC_RADIO = 1010,  // 1010 to 1012
    IDC_COMBO = 1020,
    IDC_SORTED = 1021,
    IDC_SPIN = 1030,
    // No control gets this id; it stands for an item that a dialog lacks.
    IDC_MISSING = 1099,
};

// An option page's kind of dialog, built offscreen.
class UtilDlgItemsTest : public testing::Test {
protected:
    void SetUp() override
    {
        const RECT rect{0, 0, 400, 300};
        const RECT small{10, 10, 100, 30};
        ASSERT_TRUE(m_dlg.Create(nullptr, "dialog", WS_VISIBLE, rect, nullptr, 0));
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, small, &m_dlg, IDC_EDIT));
        ASSERT_TRUE(m_check.Create("check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, small, &m_dlg, IDC_CHECK));
        ASSERT_TRUE(m_check3.Create("three", WS_CHILD | WS_VISIBLE | BS_AUTO3STATE, small, &m_dlg, IDC_CHECK3));
        // Only the first button starts a group, so the three belong together. Their ids follow
        // each other because the radio helpers take the first id and a count.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_radio[i].Create("radio", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                                          small, &m_dlg, IDC_RADIO + i));
        ASSERT_TRUE(m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, small, &m_dlg, IDC_COMBO));
        // Differs from m_combo only in CBS_SORT, which shows whether a fill helper respects or
        // bypasses the control's own sorting.
        ASSERT_TRUE(m_sorted.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, small, &m_dlg, IDC_SORTED));
        ASSERT_TRUE(m_spin.Create(WS_CHILD | WS_VISIBLE, small, &m_dlg, IDC_SPIN));
        // The recorded boxes outlive a single test, so they are cleared before each one.
        platform::clearRecordedBoxes();
    }

    std::vector<std::string> items(CComboBox& combo) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            texts.push_back(text.str());
        }
        return texts;
    }
    std::vector<int> radioChecks() const
    {
        return {m_radio[0].GetCheck(), m_radio[1].GetCheck(), m_radio[2].GetCheck()};
    }

    CWnd m_dlg;
    CEdit m_edit;
    CButton m_check, m_check3;
    CButton m_radio[3];
    CComboBox m_combo, m_sorted;
    CSpinButtonCtrl m_spin;
};

}  // namespace

TEST(UtilDlgTest, TrimSpacesFindsCharactersFromTheStart)
{
    // In CP932 the role of a byte depends on the bytes before it, so a scan from the end can cut a
    // character in half. Blanks of both widths go from both ends in any mixture, but stay between
    // other characters.
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        // 0x82 0x81 is full-width "a"; its trail byte and "@" look like a full-width blank.
        {"full-width a then @", "\x82\x81\x40", "\x82\x81\x40"},
        {"full-width equals then @", "\x81\x81\x40", "\x81\x81\x40"},
        {"full-width a, @, blank", "\x82\x81\x40 ", "\x82\x81\x40"},
        {"both blanks at both ends", "\x81\x40 abc \x81\x40", "abc"},
        {"half-width white space", " \t\r\nabc\x0B\x0C", "abc"},
        {"inner blanks stay", "a \x81\x40 b", "a \x81\x40 b"},
        {"trailing double-byte character stays whole", "abc\x82\xA0", "abc\x82\xA0"},
        {"leading double-byte character stays whole", "\x82\xA0 ", "\x82\xA0"},
        {"only blanks", "\x81\x40 \x81\x40", ""},
        {"empty", "", ""},
        {"lone lead byte at the end", "abc\x82", "abc\x82"},
        {"katakana before a full-width blank", "\x83\x40\x81\x40", "\x83\x40"},
    };
    for (const auto& c : cases) {
        CString text(c.text);
        TrimSpaces(text);
        EXPECT_EQ(text.str(), c.expected) << c.name;
    }
}

TEST(UtilDlgTest, RemoveControlCharsKeepsDoubleByteCharacters)
{
    // The 0x5C after 0x83 is a trail byte, not a character of its own. The literal is split before
    // c because the hex escape would otherwise take it in as a digit.
    CString text("a\tb\r\n\x7F\x83\x5C\x01" "c\x82\xA0");
    RemoveControlChars(text);
    // Tab, CR, LF, 0x7F and 0x01 are gone, and both double-byte characters are whole.
    EXPECT_EQ(text.str(), "ab\x83\x5C" "c\x82\xA0");
}

TEST(UtilDlgTest, ParseRgbCases)
{
    // Each part keeps its low byte: 300 becomes 300 - 256 = 44, and -1 becomes 255. Text without
    // three numbers separated by commas gives 0, which is also black, so the result does not tell
    // bad text from "0,0,0".
    const struct {
        const char* text;
        COLORREF color;
    } cases[] = {
        {"255,0,0", RGB(255, 0, 0)},  {"0,128,255", RGB(0, 128, 255)}, {"300,0,0", RGB(44, 0, 0)},
        {"-1,0,0", RGB(255, 0, 0)},   {" 1, 2, 3", RGB(1, 2, 3)},    {"1,2", 0},
        {"a,b,c", 0},                 {"", 0},                       {"1;2;3", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRgb(c.text), c.color) << c.text;
    EXPECT_EQ(ParseRgb(nullptr), 0u);
}

TEST(UtilDlgTest, FormatRgbGivesRedGreenBlueAndReadsBack)
{
    // The text starts with red although RGB() keeps red in the lowest byte: the value here is
    // 0xFF8000.
    EXPECT_EQ(FormatRgb(RGB(0, 128, 255)), CString("0,128,255"));
    EXPECT_EQ(FormatRgb(RGB(255, 255, 255)), CString("255,255,255"));
    for (COLORREF color : {RGB(0, 0, 0), RGB(1, 2, 3), RGB(255, 0, 127)})
        EXPECT_EQ(ParseRgb(FormatRgb(color)), color);
}

TEST(UtilDlgTest, FormatDateTimeGivesJapaneseLongDateAndTime)
{
    // The fields are year, month, day of the week, day, hour, minute, second and milliseconds, so
    // {2026, 12, 6, 19, ...} is 19 December. Date and time are formatted apart: an impossible date
    // leaves the time alone, and hour 24 leaves the date with its blank. The hour has no leading
    // zero; minutes and seconds do. A wrong weekday, as in the last row, does no harm.
    const struct {
        SYSTEMTIME time;
        const char* utf8;
    } cases[] = {
        {{2026, 12, 6, 19, 3, 45, 0, 0}, "2026年12月19日 3:45:00"},
        {{2024, 2, 4, 29, 23, 5, 9, 500}, "2024年2月29日 23:05:09"},
        {{2023, 2, 3, 29, 23, 5, 9, 0}, "23:05:09"},  // no such date: the time alone
        {{2026, 13, 0, 1, 0, 0, 0, 0}, "0:00:00"},
        {{2026, 1, 0, 1, 24, 0, 0, 0}, "2026年1月1日 "},
    };
    for (const auto& c : cases) {
        CString text("old");
        FormatDateTime(&c.time, text);
        EXPECT_EQ(text.str(), J(c.utf8)) << c.utf8;
    }
    // Without a time the text stays, unlike the cases above, where the old text is replaced.
    CString text("unchanged");
    FormatDateTime(nullptr, text);
    EXPECT_EQ(text, CString("unchanged"));
}

TEST(UtilDlgTest, ChangeFileExtCases)
{
    // The dot of the new extension is optional, and an empty extension removes the old one. Only a
    // dot after the last separator counts: c:\dir.x\file gets .txt added instead of losing
    // everything after dir.
    const struct {
        std::string path;
        const char* ext;
        std::string expected;
    } cases[] = {
        {"c:\\dir\\file.txt", ".htm", "c:\\dir\\file.htm"},
        {"c:\\dir\\file.txt", "htm", "c:\\dir\\file.htm"},
        {"c:\\dir\\file.txt", "", "c:\\dir\\file"},
        {"file", "txt", "file.txt"},
        {"c:\\dir.x\\file", "txt", "c:\\dir.x\\file.txt"},
        {"a.b.c", "x", "a.b.x"},
        {"/home/u/x.txt", ".csv", "/home/u/x.csv"},
        {"\\a\\\x83\x5C.txt", ".csv", "\\a\\\x83\x5C.csv"},  // katakana SO ends in 0x5C
    };
    for (const auto& c : cases) {
        CString path(c.path);
        ChangeFileExt(path, c.ext);
        EXPECT_EQ(path.str(), c.expected) << c.path << " + " << c.ext;
    }
}

TEST(UtilDlgTest, SplitPathAndGetFileExtCases)
{
    // The folder keeps its trailing separator, so folder plus file gives the path again in every
    // row. The extension runs from the last dot of the file name, so .profile is all extension and
    // a.d\b has none. A 0x5C that is a trail byte does not split.
    const struct {
        std::string path;
        std::string folder, file, ext;
    } cases[] = {
        {"c:\\dir\\file.txt", "c:\\dir\\", "file.txt", ".txt"},
        {"file.txt", "", "file.txt", ".txt"},
        {"\\x\\", "\\x\\", "", ""},
        {"a.d\\b", "a.d\\", "b", ""},
        {".profile", "", ".profile", ".profile"},
        {"x.", "", "x.", "."},
        {"/u/a/b.c", "/u/a/", "b.c", ".c"},
        {"\\\x83\x5C\\a", "\\\x83\x5C\\", "a", ""},
        {"\\\x83\x5C", "\\", "\x83\x5C", ""},
        {"d:", "d:", "", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so the empty results show that each output is written even when there
        // is nothing to put in it.
        CString folder("junk"), file("junk"), ext("junk");
        SplitPath(c.path.c_str(), folder, file);
        GetFileExt(c.path.c_str(), ext);
        EXPECT_EQ(folder.str(), c.folder) << c.path;
        EXPECT_EQ(file.str(), c.file) << c.path;
        EXPECT_EQ(ext.str(), c.ext) << c.path;
    }
}

TEST(UtilDlgTest, ChangeDirNeedsAnExistingFolder)
{
    EXPECT_FALSE(ChangeDir(nullptr));
    EXPECT_FALSE(ChangeDir(""));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8("日本")));
    std::string path = platform::utf8ToCp932(dir.path().toStdString() + "/日本");
    // Replacing byte by byte cannot damage a character here, since 0x2F is never a trail byte in
    // CP932.
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    EXPECT_TRUE(ChangeDir(path.c_str()));
    // The change applies to the whole process, so it can be read back through Qt.
    EXPECT_EQ(QDir::currentPath(), dir.path() + QString::fromUtf8("/日本"));
    EXPECT_FALSE(ChangeDir((path + "\\missing").c_str()));
}

TEST_F(UtilDlgItemsTest, MissingDialogOrControlGivesNeutralResults)
{
    CStringArray strings;
    strings.Add("a");
    CWordArray numbers;
    numbers.Add(1);
    const char* const list[] = {"a", nullptr};
    // The first round has no dialog at all, the second a real dialog without the control. Both
    // must behave alike.
    for (CWnd* pDlg : {static_cast<CWnd*>(nullptr), &m_dlg}) {
        SCOPED_TRACE(pDlg ? "missing control" : "null dialog");
        const int id = IDC_MISSING;
        // Starting values that would show a write: a missing control leaves the text alone,
        // whereas an existing empty control clears it.
        CString text("kept");
        int value = 7;
        DlgSetItemText(pDlg, id, "x");
        EXPECT_EQ(DlgGetItemText(pDlg, id, text), 0);
        EXPECT_EQ(text, CString("kept"));
        EXPECT_EQ(DlgEnableItem(pDlg, id, FALSE), 0);
        EXPECT_EQ(DlgShowItem(pDlg, id, FALSE), 0);
        EXPECT_EQ(DlgSetFocus(pDlg, id), nullptr);
        DlgSelectAll(pDlg, id);
        EXPECT_EQ(DlgSetCheck(pDlg, id, TRUE), 0);
        EXPECT_EQ(DlgGetCheck(pDlg, id), 0);
        DlgSetRadio(pDlg, id, 2, 0);
        EXPECT_EQ(DlgGetRadio(pDlg, id, 2), 0);
        EXPECT_EQ(DlgSetComboSel(pDlg, id, 0), 0);
        EXPECT_EQ(DlgGetComboSel(pDlg, id), 0);
        EXPECT_EQ(DlgGetComboText(pDlg, id), CString());
        EXPECT_FALSE(DlgSelectComboString(pDlg, id, "a"));
        EXPECT_EQ(DlgFillCombo(pDlg, id, list, -1), 0);
        EXPECT_EQ(DlgFillComboStrings(pDlg, id, strings), 0);
        EXPECT_EQ(DlgFillComboNumbers(pDlg, id, numbers), 0);
        DlgSetSpinRange(pDlg, id, 1, 2);
        // TRUE with the value unchanged, so TRUE alone does not prove that a number was read. The
        // caller has to set a sensible value first.
        EXPECT_TRUE(DlgGetNumber(pDlg, id, 0, 10, value, TRUE));
        EXPECT_EQ(value, 7);
        EXPECT_TRUE(DlgCheckTextLength(pDlg, id, 1, TRUE));
    }
    // No box appears, although the last two helpers were asked to report.
    EXPECT_TRUE(platform::recordedBoxes().empty());
    EXPECT_TRUE(m_edit.IsWindowEnabled());
    EXPECT_EQ(m_combo.GetCount(), 0);
}

TEST_F(UtilDlgItemsTest, ItemTextCountsBytes)
{
    const std::string japanese = J("日本語");
    DlgSetItemText(&m_dlg, IDC_EDIT, japanese.c_str());
    CString text;
    // Three characters of two bytes each in CP932 give 6, not 3.
    EXPECT_EQ(DlgGetItemText(&m_dlg, IDC_EDIT, text), 6);
    EXPECT_EQ(text.str(), japanese);
    DlgSetItemText(&m_dlg, IDC_EDIT, "");
    EXPECT_EQ(DlgGetItemText(&m_dlg, IDC_EDIT, text), 0);
    EXPECT_EQ(text, CString());
}

TEST_F(UtilDlgItemsTest, EnableAndShowAnswerThePreviousState)
{
    // The two helpers answer in opposite senses: DlgEnableItem gives nonzero if the control was
    // disabled, DlgShowItem if it was visible.
    EXPECT_EQ(DlgEnableItem(&m_dlg, IDC_EDIT, FALSE), 0);  // was enabled
    EXPECT_FALSE(m_edit.IsWindowEnabled());
    EXPECT_NE(DlgEnableItem(&m_dlg, IDC_EDIT, TRUE), 0);  // was disabled
    EXPECT_TRUE(m_edit.IsWindowEnabled());

    // A control counts as visible only if its parent is visible too, so the dialog is shown first.
    m_dlg.ShowWindow(SW_SHOW);
    EXPECT_NE(DlgShowItem(&m_dlg, IDC_CHECK, FALSE), 0);  // was visible
    EXPECT_FALSE(m_check.IsWindowVisible());
    EXPECT_EQ(DlgShowItem(&m_dlg, IDC_CHECK, TRUE), 0);
    EXPECT_TRUE(m_check.IsWindowVisible());
}

TEST_F(UtilDlgItemsTest, CheckBoxesTakeAnyNonzeroFlagAndReadIndeterminateAsChecked)
{
    DlgSetCheck(&m_dlg, IDC_CHECK, 5);
    EXPECT_EQ(m_check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(DlgGetCheck(&m_dlg, IDC_CHECK), 1);
    DlgSetCheck(&m_dlg, IDC_CHECK, FALSE);
    EXPECT_EQ(m_check.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(DlgGetCheck(&m_dlg, IDC_CHECK), 0);
    // Sets the third state directly. Its value is 2, yet DlgGetCheck answers 1, so callers see
    // only 0 or 1.
    m_check3.SendMessage(BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(DlgGetCheck(&m_dlg, IDC_CHECK3), 1);
}

TEST_F(UtilDlgItemsTest, SetRadioChecksOnlyAnIndexBelowTheCount)
{
    // The middle button is checked before each case, so {0, 1, 0} is what remains when a call
    // changes nothing. With count 3, index -1 becomes 4294967295 and is refused just like 3.
    const struct {
        int index, count;
        std::vector<int> checks;
    } cases[] = {
        {2, 3, {0, 0, 1}},
        {0, 3, {1, 0, 0}},
        {3, 3, {0, 1, 0}},   // unchanged
        {-1, 3, {0, 1, 0}},  // negative compares as a large unsigned number
        {0, 0, {0, 1, 0}},
        {0, 4, {1, 0, 0}},   // the fourth button is missing and skipped
        {1, 2, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        m_radio[0].SetCheck(BST_UNCHECKED);
        m_radio[1].SetCheck(BST_CHECKED);
        m_radio[2].SetCheck(BST_UNCHECKED);
        // The count comes before the index, the other way round than in the case fields.
        DlgSetRadio(&m_dlg, IDC_RADIO, c.count, c.index);
        EXPECT_EQ(radioChecks(), c.checks) << "index " << c.index << " count " << c.count;
    }
}

TEST_F(UtilDlgItemsTest, GetRadioGivesFirstCheckedOrZero)
{
    for (auto& radio : m_radio)
        radio.SetCheck(BST_UNCHECKED);
    // 0 for no checked button equals the answer for the first one, as the last check shows, so a
    // caller cannot tell the two apart.
    EXPECT_EQ(DlgGetRadio(&m_dlg, IDC_RADIO, 3), 0);
    m_radio[2].SetCheck(BST_CHECKED);
    EXPECT_EQ(DlgGetRadio(&m_dlg, IDC_RADIO, 3), 2);
    EXPECT_EQ(DlgGetRadio(&m_dlg, IDC_RADIO, 2), 0);  // outside the run
    EXPECT_EQ(DlgGetRadio(&m_dlg, IDC_RADIO, 0), 0);
    m_radio[0].SetCheck(BST_CHECKED);
    EXPECT_EQ(DlgGetRadio(&m_dlg, IDC_RADIO, 3), 0);
}

TEST_F(UtilDlgItemsTest, FillComboCountsAndNullEntries)
{
    const char* const threeWithHole[] = {"first", nullptr, "third"};
    const char* const terminated[] = {"b", "a", nullptr};
    // A fill with count 2 must not look for a terminator behind the second entry, since there is
    // none.
    const char* const exactlyTwo[] = {"z", "y"};  // no entry after the last
    const struct {
        const char* name;
        const char* const* list;
        int count;
        int result;
        std::vector<std::string> items;
    } cases[] = {
        {"null array", nullptr, 3, 0, {}},
        {"stops after an entry followed by null", threeWithHole, 3, 1, {"first"}},
        {"null-terminated", terminated, -1, 1, {"b", "a"}},
        {"count below the list", terminated, 1, 1, {"b"}},
        {"exactly count entries", exactlyTwo, 2, 1, {"z", "y"}},
        {"count 0", terminated, 0, 1, {}},
        {"first entry null", threeWithHole + 1, 2, 1, {}},
    };
    for (const auto& c : cases) {
        // An old item that must vanish in every case, even when the list is null, has count 0 or
        // starts with null. Only the null array gives the result 0.
        m_sorted.AddString("old");
        EXPECT_EQ(DlgFillCombo(&m_dlg, IDC_SORTED, c.list, c.count), c.result) << c.name;
        EXPECT_EQ(items(m_sorted), c.items) << c.name;  // appended unsorted
    }
}

TEST_F(UtilDlgItemsTest, FillComboStringsAndNumbersReplaceTheItems)
{
    CStringArray strings;
    strings.Add("pear");
    strings.Add("apple");
    m_sorted.AddString("old");
    m_combo.AddString("old");
    // Unlike DlgFillCombo, this one leaves the order to the control: the sorted box gives apple
    // first, the plain one keeps pear first.
    EXPECT_EQ(DlgFillComboStrings(&m_dlg, IDC_SORTED, strings), 1);
    EXPECT_EQ(items(m_sorted), (std::vector<std::string>{"apple", "pear"}));
    EXPECT_EQ(DlgFillComboStrings(&m_dlg, IDC_COMBO, strings), 1);
    EXPECT_EQ(items(m_combo), (std::vector<std::string>{"pear", "apple"}));

    CWordArray numbers;
    numbers.Add(10);
    numbers.Add(5);
    // The largest WORD; read as a signed 16-bit number it would show as -1.
    numbers.Add(65535);
    EXPECT_EQ(DlgFillComboNumbers(&m_dlg, IDC_COMBO, numbers), 1);
    EXPECT_EQ(items(m_combo), (std::vector<std::string>{"10", "5", "65535"}));
}

TEST_F(UtilDlgItemsTest, ComboSelectionAndText)
{
    const std::string japanese = J("日本語");
    // The indexes are alpha 0, Beta 1, the Japanese text 2, beta 3 and Beta 4. The doubled and
    // differently cased texts show that the match is exact and takes the first equal item.
    for (const char* text : {"alpha", "Beta", japanese.c_str(), "beta", "Beta"})
        m_combo.AddString(text);
    // With nothing selected the answer is 0, as for the first item; only the empty text tells them
    // apart.
    EXPECT_EQ(DlgGetComboSel(&m_dlg, IDC_COMBO), 0);
    EXPECT_EQ(DlgGetComboText(&m_dlg, IDC_COMBO), CString());

    const struct {
        std::string text;
        BOOL found;
        int sel;
    } cases[] = {
        {"beta", TRUE, 3},
        {"Beta", TRUE, 1},  // the first equal item
        {japanese, TRUE, 2},
        {"ALPHA", FALSE, -1},
        {"alph", FALSE, -1},
        {"", FALSE, -1},
    };
    for (const auto& c : cases) {
        // Item 0 is selected first, so a failed search is seen to clear the selection to -1
        // instead of leaving it.
        m_combo.SetCurSel(0);
        EXPECT_EQ(DlgSelectComboString(&m_dlg, IDC_COMBO, c.text.c_str()), c.found) << c.text;
        EXPECT_EQ(m_combo.GetCurSel(), c.sel) << c.text;
        EXPECT_EQ(DlgGetComboText(&m_dlg, IDC_COMBO).str(), c.found ? c.text : "") << c.text;
    }
    EXPECT_EQ(DlgSetComboSel(&m_dlg, IDC_COMBO, 4), 4);
    EXPECT_EQ(DlgGetComboSel(&m_dlg, IDC_COMBO), 4);
    // Index 9 lies beyond the five items and gives CB_ERR. The -1 below clears the selection on
    // purpose, which DlgGetComboSel then reads as 0.
    EXPECT_EQ(DlgSetComboSel(&m_dlg, IDC_COMBO, 9), CB_ERR);
    DlgSetComboSel(&m_dlg, IDC_COMBO, -1);
    EXPECT_EQ(DlgGetComboSel(&m_dlg, IDC_COMBO), 0);

    m_combo.ResetContent();
    EXPECT_FALSE(DlgSelectComboString(&m_dlg, IDC_COMBO, "alpha"));
}

TEST_F(UtilDlgItemsTest, SpinRangeGoesInOneMessage)
{
    DlgSetSpinRange(&m_dlg, IDC_SPIN, 1, 60);
    int lower = 0, upper = 0;
    m_spin.GetRange(lower, upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 60);
}

TEST_F(UtilDlgItemsTest, GetNumberChecksDigitsAndRange)
{
    const std::string invalid = J("指定された入力値は不正です。半角数字で入力してください。");
    const std::string range = J("指定された入力値は有効範囲外です。0 - 60 までの数字を入力してください。");
    // Bad input fails only when report is set. With report FALSE the result is TRUE and the value
    // stays 7, and an empty field does the same even with report TRUE. Signs, blanks and
    // full-width digits are invalid, while leading zeros are fine: 0060 gives 60.
    const struct {
        std::string text;
        BOOL report;
        BOOL result;
        int value;
        std::string message;
    } cases[] = {
        {"", TRUE, TRUE, 7, ""},
        {"30", TRUE, TRUE, 30, ""},
        {"0060", TRUE, TRUE, 60, ""},
        {"0", TRUE, TRUE, 0, ""},
        {"61", TRUE, FALSE, 7, range},
        {"61", FALSE, TRUE, 7, ""},
        {"-5", TRUE, FALSE, 7, invalid},
        {"+5", TRUE, FALSE, 7, invalid},
        {" 5", TRUE, FALSE, 7, invalid},
        {"5a", FALSE, TRUE, 7, ""},
        {J("１２"), TRUE, FALSE, 7, invalid},
        {"4294967297", TRUE, FALSE, 7, range},  // would wrap to 1 in an int
        {"4294967356", TRUE, FALSE, 7, range},  // would wrap to 60
        {"99999999999999999999999", TRUE, FALSE, 7, range},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        platform::clearRecordedBoxes();
        m_edit.SetWindowText(c.text.c_str());
        // Selection and focus are moved away first, so the checks below can tell that the helper
        // brought them back to the faulty field.
        m_edit.SetSel(0, 0);
        m_check.SetFocus();
        int value = 7;
        EXPECT_EQ(DlgGetNumber(&m_dlg, IDC_EDIT, 0, 60, value, c.report), c.result);
        EXPECT_EQ(value, c.value);
        const auto boxes = platform::recordedBoxes();
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            // The low four bits of the type hold the choice of buttons; icon and other flags lie
            // above them.
            EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_OK));
            // The whole text is selected, counted in bytes: 61 gives 0 to 2, and the two
            // full-width digits give 0 to 4.
            EXPECT_EQ(m_edit.selection(), std::make_pair(0, int(c.text.size())));
            EXPECT_EQ(CWnd::GetFocus(), &m_edit);
        }
    }
}

TEST_F(UtilDlgItemsTest, GetNumberRangeMessageNamesTheLimits)
{
    // One more than INT_MAX. As an int it would wrap to a negative number, so the comparison has
    // to use a wider type or stop earlier.
    m_edit.SetWindowText("2147483648");
    int value = 0;
    EXPECT_FALSE(DlgGetNumber(&m_dlg, IDC_EDIT, -5, INT_MAX, value, TRUE));
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_EQ(platform::recordedBoxes()[0].text,
              J("指定された入力値は有効範囲外です。-5 - 2147483647 までの数字を入力してください。"));
    // The upper limit itself is accepted, so the range includes its ends.
    m_edit.SetWindowText("2147483647");
    EXPECT_TRUE(DlgGetNumber(&m_dlg, IDC_EDIT, -5, INT_MAX, value, TRUE));
    EXPECT_EQ(value, INT_MAX);
}

TEST_F(UtilDlgItemsTest, CheckTextLengthCountsBytes)
{
    // Ten characters of two bytes make 20, exactly the limit, which still passes.
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += J("あ");
    m_edit.SetWindowText(ten.c_str());
    EXPECT_TRUE(DlgCheckTextLength(&m_dlg, IDC_EDIT, 20, TRUE));
    EXPECT_TRUE(platform::recordedBoxes().empty());

    const std::string eleven = ten + J("あ");
    m_edit.SetWindowText(eleven.c_str());
    // 22 bytes are too many, but without a report the text passes and no box appears.
    EXPECT_TRUE(DlgCheckTextLength(&m_dlg, IDC_EDIT, 20, FALSE));
    EXPECT_TRUE(platform::recordedBoxes().empty());
    // The limit counts bytes, so eleven full-width characters already exceed 20.
    EXPECT_FALSE(DlgCheckTextLength(&m_dlg, IDC_EDIT, 20, TRUE));
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_EQ(platform::recordedBoxes()[0].text,
              J("入力された文字数が制限値を超えました。20 文字以内で入力してください。"));
    // The selection runs to 22, the length in bytes, so the whole text is marked for replacement.
    EXPECT_EQ(m_edit.selection(), std::make_pair(0, 22));
}
