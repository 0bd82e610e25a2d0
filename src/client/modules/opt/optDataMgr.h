// CoptDataMgr: the option data between the parameters and the pages of the
// options and translation-settings sheets.
#pragma once

#include "platform/wintypes.h"

class CdataAppParam;
class CdataDocParam;

class CoptDataMgr {
public:
    // The application's parameters: there is no application object below it.
    explicit CoptDataMgr(CdataAppParam* appParam);
    ~CoptDataMgr();

    // Mode 1 binds the manager to the translation settings of the current
    // document window's parameters; mode 0 to the application options.
    void Load(int mode);
    // Stores the settings (the registry, or the style file given) and applies
    // them to the bound window and its engine.
    void Save(const char* styleFile);

    int GetMode() const { return m_nMode; }
    CdataDocParam* GetDocParam() const { return m_pDocParam; }

private:
    CdataAppParam* m_pAppParam;
    CdataDocParam* m_pDocParam = nullptr;
    int m_nMode = -1;
};
