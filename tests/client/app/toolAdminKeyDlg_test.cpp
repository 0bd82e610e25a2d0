// The tools menu's administrator-key command in the running workbench: the
// dialog shows the user's own key and its copy button puts it on the clipboard.
#include "workbenchRun.h"

#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "sharedFileLib.h"
#include "toolAdminKeyDlg.h"

#include <cstring>

namespace {

class WorkbenchAdminKey : public WorkbenchRun {
protected:
    WorkbenchAdminKey() : WorkbenchRun(writeEdictFixture, "QuillonAdminKey") {}
    // The handler captures the test's local variables by reference, so it must not outlive the
    // test body.
    void TearDown() override { platform::setModalHandler({}); }
};

}  // namespace

TEST_F(WorkbenchAdminKey, TheMenuCommandShowsAndCopiesTheOwnKey)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    std::string shown;
    bool shownCalled = false;
    // Installed before the command because SendMessage() returns only after the dialog has closed;
    // the handler plays the user meanwhile. It copies first and cancels second, while the dialog
    // still exists.
    platform::setModalHandler([&](CDialog& d) {
        shownCalled = true;
        char buffer[300] = {};
        GetWindowTextA(GetDlgItem(d.m_hWnd, IDC_ADMIN_KEY_EDIT), buffer, sizeof buffer);
        shown = buffer;
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_ADMIN_KEY_COPY), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    main->SendMessage(WM_COMMAND, 36223, 0);
    ASSERT_TRUE(shownCalled);
    // The A functions deliver the text in the ANSI code page, so the UTF-8 key is converted before
    // it is compared.
    const std::string key = platform::utf8ToCp932(sharedfile::ownAdminKey());
    EXPECT_TRUE(sharedfile::isValidAdminKey(sharedfile::ownAdminKey()));
    EXPECT_EQ(shown, key);

    std::string copied;
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle stays the clipboard's property: it is locked, copied and unlocked, not freed.
    // Without text, copied stays empty and the comparison fails.
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            copied = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    EXPECT_EQ(copied, key);
    closeWithoutSaving(main);
}
