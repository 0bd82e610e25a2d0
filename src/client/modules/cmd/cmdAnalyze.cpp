// The text analysis command.
#include "cmdAnalyze.h"

#include "cmdPane.h"
#include "dataNBase.h"
#include "platform/docview.h"
#include "toolAnalyzeDlg.h"

#include <QWidget>

#include <map>
#include <string>

namespace {

enum : int { kInfoBytes = 64000 };

// Each document window's analysis dialog, by its window handle: the dialog
// deletes itself when closed, and a handle no longer in the window table says so.
std::map<CWnd*, HWND>& dialogs()
{
    static std::map<CWnd*, HWND> open;
    return open;
}

}  // namespace

CtoolAnalyzeDlg* CcmdAnalyze::OpenFor(CWnd* frame)
{
    auto it = dialogs().find(frame);
    if (it == dialogs().end())
        return nullptr;
    if (CWnd* wnd = CWnd::FromHandle(it->second))
        return dynamic_cast<CtoolAnalyzeDlg*>(wnd);
    dialogs().erase(it);
    return nullptr;
}

void CcmdAnalyze::Execute(UINT nID, void*)
{
    if (!Handles(nID))
        return;
    CcmdPane* pane = GetActiveEdit();
    CView* view = GetActiveView();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    if (!pane || !view || !model)
        return;
    CWnd* frame = pane->GetCommandFrame();
    std::string info(kInfoBytes, '\0');
    int length = 0;
    if (model->GetTranslateInfo(pane->GetCaretSentence(), pane->GetAddressMode(), &length, info.data(), kInfoBytes,
                                nullptr, nullptr) < 0 ||
        length < 0 || length > kInfoBytes)
        length = 0;
    info.resize(size_t(length));
    RECT rect{-1, -1, -1, -1};
    if (CtoolAnalyzeDlg* previous = OpenFor(frame)) {
        // Where the user left it: the window's own geometry, as it goes back.
        if (QWidget* w = previous->widget()) {
            const QRect g = w->geometry();
            rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
        previous->DestroyWindow();
    }
    auto* dlg = new CtoolAnalyzeDlg(info, rect, model->IsEJ() ? 0 : 1, view);
    if (!dlg->Open()) {
        delete dlg;
        return;
    }
    dialogs()[frame] = dlg->GetSafeHwnd();
}
