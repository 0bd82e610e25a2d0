// The option data manager. The pages of the option groups are not built: the
// groups are the parameters' own, which Save stores and applies.
#include "optDataMgr.h"

#include "dataAppParam.h"
#include "dataDocParam.h"

CoptDataMgr::CoptDataMgr(CdataAppParam* appParam) : m_pAppParam(appParam) {}

CoptDataMgr::~CoptDataMgr() = default;

void CoptDataMgr::Load(int mode)
{
    m_nMode = mode;
    m_pDocParam = nullptr;
    if (mode == 1 && m_pAppParam)
        m_pDocParam = m_pAppParam->GetDocParam(m_pAppParam->GetCurrentChildFrame());
}

void CoptDataMgr::Save(const char* styleFile)
{
    if (m_nMode != 1 || !m_pDocParam)
        return;
    CengineAccessBase* engine = m_pDocParam->GetFrame() ? m_pDocParam->GetFrame()->GetEngineAccess() : nullptr;
    m_pDocParam->WriteSettings(styleFile && *styleFile ? styleFile : nullptr, 1, engine);
    m_pDocParam->ApplyToEngine(engine, nullptr);
}
