// The browser window's view: commands, navigation events and the page search.
#include "veltoView.h"

#include "veltoApp.h"
#include "veltoChildFrm.h"
#include "veltoMainFrm.h"
#include "veltoMultiDocTemplate.h"

#include "client/modules/edit/findDlg.h"
#include "dataAppParam.h"
#include "fileUrlOpenDlg.h"
#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/msgmap.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Turns menu and key commands into browser calls and keeps the state that decides which of them
// are enabled. The browser's callbacks store back, forward and document-complete flags, which
// OnCmdMsg reads both to update a menu item and to run it. The page search works on two static
// fields, strings and options, so the keys, the dialog and the next and previous commands of all
// browser views share one search. Addresses from the history, the home site, the open dialog and
// the status text go through NavigateWithKeyword, which does nothing without a browser or an
// address.
CveltoApp* veltoApp() { return dynamic_cast<CveltoApp*>(AfxGetApp()); }

// The view's commands.
enum : UINT {
    ID_WEB_HOME = 36204,
    ID_WEB_REFRESH = 36205,
    ID_WEB_STOP = 36206,
    ID_WEB_BACK = 36207,
    ID_WEB_FORWARD = 36208,
    ID_WEB_TEXT_SIZE_BUTTON = 36209,
    ID_WEB_OPEN_NEW_WINDOW = 36213,
    // The five size ids are consecutive and run from largest to smallest; OnCmdMsg computes the
    // size from the distance to the last one, so a new id must not be put between them.
    ID_WEB_TEXT_LARGEST = 36214,
    ID_WEB_TEXT_SMALLEST = 36218,
    ID_WEB_OPEN_URL = 36219,
    ID_WEB_SELECT_ALL = 57642,
    ID_WEB_FIND = 36004,
    ID_WEB_FIND_NEXT = 36005,
    ID_WEB_FIND_PREVIOUS = 36006,
    // Nine ids in a row. The distance from the first is the index given to onHistory, which has
    // its own limit of 9 that must change together with this range.
    ID_WEB_HISTORY_FIRST = 37200,
    ID_WEB_HISTORY_LAST = 37208,
};

// Independent bits of s_wHtmlFindOptions; with kFindForward clear the search runs backwards.
constexpr WORD kFindForward = 0x0002, kFindMatchCase = 0x0004, kFindWholeWord = 0x0020;

}  // namespace

WORD CveltoViewHtml::s_wHtmlFindOptions = kFindForward;
std::vector<CString> CveltoViewHtml::s_astrHtmlFindStrings;

CveltoViewHtml::CveltoViewHtml()
{
    CveltoApp* app = veltoApp();
    // The saved size is forced into 0 to 4, the range the size commands can produce: a saved 7
    // becomes 4.
    if (app && app->m_pAppParam)
        m_nTextSize = std::clamp(app->m_pAppParam->m_webSearch.m_nCharSize, 0, 4);
}

CveltoViewHtml::~CveltoViewHtml() = default;

// Stores the search without running it; FindText uses it later. The new strings replace the old
// ones as a whole, so an empty list disables the next and previous commands.
void CveltoViewHtml::SetPageFind(const std::vector<CString>& strings, WORD options)
{
    s_astrHtmlFindStrings = strings;
    s_wHtmlFindOptions = options;
}

void CveltoViewHtml::OnFindText()
{
    QUILLON_TRACE(4, "CveltoViewHtml::OnFindText()\n");
    // An open dialog is brought back instead of making a second one. The window handle is tested
    // as well as the flag, so a dialog whose window is gone is replaced below.
    if (m_bFindDlgOpen && m_pFindDlg && m_pFindDlg->GetSafeHwnd()) {
        m_pFindDlg->ShowWindow(SW_SHOW);
        m_pFindDlg->SetFocus();
        return;
    }
    const CString seed = GetPageSelectionText();
    // A selection of exactly 100 still becomes the search text; 101 ends the command with a status
    // message, and no dialog opens.
    if (seed.GetLength() > 100) {
        CveltoApp* app = veltoApp();
        if (CmsgApi* msg = app && app->GetMainFrame() ? app->GetMainFrame()->m_pMsgApi.get() : nullptr)
            msg->Display(MSGSTYLE_STATUS, J("選択範囲のテキストが最大数を超えたので処理を中断しました。").c_str());
        return;
    }
    m_pFindDlg = std::make_unique<CfindTextDlg>(this, nullptr);
    m_pFindDlg->SetSearchData(seed.GetString(), s_wHtmlFindOptions, -1);
    // The flag follows the result of Create, so after a failure the next call tries again.
    m_bFindDlgOpen = m_pFindDlg->Create() != FALSE;
    if (m_bFindDlgOpen)
        m_pFindDlg->ShowWindow(SW_SHOW);
}

BOOL CveltoViewHtml::PreTranslateMessage(MSG* pMsg)
{
    constexpr WPARAM kF3 = 0x72;
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        // Key messages carry the virtual key code, which for a letter is its capital, so this
        // matches whatever the Shift state. A negative GetKeyState means the key is down.
        if (pMsg->wParam == 'F' && GetKeyState(VK_CONTROL) < 0) {
            OnFindText();
            return TRUE;
        }
        if (pMsg->wParam == kF3 && GetKeyState(VK_CONTROL) >= 0) {
            // The direction is written into the shared options and stays there for later searches:
            // options 0x0006 become 0x0004 after Shift+F3. The key counts as handled even when
            // there is nothing to search for.
            if (GetKeyState(VK_SHIFT) < 0)
                s_wHtmlFindOptions &= WORD(~kFindForward);
            else
                s_wHtmlFindOptions |= kFindForward;
            FindText();
            return TRUE;
        }
    }
    return CHtmlView::PreTranslateMessage(pMsg);
}

int CveltoViewHtml::OnCreate(LPCREATESTRUCT lpcs)
{
    // Kept for showProgress and OnDocumentComplete, which do nothing when it is not a
    // CveltoChildFrame. It is set before the base class call so that it is in place for events
    // raised during creation.
    m_pChildFrame = GetParentFrame();
    return CHtmlView::OnCreate(lpcs);
}

// Only the keyword is encoded, in the given code page; the address is used as it stands. Without a
// keyword the code page has no effect.
void CveltoViewHtml::NavigateWithKeyword(LPCSTR address, LPCSTR keyword, UINT codePage)
{
    if (!GetBrowser() || !address || !*address)
        return;
    m_strAddress = address;
    if (keyword && *keyword)
        m_strAddress += EncodeUrlKeyword(keyword, codePage);
    Navigate2(m_strAddress.GetString());
}

void CveltoViewHtml::SetTextSize(int size)
{
    // Remembered so that OnDocumentComplete can apply the same size to the next page.
    m_nTextSize = size;
    ExecWB(OLECMDID_ZOOM, 2, &size);
}

void CveltoViewHtml::showProgress(int pos, int max, const char* text, BOOL show)
{
    if (auto* frame = dynamic_cast<CveltoChildFrame*>(m_pChildFrame))
        frame->ShowProgress(pos, max, text, show, 3000);
}

// Select All stays disabled from here until OnDocumentComplete sets the flag again.
void CveltoViewHtml::OnBeforeNavigate2(LPCSTR) { m_bTopDocumentComplete = FALSE; }

void CveltoViewHtml::OnDocumentComplete(LPCSTR url)
{
    const CString location = GetLocationName();
    CveltoApp* app = veltoApp();
    if (app && app->m_pAppParam) {
        DdataAppParamWebSearch& web = app->m_pAppParam->m_webSearch;
        // Only the newest entry is compared, so a reload adds nothing, while going from A to B and
        // back to A gives three entries. Name and address are pushed together to keep both lists
        // in step. A zero m_nHistoryWebPage turns the recording off.
        if (web.m_nHistoryWebPage && (web.m_webPageUrl.empty() || web.m_webPageUrl.back() != CString(url))) {
            web.m_webPageName.push_back(location);
            web.m_webPageUrl.push_back(CString(url));
        }
    }
    CString status = url;
    // OnNavigateError has only stored the code; it is reported here and cleared, so the next page
    // starts without an error. The code is shown in hexadecimal: 404 appears as SC=194.
    if (m_nNavigateError != 0) {
        status.Format(J("%s のページは見つかりません。(SC=%x)").c_str(), url, unsigned(m_nNavigateError));
        m_nNavigateError = 0;
    }
    if (auto* frame = dynamic_cast<CveltoChildFrame*>(m_pChildFrame))
        frame->SetStatusText(status.GetString());
    m_bTopDocumentComplete = TRUE;
    SetTextSize(m_nTextSize);
}

void CveltoViewHtml::OnNavigateError(LPCSTR, int status) { m_nNavigateError = status; }

void CveltoViewHtml::OnTitleChange(LPCSTR title)
{
    if (CDocument* doc = GetDocument(); doc && title && *title)
        doc->SetTitle(title);
}

void CveltoViewHtml::OnStatusTextChange(LPCSTR text)
{
    // This text is also the address that ID_WEB_OPEN_NEW_WINDOW opens. A null pointer keeps the
    // previous text, an empty string clears it.
    if (text)
        m_strStatusText = text;
}

void CveltoViewHtml::OnProgressChange(long progress, long progressMax)
{
    // The finished state is left out here; OnDownloadComplete ends the display.
    if (progress > 0 && progress != progressMax)
        showProgress(int(progress), int(progressMax), J("処理中").c_str(), TRUE);
}

void CveltoViewHtml::OnCommandStateChange(long command, BOOL enable)
{
    if (command == 1)
        m_bCanGoForward = enable;
    else if (command == 2)
        m_bCanGoBack = enable;
}

void CveltoViewHtml::OnDownloadBegin() { showProgress(0, 0, J(" 処理を開始します...").c_str(), TRUE); }
void CveltoViewHtml::OnDownloadComplete() { showProgress(1, 1, "", FALSE); }

CveltoViewHtml* CveltoViewHtml::openNewWindow()
{
    CveltoApp* app = veltoApp();
    CveltoMultiDocTemplate* tmpl = app ? app->m_pDocTemplate[2] : nullptr;
    if (!tmpl || !tmpl->OpenDocumentFile(nullptr, FALSE, TRUE, TRUE, nullptr))
        return nullptr;
    // The view is found as the application's active view after the template has opened the window,
    // so this relies on the new window having become active. A view of another class gives a null
    // pointer.
    return dynamic_cast<CveltoViewHtml*>(app->GetActiveView());
}

CHtmlView* CveltoViewHtml::OnNewWindow2() { return openNewWindow(); }

void CveltoViewHtml::onHistory(int index)
{
    CveltoApp* app = veltoApp();
    if (!app || !app->m_pAppParam)
        return;
    const auto& urls = app->m_pAppParam->m_webSearch.m_webPageUrl;
    const int n = int(urls.size());
    // Addresses are stored oldest first and the menu counts from the newest: with five entries,
    // index 0 reads urls[4], index 4 reads urls[0], and index 5 does nothing.
    if (index < n && index < 9)
        NavigateWithKeyword(urls[size_t(n - 1 - index)].GetString(), nullptr, 65001);
}

void CveltoViewHtml::onOpenUrl()
{
    CveltoApp* app = veltoApp();
    CfileUrlOpenDlg dlg(app ? app->m_pAppParam : nullptr, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The engine would show an address it cannot read as a blank or an error
    // page without saying why: say so here, and keep the page that is shown.
    const QString typed = QString::fromStdString(platform::cp932ToUtf8(dlg.m_strUrl.GetString())).trimmed();
    const QUrl url(typed);
    const bool web = url.scheme() == "http" || url.scheme() == "https";
    // A bare host name fails for want of a scheme, a web address for want of a host, and other
    // schemes such as ftp because only web addresses and local files are accepted.
    if (!url.isValid() || url.scheme().isEmpty() || (web && url.host().isEmpty()) || (!web && !url.isLocalFile())) {
        AfxMessageBox(J("URLが正しくありません。\n\"http://\" や \"https://\" で始まるアドレスを入力してください。").c_str(),
                      MB_ICONEXCLAMATION);
        return;
    }
    // isFile is false for a folder too, so a folder is refused like a missing file.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
        AfxMessageBox((J("ファイルが見つかりません。\n") + platform::utf8ToCp932(url.toLocalFile().toStdString())).c_str(),
                      MB_ICONEXCLAMATION);
        return;
    }
    NavigateWithKeyword(dlg.m_strUrl.GetString(), nullptr, 65001);
}

// Searches at most twice. The comma expression clears the selection only after the first search
// has failed, and its value is that of the second search, which then decides the result.
BOOL CveltoViewHtml::FindText()
{
    if (s_astrHtmlFindStrings.empty())
        return FALSE;
    // A copy, so that both passes use the same list even if SetPageFind replaces the shared one
    // meanwhile.
    const std::vector<CString> strings = s_astrHtmlFindStrings;
    const BOOL forward = (s_wHtmlFindOptions & kFindForward) != 0;
    const BOOL matchCase = (s_wHtmlFindOptions & kFindMatchCase) != 0;
    const BOOL wholeWord = (s_wHtmlFindOptions & kFindWholeWord) != 0;
    CveltoApp* app = veltoApp();
    CmsgApi* msg = app && app->GetMainFrame() ? app->GetMainFrame()->m_pMsgApi.get() : nullptr;
    // From the selection; after the last match once more from the page's edge.
    if (FindInPage(strings, forward, matchCase, wholeWord, FALSE) ||
        (ExecWB(OLECMDID_CLEARSELECTION, 2), FindInPage(strings, forward, matchCase, wholeWord, TRUE))) {
        if (msg)
            msg->Display(MSGSTYLE_STATUS, J("見つかりました。").c_str());
        return TRUE;
    }
    if (msg)
        msg->Display(MSGSTYLE_STATUS, J("見つかりませんでした。").c_str());
    return FALSE;
}

// Works in two stages: the first switch decides whether the id belongs to this view and whether it
// is enabled, then nCode selects between updating the menu item and running the command. An id
// added to the first switch needs a case in the second as well.
BOOL CveltoViewHtml::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const bool history = nID >= ID_WEB_HISTORY_FIRST && nID <= ID_WEB_HISTORY_LAST;
    const bool textSize = nID >= ID_WEB_TEXT_LARGEST && nID <= ID_WEB_TEXT_SMALLEST;
    // Turns the id order round to match m_nTextSize: 36218 gives 0, 36216 gives 2 and 36214 gives
    // 4.
    const int sizeOf = textSize ? int(ID_WEB_TEXT_SMALLEST - nID) : -1;
    bool enabled = true;
    switch (nID) {
    case ID_WEB_BACK: enabled = m_bCanGoBack; break;
    case ID_WEB_FORWARD: enabled = m_bCanGoForward; break;
    case ID_WEB_REFRESH: enabled = !GetBusy(); break;
    case ID_WEB_STOP: enabled = GetBusy(); break;
    case ID_WEB_SELECT_ALL: enabled = m_bTopDocumentComplete; break;
    case ID_WEB_FIND_NEXT:
    case ID_WEB_FIND_PREVIOUS: enabled = !s_astrHtmlFindStrings.empty(); break;
    case ID_WEB_FIND:
    case ID_WEB_HOME:
    case ID_WEB_TEXT_SIZE_BUTTON:
    case ID_WEB_OPEN_URL:
    case ID_WEB_OPEN_NEW_WINDOW: break;
    default:
        if (!history && !textSize)
            return CHtmlView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    if (nCode == CN_UPDATE_COMMAND_UI) {
        if (auto* ui = static_cast<CCmdUI*>(pExtra)) {
            ui->Enable(enabled);
            if (textSize)
                ui->SetCheck(sizeOf == m_nTextSize);
        }
        return TRUE;
    }
    // A disabled command is reported as handled without being run, so the caller does not look for
    // another target. Other notification codes return FALSE.
    if (nCode != 0 || !enabled)
        return nCode == 0;
    CveltoApp* app = veltoApp();
    switch (nID) {
    case ID_WEB_BACK: GoBack(); break;
    case ID_WEB_FORWARD: GoForward(); break;
    case ID_WEB_REFRESH: Refresh(); break;
    case ID_WEB_STOP: Stop(); break;
    case ID_WEB_SELECT_ALL: ExecWB(OLECMDID_SELECTALL, 0); break;
    case ID_WEB_HOME:
        // The browser's home is the current search site.
        if (app && app->m_pAppParam)
            NavigateWithKeyword(
                app->m_pAppParam->GetSearchEngineItem(1, app->m_pAppParam->m_webSearch.m_nEngineIndex).GetString(),
                nullptr, 65001);
        break;
    case ID_WEB_FIND_NEXT:
        s_wHtmlFindOptions |= kFindForward;
        FindText();
        break;
    case ID_WEB_FIND_PREVIOUS:
        s_wHtmlFindOptions &= WORD(~kFindForward);
        FindText();
        break;
    case ID_WEB_OPEN_NEW_WINDOW:
        // Tested before the window is made, so an empty status text does not leave an empty window
        // behind.
        if (!m_strStatusText.IsEmpty())
            if (CveltoViewHtml* other = openNewWindow())
                other->NavigateWithKeyword(m_strStatusText.GetString(), nullptr, 65001);
        break;
    case ID_WEB_TEXT_SIZE_BUTTON: break;
    case ID_WEB_OPEN_URL: onOpenUrl(); break;
    case ID_WEB_FIND: OnFindText(); break;
    default:
        if (textSize)
            SetTextSize(sizeOf);
        else if (history)
            onHistory(int(nID - ID_WEB_HISTORY_FIRST));
    }
    return TRUE;
}
