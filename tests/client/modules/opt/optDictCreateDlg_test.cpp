// The new-dictionary box: OK checks the name and the file in the order a user
// meets the messages, completes the file name, and asks its window to create
// the dictionary; a refusal keeps the box open on the offending edit.
#include "optDictCreateDlg.h"

#include "optOptionPage.h"
#include "optRecords.h"
#include "platform/collections.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "dialogShot.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <fstream>

#include <gtest/gtest.h>

namespace {

// Records the creation request it receives and answers with `reply`.
class CreatingWnd : public CWnd {
public:
    // The dialog reaches its sheet through window messages, so the object needs a real window
    // before it can be notified.
    BOOL make() { return Create(new QWidget, nullptr, 0, 0); }
    // The request carries a pointer array with one dictionary record. The fields are copied while
    // the message is handled, so the test does not depend on how long the sender's record lives.
    // Other messages go to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_OPT_SHEET_REQUEST)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* list = reinterpret_cast<CPtrArray*>(lParam);
        requests.push_back(wParam);
        // A request without exactly one record is still counted, but leaves name, path and kind at
        // their initial values, which the test then reports.
        if (list && list->GetSize() == 1) {
            const auto* p = static_cast<CoptDictParam*>(list->GetAt(0));
            name = p->m_strName.GetString();
            path = p->m_strPath.GetString();
            kind = p->m_nKind;
        }
        return reply;
    }
    std::vector<WPARAM> requests;
    std::string name, path;
    int kind = 0;
    LRESULT reply = 0;
};

// One attempt to create a dictionary. A refused attempt ends with IDCANCEL because the handler
// closes the still open box itself.
struct Case {
    const char* what;
    const char* name;
    const char* file;  // "%s" is the temporary folder
    LRESULT reply;
    INT_PTR result;
    const char* refusal;  // empty: none
    int focused;          // the edit left focused after a refusal
    const char* path;     // of the request, "%s" the folder; empty: no request
    const char* shown;    // the file edit after OK
};

// Replaces the first "%s" with the folder; a pattern without one comes back unchanged.
std::string fill(const char* pattern, const std::string& folder)
{
    std::string s = pattern;
    if (const size_t at = s.find("%s"); at != std::string::npos)
        s.replace(at, 2, folder);
    return s;
}

// The full path as the dialog gives it: Windows separators.
std::string win(std::string s)
{
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

TEST(DictCreate, NameAndFileAreCheckedCompletedAndSentToTheSheet)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString() + "/";
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QString::fromUtf8("旅の辞書")));
    // The stream is a temporary, so the file is written and closed at the end of this statement
    // and exists before any box looks for it.
    std::ofstream(dir + "taken.udc") << "x";
    const std::string folder = dir + "旅の辞書/";

    CoptDictData known;
    known.AddParam(OPTDICT_BASIC, J("基本辞書").c_str(), "/opt/basic", 1, 0, 1, 0);
    // The path is listed without an extension. The typed "COMPANY" has to match it regardless of
    // case and before ".udc" is added.
    known.AddParam(OPTDICT_USER_READ, J("会社の“用語”").c_str(), (dir + "company").c_str(), 0, 0, 20, 0);

    // A bare name is placed in the starting folder. The request carries the path without its
    // extension, while the edit shows it completed: "words" is sent as "%swords" and shown as
    // "%swords.udc". An extension typed in capitals counts as present and is not doubled. In the
    // last case the sheet answers -2: the request was sent, no message appears, and the box stays
    // open on the file edit.
    const Case cases[] = {
        {"bare name in the starting folder", " 新しい\u00a0辞書 ", "words", 0, IDOK, "", 0, "%swords", "%swords.udc"},
        {"extension in capitals kept", "Travel", "Trip.UDC", 0, IDOK, "", 0, "%sTrip", "%sTrip.UDC"},
        {"absolute path elsewhere", "Travel", "%s旅の辞書/道", 0, IDOK, "", 0, "%s旅の辞書/道", "%s旅の辞書/道.udc"},
        {"empty name", " \t", "words", 0, IDCANCEL, "辞書名を入力してください。", IDC_OPT_DICT_CREATE_NAME, "", ""},
        {"name taken in another case", "会社の“用語”", "words", 0, IDCANCEL,
         "すでに同じ名称の辞書があります。別の名称を入力してください。", IDC_OPT_DICT_CREATE_NAME, "", ""},
        {"latin name taken ignoring case", "基本辞書", "words", 0, IDCANCEL,
         "すでに同じ名称の辞書があります。別の名称を入力してください。", IDC_OPT_DICT_CREATE_NAME, "", ""},
        {"empty file", "Travel", "  ", 0, IDCANCEL, "ファイル名を入力してください。", IDC_OPT_DICT_CREATE_FILE, "", ""},
        {"folder missing", "Travel", "nowhere/words", 0, IDCANCEL, "ファイル名が無効です。", IDC_OPT_DICT_CREATE_FILE,
         "", ""},
        {"a folder, no file name", "Travel", "%s旅の辞書/", 0, IDCANCEL, "ファイル名が無効です。",
         IDC_OPT_DICT_CREATE_FILE, "", ""},
        {"path of a listed dictionary", "Travel", "COMPANY", 0, IDCANCEL,
         "すでに同じファイル名の辞書が登録されています。別のファイル名を入力してください。", IDC_OPT_DICT_CREATE_FILE,
         "", ""},
        {"file exists", "Travel", "taken", 0, IDCANCEL,
         "すでにファイルが存在しています。別のファイル名を入力してください。", IDC_OPT_DICT_CREATE_FILE, "", ""},
        {"the sheet refuses", "Travel", "words", -2, IDCANCEL, "", IDC_OPT_DICT_CREATE_FILE, "%swords", "%swords.udc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes are recorded across dialogs, so the record is emptied for each case; otherwise the
        // check for exactly one box would count earlier refusals.
        platform::clearRecordedBoxes();
        CreatingWnd sheet;
        ASSERT_TRUE(sheet.make());
        sheet.reply = c.reply;
        std::string shown;
        int focused = 0;
        // The handler acts as the user during DoModal. It captures this iteration's locals by
        // reference and is therefore cleared right after DoModal returns.
        platform::setModalHandler([&](CDialog& d) {
            SetWindowTextA(GetDlgItem(d.m_hWnd, IDC_OPT_DICT_CREATE_NAME), J(c.name).c_str());
            SetWindowTextA(GetDlgItem(d.m_hWnd, IDC_OPT_DICT_CREATE_FILE), J(fill(c.file, dir).c_str()).c_str());
            if (std::string(c.what) == "bare name in the starting folder")
                saveDialogShot(d, "dict-create");
            SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
            char text[400] = {};
            GetWindowTextA(GetDlgItem(d.m_hWnd, IDC_OPT_DICT_CREATE_FILE), text, sizeof text);
            shown = text;
            // Stays 0 when the focus is on neither edit, so a refusal that leaves it on a button
            // fails the check.
            for (int id : {IDC_OPT_DICT_CREATE_NAME, IDC_OPT_DICT_CREATE_FILE})
                if (GetFocus() == GetDlgItem(d.m_hWnd, id))
                    focused = id;
            // Still open after a refusal: the user gives up.
            if (c.result != IDOK)
                SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
        });
        CoptDictParam made;
        made.m_nID = 77;  // cleared before it is filled
        CoptDictCreateDlg dlg;
        dlg.SetFolder(J(dir.c_str()).c_str());
        dlg.SetDefaultExt(".udc");
        dlg.SetCheckUnique(TRUE);
        dlg.SetDictData(&known);
        dlg.SetNotifyWnd(&sheet);
        dlg.SetDictParam(&made);
        EXPECT_EQ(dlg.DoModal(), c.result);
        platform::setModalHandler({});
        const auto boxes = platform::recordedBoxes();
        if (*c.refusal) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, J(c.refusal));
            EXPECT_EQ(boxes[0].caption, J("辞書の新規作成"));
            // The mask 0xF0 isolates the icon bits of the box type, so the buttons do not affect
            // the comparison.
            EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONWARNING));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (c.result != IDOK) {
            EXPECT_EQ(focused, c.focused);
        }
        if (*c.path) {
            ASSERT_EQ(sheet.requests, std::vector<WPARAM>{OPTREQ_CREATE_SHARED_DICT});
            // Only the first case has blanks around its name. They are trimmed, but the no-break
            // space inside the name is kept.
            EXPECT_EQ(sheet.name, J(c.name) == J(" 新しい\u00a0辞書 ") ? J("新しい\u00a0辞書") : J(c.name));
            // The folder is typed with forward slashes, and the dialog sends and shows the path
            // with backslashes.
            EXPECT_EQ(sheet.path, win(J(fill(c.path, dir).c_str())));
            EXPECT_EQ(sheet.kind, OPTDICT_USER_READ);
            EXPECT_EQ(made.m_nID, 0);
            EXPECT_EQ(shown, win(J(fill(c.shown, dir).c_str())));
        } else {
            EXPECT_TRUE(sheet.requests.empty());
        }
    }
}

// ProposedFile is called without opening the box, so its result rests on the typed text, the
// folder and the extension. Text that names no file, being empty or ending in a slash, gives the
// pattern "*.jdc" in that folder; a bare name is put in the starting folder without an extension,
// and a full path is returned as typed.
TEST(DictCreate, BrowseProposesAFileInTheStartingFolder)
{
    CoptDictCreateDlg dlg;
    dlg.SetFolder("/home/u/dict/");
    dlg.SetDefaultExt(".jdc");
    const std::pair<const char*, const char*> cases[] = {
        {"", "/home/u/dict/*.jdc"},
        {"words", "/home/u/dict/words"},
        {"/tmp/other/", "/tmp/other/*.jdc"},
        {"/tmp/other/words.jdc", "/tmp/other/words.jdc"},
    };
    for (const auto& [typed, proposed] : cases)
        EXPECT_EQ(std::string(dlg.ProposedFile(typed).GetString()), proposed) << typed;
}

}  // namespace
