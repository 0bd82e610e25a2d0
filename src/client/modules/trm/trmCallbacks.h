// The shared-database callbacks the translation-memory library calls, answered
// through the shared-file manager.
#pragma once

#include "platform/cstring.h"

// What an operation dialog did: kind -1 nothing, 0 copied, 1 moved, 2 deleted,
// 3 sharing started, 4 sharing stopped, 5 administrators changed.
struct DfileOperationResult {
    int m_nKind = -1;
    int m_nFlag = 0;
    CString m_strItemPath, m_strDestPath, m_strDownloadPath, m_strName, m_strComment;
    int m_bDone = 0;
};

// The 23 callbacks in the order of their setters.
extern void* const g_trmCallbacks[23];
// The record the callbacks report from; set by the wrapper's Create.
void trmSetOperationResult(DfileOperationResult* result);
