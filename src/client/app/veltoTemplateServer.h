// CveltoTemplateServer: the class factory of one document template, known to
// automation clients by its ProgID and CLSID through the registration records
// and served on the session bus while the workbench runs.
#pragma once

#include "platform/cmdtarget.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <memory>

namespace platform {
class ClassFactory;
}
class CveltoMultiDocTemplate;

// Application types of UpdateRegistry.
enum OLE_APPTYPE { OAT_INPLACE_SERVER = 0, OAT_SERVER = 1, OAT_CONTAINER = 2, OAT_DISPATCH_OBJECT = 3 };

class CveltoTemplateServer {
public:
    CveltoTemplateServer();
    ~CveltoTemplateServer();

    // Binds the server to a template with that class id (not multi-instance).
    void ConnectTemplate(LPCSTR clsid, CveltoMultiDocTemplate* pTemplate, BOOL bMultiInstance);
    // Offers every connected server's class factory on the bus; FALSE when one
    // could not be offered.
    static BOOL RegisterAll();
    static void RevokeAll();

    // The class factory is offered on the bus.
    BOOL IsRegistered() const;
    // A client creates an object of this server's class; null when it cannot.
    virtual CCmdTarget* OnCreateObject();
    // Writes (bRegister) or removes the registration record of the template's
    // type, so that a client can start the workbench for it.
    BOOL UpdateRegistry(OLE_APPTYPE nAppType, LPCSTR const* rglpszRegister = nullptr,
                        LPCSTR const* rglpszOverwrite = nullptr, BOOL bRegister = TRUE);

    CveltoMultiDocTemplate* GetTemplate() const { return m_pDocTemplate; }
    const CString& GetClsid() const { return m_strClsid; }
    static const char* ProgId(int index);
    static const char* Clsid(int index);

private:
    BOOL publish();

    CveltoMultiDocTemplate* m_pDocTemplate = nullptr;
    CString m_strClsid;
    OLE_APPTYPE m_nAppType = OAT_DISPATCH_OBJECT;
    std::unique_ptr<platform::ClassFactory> m_pFactory;
};
