// The dictionary name box: the name offered, selected; OK trims it and refuses
// an empty name or, with the check on, another dictionary's name in any case.
#include "optDictRenameDlg.h"

#include "platform/literal.h"
#include "platform/msgbox.h"
#include "dialogShot.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    const char* offered;
    const char* typed;  // nullptr: OK on the name as offered
    BOOL check;
    INT_PTR result;
    const char* name;     // after OK
    const char* refusal;  // the box shown, or empty
};

// DoModal blocks, so all work on the open box happens in the modal handler. It stores what it saw
// in locals, which are compared after the dialog has ended.
TEST(DictRename, TheNameIsTrimmedAndAnEmptyOrTakenNameIsRefused)
{
    const std::vector<CString> others = {J("基本“用語”辞書").c_str(), "Computing"};
    // The no-break space inside the second name must survive, since trimming touches just the
    // ends.
    const Case cases[] = {
        {"offered name kept", "user.udc", nullptr, FALSE, IDOK, "user.udc", ""},
        {"typed name trimmed", "user.udc", "  会社の\u00a0辞書 \t", FALSE, IDOK, "会社の\u00a0辞書", ""},
        {"blank refused", "user.udc", " \t ", FALSE, IDCANCEL, "user.udc", "辞書名を入力してください。"},
        {"taken name refused", "user.udc", "COMPUTING", TRUE, IDCANCEL, "user.udc",
         "すでに同じ名称の辞書があります。別の名称を入力してください。"},
        {"taken Japanese name refused", "user.udc", "基本“用語”辞書", TRUE, IDCANCEL, "user.udc",
         "すでに同じ名称の辞書があります。別の名称を入力してください。"},
        {"taken name allowed without the check", "user.udc", "Computing", FALSE, IDOK, "Computing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::clearRecordedBoxes();
        std::string shown;
        // A pair no edit box should report, so a handler that never ran cannot pass the later
        // check.
        std::pair<int, int> selection{-1, -1};
        platform::setModalHandler([&](CDialog& d) {
            HWND edit = GetDlgItem(d.m_hWnd, IDC_OPT_DICT_RENAME_NAME);
            char text[256] = {};
            GetWindowTextA(edit, text, sizeof text);
            // Read before anything is typed, so this is the name as the dialog itself put it
            // there.
            shown = text;
            selection = static_cast<CEdit*>(d.GetDlgItem(IDC_OPT_DICT_RENAME_NAME))->selection();
            if (c.typed)
                SetWindowTextA(edit, J(c.typed).c_str());
            if (!c.typed)
                saveDialogShot(d, "dict-rename");
            SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
            // A refused name leaves the box open, its text selected again: cancel it.
            if (!platform::recordedBoxes().empty()) {
                EXPECT_EQ(static_cast<CEdit*>(d.GetDlgItem(IDC_OPT_DICT_RENAME_NAME))->selection().first, 0);
                // Without this the refused dialog would stay open. It is also why the refused rows
                // expect IDCANCEL.
                SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
            }
        });
        CoptDictRenameDlg dlg;
        dlg.SetDictName(J(c.offered).c_str());
        dlg.SetCheckUnique(c.check);
        dlg.SetDictList(&others);
        EXPECT_EQ(dlg.DoModal(), c.result);
        // The handler refers to locals of this pass, so it is dropped before they go out of scope.
        platform::setModalHandler({});
        EXPECT_EQ(shown, J(c.offered));
        // The end is counted in bytes of the converted name: "user.udc" gives 0 to 8.
        EXPECT_EQ(selection, std::make_pair(0, static_cast<int>(J(c.offered).size())));
        CString name;
        // After a refusal and cancel this still gives the offered name, not the rejected text.
        dlg.GetDictName(&name);
        EXPECT_EQ(std::string(name.GetString()), J(c.name));
        const auto boxes = platform::recordedBoxes();
        if (*c.refusal) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, J(c.refusal));
            EXPECT_EQ(boxes[0].caption, J("辞書名称の変更"));
            // The mask keeps the icon bits of the box type and ignores its buttons.
            EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONWARNING));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

}  // namespace
