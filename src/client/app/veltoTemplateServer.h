// CveltoTemplateServer: the class factory of one document template, known to
// automation clients by its ProgID and CLSID through the registration records.
#pragma once

#include "platform/wintypes.h"

#include <string>

class CveltoTemplateServer {
public:
    // Binds the server to template `index` (0 EJ, 1 JE, 2 the application object).
    void ConnectTemplate(int index);
    // Writes (bRegister) or removes the registration record of the ProgID, so
    // that a client can start the workbench for it.
    BOOL UpdateRegistry(BOOL bRegister);
    BOOL IsRegistered() const;

    int index() const { return m_nIndex; }
    static const char* ProgId(int index);
    static const char* Clsid(int index);

private:
    int m_nIndex = -1;
};
