// The dictionary commands of the pair pane: the look-up of a word in the main
// frame's dictionary pane, the registration of a word into the writable user
// dictionary and the automatic selection of field dictionaries.
#pragma once

#include "cmdFactory.h"

struct DdataDocParamDictInfo;

// The main frame's dictionary pane as the commands reach it; the workbench
// installs its own.
class CcmdTdicSink {
public:
    virtual ~CcmdTdicSink() = default;
    static CcmdTdicSink* Get();
    static void Set(CcmdTdicSink* sink);
    virtual void ShowTdicPane() {}
    virtual void SetupTdicPane(int direction, const DdataDocParamDictInfo* dicts) { (void)direction, (void)dicts; }
    virtual void SetWordRef(const char* word) { (void)word; }
};

class CcmdTdic : public CcmdBase {
public:
    void Execute(UINT nID, void* pArg) override;

private:
    void execLookup(const DcmdTdicArg& arg);
    void execRegister(const DcmdTdicArg& arg);
    void execDicTool(UINT nID);  // 36091 to 36093: 36091 and 36093 release the dictionaries around the tool
    void execAutoSelect();
};

class CcmdTdicFactory : public CcmdFactory {
public:
    // The look-up, the registration, the three dictionary tools and the
    // automatic selection; the browser stays disabled.
    BOOL Runs(UINT nID) override
    {
        return nID == 36034 || nID == 36035 || (nID >= 36091 && nID <= 36093) || nID == 36159;
    }

protected:
    CcmdBase* CreateCommand() override { return new CcmdTdic; }
};
