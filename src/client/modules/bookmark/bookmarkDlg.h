// The bookmark dialogs: the category manager, the one-category editor and the
// dialog that adds bookmarks over a range of sentences.
#pragma once

#include "bookmarkCategoryCtrl.h"

#include "platform/collections.h"
#include "platform/dialog.h"

class CdataNBase;
class CcmdPane;

enum : UINT {
    IDD_BOOKMARK_ADD = 807,
    IDD_BOOKMARK_CATEGORY_EDIT = 842,
    IDD_BOOKMARK_CATEGORY = 843,
    IDC_BOOKMARK_FIRST = 6499,
    IDC_BOOKMARK_LAST = 6500,
    IDC_BOOKMARK_CATEGORY_LIST = 6595,
    IDC_BOOKMARK_CATEGORY_NAME = 6638,
    IDC_BOOKMARK_CATEGORY_ADD = 6639,
    IDC_BOOKMARK_CATEGORY_CHANGE = 6640,
    IDC_BOOKMARK_CATEGORY_DELETE = 6641,
    IDC_BOOKMARK_CATEGORY_COLOR = 6650,
    IDC_BOOKMARK_EXISTING = 6667,
    IDC_BOOKMARK_NEW = 6668,
    IDC_BOOKMARK_ADD_COMBO = 6669,
    IDC_BOOKMARK_NEW_NAME = 6670,
    IDC_BOOKMARK_NEW_COLOR = 6671,
};

constexpr int BOOKMARK_CATEGORY_MAX = 32;
constexpr int BOOKMARK_NAME_MAX = 128;

// The active pane of the active document window, null when none.
CcmdPane* BookmarkActivePane();

// The edits of a category list shared by the category dialog and the
// options' bookmark page: the names of the rows but `except`; a new row from
// the edit dialog (its index, -1 when none was added: cancelled or 32 rows);
// the selected row changed; the selected row deleted unless it is the last.
CStringArray BookmarkCategoryRowNames(const CListCtrl* list, int except);
int BookmarkCategoryAddRow(CListCtrl* list, CWnd* owner);
BOOL BookmarkCategoryChangeRow(CListCtrl* list, CWnd* owner);
BOOL BookmarkCategoryDeleteRow(CListCtrl* list, CWnd* owner);

// The category of the dialogs that add bookmarks made current: a new one
// (refused with a message at 32 categories) or the one chosen in combo.
// FALSE: the dialog stays open. Unless `always` (the caller shows the change
// itself), a switch is shown at once through BookmarkCategoryShown.
BOOL BookmarkTakeCategory(CWnd* owner, CcmdPane* pane, BOOL fresh, const CbookmarkCategoryComboBox* combo,
                          const CString& name, COLORREF color, bool always);
// The pane redrawn and the bookmark manager's list and categories rebuilt.
void BookmarkCategoryShown(CcmdPane* pane);
// The model's categories in the combo box, its current one selected.
void BookmarkFillCategoryCombo(CbookmarkCategoryComboBox* combo, CdataNBase* model);
// The category group of the dialogs that put bookmarks on sentences, between y
// 44 and 164 and x 10 and right: "existing" (labelled existingLabel, UTF-8) with
// the categories, and "new" with the new one's name and colour.
struct BookmarkCategoryGroup {
    CbookmarkCategoryComboBox* combo = nullptr;
    CEdit* name = nullptr;
    CbookmarkColorButton* color = nullptr;
};
BookmarkCategoryGroup BookmarkAddCategoryGroup(CDialog* dlg, const char* existingLabel, int right);
// At the dialog's start: "existing" chosen, the name limited, the active
// pane's categories listed.
void BookmarkInitCategoryGroup(CDialog* dlg, const BookmarkCategoryGroup& group);
// The controls of a dialog that takes an existing category or makes a new one:
// the combo for an existing one, name and colour for a new one; OK when
// allowed and, for a new one, named (the name read into text).
void BookmarkEnableCategoryControls(CDialog* dlg, CComboBox* combo, CEdit* name, CString& text, BOOL allowed);

class CbookmarkCategoryEditDlg : public CDialog {
public:
    CbookmarkCategoryEditDlg(const char* pszName, COLORREF crColor, CWnd* pParent = nullptr);
    void SetExistingNames(const CStringArray& names) { m_astrNames = names; }

    CString m_strName;
    COLORREF m_crColor = 0;
    BOOL m_bNew = FALSE;
    CStringArray m_astrNames;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CEdit* m_pName = nullptr;
    CbookmarkColorButton* m_pColor = nullptr;
    CButton* m_pOK = nullptr;
};

class CbookmarkCategoryDlg : public CDialog {
public:
    CbookmarkCategoryDlg(CdataNBase* pModel, CWnd* pParent = nullptr);

    CdataNBase* m_pModel;
    CbookmarkCategoryList* m_list = nullptr;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void updateButtons();
    void onAdd();
    void onChange();
    void onDelete();
    int selectedRow() const;
    // The names of the rows, but that of `except`.
    CStringArray rowNames(int except) const;
};

class CbookmarkAddDialog : public CDialog {
public:
    CbookmarkAddDialog(int nFirst, int nLast, int nCount, CWnd* pParent = nullptr);

    long m_nFirst;
    long m_nLast;
    long m_nCount;
    CString m_strName;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void updateControls();
    // A range field edited: read it (digits only and positive, else 1; at
    // most the count) and write both back.
    void onRangeChange(BOOL bFirst);
    void fillCombo();
    void writeFields();

    CEdit* m_pFirst = nullptr;
    CEdit* m_pLast = nullptr;
    BookmarkCategoryGroup m_group;
    bool m_bWriting = false;
};
