// Settings sections of the start-up and the main window: the scheme of the
// stores, SYSTEM, FRAME with the workspace keys, ENGINE, OPTION, FILE,
// SHARED_FILES_ENV, YOUGO_ENV and the find history under DOC.
#include "dataAppParam.h"

#include "dataAppParamLocal.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/desktop.h"

#include <cmath>
#include <cstdio>

using namespace appparam;

namespace {

// Loads and saves the settings of start-up and main window, and drives the order in which the
// sections are handled. Ini defaults go into the members first; OpenRegStores then opens the
// registry sections and lays the user's values over them. ExportSettings and ImportSettings run
// the same Write and Read methods on a file, and WriteExitSections writes the members back to the
// registry at the end. pickStore makes this sharing possible by turning the file argument into a
// store. Window placements travel as one line of ten numbers.
CString placementText(const WINDOWPLACEMENT& wp)
{
    CString s;
    // The order of the ten numbers must match scanPlacement. The length field is left out, so a
    // reader has to set it.
    s.Format("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", wp.flags, wp.showCmd, static_cast<int>(wp.ptMinPosition.x),
             static_cast<int>(wp.ptMinPosition.y), static_cast<int>(wp.ptMaxPosition.x),
             static_cast<int>(wp.ptMaxPosition.y), static_cast<int>(wp.rcNormalPosition.left),
             static_cast<int>(wp.rcNormalPosition.top), static_cast<int>(wp.rcNormalPosition.right),
             static_cast<int>(wp.rcNormalPosition.bottom));
    return s;
}

void scanPlacement(const std::string& text, WINDOWPLACEMENT& wp)
{
    // The present values are loaded first because sscanf stops at the first number it cannot read,
    // and the fields behind it keep what they had. The text "0,1,5" sets flags, showCmd and the
    // minimum x and leaves the other seven, so wp must be initialised by the caller.
    unsigned flags = wp.flags, show = wp.showCmd;
    int v[8] = {static_cast<int>(wp.ptMinPosition.x),    static_cast<int>(wp.ptMinPosition.y),
                static_cast<int>(wp.ptMaxPosition.x),    static_cast<int>(wp.ptMaxPosition.y),
                static_cast<int>(wp.rcNormalPosition.left), static_cast<int>(wp.rcNormalPosition.top),
                static_cast<int>(wp.rcNormalPosition.right), static_cast<int>(wp.rcNormalPosition.bottom)};
    sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &flags, &show, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
           &v[6], &v[7]);
    wp.flags = flags;
    wp.showCmd = show;
    wp.ptMinPosition.x = v[0];
    wp.ptMinPosition.y = v[1];
    wp.ptMaxPosition.x = v[2];
    wp.ptMaxPosition.y = v[3];
    wp.rcNormalPosition.left = v[4];
    wp.rcNormalPosition.top = v[5];
    wp.rcNormalPosition.right = v[6];
    wp.rcNormalPosition.bottom = v[7];
}

// Drops the sign and the fraction: both 12.7 and -12.7 give 12.
int truncAbs(double value) { return static_cast<int>(std::fabs(value)); }

}  // namespace

// Scales a size made for a reference extent to the real one. A value of 300 for 1240 pixels on a
// work area 1920 wide gives 464.5 and so 464. The reference must not be 0.
int ScaleArrangeSize(int value, int extent, int reference)
{
    return truncAbs(static_cast<double>(extent) * 100 / reference * 0.01 * value);
}

// Null or an empty name means the registry store. Otherwise the export store is pointed at the
// file before it is returned. The pointer refers to one of the two arguments, so the caller does
// not delete it, and it must still set its section.
CutilSettingStore* CdataAppParam::pickStore(CutilRegStore& reg, CutilIniStore& exp, const char* file)
{
    if (!file || !*file)
        return &reg;
    exp.SetFileSection(file, "");
    return &exp;
}

// The default readers must have run before, because the Read methods fall back on the members or
// default records they filled. Within this method a store has to be opened before the Read call
// that uses it.
void CdataAppParam::OpenRegStores()
{
    const std::string base = m_strRegistryPath.str();
    const auto open = [&](CutilRegStore& store, const char* section) { store.Open("HKEY_CURRENT_USER", base, section); };
    open(m_regSystem, "SYSTEM");
    m_nTMIniSw = m_regSystem.GetInt("TMIniSw", m_nTMIniSw);
    open(m_regFrame, "FRAME");
    // Read here on its own, since the other frame values wait for ReadFrameSettings, which needs a
    // window placement and may be switched off by m_nRestore.
    m_nPaneDockingLayoutType = m_regFrame.GetInt("PaneDockingLayoutType", m_nPaneDockingLayoutType);
    open(m_regWorkspace, "WORKSPACE-Summary");
    open(m_regOption, "OPTION");
    ReadMouseOver(nullptr);
    open(m_regSetup, "SETUP");
    ReadSetup();
    open(m_regDoc, "DOC");
    open(m_regFile, "FILE");
    ReadFileSettings(nullptr);
    open(m_regDialog, "DIALOG");
    open(m_regPrint, "PRINT");
    ReadPrint(nullptr);
    open(m_regTransRubi, "TRANSRUBI");
    ReadTransRubi(nullptr);
    open(m_regTextRendering, "TEXT_RENDERING");
    ReadTextRendering(nullptr);
    open(m_regSharedFiles, "SHARED_FILES_ENV");
    ReadSharedFilesEnv(nullptr);
    open(m_regYougo, "YOUGO_ENV");
    ReadYougoEnv(nullptr);
    open(m_regDict, "DICT");
    open(m_regFont, "FONT");
    ReadFont(nullptr);
    open(m_regEditor, "EDITOR");
    ReadEditor(nullptr);
    open(m_regWebSearch, "WEBSRCH");
    ReadWebSearch(nullptr);
    open(m_regBookmark, "BOOKMARK_ENV");
    ReadBookmarkEnv(nullptr);
}

// A store without the key leaves the present value, so importing a file that lacks it changes
// nothing.
void CdataAppParam::ReadTMIniSw(const char* file)
{
    CutilSettingStore* store = pickStore(m_regSystem, m_expSystem, file);
    store->SetSection("SYSTEM");
    m_nTMIniSw = store->GetInt("TMIniSw", m_nTMIniSw);
}

void CdataAppParam::WriteTMIniSw(const char* file)
{
    CutilSettingStore* store = pickStore(m_regSystem, m_expSystem, file);
    store->SetSection("SYSTEM");
    store->WriteInt("TMIniSw", m_nTMIniSw);
}

// The present members are the fallbacks for missing ini keys. Both limits must be read before they
// are compared at the end.
void CdataAppParam::ReadEngineDefault()
{
    m_nForcedStart = m_defaultIni.GetInt("ENGINE", "ForcedStart", m_nForcedStart);
    m_nTimeOut = m_defaultIni.GetInt("ENGINE", "TimeOut", m_nTimeOut);
    m_nRetryTime = m_defaultIni.GetInt("ENGINE", "RetryTime", m_nRetryTime);
    m_nMultiBootMax = m_defaultIni.GetInt("ENGINE", "MultiBootMax", m_nMultiBootMax);
    m_nMultiTranMax = m_defaultIni.GetInt("ENGINE", "MultiTranMax", m_nMultiTranMax);
    // No more windows can translate than can be open. Without a document
    // limit a translation limit of its own stands.
    if (m_nMultiTranMax == -1 || (m_nMultiBootMax >= 0 && m_nMultiTranMax > m_nMultiBootMax))
        m_nMultiTranMax = m_nMultiBootMax;
}

// Besides the plain values this computes m_rcWorkArea and m_rcDefaultFrame, which ReadPlacement
// needs to judge a stored window position; it has to run before that.
void CdataAppParam::ReadFrameDefault()
{
    CutilDefaultIni& ini = m_defaultIni;
    m_nNewType = ini.GetInt("FRAME", "NewType", m_nNewType);
    m_nActiveType = ini.GetInt("FRAME", "ActiveType", m_nActiveType);
    m_nSplash = ini.GetInt("FRAME", "Splash", m_nSplash);

    const std::string face = ini.GetString("FRAME", "ToolBarFontName", "MS UI Gothic");
    const int size = ini.GetInt("FRAME", "ToolBarFontSize", 8);
    m_lfToolBar = LOGFONT();
    // The size is in points: 8 points at 96 dots per inch give 10.67, rounded to 11 and stored as
    // -11, the sign asking for character height.
    m_lfToolBar.lfHeight = -MulDiv(size, platform::screenLogPixelsY(), 72);
    m_lfToolBar.lfWeight = 400;
    m_lfToolBar.lfCharSet = 128;
    CopyFace(m_lfToolBar, face.c_str());

    m_nLeft = ini.GetInt("FRAME", "Left", m_nLeft);
    m_nTop = ini.GetInt("FRAME", "Top", m_nTop);
    m_nWidth = ini.GetInt("FRAME", "Width", m_nWidth);
    m_nHeight = ini.GetInt("FRAME", "Height", m_nHeight);

    // The desktop has no self-hiding bar of its own; a reserved strip trims.
    RECT bar;
    // The task bar rectangle is passed on only when the platform reports one; null stands for no
    // bar.
    m_rcWorkArea = TrimWorkArea(platform::desktopRect(), platform::taskBarRect(bar) ? &bar : nullptr);
    const double workW = m_rcWorkArea.right - m_rcWorkArea.left;
    const double workH = m_rcWorkArea.bottom - m_rcWorkArea.top;
    m_rcDefaultFrame.left = m_nLeft;
    m_rcDefaultFrame.top = m_nTop;
    // Left and top are pixels, but width and height are percentages of the work area. A width of
    // 80 on 1920 pixels gives 1536, so with a left of 10 the right edge is 1546.
    m_rcDefaultFrame.right = m_nLeft + truncAbs(workW * m_nWidth * 0.01);
    m_rcDefaultFrame.bottom = m_nTop + truncAbs(workH * m_nHeight * 0.01);

    m_nRestore = ini.GetInt("FRAME", "Restore", m_nRestore);
    m_nMaximize = ini.GetInt("FRAME", "Maximize", m_nMaximize);
    m_nTabFlat = ini.GetInt("FRAME", "TabFlat", m_nTabFlat);
    m_nTabTop = ini.GetInt("FRAME", "TabTop", m_nTabTop);
    m_nArrangePattern = ini.GetInt("FRAME", "ArrangePattern", m_nArrangePattern);
    // The stored sizes are pixels of a 1240 x 1028 work area.
    m_nArrangeWidthSize = ini.GetInt("FRAME", "ArrangeWidthSize", m_nArrangeWidthSize);
    // The work area must be known by now. The scaled value overwrites the ini value in the same
    // member, so from here on it is in pixels of this screen.
    m_nArrangeWidthSize = ScaleArrangeSize(m_nArrangeWidthSize, m_rcWorkArea.right - m_rcWorkArea.left, 1240);
    m_nArrangeHeightSize = ini.GetInt("FRAME", "ArrangeHeightSize", m_nArrangeHeightSize);
    m_nArrangeHeightSize = ScaleArrangeSize(m_nArrangeHeightSize, m_rcWorkArea.bottom - m_rcWorkArea.top, 1028);
    m_nPaneDockingLayoutType = ini.GetInt("Frame", "PaneDockingLayoutType", m_nPaneDockingLayoutType);
}

// With m_nRestore at 0 nothing is read and the caller's placement stays as it was. The placement
// may be null, as in an import; the other values are still read then.
void CdataAppParam::ReadFrameSettings(WINDOWPLACEMENT* placement, const char* file)
{
    if (m_nRestore == 0)
        return;
    CutilSettingStore* store = pickStore(m_regFrame, m_expFrame, file);
    store->SetSection("FRAME");
    m_nMaximize = store->GetInt("Maximize", m_nMaximize);
    m_nProgressBar = store->GetInt("ProgressBar", m_nProgressBar);
    m_nNewType = store->GetInt("NewType", m_nNewType);
    ReadPlacement(placement, store);
}

void CdataAppParam::WriteFrameSettings(const WINDOWPLACEMENT* placement, const char* file)
{
    CutilSettingStore* store = pickStore(m_regFrame, m_expFrame, file);
    store->SetSection("FRAME");
    // Comparing the pointer with the registry store tells a normal save from an export. Maximised
    // state, progress bar and tab look belong to this user's desktop and stay out of the file,
    // which gets NewType and, if given, a placement.
    if (store == &m_regFrame) {
        store->WriteInt("Maximize", m_nMaximize);
        store->WriteInt("ProgressBar", m_nProgressBar);
        store->WriteInt("TabFlat", m_nTabFlat);
        store->WriteInt("TabTop", m_nTabTop);
    }
    store->WriteInt("NewType", m_nNewType);
    WritePlacement(placement, store);
}

// The caller supplies an initialised placement, as parts missing from the stored text are left
// alone. m_rcWorkArea and m_rcDefaultFrame must already be set.
void CdataAppParam::ReadPlacement(WINDOWPLACEMENT* placement, CutilSettingStore* store)
{
    if (!placement || !store)
        return;
    const std::string text = store->GetString("Placement", "");
    if (!text.empty()) {
        scanPlacement(text, *placement);
        // A window closed while minimised or hidden comes back in normal size instead of starting
        // out of sight.
        if (placement->showCmd != SW_SHOWNORMAL && placement->showCmd != SW_SHOWMAXIMIZED)
            placement->showCmd = SW_SHOWNORMAL;
    } else {
        // Nothing stored, as on a first start or after ClearWorkspace, opens the window maximised.
        placement->showCmd = SW_SHOWMAXIMIZED;
    }
    const RECT& r = placement->rcNormalPosition;
    // One edge outside is enough to discard the whole rectangle, for instance after a change to a
    // smaller screen. With a work area up to 1920, a right edge of 1930 brings the default frame
    // back; the window is not just shifted.
    if (r.left < m_rcWorkArea.left || r.top < m_rcWorkArea.top || r.right > m_rcWorkArea.right
        || r.bottom > m_rcWorkArea.bottom)
        placement->rcNormalPosition = m_rcDefaultFrame;
}

void CdataAppParam::WritePlacement(const WINDOWPLACEMENT* placement, CutilSettingStore* store)
{
    if (!placement || !store)
        return;
    store->WriteString("Placement", placementText(*placement).str());
}

// Looks at the registry alone, and an empty text counts as no placement.
BOOL CdataAppParam::HasFramePlacement()
{
    return m_regFrame.GetString("FRAME", "Placement", "").empty() ? FALSE : TRUE;
}

// Deletes the registry sections but leaves the members in memory as they are, so a later
// WriteFrameSettings to the registry would create the FRAME values again.
void CdataAppParam::ClearWorkspace()
{
    m_regWorkspace.DeleteSection();
    m_regWorkspace.DeleteSection("WORKSPACE-ToolBarManager");
    m_regFrame.DeleteSection();
}

// The present value is the fallback, as in ReadTMIniSw.
void CdataAppParam::ReadMouseOver(const char* file)
{
    CutilSettingStore* store = pickStore(m_regOption, m_expOption, file);
    store->SetSection("OPTION");
    m_nMouseOver = store->GetInt("MouseOver", m_nMouseOver);
}

void CdataAppParam::WriteMouseOver(const char* file)
{
    CutilSettingStore* store = pickStore(m_regOption, m_expOption, file);
    store->SetSection("OPTION");
    store->WriteInt("MouseOver", m_nMouseOver);
}

// Loads BackupInterval and ExtractDefword as start values for ReadFileSettings; the library and
// help paths come from the ini alone and are not read again there.
void CdataAppParam::ReadFileDefault()
{
    CutilDefaultIni& ini = m_defaultIni;
    // The ini value is appended to the program folder, so it is a name relative to it and not a
    // full path.
    m_strTmDllPath = m_strProgramFolder + ini.GetString("DLLPATH", "TRANSMEM", m_strTmDllPath.str()).c_str();
    m_strHelpPath = ini.GetString("FILE", "HelpPath", m_strHelpPath.str());
    m_nEightBitConv = ini.GetInt("FILE", "EightBitConv", m_nEightBitConv);
    m_nBackupInterval = ini.GetInt("FILE", "BackupInterval", m_nBackupInterval);
    // Not made full against the current folder: a relative browser library
    // is looked for in the program's folder only (a library planted beside a
    // document must not be loaded).
    m_strVadIvaduzuDll = ReplacePathMacros(ini.GetString("DICT", "VadIvaduzuDll", m_strVadIvaduzuDll.str()).c_str());
    m_nExtractDefword = ini.GetInt("FILE", "ExtractDefword", m_nExtractDefword);
}

// Needs ReadFileDefault first, since missing keys keep the values it set.
void CdataAppParam::ReadFileSettings(const char* file)
{
    CutilSettingStore* store = pickStore(m_regFile, m_expFile, file);
    store->SetSection("FILE");
    m_nBackupInterval = store->GetInt("BackupInterval", m_nBackupInterval);
    m_nExtractDefword = store->GetInt("ExtractDefword", m_nExtractDefword);
}

void CdataAppParam::WriteFileSettings(const char* file)
{
    CutilSettingStore* store = pickStore(m_regFile, m_expFile, file);
    store->SetSection("FILE");
    // The user's interval, never a run-only override.
    store->WriteInt("BackupInterval", m_nBackupInterval);
    store->WriteInt("ExtractDefword", m_nExtractDefword);
}

// The defaults have members of their own, so a later read can return to them whatever the user's
// present choice is.
void CdataAppParam::ReadSharedFilesEnvDefault()
{
    m_nDefDownloadOnBoot = m_defaultIni.GetInt("SHARED_FILES_ENV", "DownloadOnBoot", 1);
    m_nDefDLOnBootShowMsg = m_defaultIni.GetInt("SHARED_FILES_ENV", "DLOnBootShowMsg", 1);
    m_nDefWriteLog = m_defaultIni.GetInt("SHARED_FILES_ENV", "WriteLog", 1);
}

void CdataAppParam::ReadSharedFilesEnv(const char* file)
{
    CutilSettingStore* store = pickStore(m_regSharedFiles, m_expSharedFiles, file);
    store->SetSection("SHARED_FILES_ENV");
    // The inner test reduces the default to 0 or 1 and the outer one the stored number, so a
    // stored 5 becomes 1. A missing key gives the ini default and not the present value.
    m_nDownloadOnBoot = store->GetInt("DownloadOnBoot", m_nDefDownloadOnBoot ? 1 : 0) ? 1 : 0;
    m_nDLOnBootShowMsg = store->GetInt("DLOnBootShowMsg", m_nDefDLOnBootShowMsg ? 1 : 0) ? 1 : 0;
    m_nWriteLog = store->GetInt("WriteLog", m_nDefWriteLog ? 1 : 0) ? 1 : 0;
}

void CdataAppParam::WriteSharedFilesEnv(const char* file)
{
    CutilSettingStore* store = pickStore(m_regSharedFiles, m_expSharedFiles, file);
    store->SetSection("SHARED_FILES_ENV");
    store->WriteInt("DownloadOnBoot", m_nDownloadOnBoot ? 1 : 0);
    store->WriteInt("DLOnBootShowMsg", m_nDLOnBootShowMsg ? 1 : 0);
    store->WriteInt("WriteLog", m_nWriteLog ? 1 : 0);
}

void CdataAppParam::ReadYougoEnv(const char* file)
{
    CutilSettingStore* store = pickStore(m_regYougo, m_expYougo, file);
    store->SetSection("YOUGO_ENV");
    // There is no ini default for this switch: a missing key means off.
    m_nLiveUpdate = store->GetInt("LiveUpdate", 0) ? 1 : 0;
}

void CdataAppParam::WriteYougoEnv(const char* file)
{
    CutilSettingStore* store = pickStore(m_regYougo, m_expYougo, file);
    store->SetSection("YOUGO_ENV");
    store->WriteInt("LiveUpdate", m_nLiveUpdate ? 1 : 0);
}

// Translates the kind into the subsection below DOC. For a kind other than 0, 1 or 2 it returns
// null, and the two history methods then leave without doing anything.
static const char* findSection(int kind)
{
    switch (kind) {
    case 0: return "EJ";
    case 1: return "JE";
    case 2: return "APP";
    }
    return nullptr;
}

// Strings are appended to history without clearing it, so the caller passes an empty list to get
// just the stored ones. mode and placement may be null when they are not wanted.
void CdataAppParam::ReadFindHistory(int kind, std::vector<CString>& history, int* mode, WINDOWPLACEMENT** placement)
{
    const char* sub = findSection(kind);
    if (!sub)
        return;
    CString section;
    section.Format("%s\\%s", "DOC", sub);
    const std::string sec = section.str();
    const int count = m_regDoc.GetInt(sec, "FindStrCount", 0);
    // Entries count from FindStr01. A missing one is added as an empty string, so the list grows
    // by the stored count in any case.
    for (int i = 1; i <= count; ++i) {
        CString name;
        name.Format("FindStr%02d", i);
        history.push_back(m_regDoc.GetString(sec, name.str(), ""));
    }
    if (mode)
        *mode = m_regDoc.GetInt(sec, "FindMode", 10);
    // Only kind 2 has a placement; for 0 and 1 the caller's pointer is not even reset, so it
    // should be set beforehand. When text is stored, the record is allocated here and belongs to
    // the caller, who must delete it.
    if (kind == 2 && placement) {
        *placement = nullptr;
        const std::string text = m_regDoc.GetString(sec, "Placement", "");
        if (!text.empty()) {
            auto* wp = new WINDOWPLACEMENT();
            // The stored text has no length, and Windows requires it to be set before the
            // placement is used.
            wp->length = sizeof(WINDOWPLACEMENT);
            scanPlacement(text, *wp);
            *placement = wp;
        }
    }
}

// Kinds and key names mirror ReadFindHistory. The data goes straight to the registry, so the find
// history takes no part in export and import.
void CdataAppParam::WriteFindHistory(int kind, const std::vector<CString>& history, short mode,
                                     const WINDOWPLACEMENT* placement)
{
    const char* sub = findSection(kind);
    if (!sub)
        return;
    CString section;
    section.Format("%s\\%s", "DOC", sub);
    const std::string sec = section.str();
    // The new count also hides leftovers: when 10 strings shrink to 4, FindStr05 and later may
    // remain but are not read.
    m_regDoc.WriteInt(sec, "FindStrCount", static_cast<int>(history.size()));
    for (size_t i = 0; i < history.size(); ++i) {
        CString name;
        name.Format("FindStr%02d", static_cast<int>(i + 1));
        m_regDoc.WriteString(sec, name.str(), history[i].str());
    }
    m_regDoc.WriteInt(sec, "FindMode", static_cast<int>(mode));
    // With a null placement the one stored earlier stays in place.
    if (kind == 2 && placement)
        m_regDoc.WriteString(sec, "Placement", placementText(*placement).str());
}

// Writes the members as they are now, including changes not yet saved to the registry. The file
// name is not tested here: pickStore takes an empty one as the registry.
void CdataAppParam::ExportSettings(const char* file)
{
    WriteFont(file);
    WriteEditor(file);
    WriteMouseOver(file);
    WriteTransRubi(file);
    WriteWebSearch(file);
    WriteTMIniSw(file);
    // No placement is passed, so the window position does not travel to another machine; of the
    // frame values the file receives NewType.
    WriteFrameSettings(nullptr, file);
    WriteSharedFilesEnv(file);
    WriteFileSettings(file);
    WriteBookmarkEnv(file);
}

// Changes the members only; the registry follows when a section is next written there.
void CdataAppParam::ImportSettings(const char* file)
{
    // Without this test the readers would take the registry store and replace unsaved changes in
    // memory with the stored values.
    if (!file || !*file)
        return;
    ReadFont(file);
    ReadEditor(file);
    ReadMouseOver(file);
    ReadTransRubi(file);
    ReadWebSearch(file);
    ReadTMIniSw(file);
    // Does nothing when m_nRestore is 0; otherwise a null placement skips the window position.
    ReadFrameSettings(nullptr, file);
    ReadSharedFilesEnv(file);
    ReadFileSettings(file);
    // A file without a category count replaces the present categories with the ini defaults, while
    // missing font or editor keys keep the present values.
    ReadBookmarkEnv(file);
}

// Takes the placement of the closing main window and writes to the registry throughout.
// Mouse-over, rubi and find history are not among the sections written here and need their own
// Write calls.
void CdataAppParam::WriteExitSections(const WINDOWPLACEMENT* placement)
{
    WriteTMIniSw(nullptr);
    // Clearing and writing exclude each other: saving the frame after a reset would bring back the
    // layout that was to be dropped. At the next start the missing placement leads to a maximised
    // window.
    if (m_nResetLayout)
        ClearWorkspace();
    else
        WriteFrameSettings(placement, nullptr);
    WriteFileSettings(nullptr);
    WriteTextRendering(nullptr);
    WriteSharedFilesEnv(nullptr);
    WriteYougoEnv(nullptr);
    WriteFont(nullptr);
    WriteEditor(nullptr);
    WriteWebSearch(nullptr);
    WriteBookmarkEnv(nullptr);
}
