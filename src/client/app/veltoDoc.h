// CveltoDoc: a pair document of one direction (CveltoDocEJ, CveltoDocJE). The
// model, the importers and the pair file come with the document classes' own
// work; this holds what the templates, the opening road and the class
// factories already rely on.
#pragma once

#include "platform/docview.h"

#include <memory>

namespace platform {
class DispatchTable;
class ExportedObject;
}  // namespace platform

class CveltoView;

class CveltoDoc : public CDocument {
public:
    explicit CveltoDoc(int direction);
    ~CveltoDoc() override;

    int GetDirection() const { return m_nDirection; }
    CView* GetFirstView() const;
    // The active pane of the first view; there are no panes yet.
    CWnd* GetEdit() const { return nullptr; }
    // Makes the frame of the first view the active document window and lets
    // the parameters maximise a new window once.
    void ActivateFrame();
    void ResetBackupTimer() {}

    // Reading a file needs the pair file and the importers: refused until then,
    // so no empty window ever stands for a file.
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;

    // The document's automation object, made when a client first asks for it.
    std::shared_ptr<platform::ExportedObject> GetAutomationObject();
    // The client released its last reference: close unless the user changed it.
    virtual void OnFinalRelease();

    int m_nFileKind = 0;
    CDocument* m_pActiveDocAtCreate = nullptr;

protected:
    virtual std::shared_ptr<const platform::DispatchTable> GetDispatchTable();

private:
    int m_nDirection;
    std::shared_ptr<platform::ExportedObject> m_pAutomation;
};

class CveltoDocEJ : public CveltoDoc {
public:
    CveltoDocEJ() : CveltoDoc(0) {}
};

class CveltoDocJE : public CveltoDoc {
public:
    CveltoDocJE() : CveltoDoc(1) {}
};
