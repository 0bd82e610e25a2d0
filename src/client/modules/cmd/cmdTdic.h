// The dictionary commands of the pair pane: the look-up of a word in the main
// frame's dictionary pane, the registration of a word into the writable user
// dictionary, the automatic selection of field dictionaries and the user
// dictionary browser.
#pragma once

#include "cmdFactory.h"

#include <string>

struct DdataDocParamDictInfo;

// The main frame's dictionary pane as the commands reach it; the workbench
// installs its own.
class CcmdTdicSink {
public:
    virtual ~CcmdTdicSink() = default;
    static CcmdTdicSink* Get();
    static void Set(CcmdTdicSink* sink);
    virtual void ShowTdicPane() {}
    // direction is the language of the words looked up (0 English, 1
    // Japanese); kind is the document's direction, which its dictionaries'
    // files and entries follow.
    virtual void SetupTdicPane(int direction, int kind, const DdataDocParamDictInfo* dicts)
    {
        (void)direction, (void)kind, (void)dicts;
    }
    virtual void SetWordRef(const char* word) { (void)word; }
};

class CcmdTdic : public CcmdBase {
public:
    void Execute(UINT nID, void* pArg) override;
    // The shared object the browser is loaded from, for the library setting
    // and the program's folder: a relative setting names a file in the
    // program's folder (never one found through the search path or in the
    // current folder), an absolute one is taken as the user set it. Empty
    // when the setting leaves the program's folder by "..".
    static std::string BrowserLibraryPath(const CString& setting, const CString& programFolder);

private:
    void execLookup(const DcmdTdicArg& arg);
    void execRegister(const DcmdTdicArg& arg);
    void execDicTool(UINT nID);  // 36091 to 36093: 36091 and 36093 release the dictionaries around the tool
    void execAutoSelect();
    void execBrowser();
};

class CcmdTdicFactory : public CcmdFactory {
public:
    // The look-up, the registration, the three dictionary tools, the
    // automatic selection and the browser.
    BOOL Runs(UINT nID) override
    {
        return nID == 36034 || nID == 36035 || (nID >= 36091 && nID <= 36093) || nID == 36159 || nID == 36168;
    }

protected:
    CcmdBase* CreateCommand() override { return new CcmdTdic; }
};
