// The script list and the start of a script as an argument list.
#include "toolScript.h"

#include "dataAppParam.h"
#include "dataCsvLine.h"
#include "dataMLang.h"
#include "msgApi.h"
#include "nsed.h"
#include "orvikMgr.h"
#include "toolScriptFileCustomDlg.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// Keeps the list of scripts, builds the argument list that starts one, and runs file services for
// scripts. CtoolScriptManager takes its folders from the application object, and LoadScriptList
// fills m_list from the common folder and then the user's; FindScript and GetFileDialogOffer
// search that list. A CtoolScriptData collects data type, formats and arguments until
// GetCommandLine puts them together. The services work through m_pApp and share one error text, so
// it should be read before the next call replaces it.
CString extensionOf(const CString& path)
{
    const std::string p = path.str();
    const size_t slash = p.find_last_of("\\/");
    const size_t dot = p.rfind('.');
    // A dot before the last separator belongs to a folder: "a.b\run" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return CString();
    CString ext(p.substr(dot).c_str());
    ext.MakeLower();
    return ext;
}

// For argument values that are not paths; paths go through toOsPath instead.
std::string utf8(const CString& text) { return platform::fromCp932(text.GetString()).toStdString(); }

}  // namespace

// Null pointers become empty strings, and an unknown kind word gives SCRIPT_KIND_UNKNOWN.
CtoolScriptData::CtoolScriptData(LPCSTR name, LPCSTR kindWord, LPCSTR path, LPCSTR extra)
    : m_strName(name ? name : ""), m_strPath(path ? path : ""), m_strExtra(extra ? extra : ""),
      m_strKindWord(kindWord ? kindWord : "")
{
    m_nKind = KindOfWord(m_strKindWord);
}

int CtoolScriptData::KindOfWord(const CString& word)
{
    // The index is the SCRIPT_KIND_ value, so the order must match that enum. Case is ignored:
    // "output" gives 1.
    static const char* const words[] = {"Input", "Output", "Operation", "System"};
    for (int k = 0; k < 4; ++k)
        if (word.CompareNoCase(words[k]) == 0)
            return k;
    return SCRIPT_KIND_UNKNOWN;
}

// An unknown code leaves value as it was.
BOOL CtoolScriptData::GetAttribute(int code, CString& value) const
{
    switch (code) {
    case 0: value = m_strName; return TRUE;
    case 1: value = m_strPath; return TRUE;
    case 2: value = m_strKindWord; return TRUE;
    case 3: value = m_strExtra; return TRUE;
    }
    return FALSE;
}

// The type of value picks the overload: code 2 gives the number here and the word in the other
// one.
BOOL CtoolScriptData::GetAttribute(int code, int& value) const
{
    if (code != 2)
        return FALSE;
    value = m_nKind;
    return TRUE;
}

BOOL CtoolScriptData::IsHostScript(const CString& path)
{
    const CString ext = extensionOf(path);
    return ext == ".js" || ext == ".jse";
}

// VBScript and script files of several languages need a host this system
// does not have.
BOOL CtoolScriptData::IsRunnablePath(const CString& path)
{
    // Judged by the extension alone, so a path without one counts as runnable.
    const CString ext = extensionOf(path);
    return ext != ".vbs" && ext != ".vbe" && ext != ".wsf";
}

BOOL CtoolScriptData::IsRunnable() const { return IsRunnablePath(m_strPath); }

// Each switch and value is one argument of its own: a blank in a path or a
// quote in a value can neither split an argument nor add one.
std::vector<std::string> CtoolScriptData::GetCommandLine(int direction, const CString& hostFolder) const
{
    std::vector<std::string> argv;
    if (!IsRunnable())
        return argv;
    if (IsHostScript(m_strPath)) {
        CString host = hostFolder;
        // An empty folder gets no separator, which leaves the bare program name instead of a path
        // from the root.
        if (!host.IsEmpty() && host.Right(1) != "\\" && host.Right(1) != "/")
            host += "\\";
        argv.push_back(platform::toOsPath((host + kScriptHostProgram).GetString()));
    }
    // After a host this is the host's first argument; without one the script itself is the
    // program.
    argv.push_back(platform::toOsPath(m_strPath.GetString()));
    argv.push_back("/ST:1");
    argv.push_back(std::string("/PID:") + kScriptAppProgId);
    argv.push_back(std::string("/TK:") + (direction == 0 ? "EJ" : direction == 1 ? "JE" : ""));
    if (!m_strDataType.IsEmpty())
        argv.push_back("/DT:" + utf8(m_strDataType));
    static const char* const keys[2] = {"/IF:", "/OF:"};
    for (int i = 0; i < 2; ++i)
        if (!m_strFormat[i].IsEmpty())
            argv.push_back(keys[i] + utf8(m_strFormat[i]));
    // The caller's own arguments come last, in the order they were added, and are converted as
    // paths.
    for (const CString& a : m_arguments)
        argv.push_back(platform::toOsPath(a.GetString()));
    return argv;
}

// ------------------------------------------------------------------ the list

CtoolScriptManager::CtoolScriptManager(CdataAppParam* app, CmsgApi* msg) : m_pApp(app), m_pMsg(msg)
{
    if (app) {
        // Nothing is put between the path and "script", so the path has to bring its own trailing
        // separator.
        m_strCommonFolder.Format("%sscript", app->GetCommonPath().GetString());
        m_strUserFolder.Format("%sscript", app->GetUserPath().GetString());
        m_strCatalog = app->GetCommonPath() + ".\\DTD\\html.cat";
    }
}

// The common folder is read first, so FindScript prefers its entry when both lists hold the same
// name. Clearing destroys the old entries, and pointers from an earlier FindScript end with them.
BOOL CtoolScriptManager::LoadScriptList()
{
    ClearScriptList();
    readList(m_strCommonFolder);
    readList(m_strUserFolder);
    return !m_list.empty();
}

void CtoolScriptManager::readList(const CString& folder)
{
    // Windows drops the trailing dot of "script.\\": the file lies inside
    // the script folder, which on Linux needs a plain separator.
    CString path;
    path.Format("%s\\%s", folder.GetString(), "mvtr_script_list.csv");
    FILE* fp = platform::openFile(path.GetString(), "rb");
    // A folder without a list file simply adds nothing.
    if (!fp)
        return;
    CdataCsvLine record;
    long pos = 0;
    for (;;) {
        record.Clear();
        const BOOL ok = record.Read(fp, pos);
        // A read that did not move forward means there is nothing more to read; this is also what
        // ends the loop.
        if (record.m_nPos <= pos)
            break;
        pos = record.m_nPos;
        const auto& f = record.m_arrFields;
        // The position has already moved on, so a faulty, short or "#" record is skipped and
        // reading goes on with the next. The fields are name, kind word, path and an optional
        // extra value.
        if (!ok || record.m_bError || f.size() < 3 || f[0].Left(1) == "#")
            continue;
        const CString script = m_pApp ? m_pApp->ExpandPathMacro(f[2].GetString()) : f[2];
        // Entries whose script does not exist are left out, so they are never offered or found.
        if (GetFileAttributesA(script.GetString()) == INVALID_FILE_ATTRIBUTES)
            continue;
        m_list.push_back(std::make_unique<CtoolScriptData>(f[0].GetString(), f[1].GetString(), script.GetString(),
                                                           f.size() > 3 ? f[3].GetString() : ""));
    }
    std::fclose(fp);
}

// The entry stays owned by the list. Any other mode finds nothing.
const CtoolScriptData* CtoolScriptManager::FindScript(int mode, const CString& text) const
{
    if (mode != 0 && mode != 1)
        return nullptr;
    for (const auto& e : m_list)
        if ((mode == 0 ? e->m_strName : e->m_strPath) == text)
            return e.get();
    return nullptr;
}

DfileScriptOffer CtoolScriptManager::GetFileDialogOffer(BOOL output) const
{
    DfileScriptOffer offer;
    const int kind = output ? SCRIPT_KIND_OUTPUT : SCRIPT_KIND_INPUT;
    for (const auto& e : m_list)
        if (e->m_nKind == kind)
            offer.scripts.push_back({e->m_strName, e->m_strPath});
    // Found by name alone, whatever its kind word says.
    if (const CtoolScriptData* filter = FindScript(0, J(output ? "後処理フィルタ" : "前処理フィルタ").c_str()))
        offer.filterScript = filter->m_strPath;
    return offer;
}

// Reads the lists anew on each call, so a changed list file takes effect at the next dialog.
DfileScriptOffer CtoolScriptManager::FileDialogOffer(CdataAppParam* app, BOOL output)
{
    CtoolScriptManager manager(app);
    manager.LoadScriptList();
    return manager.GetFileDialogOffer(output);
}

// ------------------------------------------------------------------ services

int CtoolScriptManager::RunPrePostFilter(int direction, BOOL bPre, LPCSTR source, LPCSTR destination)
{
    // Returns before anything is created. This method does not touch m_strError, so the text of an
    // earlier call stays.
    if ((direction != 0 && direction != 1) || !m_pApp)
        return 0;
    const CString folder = m_pApp->GetSystemSubPath(direction);
    std::unique_ptr<Maravel::OrvikManager> filter;
    if (direction == 0)
        filter = std::make_unique<Maravel::OrvikManagerEJ>(folder.GetString());
    else
        filter = std::make_unique<Maravel::OrvikManagerJE>(folder.GetString());
    if (!filter->Init(""))
        return 0;
    filter->SetCatalogFile(m_strCatalog.GetString());
    // 84: the seconds each post step may run before it is ended.
    const bool done = bPre ? filter->PreProcess(source, destination) : filter->PostProcess(source, destination, 84);
    return done ? 1 : 0;
}

int CtoolScriptManager::RunSed(LPCSTR script, LPCSTR input, LPCSTR output)
{
    m_strError.Empty();
    const int result = nsed(script, input, output, 0, 0);
    m_strError = nsederrmsg();
    // Keeps the low 16 bits as a signed number: 0xFFFF gives -1 and 0x10001 gives 1.
    return int(int16_t(result & 0xFFFF));
}

BOOL CtoolScriptManager::IsScriptConvertKind(LPCSTR source) const
{
    int direction = -1, sub = 0;
    // The direction and sub kind found along the way are dropped; only the main kind decides,
    // unlike in CheckFile.
    const int kind = m_pApp ? m_pApp->GetFileKind(source, &direction, &sub) : 0;
    return kind == FILEKIND_DOC || kind == FILEKIND_PDF || kind == FILEKIND_RTF;
}

// Returns -1 for a file of another kind, otherwise the converter's own result, where 0 is success.
int CtoolScriptManager::ConvertScriptDocument(LPCSTR source, LPCSTR destination)
{
    m_strError.Empty();
    if (!IsScriptConvertKind(source)) {
        m_strError = J("変換対象のファイル種別ではありません").c_str();
        return -1;
    }
    const int result = m_pApp->ConvertDocument(source, destination);
    if (result != 0)
        m_strError = m_pApp->m_strLastConvError;
    return result;
}

int CtoolScriptManager::EncodeDocument(LPCSTR source, LPCSTR destination, LPCSTR charset, BOOL toShiftJis)
{
    if (!m_pApp)
        return -1;
    const int codePage = GetCodePageOfCharset(charset);
    // The error text is written only for a negative result and not cleared before, so it says
    // something about this call only after such a result.
    const int result = m_pApp->ConvertEncoding(source, destination, codePage, toShiftJis);
    if (result < 0)
        m_strError = m_pApp->m_strLastConvError;
    return result;
}

// The results are reset before the first check, so a caller finds defined values after a failure
// too.
int CtoolScriptManager::CheckFile(LPCSTR path, int* direction, int* kind, int* codePage)
{
    *direction = -1;
    *kind = 0;
    *codePage = 0;
    if (!m_pApp)
        return -1;
    int sub = 0;
    int found = m_pApp->GetFileKind(path, direction, &sub);
    // A sub kind, when there is one, replaces the main kind in both the result and the import
    // below.
    if (sub)
        found = sub;
    if (!found) {
        m_strError = m_pMsg ? m_pMsg->LoadString(MSG_KIND_REFUSED) : CString();
        return -1;
    }
    *kind = found;
    // kind is already set here, so it is reported even when the import fails. The direction found
    // above is passed on by pointer and may be changed.
    if (!m_pApp->PrepareImportFile(path, found, codePage, direction)) {
        m_strError = m_pApp->m_strLastConvError;
        return -1;
    }
    return 0;
}

CString CtoolScriptManager::ScriptFileDialog(int direction, BOOL bOpen, LPCSTR path, LPCSTR title, LPCSTR filter,
                                             BOOL extractAvailable, CWnd* parent)
{
    // The folder of the path is not used: the dialog starts where the last
    // script dialog of its kind was left.
    const std::string p = path ? path : "";
    const size_t slash = p.find_last_of("\\/");
    // "C:\docs\a.txt" gives the name "a.txt" and the extension "txt", without its dot.
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    CString useFilter = filter ? filter : "";
    // Only a save passes the direction on to the default filter; an open passes -1.
    if (useFilter.IsEmpty())
        useFilter = CdataAppParam::GetFileFilter(bOpen ? 57601 : 57604, bOpen ? -1 : direction);
    CtoolScriptFileCustomDlg dlg(m_pApp, direction, bOpen, ext.c_str(), name.c_str(),
                                 OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, useFilter.GetString(),
                                 extractAvailable, parent);
    if (title && *title)
        dlg.m_ofn.strTitle = title;
    // Open and save use separate sections, so each remembers its own folder.
    const char* section = bOpen ? "FileOpenOnScript" : "FileSaveAsOnScript";
    CString folder;
    if (m_pApp) {
        m_pApp->GetDialogString(section, "Dir", &folder, m_pApp->GetUserPath().GetString());
        dlg.m_ofn.strInitialDir = folder;
    }
    // Cancelling returns before anything is stored: the direction and code page of the previous
    // dialog remain, and so does the remembered folder.
    if (dlg.DoModal() != IDOK)
        return CString();
    m_nDialogDirection = dlg.m_nReported;
    m_nDialogCodePage = GetCodePageAt(dlg.m_nEncodingIndex);
    if (m_pApp)
        m_pApp->WriteDialogString(section, "Dir", dlg.GetFolderPath().GetString());
    return dlg.GetPathName();
}
