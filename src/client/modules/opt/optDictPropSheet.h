// The dictionary properties ("辞書のプロパティ"): a read-only sheet of what
// the dictionary page knows of one dictionary and its file.
#pragma once

#include "platform/collections.h"
#include "platform/commonctrls.h"
#include "platform/propsheet.h"

struct CoptDictParam;

// What the sheet shows; the dictionary page fills it.
struct CoptDictPropData {
    virtual ~CoptDictPropData() = default;
    COLORREF m_crColor = 0;
    CString m_strName;
    CString m_strKindName;   // without brackets
    CString m_strColorText;  // "(RRGGBB)"
    CString m_strUseState;   // "使用中" / "未使用"
    CString m_strFileName;   // with extension
    CString m_strFolder;
    CString m_strSize;       // "%ld バイト"
    CString m_strCreated;
    CString m_strUpdated;
    int m_nDirection = 0;    // 0 EJ, 1 JE
    BOOL m_bHasDetails = FALSE;
    CStringArray m_astrPropName;
    CStringArray m_astrPropValue;
};

// Fills everything but the details from a dictionary: its name, kind,
// colour and use, and, unless it is the basic dictionary, its file (path plus
// the user-dictionary extension) when that exists and is not a folder.
void OptFillDictPropData(const CoptDictParam& param, BOOL used, int direction, const char* userExt,
                         CoptDictPropData* data);

class CoptDictPropGeneralPage : public CPropertyPage {
public:
    CoptDictPropGeneralPage();
    void SetData(const CoptDictPropData* data) { m_pData = data; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;

private:
    const CoptDictPropData* m_pData = nullptr;
};

class CoptDictPropDetailsPage : public CPropertyPage {
public:
    CoptDictPropDetailsPage();
    void SetData(const CoptDictPropData* data) { m_pData = data; }
    CListCtrl* List() const { return m_pList; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    virtual void FillList();
    virtual void SetupList();

private:
    const CoptDictPropData* m_pData = nullptr;
    CListCtrl* m_pList = nullptr;
};

class CoptDictPropSheet : public CPropertySheet {
public:
    CoptDictPropSheet(const char* caption, CWnd* parent = nullptr, UINT startPage = 0);
    virtual void SetData(const CoptDictPropData* data) { m_pData = data; }
    // Adds the pages the record has; 0 without a record (the sheet is then
    // not shown). No shared-file library here, so no share page.
    virtual int SetupPages();

protected:
    BOOL OnInitDialog() override;

private:
    const CoptDictPropData* m_pData = nullptr;
    CoptDictPropGeneralPage m_general;
    CoptDictPropDetailsPage m_details;
};
