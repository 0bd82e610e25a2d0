// CveltoDoc: a pair document of one direction (CveltoDocEJ, CveltoDocJE): the
// file it came from, its title and pair-file name, opening, inserting and
// saving by the current file kind, its backup copy and its automation object.
#pragma once

#include "platform/cstring.h"
#include "platform/docview.h"
#include "platform/msgmap.h"

#include <memory>

namespace platform {
class DispatchTable;
class ExportedObject;
}  // namespace platform

class CdataAppParam;
class CdataNBase;
class CdataNPairFileOwner;
class CveltoAppDoc;
class CveltoDocStore;
class CveltoEdit;
class CveltoView;

class CveltoDoc : public CDocument {
public:
    explicit CveltoDoc(int direction);
    ~CveltoDoc() override;

    int GetDirection() const { return m_nKind; }
    CView* GetFirstView() const;
    // The active pane of the first view; null without a pair view or in a
    // print preview.
    CveltoEdit* GetEdit() const;
    // What the document reads and writes through: the model shown in its
    // view's panes, or for a document without a view a model of its own.
    CdataNPairFileOwner* GetPairOwner();
    CdataNBase* GetModel();
    // The view hands over the pane that owns the model when it makes its
    // panes, and takes it back (null) before they go.
    void SetPairOwner(CdataNPairFileOwner* owner) { m_pPaneOwner = owner; }
    CdataNPairFileOwner* GetPaneOwner() const { return m_pPaneOwner; }
    // Makes the frame of the first view the active document window and lets
    // the parameters maximise a new window once.
    void ActivateFrame();

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCSTR lpszPathName) override;
    void OnCloseDocument() override;
    void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    // The save prompt; refuses the close while a translation runs.
    BOOL SaveModified() override;

    BOOL doOpenDocument(LPCSTR lpszPathName);
    virtual BOOL InsertDocument(LPCSTR lpszPathName);
    BOOL doInsertDocument(LPCSTR lpszPathName);
    BOOL doSaveDocument(LPCSTR lpszPathName);
    // The Save command: always the native pair file under the path name. A
    // failed write keeps the modified flag and says so (FALSE).
    BOOL OnFileSave();
    void OnUpdateFileSave(CCmdUI* pCmdUI);
    void OnFileSaveAs();
    void OnUpdateFileSaveAs(CCmdUI* pCmdUI);
    void OnFileInsert();
    // Hands the file details to the parameters and runs the properties command.
    void OnFileProperties();
    void OnFileClose();
    void SetDocTitle(LPCSTR originalFile, BOOL modified, BOOL addToRecentList);
    BOOL saveModified();

    // The web view's translate-selection: the clipboard as a text file,
    // opened and translated in this document's window.
    void OpenAndTranslate(LPCSTR path);
    void SetStyle(BOOL apply);
    void ResetEngineConnection();
    void LookupWord(LPCSTR word);
    void RegisterWord(LPCSTR word);

    short DoBackup();
    void MakeBackupPath(LPCSTR path);
    BOOL ResetBackupTimer(LPCSTR path = nullptr);
    void deleteBackupFile();
    const CString& GetBackupPath() const { return m_strBackupPath; }

    // The automation methods' bodies.
    short _Load(LPCSTR file, LPCSTR type, int flags);
    short _Save(LPCSTR file, LPCSTR type);
    short _Translate();
    short _LoadPair(LPCSTR sourceFile, LPCSTR translationFile);
    short _LoadLine(LPCSTR file, int flags);
    BOOL copyFileToClip(LPCSTR path);
    BOOL copyClipToFile(int kind, LPCSTR path);
    BOOL IsEmptyClip();
    // Closes this document's own window (never whichever window is active).
    void CloseOwnFrame();
    static int GetLoadKind(LPCSTR type);
    static int GetOpenFilterIndex(LPCSTR type);
    static int GetSaveType(LPCSTR type);

    // The document's automation object, made when a client first asks for it.
    std::shared_ptr<platform::ExportedObject> GetAutomationObject();
    // The client released its last reference: close unless the user changed it.
    virtual void OnFinalRelease();

    int m_bMarkUntranslated = 0;
    CString m_strHtmlCharset;
    int m_nFileKind = 0;
    CDocument* m_pActiveDocAtCreate = nullptr;
    CveltoAppDoc* m_pOwnerAppDoc = nullptr;
    CString m_strOriginalFile;
    int m_nOriginalFileType = 0;

protected:
    virtual std::shared_ptr<const platform::DispatchTable> GetDispatchTable();
    // Runs a file command on the document's window with its argument word
    // (filter index or output type); the commands own the file dialogs.
    virtual void RunFileCommand(UINT id, WORD param);

    DECLARE_MESSAGE_MAP()

private:
    // Whether the Save and Save As commands may run now.
    BOOL canSave();
    // The class library's save: under the path name by the current file
    // kind, or the save-as command for a document without one.
    BOOL doFileSave();
    // The dictionary command on the first view with the trimmed word.
    void runDictionaryCommand(UINT id, LPCSTR word, BOOL evenEmpty);
    int importText(LPCSTR path, int option);
    int shiftJisCopy(LPCSTR path, CString& copy);
    int importHtml(LPCSTR path, int option);
    void noteSourceForm(LPCSTR path, class CdataNIo* io);
    void takeEightBitConv();
    // The message object of the pane, or of the document's own model.
    class CmsgApi& msg();
    void resetKind();

    int m_nKind;
    CdataAppParam* m_pAppParam = nullptr;
    CString m_strBackupPath;
    int m_bInBackup = 0;
    int m_bBackupFolderNoticeShown = 0;
    int m_bClearingModel = 0;
    std::unique_ptr<CveltoDocStore> m_pStore;
    CdataNPairFileOwner* m_pPaneOwner = nullptr;
    std::shared_ptr<platform::ExportedObject> m_pAutomation;
    // Expires with the document: a wait that pumps messages checks it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

class CveltoDocEJ : public CveltoDoc {
public:
    CveltoDocEJ() : CveltoDoc(0) {}
};

class CveltoDocJE : public CveltoDoc {
public:
    CveltoDocJE() : CveltoDoc(1) {}
};
