// The bookmarks of the term extraction: the chosen or new category put on
// each sentence that holds a listed term.
#include "toolYougoExtractBookmarkDlg.h"

#include "bookmarkDlg.h"

#include "client/modules/cmd/cmdPane.h"
#include "client/modules/data/dataNBase.h"
#include "client/modules/util/utilDlg.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QWidget>


CtoolYougoExtractBookmarkDlg::CtoolYougoExtractBookmarkDlg(std::vector<int> sentences, CWnd* pParent)
    : CDialog(TOOL_IDD_YOUGO_EXTRACT_BOOKMARK, pParent), m_sentences(std::move(sentences))
{
}

void CtoolYougoExtractBookmarkDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("抽出した用語が存在する文に、ブックマークをつけます").c_str(),
                        RECT{10, 12, 360, 32});
    AddControl<CButton>(IDC_BOOKMARK_EXISTING, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                        J("既存の項目(&E)：").c_str(), RECT{10, 46, 140, 68});
    m_pCombo = AddControl<CbookmarkCategoryComboBox>(IDC_BOOKMARK_ADD_COMBO, WS_VISIBLE | WS_TABSTOP, nullptr,
                                                     RECT{144, 44, 360, 70});
    AddControl<CButton>(IDC_BOOKMARK_NEW, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, J("新規作成(&M)：").c_str(),
                        RECT{10, 80, 140, 102});
    AddControl<CStatic>(IDC_BOOKMARK_NEW_NAME + 100, WS_VISIBLE, J("名称(&N)：").c_str(), RECT{30, 110, 100, 130});
    m_pName = AddControl<CEdit>(IDC_BOOKMARK_NEW_NAME, WS_VISIBLE | WS_TABSTOP, nullptr, RECT{104, 108, 360, 130});
    AddControl<CStatic>(IDC_BOOKMARK_NEW_COLOR + 100, WS_VISIBLE, J("色(&C)：").c_str(), RECT{30, 142, 100, 162});
    m_pColor = AddControl<CbookmarkColorButton>(IDC_BOOKMARK_NEW_COLOR, WS_VISIBLE | WS_TABSTOP, nullptr,
                                                RECT{104, 138, 190, 164});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("追加(&A)").c_str(),
                        RECT{190, 178, 270, 204});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{280, 178, 360, 204});
}

BOOL CtoolYougoExtractBookmarkDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("ブックマーク").c_str());
    widget()->resize(370, 214);
    DlgSetCheck(this, IDC_BOOKMARK_EXISTING, TRUE);
    DlgSetCheck(this, IDC_BOOKMARK_NEW, FALSE);
    m_pName->LimitText(BOOKMARK_NAME_MAX);
    CcmdPane* pane = BookmarkActivePane();
    BookmarkFillCategoryCombo(m_pCombo, pane ? pane->GetModel() : nullptr);
    updateControls();
    return TRUE;
}

void CtoolYougoExtractBookmarkDlg::updateControls()
{
    BookmarkEnableCategoryControls(this, m_pCombo, m_pName, m_strName, TRUE);
}

BOOL CtoolYougoExtractBookmarkDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id == IDC_BOOKMARK_EXISTING || id == IDC_BOOKMARK_NEW) && code == BN_CLICKED) {
        CDialog::OnCommand(wParam, lParam);
        updateControls();
        return TRUE;
    }
    if (id == IDC_BOOKMARK_NEW_NAME && code == EN_CHANGE) {
        updateControls();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CtoolYougoExtractBookmarkDlg::OnOK()
{
    CcmdPane* pane = BookmarkActivePane();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    if (!model)
        return;
    m_pName->GetWindowText(m_strName);
    if (!BookmarkTakeCategory(this, pane, DlgGetCheck(this, IDC_BOOKMARK_NEW), m_pCombo, m_strName,
                              m_pColor->GetColor(), true))
        return;
    const int count = model->GetSentenceCount();
    for (int sentence : m_sentences)
        if (sentence >= 1 && sentence <= count)
            model->SetBookmarks(sentence, sentence, 1);
    BookmarkCategoryShown(pane);
    CDialog::OnOK();
}
