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
    m_group = BookmarkAddCategoryGroup(this, "既存の項目(&E)：", 360);
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("追加(&A)").c_str(),
                        RECT{190, 178, 270, 204});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{280, 178, 360, 204});
}

BOOL CtoolYougoExtractBookmarkDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("ブックマーク").c_str());
    widget()->resize(370, 214);
    // Comes before updateControls, which sets the controls by the choice made here.
    BookmarkInitCategoryGroup(this, m_group);
    updateControls();
    return TRUE;
}

void CtoolYougoExtractBookmarkDlg::updateControls()
{
    BookmarkEnableCategoryControls(this, m_group.combo, m_group.name, m_strName, TRUE);
}

BOOL CtoolYougoExtractBookmarkDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id == IDC_BOOKMARK_EXISTING || id == IDC_BOOKMARK_NEW) && code == BN_CLICKED) {
        // The base class handles the click first, so the controls are updated only after the radio
        // buttons have changed.
        CDialog::OnCommand(wParam, lParam);
        updateControls();
        return TRUE;
    }
    // Each edit of the name reads it into m_strName again and decides anew whether OK is enabled.
    if (id == IDC_BOOKMARK_NEW_NAME && code == EN_CHANGE) {
        updateControls();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Returns without reaching CDialog::OnOK when there is no active pane or model, or when the
// category is refused, so the dialog stays open and no sentence is marked.
void CtoolYougoExtractBookmarkDlg::OnOK()
{
    CcmdPane* pane = BookmarkActivePane();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    if (!model)
        return;
    m_group.name->GetWindowText(m_strName);
    // The category has to be current before the loop, because SetBookmarks is given no category.
    // The final true leaves showing the switch to the BookmarkCategoryShown call below, so the
    // pane is refreshed once, with the marks in place.
    if (!BookmarkTakeCategory(this, pane, DlgGetCheck(this, IDC_BOOKMARK_NEW), m_group.combo, m_strName,
                              m_group.color->GetColor(), true))
        return;
    // Sentence numbers outside the model are skipped: with 20 sentences, 0 and 21 are passed over.
    // A sentence listed twice is simply set to 1 twice.
    const int count = model->GetSentenceCount();
    for (int sentence : m_sentences)
        if (sentence >= 1 && sentence <= count)
            model->SetBookmarks(sentence, sentence, 1);
    BookmarkCategoryShown(pane);
    CDialog::OnOK();
}
