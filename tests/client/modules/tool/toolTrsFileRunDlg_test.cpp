// The batch translation dialog's list and its output controls, driven as the
// user drives them.
#include "toolTrsFileRunDlg.h"

#include "platform/listbox.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

namespace {

class TrsFileRunDlg : public ::testing::Test {
protected:
    void TearDown() override { platform::setModalHandler({}); }
};

bool enabled(CDialog& d, UINT id) { return IsWindowEnabled(GetDlgItem(d.m_hWnd, id)); }

std::string text(CDialog& d, UINT id)
{
    char buffer[512] = {};
    GetWindowTextA(GetDlgItem(d.m_hWnd, id), buffer, sizeof buffer);
    return buffer;
}

// The same path is listed once; a path that begins like a listed one is
// another file and is listed too, whichever comes first.
TEST_F(TrsFileRunDlg, ListTakesEachFileOnceAndPrefixesAsFilesOfTheirOwn)
{
    platform::setModalHandler([](CDialog& d) {
        auto& dlg = static_cast<CtoolTrsFileRunDlg&>(d);
        EXPECT_FALSE(enabled(d, IDC_TRSFILE_START));
        EXPECT_EQ(dlg.AddFiles({"/d/notes.txt.bak"}), 1);
        EXPECT_EQ(dlg.AddFiles({"/d/notes.txt", "/d/notes.txt.bak"}), 1);
        EXPECT_EQ(dlg.AddFiles({"/d/notes.txt"}), 0);
        EXPECT_EQ(dlg.AddFiles({"/d/Notes.txt"}), 1);
        EXPECT_TRUE(enabled(d, IDC_TRSFILE_START));
        // One file selected: its path, and only the arrow that can move it.
        EXPECT_EQ(text(d, IDC_TRSFILE_PATH), "/d/Notes.txt");
        EXPECT_TRUE(enabled(d, IDC_TRSFILE_UP));
        EXPECT_FALSE(enabled(d, IDC_TRSFILE_DOWN));
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_UP), BM_CLICK, 0, 0);
        EXPECT_TRUE(enabled(d, IDC_TRSFILE_DOWN));
        // Two selected: no arrow, no path.
        auto* list = static_cast<CListBox*>(CWnd::FromHandle(GetDlgItem(d.m_hWnd, IDC_TRSFILE_LIST)));
        list->SetSel(0, TRUE);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_UP), BM_CLICK, 0, 0);  // refused with two selected
        EXPECT_EQ(text(d, IDC_TRSFILE_COUNT), J("追加されたファイル数 = 3"));
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_REMOVE), BM_CLICK, 0, 0);
        EXPECT_EQ(list->GetCount(), 1);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_START), BM_CLICK, 0, 0);
    });
    CtoolTrsFileRunDlg dlg(0, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<CString> files;
    ASSERT_EQ(dlg.GetFileList(files), 1);
}

// The native pair file takes no output filter nor script; the other forms do.
TEST_F(TrsFileRunDlg, OutputFilterAndScriptOnlyForConvertibleForms)
{
    platform::setModalHandler([](CDialog& d) {
        const bool expected[] = {false, true, true, true};
        for (int type = 0; type < 4; ++type) {
            SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_TYPE), CB_SETCURSEL, type, 0);
            SendMessageA(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRSFILE_TYPE, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(d.m_hWnd, IDC_TRSFILE_TYPE)));
            EXPECT_EQ(enabled(d, IDC_TRSFILE_OUT_FILTER), expected[type]) << type;
            EXPECT_EQ(enabled(d, IDC_TRSFILE_OUT_SCRIPT), expected[type]) << type;
        }
        SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    CtoolTrsFileRunDlg dlg(1, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
