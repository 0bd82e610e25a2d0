// The equivalents pane of the main frame.
#include "equivPane.h"

#include "veltoApp.h"
#include "veltoView.h"

#include "client/modules/cmd/cmdPane.h"
#include "client/modules/cmd/cmdTermResult.h"
#include "client/modules/util/utilRegMessages.h"
#include "client/modules/edit/veltoEdit.h"
#include "platform/codepage.h"
#include "platform/frame.h"
#include "platform/literal.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTreeWidget>

namespace {
// The program keeps its text in CP932 and Qt wants Unicode, so the bytes go through UTF-8 on the
// way into a widget.
QString fromCp932(const CString& text) { return QString::fromStdString(platform::cp932ToUtf8(text.GetString())); }

// Gives null when the main window is not an MDI frame, when no child is active or when the active
// view is of another class, so callers test the result.
CveltoView* activeView()
{
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CMDIChildWnd* child = main ? main->MDIGetActive() : nullptr;
    return child ? dynamic_cast<CveltoView*>(child->GetActiveView()) : nullptr;
}
}  // namespace

CequivPaneSubWnd::~CequivPaneSubWnd()
{
    // Only this pane's own registration is withdrawn; a sink set after this one stays in place.
    if (CcmdEquivSink::Get() == this)
        CcmdEquivSink::Set(nullptr);
}

void CequivPaneSubWnd::Attach()
{
    auto* box = new QSplitter(Qt::Vertical);
    m_pList = new QTreeWidget(box);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({QString::fromUtf8("訳語"), QString::fromUtf8("辞書")});
    m_pList->setRootIsDecorated(false);
    m_pList->header()->setStretchLastSection(true);
    // The list is the context object of its own connection, so the lambda goes when the list does.
    // The row is looked up at the time of the click.
    QObject::connect(m_pList, &QTreeWidget::itemDoubleClicked, m_pList,
                     [this](QTreeWidgetItem* item, int) { TakeRow(m_pList->indexOfTopLevelItem(item)); });
    m_pTerms = new QTreeWidget(box);
    m_pTerms->setColumnCount(3);
    m_pTerms->setHeaderLabels({QString::fromUtf8("用語"), QString::fromUtf8("訳語"), QString::fromUtf8("品詞")});
    m_pTerms->setRootIsDecorated(false);
    m_pTerms->header()->setStretchLastSection(true);
    QObject::connect(m_pTerms, &QTreeWidget::itemClicked, m_pTerms,
                     [this](QTreeWidgetItem* item, int) { ClickTerm(m_pTerms->indexOfTopLevelItem(item)); });
    // A double click delivers its first click as well, so the highlight notice is posted before
    // the replace notice.
    QObject::connect(m_pTerms, &QTreeWidget::itemActivated, m_pTerms,
                     [this](QTreeWidgetItem* item, int) { ActivateTerm(m_pTerms->indexOfTopLevelItem(item)); });
    SetContents(box);
    // Registered last, so that both lists exist before a command can reach the pane through the
    // sink.
    CcmdEquivSink::Set(this);
}

void CequivPaneSubWnd::SetWordList(const CengineAccessDataWordList& list, BOOL, const char* word)
{
    if (!m_pList)
        return;
    m_pList->clear();
    m_indexes.clear();
    m_pList->setHeaderLabels({fromCp932(CString(word ? word : "")), QString::fromUtf8("辞書")});
    for (int i = 0; i < list.GetCount(); ++i) {
        const CengineAccessDataWord* w = list.GetAt(i);
        auto* item = new QTreeWidgetItem({fromCp932(w->GetWord()), fromCp932(w->GetDictName())});
        m_pList->addTopLevelItem(item);
        // Kept in step with the rows: entry i belongs to row i, which is how TakeRow gets from a
        // row to the engine's index.
        m_indexes.push_back(w->GetIndex());
    }
    if (m_pList->topLevelItemCount())
        m_pList->setCurrentItem(m_pList->topLevelItem(0));
    if (!IsPaneVisible())
        ShowPane(TRUE);
}

void CequivPaneSubWnd::ClearList()
{
    if (m_pList)
        m_pList->clear();
    m_indexes.clear();
}

void CequivPaneSubWnd::SetEquivCmdEnd(CView* view, int end)
{
    if (auto* pair = dynamic_cast<CveltoView*>(view))
        pair->m_nEquivCmdEnd = end;
}

void CequivPaneSubWnd::SetPosCmdEnd(CView* view, int end)
{
    if (auto* pair = dynamic_cast<CveltoViewEJ*>(view))
        pair->m_nPosCmdEnd = end;
}

std::vector<CString> CequivPaneSubWnd::Rows() const
{
    std::vector<CString> rows;
    if (!m_pList)
        return rows;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_pList->topLevelItem(i);
        rows.emplace_back(platform::utf8ToCp932((item->text(0) + '\t' + item->text(1)).toStdString()).c_str());
    }
    return rows;
}

void CequivPaneSubWnd::TakeRow(int row)
{
    // Also turns away the -1 that indexOfTopLevelItem gives for an item not in the list.
    if (row < 0 || size_t(row) >= m_indexes.size())
        return;
    CveltoView* view = activeView();
    if (!view || !view->GetEdit())
        return;
    // The command carries no row, so the pick is left in the edit before it is sent. With
    // m_indexes {0, 3, 5}, row 2 stores 5, not 2.
    view->GetEdit()->m_nEquivMenuIndex = m_indexes[size_t(row)];
    view->OnCmdMsg(VIEW_EQUIV_FIRST, CN_COMMAND, nullptr, nullptr);
}

void CequivPaneSubWnd::ClearYougoSearchResult()
{
    // Each run clears the list at its start and its end (a batch: twice per
    // file), and clearing resets the view's model and header and lays them
    // out again even when the list is empty.
    if (m_pTerms && m_pTerms->topLevelItemCount() > 0)
        m_pTerms->clear();
    // Dropped even while there is no list, since SetYougoSearchResult fills m_terms before it
    // looks for one.
    m_terms.clear();
}

void CequivPaneSubWnd::SetYougoSearchResult(const CengineAccessParam& guess, const CengineAccessParam& search,
                                            int show)
{
    ClearYougoSearchResult();
    m_terms = CmdTermResults(guess, search);
    if (!m_pTerms)
        return;
    // The rows follow the order of m_terms, and GetSelectedYougoSearchResult relies on that to use
    // a row number as an index into it.
    for (const DyougoDicSearchElement& t : m_terms)
        m_pTerms->addTopLevelItem(new QTreeWidgetItem({fromCp932(t.strWord.c_str()), fromCp932(t.strTranslation.c_str()),
                                                       fromCp932(t.strHinshi.c_str())}));
    // Making a row current emits no click, so filling the list posts no notice.
    if (m_pTerms->topLevelItemCount())
        m_pTerms->setCurrentItem(m_pTerms->topLevelItem(0));
    // A zero show leaves a hidden pane hidden, while the rows are filled all the same.
    if (show && !IsPaneVisible())
        ShowPane(TRUE);
}

// On FALSE the caller's element is left untouched. The answer follows the current row at the time
// of the call, not the row last clicked.
BOOL CequivPaneSubWnd::GetSelectedYougoSearchResult(DyougoDicSearchElement* out)
{
    const int row = m_pTerms && m_pTerms->currentItem() ? m_pTerms->indexOfTopLevelItem(m_pTerms->currentItem()) : -1;
    if (row < 0 || size_t(row) >= m_terms.size() || !out)
        return FALSE;
    *out = m_terms[size_t(row)];
    return TRUE;
}

std::vector<CString> CequivPaneSubWnd::TermRows() const
{
    std::vector<CString> rows;
    for (int i = 0; m_pTerms && i < m_pTerms->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_pTerms->topLevelItem(i);
        rows.emplace_back(
            platform::utf8ToCp932((item->text(0) + '\t' + item->text(1) + '\t' + item->text(2)).toStdString()).c_str());
    }
    return rows;
}

// The main frame turns the notices into the edit commands; they are posted,
// since the commands fill this list again.
void CequivPaneSubWnd::ClickTerm(int row) { noticeTerm(row, WM_YOUGO_HIGHLIGHT_NOTIFY); }

void CequivPaneSubWnd::ActivateTerm(int row) { noticeTerm(row, WM_YOUGO_REPLACE_NOTIFY); }

void CequivPaneSubWnd::noticeTerm(int row, UINT notice)
{
    if (!m_pTerms || row < 0 || row >= m_pTerms->topLevelItemCount())
        return;
    // The notice carries no row number, so the row has to be current before posting. Whoever
    // handles the message can then fetch the term with GetSelectedYougoSearchResult.
    m_pTerms->setCurrentItem(m_pTerms->topLevelItem(row));
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(notice, 0, 0);
}
