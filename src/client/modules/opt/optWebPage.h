// The web search page ("Web検索") of the options sheet and the search-engine
// dialog that adds or changes one engine.
#pragma once

#include "optOptionPage.h"
#include "platform/dialog.h"

class CoptWebPage : public CoptGroupPage<CoptWebData> {
public:
    CoptWebPage();
    void LoadCurrent() override;
    void ShowData() override;
    void StoreData() override;
    void ResetDefault() override;

    void MoveSelected(BOOL up);
    void AddEngine();
    void ModifyEngine();
    void DeleteEngine();
    // The selection shown in the read-only fields and the buttons' states.
    void SelectionChanged();

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CoptWebSearchEngineDlg : public CDialog {
public:
    CoptWebSearchEngineDlg(const CoptWebData* web, BOOL add, CWnd* parent);

    CString m_strTitle;
    CString m_strPrevTitle;
    CString m_strSite;
    CString m_strKeyword;
    CString m_strEncodeName;
    int m_nEncode = 0;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const CoptWebData* m_pWeb;
    BOOL m_bAdd;
};

// The names of the keyword encodings, by code.
extern const char* const kOptEncodeNames[4];
