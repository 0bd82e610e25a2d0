// The status bar of a frame: panes of indicator texts from string resources.
#include "platform/frame.h"

#include "platform/app.h"
#include "platform/codepage.h"
#include "platform/window.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

BOOL CStatusBar::Create(CWnd* pParentWnd)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    if (!w)
        return FALSE;
    QStatusBar* bar = w->statusBar();
    // The bar belongs to its frame; the window table only refers to it.
    return Attach(bar, nullptr, 0, WS_CHILD | WS_VISIBLE);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    auto* bar = qobject_cast<QStatusBar*>(widget());
    if (!bar)
        return FALSE;
    for (QWidget* p : m_panes)
        delete p;
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i) {
        auto* label = new QLabel;
        const char* text = lpIDArray[i] ? FindResourceString(lpIDArray[i]) : nullptr;
        label->setText(platform::fromCp932(text ? text : ""));
        if (i == 0)
            bar->addWidget(label, 1);
        else
            bar->addPermanentWidget(label);
        m_panes.push_back(label);
    }
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()))
        return FALSE;
    auto* label = static_cast<QLabel*>(m_panes[nIndex]);
    const QString text = platform::fromCp932(lpszNewText ? lpszNewText : "");
    if (label->text() != text) {
        label->setText(text);
        // Progress texts come from long work: they show while it runs.
        platform::repaintWhileBusy(label);
    }
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()))
        return CString();
    return CString(platform::toCp932(static_cast<QLabel*>(m_panes[nIndex])->text()).c_str());
}
