// The workbench's three automation classes: registration records and the
// class factories that make their objects.
#include "veltoTemplateServer.h"

#include "msgApi.h"
#include "platform/automation.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "veltoApp.h"
#include "veltoAppDoc.h"
#include "veltoDoc.h"
#include "veltoMultiDocTemplate.h"

#include <QString>

#include <vector>

namespace {
// Lets automation clients create the workbench's documents from outside. A CveltoTemplateServer is
// first bound to a class id and a template by ConnectTemplate; UpdateRegistry can then write its
// registration record, and RegisterAll publishes a factory for each bound server. A client's
// request runs through that factory into OnCreateObject, which makes the document, and the factory
// returns the document's automation object. All live servers share one list, and the position of a
// class id in the table below decides which kind of object is made.
struct ServerClass {
    const char* progId;
    const char* clsid;
};
// The order carries meaning: OnCreateObject treats positions 0 and 1 as pair documents and 2 as
// the application object. The lookups are bounded by the literal 3, so a further class needs those
// changed too.
const ServerClass kClasses[3] = {
    {"Quillon.DocEJ.2", "{4E50765E-4118-469A-8107-D6EE9FD586F1}"},
    {"Quillon.DocJE.2", "{4E50765F-4118-469A-8107-D6EE9FD586F1}"},
    {"Quillon.App.2", "{4E507652-4118-469A-8107-D6EE9FD586F1}"},
};

// The list is created on first use, so a server that is a global object can enter itself whatever
// the order of static initialisation. It holds plain pointers and owns none of the servers.
std::vector<CveltoTemplateServer*>& servers()
{
    static std::vector<CveltoTemplateServer*> list;
    return list;
}

int indexOfClsid(const CString& clsid)
{
    for (int i = 0; i < 3; ++i)
        if (clsid.CompareNoCase(kClasses[i].clsid) == 0)
            return i;
    return -1;
}

CveltoApp* veltoApp()
{
    return static_cast<CveltoApp*>(AfxGetApp());
}

// The document that has the active document window's active view among its views.
CDocument* activeDocument(CveltoApp* app)
{
    // Returns null when there is no application, no document window or no active view.
    CMDIChildWnd* child = app ? app->GetActiveChildFrame() : nullptr;
    CView* active = child ? child->GetActiveView() : nullptr;
    if (!active)
        return nullptr;
    POSITION tpos = app->GetFirstDocTemplatePosition();
    while (tpos) {
        CDocTemplate* t = app->GetNextDocTemplate(tpos);
        POSITION dpos = t->GetFirstDocPosition();
        while (dpos) {
            CDocument* doc = t->GetNextDoc(dpos);
            POSITION vpos = doc->GetFirstViewPosition();
            // GetNextView also advances vpos, so each view is compared once and the loop ends when
            // the position becomes null.
            while (vpos)
                if (doc->GetNextView(vpos) == active)
                    return doc;
        }
    }
    return nullptr;
}
}  // namespace

CveltoTemplateServer::CveltoTemplateServer() { servers().push_back(this); }

CveltoTemplateServer::~CveltoTemplateServer()
{
    auto& list = servers();
    // Takes the server out of the shared list; otherwise RegisterAll and RevokeAll would later
    // follow a dangling pointer.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const char* CveltoTemplateServer::ProgId(int index)
{
    return index >= 0 && index < 3 ? kClasses[index].progId : "";
}

const char* CveltoTemplateServer::Clsid(int index)
{
    return index >= 0 && index < 3 ? kClasses[index].clsid : "";
}

void CveltoTemplateServer::ConnectTemplate(LPCSTR clsid, CveltoMultiDocTemplate* pTemplate, BOOL)
{
    // A null class id is stored as empty text. A factory that is already published is left as it
    // is.
    m_strClsid = clsid ? clsid : "";
    m_pDocTemplate = pTemplate;
}

BOOL CveltoTemplateServer::publish()
{
    const int index = indexOfClsid(m_strClsid);
    if (index < 0 || !m_pDocTemplate)
        return FALSE;
    // A second call leaves a working factory in place and reports success, so RegisterAll can be
    // repeated.
    if (m_pFactory && m_pFactory->published())
        return TRUE;
    m_pFactory = std::make_unique<platform::ClassFactory>(
        QString::fromLatin1(kClasses[index].progId),
        [this](const QString&) -> std::shared_ptr<platform::ExportedObject> {
            // The concrete type decides which automation object is returned. Both casts give null
            // for a null object, so a failed creation reaches the factory as null.
            CCmdTarget* object = OnCreateObject();
            if (auto* doc = dynamic_cast<CveltoDoc*>(object))
                return doc->GetAutomationObject();
            if (auto* app = dynamic_cast<CveltoAppDoc*>(object))
                return app->GetAutomationObject();
            return nullptr;
        });
    QString error;
    if (!m_pFactory->publish(&error)) {
        QUILLON_TRACE(1, "CveltoTemplateServer::RegisterAll() %s: %s\n", kClasses[index].progId,
                      platform::toCp932(error).c_str());
        // Dropping the failed factory makes IsRegistered report FALSE and lets a later call start
        // afresh.
        m_pFactory.reset();
        return FALSE;
    }
    return TRUE;
}

BOOL CveltoTemplateServer::RegisterAll()
{
    BOOL ok = TRUE;
    // One failure does not stop the rest. A server without a template is passed over and does not
    // count as a failure.
    for (CveltoTemplateServer* server : servers())
        if (server->m_pDocTemplate && !server->publish())
            ok = FALSE;
    return ok;
}

void CveltoTemplateServer::RevokeAll()
{
    // Only the factories go; the servers stay bound, so RegisterAll can publish them again.
    for (CveltoTemplateServer* server : servers())
        server->m_pFactory.reset();
}

BOOL CveltoTemplateServer::IsRegistered() const
{
    return m_pFactory && m_pFactory->published();
}

CCmdTarget* CveltoTemplateServer::OnCreateObject()
{
    QUILLON_TRACE(4, "CveltoTemplateServer::OnCreateObject()\n");
    const int index = indexOfClsid(m_strClsid);
    QUILLON_TRACE(4, "CveltoTemplateServer::OnCreateObject() Index = %d CLSID = %s,PROGID = %s\n", index,
                  m_strClsid.GetString(), index >= 0 ? kClasses[index].progId : "");
    if (index < 0 || !m_pDocTemplate)
        return nullptr;
    CveltoApp* app = veltoApp();
    // Taken before anything is created, because the new document's window can become the active
    // one.
    CDocument* previous = activeDocument(app);
    if (index < 2) {
        auto* doc = dynamic_cast<CveltoDoc*>(m_pDocTemplate->OpenDocumentFile(nullptr));
        if (!doc)
            return nullptr;
        doc->m_pActiveDocAtCreate = previous;
        doc->ActivateFrame();
        return doc;
    }
    if (!app)
        return nullptr;
    // The flag is set only around the creation of the application object. It is cleared on success
    // and on failure, so a return added in between would have to clear it as well.
    app->m_bCreatingAppObject = TRUE;
    auto* doc = dynamic_cast<CveltoAppDoc*>(app->CreateDocument(2, nullptr, FALSE));
    if (doc) {
        QUILLON_TRACE(4, "CveltoTemplateServer::OnCreateObject() Root(Title=%s)\n", doc->GetTitle().GetString());
        doc->m_pActiveChildAtCreate = app->GetActiveChildFrame();
        doc->m_pActiveDocAtCreate = previous;
        doc->m_bCreatedByAutomation = 1;
    }
    app->m_bCreatingAppObject = FALSE;
    return doc;
}

BOOL CveltoTemplateServer::UpdateRegistry(OLE_APPTYPE nAppType, LPCSTR const*, LPCSTR const*, BOOL bRegister)
{
    m_nAppType = nAppType;
    if (!m_pDocTemplate)
        return FALSE;
    CString typeId;
    // The type id is the sixth field of the document string, such as Quillon.DocEJ.2, and it names
    // the record for both writing and removal.
    if (!m_pDocTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId) || typeId.IsEmpty())
        return FALSE;
    // Names, filter and icon describe the class to a shell; the
    // registration record keeps what a client needs to start the workbench.
    QUILLON_TRACE(4, "CveltoTemplateServer::UpdateRegistry() %s %d\n", typeId.GetString(), bRegister);
    if (!bRegister)
        return platform::unregisterServer(platform::fromCp932(typeId.GetString()));
    char module[4096] = {};
    GetModuleFileNameA(nullptr, module, sizeof module);
    QString program = platform::fromCp932(module);
    // The path is stored with forward slashes, the form Qt uses.
    program.replace('\\', '/');
    return platform::registerServer(platform::fromCp932(typeId.GetString()),
                                    QString::fromLatin1(m_strClsid.GetString()), program);
}
