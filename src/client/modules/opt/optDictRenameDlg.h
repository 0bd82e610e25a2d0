// The name box of a dictionary: the name the user gives a dictionary, trimmed,
// never empty and, when asked, unlike the other dictionaries' names.
#pragma once

#include "platform/cstring.h"
#include "platform/dialog.h"

#include <vector>

class CoptDictParam;

// The name boxes' comparisons: white space off both ends, and equality
// ignoring the case of single-byte letters (double-byte characters compared
// as they stand).
CString OptDictTrimmed(const CString& text);
bool OptDictSameName(const CString& a, const CString& b);

#define IDD_OPT_DICT_RENAME 744
#define IDC_OPT_DICT_RENAME_NAME 6253

class CoptDictRenameDlg : public CDialog {
public:
    explicit CoptDictRenameDlg(CWnd* pParent = nullptr);

    virtual void SetCheckUnique(BOOL check) { m_bCheckUnique = check; }
    // The names the new one must differ from (compared without case), the
    // renamed dictionary's own left out; not owned.
    virtual void SetDictList(const std::vector<CString>* names) { m_pNames = names; }
    virtual void GetDictName(CString* name) const { *name = m_strName; }
    virtual void SetDictName(const char* name) { m_strName = name ? name : ""; }
    // The window that carries out the rename (the sheet's rename request) and
    // the dictionary renamed; without an owner the box only asks a name.
    virtual void SetOwnerWnd(CWnd* owner) { m_pOwner = owner; }
    virtual void SetDictParam(CoptDictParam* param) { m_pParam = param; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void refuse(const char* message);

    CString m_strName;
    BOOL m_bCheckUnique = FALSE;
    const std::vector<CString>* m_pNames = nullptr;
    CWnd* m_pOwner = nullptr;
    CoptDictParam* m_pParam = nullptr;
};
