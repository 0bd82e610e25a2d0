// Dialogs: creation, the modal loop, and OK/Cancel through WM_COMMAND.
#include "platform/dialog.h"
#include "platform/msgbox.h"

#include <QDialog>
#include <QWidget>

namespace {

// Qt's own ways to end a dialog (Esc, Enter, the close box) become the
// commands a Windows dialog sends itself.
class DialogWidget : public QDialog {
public:
    explicit DialogWidget(QWidget* parent) : QDialog(parent) {}
    HWND owner = nullptr;

    void accept() override { ::SendMessageA(owner, WM_COMMAND, IDOK, 0); }
    void reject() override { ::SendMessageA(owner, WM_COMMAND, IDCANCEL, 0); }
};

std::function<void(CDialog&)>& modalHandler()
{
    static std::function<void(CDialog&)> handler;
    return handler;
}

}  // namespace

void platform::setModalHandler(std::function<void(CDialog&)> handler)
{
    modalHandler() = std::move(handler);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
    // Controls first: their windows are children of the dialog's.
    m_controls.clear();
    DestroyWindow();
}

BOOL CDialog::build(CWnd* pParentWnd)
{
    if (m_hWnd)
        return TRUE;
    m_pParentWnd = pParentWnd;
    m_ended = false;
    m_nModalResult = -1;
    auto* w = new DialogWidget(pParentWnd ? pParentWnd->widget() : nullptr);
    if (!Attach(w, nullptr, 0, 0)) {
        delete w;
        return FALSE;
    }
    w->owner = m_hWnd;
    CreateControls();
    // TRUE from OnInitDialog: the first enabled tab stop takes the focus.
    if (SendMessage(WM_INITDIALOG))
        for (HWND child : platform::childWindows(m_hWnd)) {
            CWnd* c = FromHandle(child);
            if (c && (c->GetStyle() & WS_TABSTOP) && c->IsWindowEnabled() &&
                c->widget()->focusPolicy() != Qt::NoFocus) {
                c->SetFocus();
                break;
            }
        }
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    if (nIDTemplate)
        m_nIDHelp = nIDTemplate;
    return build(pParentWnd ? pParentWnd : m_pParentWnd);
}

INT_PTR CDialog::DoModal()
{
    if (!build(m_pParentWnd))
        return -1;
    if (!m_ended && modalHandler())
        modalHandler()(*this);
    else if (!m_ended && !platform::isInteractive())
        EndDialog(IDCANCEL);  // nobody can answer: as if cancelled, never a hang
    auto* w = static_cast<QDialog*>(widget());
    // EndDialog may already have run in OnInitDialog or the handler.
    if (!m_ended && w)
        w->exec();
    const int result = m_nModalResult;
    DestroyWindow();
    m_controls.clear();
    return result;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_ended = true;
    if (auto* w = static_cast<QDialog*>(widget()))
        w->QDialog::done(nResult);
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (CWnd::OnWndMsg(message, wParam, lParam, pResult))
        return TRUE;
    if (message == WM_INITDIALOG) {
        *pResult = OnInitDialog();
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A dialog's close box is its Cancel button.
    if (message == WM_CLOSE)
        return ::SendMessageA(m_hWnd, WM_COMMAND, IDCANCEL, 0);
    return CWnd::DefWindowProc(message, wParam, lParam);
}
