// CtoolYougoExtractDlg: the terms of the document's term lists found in its
// sentences, one sentence a timer tick, with the translation the document
// uses for each, its mark and its frequency; filtered by the extraction type
// and written out as a TAB-separated file.
#pragma once

#include "toolYougoExtract.h"

#include "engineAccessData.h"
#include "platform/commonctrls.h"
#include "platform/controls.h"
#include "platform/dialog.h"

#include <string>

class CcmdBase;
class CengineAccessBase;
class CengineAccessParam;

enum : UINT {
    TOOL_IDD_YOUGO_EXTRACT = 840,
    TOOL_IDC_YOUGO_LIST = 6625,
    TOOL_IDC_YOUGO_PROGRESS = 6626,
    TOOL_IDC_YOUGO_EXPORT = 6627,
    TOOL_IDC_YOUGO_TITLE = 6628,
    TOOL_IDC_YOUGO_COUNT = 6629,
    TOOL_IDC_YOUGO_COUNT_LABEL = 6630,
    TOOL_IDC_YOUGO_TYPE = 6631,
    TOOL_IDC_YOUGO_TYPE_LABEL = 6632,
    TOOL_IDC_YOUGO_BOOKMARK = 6666,
};

class CtoolYougoExtractDlg : public CDialog {
public:
    // cmd: the command that opens the dialog, through which it reaches the
    // active window, its pane, model and engine connection.
    CtoolYougoExtractDlg(CcmdBase* cmd, CWnd* pParent = nullptr);

    // Button 1: start, or stop a running extraction.
    void OnStartStop();
    // One sentence. 1 goes on to the next, 0 ends (done, or *error set).
    int extractStep(int* error);
    void finish(int error);
    // Writes the list as the export does, to path (CP932); FALSE on a file
    // error with *reason the system's description.
    BOOL WriteExport(const char* path, CString* reason) const;
    void OnExport();
    // The bookmark dialog on the sentences of the listed terms.
    void OnBookmark();

    // The export's proposed name: the title up to its last "." and "_yougo.tsv".
    static CString ExportName(const CString& title);

    const CyougoExtractRecordList& Records() const { return m_records; }
    BOOL IsRunning() const { return m_bRunning; }
    CListCtrl* GetList() const { return m_pList; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    struct Sentence;
    void updateControls();
    void refreshCount();
    bool readSentence(int sentence, Sentence* s) const;
    static bool restoreRequest(const Sentence& s, CengineAccessParam* p);
    void collect(CengineAccessBase* engine, const Sentence& s, const CengineAccessParam& search,
                 const CengineAccessParam& guess, bool engineSentence);
    int addOccurrence(CengineAccessBase* engine, const Sentence& s, const CyougoExtractRecord& term,
                      const BYTE* guessEntry, const BYTE* hitEntry, bool engineSentence, bool* created);
    bool isYougo(const char code[2]);
    int sentenceCount() const;

    CcmdBase* m_cmd;
    CyougoExtractRecordList m_records;
    CengineAccessDataDictList m_dicts;
    bool m_bHaveDicts = false;
    int m_nExtractType = 0;
    int m_nCounter = 0;
    BOOL m_bRunning = FALSE;
    CString m_strError;
    bool m_bTimer = false;

    CListCtrl* m_pList = nullptr;
    CProgressCtrl* m_pProgress = nullptr;
    CComboBox* m_pType = nullptr;
    CStatic* m_pCount = nullptr;
    CStatic* m_pCountLabel = nullptr;
    CStatic* m_pTitle = nullptr;
};
