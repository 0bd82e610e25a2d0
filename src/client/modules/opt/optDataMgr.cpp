// The option data manager: per group, the load from the parameters, the save
// back, and the defaults; then the settings' store and their application.
#include "optDataMgr.h"

#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataDocParamEJ.h"
#include "dataDocParamJE.h"
#include "dataStyleInfo.h"
#include "engineAccess.h"
#include "msgApi.h"
#include "platform/literal.h"
#include "platform/files.h"
#include "userDict.h"
#include "utilSettingStore.h"

#include <cstdio>
#include <cstring>

namespace {

// The machine-translation switch is on whenever no memory search is.
template <class Mode>
void forceMachine(Mode& mode)
{
    // A search of one kind or more leaves the switch as it stands. With exact, pattern and near
    // all 0, a machine value of 0 becomes 1.
    if (!mode.m_bTmExact && !mode.m_bTmPattern && !mode.m_bTmNear)
        mode.m_bTmMachine = 1;
}

// Mode is the EJ or the JE record, which share these five field names, while the values live in
// the common base of both parameter classes. The rule is applied after the copy, so parameters
// with no search at all still give a record with the switch on.
template <class Mode>
void takeMemory(Mode& target, const CdataDocParam& source)
{
    target.m_bTmExact = source.m_nTMSrchExact;
    target.m_bTmPattern = source.m_nTMSrchPattern;
    target.m_bTmNear = source.m_nTMSrchNear;
    target.m_bTmMachine = source.m_nTMSrchKelmo;
    target.m_bTmUseInTran = source.m_nOptTranUseTM;
    forceMachine(target);
}

// The reverse of takeMemory. The source is not const because forceMachine corrects the record
// itself first, so record and parameters agree afterwards.
template <class Mode>
void giveMemory(Mode& source, CdataDocParam& target)
{
    forceMachine(source);
    target.m_nTMSrchExact = source.m_bTmExact;
    target.m_nTMSrchPattern = source.m_bTmPattern;
    target.m_nTMSrchNear = source.m_bTmNear;
    target.m_nTMSrchKelmo = source.m_bTmMachine;
    target.m_nOptTranUseTM = source.m_bTmUseInTran;
}

// Serves both LoadFont and LoadDefaultFont, which keeps the current and the default copy alike.
// SaveFont is the way back, so a field added here is needed there too.
void takeFont(CoptFontData& target, const DdataAppParamFont& source)
{
    target.m_lfJapanese = source.m_lfJapanese;
    target.m_lfEuropean = source.m_lfEuropean;
    target.m_nPointSize = source.m_nPointSize;
    target.m_bCondenseLines = source.m_nCondenseLines;
    for (int i = 0; i < OPTCOLOR_COUNT; ++i)
        target.m_crColor[i] = source.m_color[i];
}

void takeEditor(CoptEditorData& target, const DdataAppParamEditor& source)
{
    target.m_bDispAttr = source.m_nDispAttr;
    target.m_bDispNum = source.m_nDispNum;
    target.m_bZeroFormat = source.m_nZeroFormat;
    target.m_bRuledLine = source.m_nRuledLine;
    target.m_bDispBookmark = source.m_nDispBookmark;
}

void takeWeb(CoptWebData& target, const DdataAppParamWebSearch& source)
{
    target.m_nEngineIndex = source.m_nEngineIndex;
    target.m_astrEngineName = source.m_engineName;
    target.m_astrEngineSite = source.m_engineUrl1;
    target.m_astrEngineKeyword = source.m_engineUrl2;
    target.m_abyEngineEncode = source.m_engineKeywordEncode;
    target.m_bHistoryWebPage = source.m_nHistoryWebPage;
    target.m_bHistoryKeyword = source.m_nHistoryKeyword;
    target.m_nCharSize = source.m_nCharSize;
    target.m_strStyleEJ = source.m_strStyleEJ;
    target.m_strStyleJE = source.m_strStyleJE;
    target.m_bFixedWindow = source.m_nFixedWindow;
}

void takeAssign(CoptAssignTranSetupData& target, const DdataAppParamRubi& source)
{
    target.m_lfSource = source.m_lfOrgFont;
    target.m_nSourceSize = source.m_nOrgFontSize;
    target.m_crSource = source.m_crOrgFont;
    target.m_lfRuby = source.m_lfRubiFont;
    target.m_nRubySize = source.m_nRubiFontSize;
    target.m_crRuby = source.m_crRubiFont;
    target.m_nRubyPos = source.m_nRubiPos;
}

}  // namespace

CoptDataMgr::CoptDataMgr(CdataAppParam* appParam) : m_pAppParam(appParam) {}

CoptDataMgr::~CoptDataMgr() = default;

// Looks up the document of the current child frame and derives the kind from its class: 0 for EJ,
// 1 for JE, 2 when there is no document or it is neither. The document pointers are borrowed and
// are reset first, so an early return leaves none from an earlier call. At most one of the EJ and
// JE pointers is set.
void CoptDataMgr::InitInfo(int mode)
{
    m_info.m_nMode = mode;
    m_info.m_nKind = 2;
    m_info.m_strUserDirPath.Empty();
    m_pDocParam = nullptr;
    m_pDocParamEJ = nullptr;
    m_pDocParamJE = nullptr;
    if (!m_pAppParam)
        return;
    // Set before the document is looked up, so LoadOther can build its path even with no document
    // open.
    m_info.m_strUserPath = m_pAppParam->GetUserPath();
    CdataDocParam* doc = m_pAppParam->GetDocParam(m_pAppParam->GetCurrentChildFrame());
    if (!doc)
        return;
    m_pDocParam = doc;
    if ((m_pDocParamEJ = dynamic_cast<CdataDocParamEJ*>(doc)))
        m_info.m_nKind = 0;
    else if ((m_pDocParamJE = dynamic_cast<CdataDocParamJE*>(doc)))
        m_info.m_nKind = 1;
    // JE takes sub-path 1; EJ and a document of neither class take 0.
    m_info.m_strUserDirPath = m_pAppParam->GetUserSubPath(m_info.m_nKind == 1 ? 1 : 0);
}

// InitInfo must come first, because the group loads test the mode, the kind and the pointers it
// sets. Mode 0 stands for the application's settings and mode 1 for the document's, as Save and
// WriteSettings divide them.
void CoptDataMgr::Load(int mode)
{
    InitInfo(mode);
    Reload();
    LoadBookmark();
    // This is the mark Save compares with to decide on restarting the backups. Reload alone does
    // not move it.
    m_nLoadedBackupInterval = m_system[OPT_CURRENT].m_nBackupInterval;
}

// Refills the current copies from the parameters, so edits not yet saved are lost. It relies on
// the kind and pointers of the last InitInfo. The bookmark categories are not among these groups
// and stay as they are until Load.
void CoptDataMgr::Reload()
{
    if (IsEJ()) {
        LoadMode();
        LoadPart();
        LoadDict();
        LoadSpell();
    } else if (IsJE()) {
        LoadModeJE();
        LoadPartJE();
        LoadDict();
        LoadSpell();
    }
    LoadFont();
    LoadEditor();
    LoadAssignTranSetup();
    LoadWeb();
    LoadSystem();
    LoadOther();
}

// ---- System

void CoptDataMgr::LoadSystem()
{
    if (!m_pAppParam)
        return;
    CoptSystemData& s = m_system[OPT_CURRENT];
    s.m_nBackupInterval = m_pAppParam->GetStoredBackupInterval();
    s.m_bResetLayout = m_pAppParam->m_nResetLayout;
    // This parameter and the next count from 1, the record from 0: a stored 3 is held as 2, and
    // SaveSystem adds the 1 again.
    s.m_nNewWindowType = m_pAppParam->m_nNewType - 1;
    s.m_nTmPrepare = m_pAppParam->m_nTMIniSw - 1;
    s.m_bDownloadOnBoot = m_pAppParam->m_nDownloadOnBoot;
    s.m_bDownloadOnBootConfirm = m_pAppParam->m_nDLOnBootShowMsg;
}

// Changes the parameters only; WriteSettings follows for the file, and the restart of the backups
// after a changed interval is left to Save.
void CoptDataMgr::SaveSystem()
{
    if (!m_pAppParam)
        return;
    const CoptSystemData& s = m_system[OPT_CURRENT];
    m_pAppParam->SetBackupInterval(s.m_nBackupInterval);
    m_pAppParam->m_nResetLayout = s.m_bResetLayout;
    m_pAppParam->m_nNewType = s.m_nNewWindowType + 1;
    m_pAppParam->m_nTMIniSw = s.m_nTmPrepare + 1;
    m_pAppParam->m_nDownloadOnBoot = s.m_bDownloadOnBoot;
    m_pAppParam->m_nDLOnBootShowMsg = s.m_bDownloadOnBootConfirm;
}

void CoptDataMgr::LoadDefaultSystem()
{
    if (!m_pAppParam)
        return;
    CutilDefaultIni* ini = m_pAppParam->GetDefaultIni();
    CoptSystemData& s = m_system[OPT_DEFAULT];
    s.m_nBackupInterval = ini->GetInt("FILE", "BackupInterval", 10);
    s.m_bResetLayout = 0;
    // The ini value counts from 1 like the parameter: 3 read here is held as 2, and 1 read on the
    // next line as 0.
    s.m_nNewWindowType = ini->GetInt("FRAME", "NewType", 3) - 1;
    s.m_nTmPrepare = ini->GetInt("TRANSMEM", "InitSwitch", 1) - 1;
    s.m_bDownloadOnBoot = 1;
}

// ---- Web

void CoptDataMgr::rebuildStyleNames(CoptWebData& web)
{
    // The direction of a style, 0 or 1, is the index of its name list, so a style with another
    // value is skipped, as is an empty entry. Clearing first keeps a second call from doubling the
    // names. Both callers check m_pAppParam, which is used here without a test.
    web.m_astrStyleName[0].clear();
    web.m_astrStyleName[1].clear();
    for (const auto& style : m_pAppParam->GetStyleList().Items())
        if (style && (style->m_nDirection == 0 || style->m_nDirection == 1))
            web.m_astrStyleName[style->m_nDirection].push_back(style->GetName());
}

void CoptDataMgr::LoadWeb()
{
    if (!m_pAppParam)
        return;
    CoptWebData& w = m_web[OPT_CURRENT];
    rebuildStyleNames(w);
    w.Clear();
    // The limit of 30 engines is set here and in LoadDefaultWeb; it is not part of what takeWeb
    // copies.
    w.m_nEngineMax = 30;
    takeWeb(w, m_pAppParam->m_webSearch);
}

// The way back for the fields of takeWeb. The style names and the engine limit are left out, since
// they are worked out again at each load.
void CoptDataMgr::SaveWeb()
{
    if (!m_pAppParam)
        return;
    const CoptWebData& w = m_web[OPT_CURRENT];
    DdataAppParamWebSearch& t = m_pAppParam->m_webSearch;
    t.m_nEngineIndex = w.m_nEngineIndex;
    t.m_engineName = w.m_astrEngineName;
    t.m_engineUrl1 = w.m_astrEngineSite;
    t.m_engineUrl2 = w.m_astrEngineKeyword;
    t.m_engineKeywordEncode = w.m_abyEngineEncode;
    t.m_nHistoryWebPage = w.m_bHistoryWebPage;
    t.m_nHistoryKeyword = w.m_bHistoryKeyword;
    t.m_nCharSize = w.m_nCharSize;
    t.m_strStyleEJ = w.m_strStyleEJ;
    t.m_strStyleJE = w.m_strStyleJE;
    t.m_nFixedWindow = w.m_bFixedWindow;
}

void CoptDataMgr::LoadDefaultWeb()
{
    if (!m_pAppParam)
        return;
    CoptWebData& w = m_web[OPT_DEFAULT];
    // The defaults are read into a local block, so the user's values in m_webSearch are not
    // replaced by looking at them.
    DdataAppParamWebSearch defaults;
    m_pAppParam->ReadWebSearchDefault(&defaults);
    w.Clear();
    w.m_nEngineMax = 30;
    takeWeb(w, defaults);
    rebuildStyleNames(w);
}

// ---- Other

void CoptDataMgr::LoadOther()
{
    // The file name is joined without adding a separator, so the user path has to end with one. In
    // mode 1 the field is left alone.
    if (m_info.m_nMode == 0)
        m_other[OPT_CURRENT].m_strSettingsFile = m_info.m_strUserPath + "option.ini";
}

void CoptDataMgr::LoadDefaultOther()
{
    if (m_info.m_nMode == 0)
        m_other[OPT_DEFAULT].m_strSettingsFile = m_info.m_strUserPath + "option.ini";
}

// ---- Editor

void CoptDataMgr::LoadEditor()
{
    // The values belong to the application parameters, yet the group is loaded and saved only with
    // an EJ or JE document present.
    if (!m_pAppParam || (!IsEJ() && !IsJE()))
        return;
    CoptEditorData& e = m_editor[OPT_CURRENT];
    // This switch lies outside m_editor, so takeEditor does not cover it and each load and save
    // handles it separately.
    e.m_bMouseOver = m_pAppParam->m_nMouseOver;
    takeEditor(e, m_pAppParam->m_editor);
}

void CoptDataMgr::SaveEditor()
{
    if (!m_pAppParam || (!IsEJ() && !IsJE()))
        return;
    const CoptEditorData& e = m_editor[OPT_CURRENT];
    m_pAppParam->m_nMouseOver = e.m_bMouseOver;
    DdataAppParamEditor& t = m_pAppParam->m_editor;
    t.m_nDispAttr = e.m_bDispAttr;
    t.m_nDispNum = e.m_bDispNum;
    t.m_nZeroFormat = e.m_bZeroFormat;
    t.m_nRuledLine = e.m_bRuledLine;
    t.m_nDispBookmark = e.m_bDispBookmark;
}

// Unlike LoadEditor this asks for no document, only for the application parameters, since the
// defaults do not depend on the language pair.
void CoptDataMgr::LoadDefaultEditor()
{
    if (!m_pAppParam)
        return;
    DdataAppParamEditor defaults;
    m_pAppParam->ReadEditorDefault(&defaults);
    takeEditor(m_editor[OPT_DEFAULT], defaults);
    m_editor[OPT_DEFAULT].m_bMouseOver = 1;
}

// ---- Assignment display

void CoptDataMgr::LoadAssignTranSetup()
{
    if (m_pAppParam)
        takeAssign(m_assign[OPT_CURRENT], m_pAppParam->m_rubi);
}

// Font and point size are copied side by side with no conversion; the page has already worked the
// size out from the height where the font carries one.
void CoptDataMgr::SaveAssignTranSetup()
{
    if (!m_pAppParam)
        return;
    const CoptAssignTranSetupData& a = m_assign[OPT_CURRENT];
    DdataAppParamRubi& t = m_pAppParam->m_rubi;
    t.m_lfOrgFont = a.m_lfSource;
    t.m_nOrgFontSize = a.m_nSourceSize;
    t.m_crOrgFont = a.m_crSource;
    t.m_lfRubiFont = a.m_lfRuby;
    t.m_nRubiFontSize = a.m_nRubySize;
    t.m_crRubiFont = a.m_crRuby;
    t.m_nRubiPos = a.m_nRubyPos;
}

void CoptDataMgr::LoadDefaultAssignTranSetup()
{
    if (m_pAppParam)
        takeAssign(m_assign[OPT_DEFAULT], m_pAppParam->GetTransRubiDefault());
}

// ---- Font

void CoptDataMgr::LoadFont()
{
    // Without an EJ or JE document the current font copy keeps its earlier content; SaveFont has
    // the same guard, so such a copy is not written back.
    if (m_pAppParam && (IsEJ() || IsJE()))
        takeFont(m_font[OPT_CURRENT], m_pAppParam->m_font);
}

void CoptDataMgr::SaveFont()
{
    if (!m_pAppParam || (!IsEJ() && !IsJE()))
        return;
    const CoptFontData& f = m_font[OPT_CURRENT];
    DdataAppParamFont& t = m_pAppParam->m_font;
    t.m_lfJapanese = f.m_lfJapanese;
    t.m_lfEuropean = f.m_lfEuropean;
    t.m_nPointSize = f.m_nPointSize;
    t.m_nCondenseLines = f.m_bCondenseLines;
    for (int i = 0; i < OPTCOLOR_COUNT; ++i)
        t.m_color[i] = f.m_crColor[i];
}

void CoptDataMgr::LoadDefaultFont()
{
    if (!m_pAppParam)
        return;
    // A local block takes the defaults, and m_font keeps the fonts in use.
    DdataAppParamFont defaults;
    m_pAppParam->ReadFontDefault(&defaults);
    takeFont(m_font[OPT_DEFAULT], defaults);
}

// ---- Spell

void CoptDataMgr::LoadSpell()
{
    if (!m_pDocParam || (!IsEJ() && !IsJE()))
        return;
    // Both numbers pass through the same two functions here and again in SaveSpell, so record and
    // document hold only values those functions return.
    m_spell[OPT_CURRENT].m_nSpellCheck = OptSpellCheckValue(m_pDocParam->m_nSpellCheck);
    m_spell[OPT_CURRENT].m_nSyntaxLevel = OptSyntaxLevelValue(m_pDocParam->m_nSyntaxLevel);
}

void CoptDataMgr::SaveSpell()
{
    if (!m_pDocParam || (!IsEJ() && !IsJE()))
        return;
    m_pDocParam->m_nSpellCheck = OptSpellCheckValue(m_spell[OPT_CURRENT].m_nSpellCheck);
    m_pDocParam->m_nSyntaxLevel = OptSyntaxLevelValue(m_spell[OPT_CURRENT].m_nSyntaxLevel);
}

// Works in two layers: the document's defaults fill the pair, then a style file, when one is
// named, is read over them. The document's own spell settings are not assigned.
void CoptDataMgr::LoadDefaultSpell(const char* styleFile)
{
    if (!m_pDocParam || (!IsEJ() && !IsJE()))
        return;
    // Index 0 is the spell check and index 1 the syntax level, in this order for both reads.
    int values[2] = {0, 0};
    m_pDocParam->ReadSpellDefaults(values);
    if (styleFile && *styleFile)
        m_pDocParam->ReadSpellSettings(styleFile, values);
    m_spell[OPT_DEFAULT].m_nSpellCheck = OptSpellCheckValue(values[0]);
    m_spell[OPT_DEFAULT].m_nSyntaxLevel = OptSyntaxLevelValue(values[1]);
}

// ---- EJ modes

void CoptDataMgr::fillMode(CoptModeData& m, const CdataDocParamEJ& source)
{
    // The source may be the document or the scratch set of LoadDefaultMode; one routine for both
    // keeps the current and the default record comparable field by field.
    const DdataDocParamEJMode& s = source.m_mode;
    m.m_bUp = s.m_nUp;
    m.m_bLong = s.m_nLong;
    m.m_bMeirei = s.m_nMeirei;
    m.m_bDesumasu = s.m_nDesumasu;
    m.m_nNakaguro = s.m_nNakaguro;
    m.m_bProperNoun = s.m_nProperNoun;
    m.m_bCompound = s.m_nCompound;
    m.m_bApostropheS = s.m_nApostropheS;
    takeMemory(m, source);
}

void CoptDataMgr::LoadMode()
{
    if (IsEJ() && m_pDocParamEJ)
        fillMode(m_mode[OPT_CURRENT], *m_pDocParamEJ);
}

// Changes the document's parameters but not the engine, which gets them later in Apply. The record
// is not const, because giveMemory may switch its machine translation on.
void CoptDataMgr::SaveMode()
{
    if (!IsEJ() || !m_pDocParamEJ)
        return;
    CoptModeData& m = m_mode[OPT_CURRENT];
    DdataDocParamEJMode& t = m_pDocParamEJ->m_mode;
    t.m_nUp = m.m_bUp;
    t.m_nLong = m.m_bLong;
    t.m_nMeirei = m.m_bMeirei;
    t.m_nDesumasu = m.m_bDesumasu;
    t.m_nNakaguro = m.m_nNakaguro;
    t.m_nProperNoun = m.m_bProperNoun;
    t.m_nCompound = m.m_bCompound;
    t.m_nApostropheS = m.m_bApostropheS;
    giveMemory(m, *m_pDocParamEJ);
}

void CoptDataMgr::LoadDefaultMode(const char* styleFile)
{
    if (!IsEJ() || !m_pDocParamEJ || !m_pAppParam)
        return;
    // A scratch set of parameters: the defaults, then the style's own values,
    // without touching the window's.
    CdataDocParamEJ scratch(m_pAppParam, nullptr);
    // With a null or empty name the scratch set keeps the values it was constructed with.
    if (styleFile && *styleFile)
        scratch.ReadMode(styleFile, nullptr, nullptr, FALSE);
    fillMode(m_mode[OPT_DEFAULT], scratch);
}

// ---- EJ translation choices

namespace {

// The record's rows of each group follow each other; a group is copied only
// while the document's list has the group's length, so a damaged list is
// neither read nor overwritten.
template <class Copy>
void forEachPartGroup(std::vector<CString> (&lists)[EJ_SPEC_GROUPS], Copy copy)
{
    // Counts the record row at which the group begins. With groups of 3 and 5 rows the second
    // begins at row 3, and it does so even when the first was skipped, so a row number means the
    // same in loading and saving.
    int first = 0;
    for (int g = 0; g < EJ_SPEC_GROUPS; ++g) {
        // Only the row count of the table is wanted. It starts at 0, so a group for which no count
        // is given takes up no rows.
        int rows = 0;
        GetEJTranSpecTable(g, &rows);
        // The second test keeps the copy inside the record's OPT_PART_ROWS rows. A group that
        // fails either test is left out as a whole, not cut short.
        if (int(lists[g].size()) == rows && first + rows <= OPT_PART_ROWS)
            for (int i = 0; i < rows; ++i)
                copy(lists[g][size_t(i)], first + i);
        first += rows;
    }
}

}  // namespace

void CoptDataMgr::LoadPart()
{
    if (!IsEJ() || !m_pDocParamEJ)
        return;
    CoptPartData& p = m_part[OPT_CURRENT];
    // The walk is the same for loading and saving, and the lambda decides the direction. Rows of a
    // skipped group keep what the record held before.
    forEachPartGroup(m_pDocParamEJ->m_specList, [&](CString& doc, int row) { p.m_astrPart[row] = doc; });
}

void CoptDataMgr::SavePart()
{
    if (!IsEJ() || !m_pDocParamEJ)
        return;
    const CoptPartData& p = m_part[OPT_CURRENT];
    // Here a skipped group means that the document's own list stays untouched.
    forEachPartGroup(m_pDocParamEJ->m_specList, [&](CString& doc, int row) { doc = p.m_astrPart[row]; });
}

void CoptDataMgr::LoadDefaultPart(const char* styleFile)
{
    if (!IsEJ() || !m_pDocParamEJ || !m_pAppParam)
        return;
    CdataDocParamEJ scratch(m_pAppParam, nullptr);
    // The defaults come first so that the style's lists, read next, can replace them; in the other
    // order the defaults would win.
    scratch.ReadSpecDefaults();
    if (styleFile && *styleFile)
        scratch.ReadSpecLists(styleFile);
    CoptPartData& p = m_part[OPT_DEFAULT];
    forEachPartGroup(scratch.m_specList, [&](CString& doc, int row) { p.m_astrPart[row] = doc; });
}

// ---- Dictionaries

namespace {

// The line is the caller's, passed as __LINE__, so the trace points to the place that noticed the
// condition.
void traceDict(int line, const char* text)
{
    CtraceApi::TraceInfo("optDataMgr", line, 8);
    // The text goes in as an argument, so a percent sign in a dictionary name is not taken for a
    // format.
    CtraceApi::TraceFile("%s", text);
}

// Steps shared by the current copy and the defaults: the available entries
// become the parameters, the active ones are found among them by path.
// `takeActive` copies colour, kind and term-list flag from the active entry.
void fillDict(CoptDictData& d, const DdataDocParamDictInfo& info, BOOL takeActive, int direction,
              const CString& userExt)
{
    // The result is one vector of entries and two lists of indexes into it: m_anActive in the
    // order of the active list and m_anAvailable for the rest. Entries are only appended while the
    // lists are built, so an index once stored stays valid.
    d.Clear();
    if (info.m_pAvailList)
        for (int i = 0; i < info.m_pAvailList->GetCount(); ++i) {
            const CengineAccessDataDict* e = info.m_pAvailList->GetAt(i);
            int kind = e->GetKind();
            // Checked for the defaults only; for the current copy the kind of an active dictionary
            // is taken from its active entry further down.
            if (!takeActive && kind == OPTDICT_USER_WRITE) {
                // A writable user dictionary whose file may not be written.
                const DWORD attributes = GetFileAttributesA((e->GetPathName() + userExt).GetString());
                // INVALID_FILE_ATTRIBUTES has every bit set, the read-only bit too, so without the
                // first test a missing file would count as read-only.
                if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
                    kind = OPTDICT_USER_READ;
            }
            // Each entry starts unused and without the term-list flag; the loop over the active
            // list sets them where they apply.
            CoptDictParam* p = d.AddParam(kind, e->GetDictName(), e->GetPathName(), 0, e->GetColor(), e->GetID(), 0);
            p->m_nKeyID = e->GetID();
        }
    BOOL writer = FALSE;
    for (int i = 0; i < info.m_dictList.GetCount(); ++i) {
        const CengineAccessDataDict* e = info.m_dictList.GetAt(i);
        const int at = d.FindPath(e->GetPathName());
        // An active path that is not among the available ones is traced. A basic dictionary is
        // still taken in, which matters because SaveDict keeps that kind out of the available
        // list; an entry of another kind is dropped.
        if (at < 0) {
            char line[512];
            std::snprintf(line, sizeof line, "Unknown active dict. kind:%d  id:%d  name:%s\n", e->GetKind(),
                          e->GetID(), e->GetDictName().GetString());
            traceDict(__LINE__, line);
            if (e->GetKind() == OPTDICT_BASIC) {
                CoptDictParam* p = d.AddParam(OPTDICT_BASIC, e->GetDictName(), e->GetPathName(), 1, e->GetColor(),
                                              e->GetID(), e->IsYougo());
                p->m_nKeyID = e->GetID();
                // Relies on AddParam appending at the end: with five entries before, the new one
                // has index 5.
                d.m_anActive.push_back(int(d.m_params.size()) - 1);
            }
            continue;
        }
        CoptDictParam* p = d.m_params[size_t(at)].get();
        // The current copy follows the active entry, whose colour, kind and flag may differ from
        // the available one. The defaults keep the available entry's values, including a kind
        // lowered to read above.
        if (takeActive) {
            p->m_crColor = e->GetColor();
            p->m_nKind = e->GetKind();
            p->m_bYougo = e->IsYougo();
        }
        if (p->m_nKind == OPTDICT_USER_WRITE) {
            // Only the first writable user dictionary in active order keeps that kind. With A and
            // B both writable, A stays so and B becomes read-only use.
            if (writer) {
                p->m_nKind = OPTDICT_USER_READ;
                traceDict(__LINE__, J("アクティブ辞書リスト内に複数の書込ユーザー辞書が登録されています。\n").c_str());
            }
            writer = TRUE;
        }
        p->m_bUsed = 1;
        d.m_anActive.push_back(at);
    }
    for (size_t i = 0; i < d.m_params.size(); ++i) {
        CoptDictParam* p = d.m_params[i].get();
        if (!p || p->m_bUsed)
            continue;
        // A dictionary that is not in use may not be the writer either, so at most one entry
        // leaves this function with the writable kind.
        if (p->m_nKind == OPTDICT_USER_WRITE) {
            p->m_nKind = OPTDICT_USER_READ;
            traceDict(__LINE__, J("利用可能辞書リスト内に書込ユーザー辞書が登録されています。\n").c_str());
        }
        d.m_anAvailable.push_back(int(i));
    }
    d.m_bUseLearning = info.m_nUseLearnDic;
    d.m_bLearningReadOnly = info.m_nLearnDicReadOnly;
    d.m_strLearningPath = info.m_strLearnDic;
    // The parameters hold the learning path without its extension, and SaveDict takes it off
    // again. An empty path stays empty, so it does not turn into a bare ".ldc".
    if (!d.m_strLearningPath.IsEmpty())
        d.m_strLearningPath += direction == 1 ? ".jld" : ".ldc";
}

}  // namespace

// Kind 2, with no language pair, gets the extension of direction 0, as EJ does.
CString CoptDataMgr::GetUserDictExt() const
{
    return CengineAccessDataDict::GetDictExt(m_info.m_nKind == 1 ? 1 : 0);
}

CString CoptDataMgr::GetLearningExt() const
{
    return CString(m_info.m_nKind == 1 ? ".jld" : ".ldc");
}

// The path carries no extension; LoadDefaultDict adds GetUserDictExt to it before it looks for the
// file. With no document the result is empty.
CString CoptDataMgr::GetDefaultUserDict() const
{
    return m_pDocParam ? m_pDocParam->m_dictInfo.m_strUserDic : CString();
}

void CoptDataMgr::LoadDict()
{
    if ((!IsEJ() && !IsJE()) || !m_pDocParam)
        return;
    fillDict(m_dict[OPT_CURRENT], m_pDocParam->m_dictInfo, TRUE, m_info.m_nKind, GetUserDictExt());
}

// Builds the defaults in a separate DdataDocParamDictInfo, so the document's active list is not
// replaced. The style file, when named, is read after the defaults and over them.
void CoptDataMgr::LoadDefaultDict(const char* styleFile)
{
    if ((!IsEJ() && !IsJE()) || !m_pDocParam || !m_pAppParam)
        return;
    CdataDocFrame* frame = m_pDocParam->GetFrame();
    CengineAccessBase* engine = frame ? frame->GetEngineAccess() : nullptr;
    const CString userFile = m_pDocParam->m_dictInfo.m_strUserDic + GetUserDictExt();
    const DWORD attributes = GetFileAttributesA(userFile.GetString());
    // When the user dictionary's file is absent, or a folder has its name, AddUserDict is called
    // before the defaults are read. That needs an engine; without one the step is skipped.
    if (engine && (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)))
        m_pDocParam->AddUserDict(engine);
    DdataDocParamDictInfo fresh;
    // This is the document's own available list, not a copy, so a change made through it would
    // show in the document.
    fresh.m_pAvailList = m_pDocParam->m_dictInfo.m_pAvailList;
    m_pDocParam->ReadDictDefaults(&fresh, engine);
    if (styleFile && *styleFile)
        m_pDocParam->ReadDictSettings(styleFile, &fresh, 0);
    // With takeActive FALSE the write protection of the files is checked and the active entries do
    // not override the available ones.
    fillDict(m_dict[OPT_DEFAULT], fresh, FALSE, m_info.m_nKind, GetUserDictExt());
}

// Rebuilds both of the document's lists from the record. The active list follows m_anActive, so
// the order the user gave is kept; the available list takes the entries in use as well as the
// others. The engine learns of it in Apply.
void CoptDataMgr::SaveDict()
{
    if ((!IsEJ() && !IsJE()) || !m_pDocParam)
        return;
    const CoptDictData& d = m_dict[OPT_CURRENT];
    DdataDocParamDictInfo& info = m_pDocParam->m_dictInfo;
    auto entry = [](const CoptDictParam& p) {
        CengineAccessDataDict e;
        e.SetKind(p.m_nKind);
        e.SetDictName(p.m_strName);
        e.SetPathName(p.m_strPath);
        e.SetUsed(p.m_bUsed);
        e.SetColor(p.m_crColor);
        e.SetID(p.m_nID);
        e.SetYougo(p.m_bYougo);
        return e;
    };
    info.m_dictList.Clear();
    for (int at : d.m_anActive) {
        // An index outside the vector, or one whose entry is gone, is skipped, so the saved list
        // may be shorter than m_anActive.
        if (at < 0 || size_t(at) >= d.m_params.size() || !d.m_params[size_t(at)])
            continue;
        const CoptDictParam& p = *d.m_params[size_t(at)];
        // The entry is traced but still saved, with its flag as it stands; membership in
        // m_anActive decides, not the flag.
        if (!p.m_bUsed)
            traceDict(__LINE__, J("使用フラグが立っていない辞書データが使用リスト内にあります。\n").c_str());
        info.m_dictList.Add(entry(p));
    }
    if (info.m_pAvailList) {
        info.m_pAvailList->Clear();
        // Basic dictionaries stay out of the available list; fillDict brings the active ones back
        // from the active list.
        for (const auto& p : d.m_params)
            if (p && p->m_nKind != OPTDICT_BASIC)
                info.m_pAvailList->Add(entry(*p));
    }
    info.m_nUseLearnDic = d.m_bUseLearning;
    info.m_nLearnDicReadOnly = d.m_bLearningReadOnly;
    CString learning = d.m_strLearningPath;
    const CString ext = GetLearningExt();
    // The inverse of what fillDict does, whatever the case of the letters: "my.LDC" becomes "my",
    // while a path without the extension is kept whole. The length test comes first so that a
    // short path is not compared at all.
    if (learning.GetLength() >= ext.GetLength() && learning.Right(ext.GetLength()).CompareNoCase(ext) == 0)
        learning = learning.Left(learning.GetLength() - ext.GetLength());
    info.m_strLearnDic = learning;
}

// Returns 0 on success, -1 for a missing or pathless entry or no document, and -2 when there is no
// engine or AddDict refuses. On failure the caller's entry is unchanged, since the work is done on
// a local one.
int CoptDataMgr::CreateDict(CoptDictParam* param)
{
    if (!param || param->m_strPath.IsEmpty() || !m_pDocParam)
        return -1;
    CdataDocFrame* frame = m_pDocParam->GetFrame();
    CengineAccessBase* engine = frame ? frame->GetEngineAccess() : nullptr;
    CengineAccessDataDict entry;
    entry.SetDictName(param->m_strName);
    entry.SetPathName(param->m_strPath);
    entry.SetKind(param->m_nKind);
    if (!engine || !m_pDocParam->AddDict(engine, &entry))
        return -2;
    // Everything is read back from the local entry, so the caller sees the values as AddDict left
    // them, the ID among them.
    param->m_nKind = entry.GetKind();
    param->m_strName = entry.GetDictName();
    param->m_strPath = entry.GetPathName();
    param->m_crColor = entry.GetColor();
    param->m_nID = entry.GetID();
    // A new dictionary is not active yet; putting it in use is a separate step for the caller.
    param->m_bUsed = 0;
    param->m_nKeyID = entry.GetID();
    return 0;
}

// Hands the document a before and an after entry that differ in the name alone. The caller's entry
// keeps its old name even on success. Returns -1 for a missing or empty argument or no document,
// and -2 when the rename fails.
int CoptDataMgr::RenameDict(CoptDictParam* param, const char* name)
{
    if (!param || !name || !*name || !m_pDocParam)
        return -1;
    CengineAccessDataDict before;
    before.SetKind(param->m_nKind);
    before.SetDictName(param->m_strName);
    before.SetPathName(param->m_strPath);
    before.SetUsed(param->m_bUsed);
    before.SetColor(param->m_crColor);
    before.SetID(param->m_nID);
    CengineAccessDataDict after = before;
    after.SetDictName(name);
    return m_pDocParam->RenameDict(before, after) ? 0 : -2;
}

// ---- JE modes

void CoptDataMgr::fillModeJE(CoptModeJEData& m, const CdataDocParamJE& source)
{
    const DdataDocParamJEMode& s = source.m_mode;
    // Two stored keys together make up the subject choice and its sub-choice, so they are
    // converted as a pair; SaveModeJE converts them back the same way.
    OptSubjectFromKeys(s.m_nSyugo, s.m_nShugoRyaku, &m.m_nSubject, &m.m_nSubjectSub);
    m.m_nSubjectIndex = s.m_nSyugoIndex;
    m.m_strSubject = s.m_strSyugoStr;
    m.m_nObject = s.m_nMokuteki;
    m.m_nObjectIndex = s.m_nMokutekiIndex;
    m.m_strObject = s.m_strMokutekiStr;
    // Any value other than zero becomes 1, so a stored 5 is held, and later saved, as 1.
    m.m_bNotShort = s.m_nNotShort ? 1 : 0;
    m.m_nAspect = OptAspectFromKey(s.m_nSiteiru);
    m.m_nUnknownWord = s.m_nUnknownRoman;
    m.m_nArticle = s.m_nArticle;
    takeMemory(m, source);
}

void CoptDataMgr::LoadModeJE()
{
    if (IsJE() && m_pDocParamJE)
        fillModeJE(m_modeJE[OPT_CURRENT], *m_pDocParamJE);
}

void CoptDataMgr::SaveModeJE()
{
    if (!IsJE() || !m_pDocParamJE)
        return;
    CoptModeJEData& m = m_modeJE[OPT_CURRENT];
    DdataDocParamJEMode& t = m_pDocParamJE->m_mode;
    OptSubjectToKeys(m.m_nSubject, m.m_nSubjectSub, &t.m_nSyugo, &t.m_nShugoRyaku);
    t.m_nSyugoIndex = m.m_nSubjectIndex;
    t.m_strSyugoStr = m.m_strSubject;
    t.m_nMokuteki = m.m_nObject;
    t.m_nMokutekiIndex = m.m_nObjectIndex;
    t.m_strMokutekiStr = m.m_strObject;
    t.m_nNotShort = m.m_bNotShort ? 1 : 0;
    t.m_nSiteiru = OptAspectToKey(m.m_nAspect);
    t.m_nUnknownRoman = m.m_nUnknownWord;
    t.m_nArticle = m.m_nArticle;
    // As in SaveMode, this may switch the record's machine translation on, which is why m is not
    // const.
    giveMemory(m, *m_pDocParamJE);
}

void CoptDataMgr::LoadDefaultModeJE(const char* styleFile)
{
    if (!IsJE() || !m_pDocParamJE || !m_pAppParam)
        return;
    CdataDocParamJE scratch(m_pAppParam, nullptr);
    if (styleFile && *styleFile)
        scratch.ReadMode(styleFile, nullptr, nullptr, FALSE);
    CoptModeJEData& m = m_modeJE[OPT_DEFAULT];
    fillModeJE(m, scratch);
    // The index counts from 1: 1 takes the first subject of the table and 7 the last one used
    // here. With 0, or a number above 7, the text that was read stands. The objects below work
    // alike, up to 8.
    if (m.m_nSubjectIndex >= 1 && m.m_nSubjectIndex <= 7)
        m.m_strSubject = kOptSubjects[m.m_nSubjectIndex - 1];
    if (m.m_nObjectIndex >= 1 && m.m_nObjectIndex <= 8)
        m.m_strObject = kOptObjects[m.m_nObjectIndex - 1];
}

void CoptDataMgr::LoadPartJE()
{
    // The JE list is accepted only when there is exactly one group; otherwise the record keeps its
    // rows.
    if (IsJE() && m_pDocParamJE && m_pDocParamJE->m_specList.size() == 1)
        m_partJE[OPT_CURRENT].m_astrPart = m_pDocParamJE->m_specList[0];
}

void CoptDataMgr::SavePartJE()
{
    if (!IsJE() || !m_pDocParamJE)
        return;
    // Whatever groups there were, exactly one is left, which is the shape LoadPartJE asks for.
    m_pDocParamJE->m_specList.clear();
    m_pDocParamJE->m_specList.push_back(m_partJE[OPT_CURRENT].m_astrPart);
}

void CoptDataMgr::LoadDefaultPartJE(const char* styleFile)
{
    if (!IsJE() || !m_pDocParamJE || !m_pAppParam)
        return;
    CdataDocParamJE scratch(m_pAppParam, nullptr);
    if (styleFile && *styleFile)
        scratch.ReadSpecList(styleFile);
    // When the scratch set does not hold exactly one list, the default falls back to "auto".
    m_partJE[OPT_DEFAULT].m_astrPart = scratch.m_specList.size() == 1 ? scratch.m_specList[0] : CString("auto");
}

// ---- Bookmark

void CoptDataMgr::LoadBookmark()
{
    if (m_pAppParam)
        m_bookmark[OPT_CURRENT].m_categories = m_pAppParam->m_bookmarkCategories;
}

void CoptDataMgr::SaveBookmark()
{
    if (m_pAppParam)
        m_pAppParam->m_bookmarkCategories = m_bookmark[OPT_CURRENT].m_categories;
}

void CoptDataMgr::LoadDefaultBookmark()
{
    if (!m_pAppParam)
        return;
    std::vector<DdataBookmarkCategory> defaults;
    // The vector is local, so a failed read leaves the earlier default categories in place.
    if (m_pAppParam->ReadBookmarkDefault(defaults))
        m_bookmark[OPT_DEFAULT].m_categories = defaults;
}

// ---- Store and apply

void CoptDataMgr::Save(const char* styleFile)
{
    // Writes in three steps whose order matters: the copies go into the parameters, the parameters
    // into the settings, and then Apply brings them to the engine and the pane. Mode 1 stores the
    // document's groups of the current direction, mode 0 the application's.
    const bool pair = IsEJ() || IsJE();
    if (pair && m_info.m_nMode == 1) {
        if (IsEJ()) {
            SaveMode();
            SavePart();
        } else {
            SaveModeJE();
            SavePartJE();
        }
        SaveDict();
        SaveSpell();
    } else if (pair && m_info.m_nMode == 0) {
        SaveFont();
        SaveEditor();
        SaveBookmark();
        SaveAssignTranSetup();
    }
    // These groups need no language pair, so they are stored in mode 0 even with no document open.
    if (!pair || m_info.m_nMode == 0) {
        SaveWeb();
        SaveSystem();
        SaveOther();
    }
    WriteSettings(styleFile);
    Apply();
    // The backups restart only for a real change. Loaded with 10 and saved with 15 they restart,
    // and 15 becomes the new mark, so saving again with 15 does nothing more.
    if (m_pAppParam && m_system[OPT_CURRENT].m_nBackupInterval != m_nLoadedBackupInterval && m_info.m_nMode == 0) {
        m_nLoadedBackupInterval = m_system[OPT_CURRENT].m_nBackupInterval;
        CdataDocParam::Services()->RestartBackups();
    }
}

void CoptDataMgr::WriteSettings(const char* file)
{
    // Null and an empty name are treated alike: both reach the parameters' own write routine as a
    // null target.
    const char* target = file && *file ? file : nullptr;
    if (m_info.m_nMode == 1) {
        if (!m_pDocParam)
            return;
        CdataDocFrame* frame = m_pDocParam->GetFrame();
        m_pDocParam->WriteSettings(target, 1, frame ? frame->GetEngineAccess() : nullptr);
    } else if (m_info.m_nMode == 0 && m_pAppParam) {
        m_pAppParam->ExportSettings(target);
    }
}

// Works in mode 0 only and changes the parameters, not this manager's copies; those show the
// imported values after a Reload.
void CoptDataMgr::ImportSettings(const char* file)
{
    if (m_info.m_nMode == 0 && file && *file && m_pAppParam)
        m_pAppParam->ImportSettings(file);
}

void CoptDataMgr::WriteSettingsHeader(const char* file)
{
    // Must run before the settings are written to the same file, because an existing file is
    // deleted here along with its contents.
    if (!file || !*file || !m_pAppParam)
        return;
    // The file is written from scratch, its header first; a read-only old
    // file goes too (its folder decides).
    if (GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES) {
        DeleteFileA(file);
    }
    CutilIniStore ini(file, "APPENV");
    ini.WriteString("VERSION", m_pAppParam->GetProductRegName().str());
    ini.WriteInt("SETUPMODE", m_info.m_nMode);
}

void CoptDataMgr::ReadSettingsHeader(const char* file, CString* version, int* mode)
{
    if (!file || !*file)
        return;
    CutilIniStore ini(file, "APPENV");
    // Either output may be null when it is not wanted. Without a file name both are left
    // untouched, so the caller should set them beforehand.
    if (version)
        *version = ini.GetString("VERSION", "").c_str();
    if (mode)
        *mode = ini.GetInt("SETUPMODE", -1);
}

void CoptDataMgr::Apply()
{
    if (!IsEJ() && !IsJE())
        return;
    CdataDocFrame* frame = m_pDocParam ? m_pDocParam->GetFrame() : nullptr;
    CengineAccessBase* engine = frame ? frame->GetEngineAccess() : nullptr;
    if (m_pDocParam) {
        // Mode and dictionaries need the engine of the document's frame, while the spell level
        // below is applied without one too.
        if (engine) {
            m_pDocParam->ApplyMode(engine);
            m_pDocParam->ApplyDictToEngine(engine, 0, 0, DICTREPORT_ALL);
            m_pDocParam->ApplyDictToEngine(engine, 1, 1, DICTREPORT_ALL);
        }
        m_pDocParam->ApplySpellLevel();
    }
    // The pane is asked for at this moment and may be missing, in which case the display settings
    // stay in the parameters only.
    if (m_pAppParam)
        if (CdataNPane* pane = CdataDocParam::Services()->GetActivePane())
            m_pAppParam->ApplyPaneSettings(pane);
}

int CoptDataMgr::GetDictProperty(const CoptDictParam* param, CUIntArray* counts)
{
    if (!param || !counts || param->m_strPath.IsEmpty())
        return -1;
    // The file is read as the engines read it; a damaged one has no figures.
    ejeg::UserDict dict;
    ejeg::UserDictError error;
    const CString file = param->m_strPath + GetUserDictExt();
    // A failed read returns before counts is cleared, so the caller's array keeps its old content
    // on -1.
    if (ejeg::readUserDict(platform::toOsPath(file.GetString()), &dict, &error) != ejeg::UserDictRead::Ok)
        return -1;
    const ejeg::UserDictCounts n = ejeg::countUserDict(dict);
    counts->RemoveAll();
    // The order is fixed for the caller: index 0 holds the headwords and index 1 the translations.
    counts->Add(UINT(n.headwords));
    counts->Add(UINT(n.translations));
    return 0;
}
