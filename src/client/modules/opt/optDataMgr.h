// CoptDataMgr: the option data between the parameters and the pages of the
// options and translation-settings sheets. It binds to the application's
// parameters and the active window's, keeps a defaults and a current copy of
// every option group, and after a sheet writes the current copies back,
// stores them and applies them to the active window and its engine.
#pragma once

#include "optRecords.h"
#include "platform/collections.h"
#include "platform/wintypes.h"

class CdataAppParam;
class CdataDocParam;
class CdataDocParamEJ;
class CdataDocParamJE;

class CoptDataMgr {
public:
    // The application's parameters: there is no application object below it.
    explicit CoptDataMgr(CdataAppParam* appParam);
    virtual ~CoptDataMgr();
    CoptDataMgr(const CoptDataMgr&) = delete;
    CoptDataMgr& operator=(const CoptDataMgr&) = delete;

    virtual BOOL IsJE() { return m_info.m_nKind == 1; }
    virtual BOOL IsEJ() { return m_info.m_nKind == 0; }
    virtual void Reload();
    // APPENV of a settings file: VERSION (empty) and SETUPMODE (-1) when absent.
    virtual void ReadSettingsHeader(const char* file, CString* version, int* mode);
    virtual void WriteSettingsHeader(const char* file);
    virtual void ImportSettings(const char* file);
    virtual void WriteSettings(const char* file);
    virtual void Save(const char* styleFile);
    virtual void Load(int mode);

    virtual void LoadDefaultSystem();
    virtual void LoadDefaultWeb();
    virtual void LoadDefaultOther();
    virtual void LoadDefaultEditor();
    virtual void LoadDefaultAssignTranSetup();
    virtual void LoadDefaultFont();
    virtual void LoadDefaultSpell(const char* styleFile);
    virtual void LoadDefaultPartJE(const char* styleFile);
    virtual void LoadDefaultModeJE(const char* styleFile);
    virtual void LoadDefaultMode(const char* styleFile);
    virtual void LoadDefaultPart(const char* styleFile);
    virtual void LoadDefaultDict(const char* styleFile);
    virtual void LoadDefaultBookmark();

    virtual void Apply();
    // The dictionary page's requests: create or register the dictionary the
    // one parameter describes (0, -1 a bad request, -2 the engine refused);
    // rename a parameter's dictionary to the new name (same results).
    virtual int CreateDict(CoptDictParam* param);
    virtual int RenameDict(CoptDictParam* param, const char* name);
    // The headword and translation counts of the parameter's user dictionary
    // file into counts (two numbers); 0, or -1 when it cannot be read.
    virtual int GetDictProperty(const CoptDictParam* param, CUIntArray* counts);
    // The window's default user dictionary (no extension); empty unbound.
    CString GetDefaultUserDict() const;
    // ".udc"/".jdc" and ".ldc"/".jld" of the bound direction.
    CString GetUserDictExt() const;
    CString GetLearningExt() const;
    virtual void SaveSystem();
    virtual void SaveWeb();
    virtual void SaveOther() {}
    virtual void SaveEditor();
    virtual void SaveAssignTranSetup();
    virtual void SaveFont();
    virtual void SaveSpell();
    virtual void SavePartJE();
    virtual void SaveModeJE();
    virtual void SaveMode();
    virtual void SavePart();
    virtual void SaveDict();
    virtual void SaveBookmark();

    virtual void LoadSystem();
    virtual void LoadWeb();
    virtual void LoadOther();
    virtual void LoadEditor();
    virtual void LoadAssignTranSetup();
    virtual void LoadFont();
    virtual void LoadSpell();
    virtual void LoadPartJE();
    virtual void LoadModeJE();
    virtual void LoadMode();
    virtual void LoadPart();
    virtual void LoadDict();
    virtual void LoadBookmark();
    virtual void InitInfo(int mode);

    int GetMode() const { return m_info.m_nMode; }
    int GetKind() const { return m_info.m_nKind; }
    CdataAppParam* GetAppParam() const { return m_pAppParam; }
    CdataDocParam* GetDocParam() const { return m_pDocParam; }

    // Defaults (first) and current copies, by group.
    CoptSystemData m_system[2];
    CoptWebData m_web[2];
    CoptOtherData m_other[2];
    CoptEditorData m_editor[2];
    CoptFontData m_font[2];
    CoptSpellData m_spell[2];
    CoptPartJEData m_partJE[2];
    CoptModeJEData m_modeJE[2];
    CoptModeData m_mode[2];
    CoptPartData m_part[2];
    CoptDictData m_dict[2];
    CoptInfoData m_info;
    CoptAssignTranSetupData m_assign[2];
    CoptBookmarkData m_bookmark[2];

private:
    void rebuildStyleNames(CoptWebData& web);
    void fillMode(CoptModeData& target, const CdataDocParamEJ& source);
    void fillModeJE(CoptModeJEData& target, const CdataDocParamJE& source);

    CdataAppParam* m_pAppParam;
    CdataDocParamEJ* m_pDocParamEJ = nullptr;
    CdataDocParamJE* m_pDocParamJE = nullptr;
    CdataDocParam* m_pDocParam = nullptr;
    // The backup interval when the manager was loaded.
    int m_nLoadedBackupInterval = 0;
};

enum { OPT_DEFAULT = 0, OPT_CURRENT = 1 };
