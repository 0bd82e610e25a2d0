// The bulk registration's dialog: the scopes offered, the conditions whose
// class occurs in the chosen scope, and that scope's bookmark categories.
#include "trmCollectEntryDlg.h"

#include "dataNBase.h"
#include "msgApi.h"

#include "platform/literal.h"
#include "platform/msgbox.h"

#include <vector>

namespace {

// Builds the dialog in code, lets the user pick one scope and, on OK, turns the check boxes into
// the public result members. CreateControls makes a box for each category bit in the whole
// document's mask, so later steps look boxes up by id and skip those that were never made. A
// change of scope goes through showScope, which saves the visible checks for the scope being left
// and then loads those of the new one. OnOK saves once more before it forms the mask. m_nScope
// enters as the offered bits and leaves as the single chosen scope.
constexpr UINT kConditions[] = {TRM_IDC_UNLOCKED, TRM_IDC_TRANS_LOCKED, TRM_IDC_USER_LOCKED, TRM_IDC_BOOKMARK};

}  // namespace

CtrmCollectEntryDlg::CtrmCollectEntryDlg(const DtrmCollectStat* pStat, CdataNBase* pModel, CmsgApi* pMsgApi,
                                         CWnd* pParent)
    : CDialog(TRM_IDD_COLLECT_ENTRY, pParent), m_pStat(pStat), m_pModel(pModel), m_pMsgApi(pMsgApi)
{
}

// Any value other than caret and selection, 0 included, gives index 2, the whole document.
int CtrmCollectEntryDlg::scopeIndex(int scope)
{
    return scope == TRM_SCOPE_CARET ? 0 : scope == TRM_SCOPE_SELECTION ? 1 : 2;
}

// The four counts of a scope: unlocked, translation-locked, user-locked, bookmarked.
const int32_t* CtrmCollectEntryDlg::counts(int index) const
{
    const DtrmCollectStat& t = *m_pStat;
    // Each pointer names the first of four adjacent int32_t fields. Callers read [0] to [3] from
    // it alongside kConditions, so the record's field order and that table's order must stay in
    // step.
    const int32_t* groups[] = {&t.nCaretUnlocked, &t.nSelUnlocked, &t.nAllUnlocked};
    return groups[index];
}

uint64_t CtrmCollectEntryDlg::scopeMask(int index) const
{
    const DtrmCollectStat& t = *m_pStat;
    const uint64_t masks[] = {t.qwCaretMask, t.qwSelMask, t.qwAllMask};
    return masks[index];
}

void CtrmCollectEntryDlg::CreateControls()
{
    int y = 8;
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("対象とする範囲").c_str(), RECT{8, y, 330, y + 20});
    const std::pair<UINT, const char*> scopes[] = {{TRM_IDC_SCOPE_ALL, "すべての文(&A)"},
                                                   {TRM_IDC_SCOPE_CARET, "カレント文(&C)"},
                                                   {TRM_IDC_SCOPE_SELECTION, "選択されている文(&S)"}};
    for (auto [id, text] : scopes) {
        y += 24;
        // WS_GROUP on the first radio button starts the group within which choosing one clears the
        // others, so the scope that carries it has to stay first in the table.
        AddControl<CButton>(id, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | (id == TRM_IDC_SCOPE_ALL ? WS_GROUP : 0),
                            J(text).c_str(), RECT{16, y, 330, y + 20});
    }
    y += 32;
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("文の条件").c_str(), RECT{8, y, 330, y + 20});
    const char* const conditions[] = {"ロック無し(&N)", "翻訳ロック(&T)", "ユーザーロック(&U)", "ブックマーク(&B)"};
    for (int i = 0; i < 4; ++i) {
        y += 24;
        AddControl<CButton>(kConditions[i], WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, J(conditions[i]).c_str(),
                            RECT{16, y, 330, y + 20});
    }
    y += 32;
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("名称").c_str(), RECT{32, y, 330, y + 20});
    std::vector<DdataBookmarkCategory> names;
    // Without a model the name list stays empty, and the category boxes below get an empty
    // caption.
    if (m_pModel)
        m_pModel->GetBookmarkCategories(names);
    // One row for each category the document uses, in the order of their
    // numbers; a scope shows those of its own sentences.
    int rows = 0;
    for (UINT n = 0; n < TRM_CATEGORY_COUNT; ++n) {
        // The bit number is the category number, while the row counts only categories in use: a
        // mask of binary 1010 puts category 1 in row 0 and category 3 in row 1.
        if (!((m_pStat->qwAllMask >> n) & 1))
            continue;
        const CString name = n < names.size() ? names[n].m_strName : CString();
        const int top = y + 24 + 22 * rows++;
        // The box is made without WS_VISIBLE; showScope decides whether it appears.
        AddControl<CButton>(TRM_IDC_CATEGORY_FIRST + n, WS_TABSTOP | BS_AUTOCHECKBOX, name.GetString(),
                            RECT{40, top, 330, top + 20});
    }
    AddControl<CButton>(TRM_IDC_SELECT_ALL, WS_VISIBLE | WS_TABSTOP, J("全選択(&L)").c_str(), RECT{340, y, 430, y + 26});
    AddControl<CButton>(TRM_IDC_CLEAR_ALL, WS_VISIBLE | WS_TABSTOP, J("全解除(&R)").c_str(),
                        RECT{340, y + 30, 430, y + 56});
    // At least two rows are reserved so that OK and Cancel stay below the clear-all button. Here y
    // is 240: that button ends at 296 and, with one or two categories, OK starts at 316; five
    // categories move it to 382.
    const int buttons = y + 32 + 22 * (rows > 2 ? rows : 2);
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", RECT{160, buttons, 240, buttons + 26});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(),
                        RECT{250, buttons, 340, buttons + 26});
}

BOOL CtrmCollectEntryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("翻訳メモリ一括登録").c_str());
    for (auto [scope, id] : {std::pair<int, UINT>{TRM_SCOPE_CARET, TRM_IDC_SCOPE_CARET},
                             {TRM_SCOPE_SELECTION, TRM_IDC_SCOPE_SELECTION},
                             {TRM_SCOPE_ALL, TRM_IDC_SCOPE_ALL}})
        if (CButton* b = button(id))
            b->EnableWindow((m_nScope & scope) != 0);
    // Each class that occurs in the whole document starts wanted; every category too.
    const int32_t* all = counts(2);
    // The four conditions are set once, from the whole document's counts. Unlike the categories
    // they have no state per scope; showScope only enables or disables them.
    for (int i = 0; i < 4; ++i)
        if (CButton* b = button(kConditions[i]))
            b->SetCheck(all[i] > 0 ? BST_CHECKED : BST_UNCHECKED);
    // Seeding with each scope's full mask is what makes its categories appear checked the first
    // time the scope is shown.
    for (int i = 0; i < 3; ++i)
        m_checked[i] = scopeMask(i);
    // The whole document is preferred, then the caret, then the selection. Offered caret and
    // selection together, the dialog starts on the caret.
    const int start = (m_nScope & TRM_SCOPE_ALL) ? TRM_SCOPE_ALL : (m_nScope & TRM_SCOPE_CARET) ? TRM_SCOPE_CARET
                                                                                              : TRM_SCOPE_SELECTION;
    const UINT startId = start == TRM_SCOPE_ALL ? TRM_IDC_SCOPE_ALL
                         : start == TRM_SCOPE_CARET ? TRM_IDC_SCOPE_CARET : TRM_IDC_SCOPE_SELECTION;
    if (CButton* b = button(startId))
        b->SetCheck(BST_CHECKED);
    // m_nShownScope is still 0 here, so the save inside showScope does nothing and the seeded
    // masks are not overwritten by boxes that have no state yet.
    showScope(start);
    return TRUE;
}

// Copies the boxes into m_checked for the scope on show. Bits outside that scope's own mask are
// skipped, because their boxes are hidden and hold no choice.
void CtrmCollectEntryDlg::keepCategoryChecks()
{
    if (!m_nShownScope)
        return;
    const int index = scopeIndex(m_nShownScope);
    uint64_t& checked = m_checked[index];
    for (UINT n = 0; n < TRM_CATEGORY_COUNT; ++n)
        if (CButton* b = button(TRM_IDC_CATEGORY_FIRST + n); b && ((scopeMask(index) >> n) & 1)) {
            if (b->GetCheck() == BST_CHECKED)
                checked |= uint64_t{1} << n;
            else
                checked &= ~(uint64_t{1} << n);
        }
}

void CtrmCollectEntryDlg::showScope(int scope)
{
    // This must come before m_nShownScope changes, or the old scope's checks would be saved under
    // the new one.
    keepCategoryChecks();
    m_nShownScope = scope;
    const int index = scopeIndex(scope);
    const int32_t* c = counts(index);
    // A condition with no sentence in this scope is greyed but keeps its check, so it comes back
    // as it was when another scope has such sentences.
    for (int i = 0; i < 4; ++i)
        if (CButton* b = button(kConditions[i]))
            b->EnableWindow(c[i] > 0);
    const uint64_t mask = scopeMask(index);
    for (UINT n = 0; n < TRM_CATEGORY_COUNT; ++n) {
        CButton* b = button(TRM_IDC_CATEGORY_FIRST + n);
        if (!b)
            continue;
        const bool listed = (mask >> n) & 1;
        b->ShowWindow(listed ? SW_SHOW : SW_HIDE);
        b->SetCheck(listed && ((m_checked[index] >> n) & 1) ? BST_CHECKED : BST_UNCHECKED);
    }
}

BOOL CtrmCollectEntryDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
        case TRM_IDC_SCOPE_ALL: showScope(TRM_SCOPE_ALL); return TRUE;
        case TRM_IDC_SCOPE_CARET: showScope(TRM_SCOPE_CARET); return TRUE;
        case TRM_IDC_SCOPE_SELECTION: showScope(TRM_SCOPE_SELECTION); return TRUE;
        case TRM_IDC_SELECT_ALL:
        case TRM_IDC_CLEAR_ALL:
            // Only the shown scope's boxes change. m_checked follows at the next scope change or
            // at OK, when the boxes are read back.
            for (UINT n = 0; n < TRM_CATEGORY_COUNT; ++n)
                if (CButton* b = button(TRM_IDC_CATEGORY_FIRST + n);
                    b && m_nShownScope && ((scopeMask(scopeIndex(m_nShownScope)) >> n) & 1))
                    b->SetCheck(id == TRM_IDC_SELECT_ALL ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CtrmCollectEntryDlg::OnOK()
{
    keepCategoryChecks();
    // A disabled box counts as not wanted even when it is checked, since showScope leaves the
    // check in place.
    const auto wanted = [&](UINT id) {
        CButton* b = button(id);
        return b && b->IsWindowEnabled() && b->GetCheck() == BST_CHECKED;
    };
    const BOOL unlocked = wanted(TRM_IDC_UNLOCKED), transLocked = wanted(TRM_IDC_TRANS_LOCKED),
               userLocked = wanted(TRM_IDC_USER_LOCKED), bookmark = wanted(TRM_IDC_BOOKMARK);
    if (!unlocked && !transLocked && !userLocked && !bookmark) {
        if (m_pMsgApi)
            m_pMsgApi->Display(MSGSTYLE_BOX_ERROR, J("登録対象となる文の条件が選択されていません。").c_str());
        // Leaving without the base OnOK keeps the dialog open, and the result members have not
        // been written yet.
        return;
    }
    // From here m_nScope no longer holds the offered bits, so a caller that runs the dialog again
    // has to set them anew.
    m_nScope = m_nShownScope;
    m_bUnlocked = unlocked;
    m_bTransLocked = transLocked;
    m_bUserLocked = userLocked;
    // With the bookmark condition, a scope mask of binary 0110 and checks of binary 0010 give 2;
    // without it the mask is 0 whatever the boxes say.
    m_qwMask = bookmark ? m_checked[scopeIndex(m_nShownScope)] & scopeMask(scopeIndex(m_nShownScope)) : 0;
    CDialog::OnOK();
}
