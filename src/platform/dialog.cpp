// Dialogs: creation, the modal loop, and OK/Cancel through WM_COMMAND.
#include "platform/dialog.h"
#include "platform/modal.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>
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

int modalDepth = 0;

}  // namespace

platform::ModalLoopScope::ModalLoopScope() { ++modalDepth; }
platform::ModalLoopScope::~ModalLoopScope() { --modalDepth; }

void platform::setModalHandler(std::function<void(CDialog&)> handler)
{
    modalHandler() = std::move(handler);
}

int platform::endModalDialogs()
{
    int ended = 0;
    // Bounded: a dialog that opens another as it is cancelled gets its turn,
    // one that keeps reopening does not hold the end up for ever.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            break;
        ++ended;
        auto* ours = dynamic_cast<DialogWidget*>(w);
        auto* dlg = ours ? dynamic_cast<CDialog*>(CWnd::FromHandle(ours->owner)) : nullptr;
        // EndDialog, not the Cancel command: a dialog's own Cancel may ask first.
        if (dlg)
            dlg->EndDialog(IDCANCEL);
        else if (auto* other = qobject_cast<QDialog*>(w))
            other->reject();
        else
            w->close();
        if (QApplication::activeModalWidget() == w)
            w->hide();
    }
    return ended;
}

void platform::whenNoModalLoop(std::function<void()> f)
{
    // The application's own loop is level 1; each modal dialog's exec adds one
    // (the library's dialogs too, which the count of ours does not see).
    if (modalDepth == 0 && QThread::currentThread()->loopLevel() <= 1 && !QApplication::activeModalWidget()) {
        f();
        return;
    }
    QTimer::singleShot(20, QCoreApplication::instance(), [f = std::move(f)]() mutable {
        endModalDialogs();
        whenNoModalLoop(std::move(f));
    });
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
    // The dialog has its size before it is initialised, as a dialog template
    // gives it, so that OnInitDialog can place it by its size; showing it
    // sizes it again unless OnInitDialog set the size itself.
    if (!w->testAttribute(Qt::WA_Resized)) {
        w->adjustSize();
        w->setAttribute(Qt::WA_Resized, false);
    }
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
    if (!m_ended && w) {
        platform::ModalLoopScope scope;
        w->exec();
    }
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
