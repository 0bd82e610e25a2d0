// The URL dialog: the history newest first, "http://" to start with, the page
// name of a picked entry, and a typed address returned as typed.
#include "fileUrlOpenDlg.h"

#include "dataAppParam.h"
#include "platform/ime.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "dialogShot.h"

#include <gtest/gtest.h>

namespace {

std::string textOf(HWND w)
{
    // Text longer than 255 bytes would be cut here; the addresses and names in these tests are far
    // shorter.
    char text[256] = {};
    GetWindowTextA(w, text, sizeof text);
    return text;
}

}  // namespace

// Names and addresses are two parallel lists stored oldest first. Row 0 of the combo box is
// therefore the last stored pair, and picking it must fetch the name at the same index as its
// address.
TEST(UrlOpen, HistoryNewestFirstAndAPickedEntryShowsItsPageName)
{
    CdataAppParam app;
    app.m_webSearch.m_webPageName = {J("古いページ").c_str(), J("新しい“ページ”").c_str()};
    app.m_webSearch.m_webPageUrl = {"http://old.example/", "https://new.example/a b"};
    std::vector<std::string> entries;
    std::string start, name;
    // Starts as true, so the later check for false passes only if the handler ran and found the
    // IME closed.
    bool imeOpen = true;
    platform::setModalHandler([&](CDialog& d) {
        HWND combo = GetDlgItem(d.m_hWnd, IDC_URL_ADDRESS);
        const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char item[256] = {};
            SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            entries.push_back(item);
        }
        // The starting text and the IME state are read before a row is picked, because picking
        // replaces the text in the edit part.
        start = textOf(combo);
        imeOpen = platform::imeState(combo).open;
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL sends no notification to the parent, so the selection change is sent by
        // hand to make the dialog look up the page name.
        SendMessageA(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_URL_ADDRESS, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        name = textOf(GetDlgItem(d.m_hWnd, IDC_URL_PAGE_NAME));
        saveDialogShot(d, "url-open");
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    CfileUrlOpenDlg dlg(&app);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    platform::setModalHandler({});
    EXPECT_EQ(entries, (std::vector<std::string>{"https://new.example/a b", "http://old.example/"}));
    EXPECT_EQ(start, "http://");
    EXPECT_FALSE(imeOpen);
    EXPECT_EQ(name, J("新しい“ページ”"));
    EXPECT_EQ(std::string(dlg.m_strUrl.GetString()), "https://new.example/a b");
}

TEST(UrlOpen, EmptyHistoryOffersOnlyHttpAndATypedAddressComesBackAsTyped)
{
    CdataAppParam app;
    // No combo box has -1 rows, so a handler that did not run cannot be mistaken for an empty
    // history.
    int count = -1;
    platform::setModalHandler([&](CDialog& d) {
        HWND combo = GetDlgItem(d.m_hWnd, IDC_URL_ADDRESS);
        count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        SetWindowTextA(combo, J("example.org/ページ").c_str());
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    CfileUrlOpenDlg dlg(&app);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    platform::setModalHandler({});
    EXPECT_EQ(count, 0);
    EXPECT_EQ(std::string(dlg.m_strUrl.GetString()), J("example.org/ページ"));
}
