// Registration of the workbench's three automation classes.
#include "veltoTemplateServer.h"

#include "msgApi.h"
#include "platform/automation.h"
#include "platform/files.h"
#include "platform/codepage.h"

#include <QString>

namespace {
struct ServerClass {
    const char* progId;
    const char* clsid;
};
const ServerClass kClasses[3] = {
    {"Quillon.DocEJ.2", "{4E50765E-4118-469A-8107-D6EE9FD586F1}"},
    {"Quillon.DocJE.2", "{4E50765F-4118-469A-8107-D6EE9FD586F1}"},
    {"Quillon.App.2", "{4E507652-4118-469A-8107-D6EE9FD586F1}"},
};
}  // namespace

const char* CveltoTemplateServer::ProgId(int index)
{
    return index >= 0 && index < 3 ? kClasses[index].progId : "";
}

const char* CveltoTemplateServer::Clsid(int index)
{
    return index >= 0 && index < 3 ? kClasses[index].clsid : "";
}

void CveltoTemplateServer::ConnectTemplate(int index)
{
    m_nIndex = index;
}

BOOL CveltoTemplateServer::UpdateRegistry(BOOL bRegister)
{
    if (m_nIndex < 0 || m_nIndex > 2)
        return FALSE;
    CtraceApi::TraceInfo("veltoTemplateServer", __LINE__, 4);
    CtraceApi::TraceFile("CveltoTemplateServer::UpdateRegistry() %s %d\n", ProgId(m_nIndex), bRegister);
    if (!bRegister)
        return platform::unregisterServer(ProgId(m_nIndex));
    char module[4096] = {};
    GetModuleFileNameA(nullptr, module, sizeof module);
    QString program = platform::fromCp932(module);
    program.replace('\\', '/');
    return platform::registerServer(ProgId(m_nIndex), Clsid(m_nIndex), program);
}

BOOL CveltoTemplateServer::IsRegistered() const
{
    return m_nIndex >= 0 && !platform::registeredServer(ProgId(m_nIndex)).isEmpty();
}
