// The list box on QListWidget: the user's selection notifies the parent,
// the caller's does not.
#include "platform/listbox.h"

#include "platform/codepage.h"

#include <QListWidget>

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(dwStyle, nullptr, rect, pParentWnd, nID);
}

BOOL CListBox::CreateControl(DWORD dwStyle, LPCSTR, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* w = new QListWidget;
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!place(w, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    const HWND h = m_hWnd;
    QObject::connect(w, &QListWidget::currentRowChanged, w, [h] {
        if (auto* self = dynamic_cast<CListBox*>(CWnd::FromHandle(h)))
            self->NotifyParent(LBN_SELCHANGE);
    });
    QObject::connect(w, &QListWidget::itemDoubleClicked, w, [h] {
        if (auto* self = dynamic_cast<CListBox*>(CWnd::FromHandle(h)))
            self->NotifyParent(LBN_DBLCLK);
    });
    return TRUE;
}

QListWidget* CListBox::list() const
{
    return qobject_cast<QListWidget*>(widget());
}

int CListBox::AddString(LPCSTR text)
{
    return InsertString(-1, text);
}

int CListBox::InsertString(int index, LPCSTR text)
{
    const int count = GetCount();
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return LB_ERR;
    m_items.insert(m_items.begin() + index, Item{text ? text : "", nullptr});
    if (QListWidget* l = list()) {
        l->blockSignals(true);
        l->insertItem(index, platform::fromCp932(text ? text : ""));
        l->blockSignals(false);
    }
    return index;
}

int CListBox::DeleteString(int index)
{
    if (index < 0 || index >= GetCount())
        return LB_ERR;
    m_items.erase(m_items.begin() + index);
    if (QListWidget* l = list()) {
        l->blockSignals(true);
        delete l->takeItem(index);
        l->blockSignals(false);
    }
    return GetCount();
}

void CListBox::ResetContent()
{
    m_items.clear();
    if (QListWidget* l = list()) {
        l->blockSignals(true);
        l->clear();
        l->blockSignals(false);
    }
}

int CListBox::GetCurSel() const
{
    QListWidget* l = list();
    if (!l)
        return LB_ERR;
    const int row = l->currentRow();
    return row >= 0 && row < GetCount() && l->currentItem() && l->currentItem()->isSelected() ? row : LB_ERR;
}

int CListBox::SetCurSel(int index)
{
    QListWidget* l = list();
    const bool valid = index >= 0 && index < GetCount();
    if (l) {
        l->blockSignals(true);
        if (valid) {
            l->setCurrentRow(index);
            l->item(index)->setSelected(true);
        } else {
            l->clearSelection();
            l->setCurrentRow(-1);
        }
        l->blockSignals(false);
    }
    return valid || index == -1 ? index : LB_ERR;
}

void CListBox::GetText(int index, CString& text) const
{
    text = index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].text.c_str() : "";
}

void* CListBox::GetItemDataPtr(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].data : nullptr;
}

int CListBox::SetItemDataPtr(int index, void* data)
{
    if (index < 0 || index >= GetCount())
        return LB_ERR;
    m_items[static_cast<size_t>(index)].data = data;
    return 0;
}
