// CdefwordMgr: the defined words of one document window, their block in the
// pair file, and their hand-over to the engine.
#pragma once

#include "defwordData.h"

#include <vector>

class CcmdTargetFrame;
class CdataNBase;
class CDocument;
class CveltoEdit;

class CdefwordMgr {
public:
    explicit CdefwordMgr(CcmdTargetFrame* frame) : m_pFrame(frame) {}

    // The block as the pair file stores it; the reader gives the manager in
    // its initial state.
    void LoadData(const BYTE* data, int length);
    // The block; an empty vector only when it cannot be made (no memory), and
    // the writer then fails the save and keeps the earlier file.
    std::vector<BYTE> SaveData() const;
    // Clears the engine's defined words and sends the ones in use.
    BOOL SetToEngine();
    void ReapplyDictionaries();
    void ShowSetupDlg();
    void RegisterWord(const CString& headword, const CString& translation);
    // Extraction, assignment and review after a document was opened.
    void Extract();

    CveltoEdit* GetEditor();
    CdataNBase* GetModel();
    // EJ or JE, from the model's pane flags.
    int GetDirection();
    // The document of the frame's active view; null without one.
    CDocument* GetDocument();
    void SetModified();

    static void BeginProcess();
    static void EndProcess();
    static BOOL IsProcessing();

    CdataDefinedWordList m_list;
    int m_nUse = 0;

private:
    void giveFocusBack();
    CcmdTargetFrame* m_pFrame;
};
