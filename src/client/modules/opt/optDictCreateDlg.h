// The new-dictionary box ("辞書の新規作成"): the user names a new user
// dictionary and its file; OK checks both and has the sheet create it.
#pragma once

#include "platform/cstring.h"
#include "platform/dialog.h"

struct CoptDictData;
struct CoptDictParam;

#define IDD_OPT_DICT_CREATE 742
#define IDC_OPT_DICT_CREATE_NAME 6297
#define IDC_OPT_DICT_CREATE_FILE 6299
#define IDC_OPT_DICT_CREATE_BROWSE 6301

class CoptDictCreateDlg : public CDialog {
public:
    explicit CoptDictCreateDlg(CWnd* pParent = nullptr);

    // The folder relative file names are taken from and the browse box opens
    // on (ends with a separator).
    virtual void SetFolder(const char* folder) { m_strFolder = folder ? folder : ""; }
    virtual void SetCheckUnique(BOOL check) { m_bCheckUnique = check; }
    // The dictionaries the new one must differ from by name and path; not owned.
    virtual void SetDictData(const CoptDictData* data) { m_pDictData = data; }
    // With its dot: ".udc" or ".jdc".
    virtual void SetDefaultExt(const char* ext) { m_strExt = ext ? ext : ""; }
    // The window that carries out the creation (the sheet's request 0x2001).
    virtual void SetNotifyWnd(CWnd* wnd) { m_pNotify = wnd; }
    // The parameter filled with the new dictionary; not owned.
    virtual void SetDictParam(CoptDictParam* param) { m_pParam = param; }

    // The file the browse box proposes for a typed text (see Browse).
    CString ProposedFile(const CString& typed) const;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void refuse(int edit, const char* message);
    // Relative names are taken from the starting folder; empty when the text
    // cannot be a full path.
    CString fullPath(const CString& text) const;
    void browse();

    CString m_strFolder;
    CString m_strExt;
    BOOL m_bCheckUnique = FALSE;
    const CoptDictData* m_pDictData = nullptr;
    CWnd* m_pNotify = nullptr;
    CoptDictParam* m_pParam = nullptr;
};
