// The translation run's memory look-up over the translation-memory wrapper.
#include "cmdHost.h"

#include "trmAccessManage.h"

BOOL CcmdTrsMemoryOfTrm::IsReady() { return m_pTrm && m_pTrm->IsReady(); }

int CcmdTrsMemoryOfTrm::TMSrch2(CengineAccessBase* engine, const char* source, char* translation, int size,
                                int searchBits, const void* sourcePhrases, void* translationPhrases)
{
    if (!m_pTrm)
        return CcmdTrsMemory::TMSrch2(engine, source, translation, size, searchBits, sourcePhrases,
                                      translationPhrases);
    // The wrapper reads the source phrases only; its signature is the library's.
    return m_pTrm->TMSrch2(engine, source, translation, size, searchBits, const_cast<void*>(sourcePhrases),
                           translationPhrases);
}

int CcmdTrsMemoryOfTrm::TMGetTranType() { return m_pTrm ? m_pTrm->TMGetTranType() : 0; }

unsigned CcmdTrsMemoryOfTrm::GetChangeCount() { return CtrmAccessManage::GetChangeCount(); }

void CcmdTrsMemoryOfTrm::TMStop()
{
    if (m_pTrm)
        m_pTrm->TMStop();
}
