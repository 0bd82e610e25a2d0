// The application folders: the system, common, home and user folders,
// the user setup data copied at start, and the path macros.
#include "dataAppParam.h"

#include "dataAppParamLocal.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdlib>

using namespace appparam;

namespace {

// Works out the application's folders at start and later puts them into texts that contain path
// macros. initPath runs the steps in a fixed order: the system folder comes from the program
// folder, the common folder from the system folder, and the home step leaves a base folder in
// m_path.m_strUserPath that initUserPath replaces with the product's own folder. That last step
// also creates missing user folders and copies setup data into them. A step that fails returns
// FALSE and ends the chain, in most cases with a text in m_strErrMsg.
bool isFolder(const CString& path)
{
    const DWORD attr = GetFileAttributesA(path.GetString());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so a missing path
    // would pass as a folder without the first test.
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const CString& path) { return GetFileAttributesA(path.GetString()) != INVALID_FILE_ATTRIBUTES; }

// An empty path stays empty; adding a backslash would turn "not known" into the root of the
// current drive. A closing slash counts as an end too.
CString withBackslash(const CString& path)
{
    if (path.IsEmpty() || path[path.GetLength() - 1] == '\\' || path[path.GetLength() - 1] == '/')
        return path;
    return path + "\\";
}

CString tempFolder()
{
    char buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathA(MAX_PATH, buffer);
    // GetTempPathA returns 0 on failure and the needed length when the buffer is too small, so
    // both cases fall back to \tmp\.
    return withBackslash(n > 0 && n < MAX_PATH ? CString(buffer) : CString("\\tmp\\"));
}

// The plain files of a folder that match the pattern, by name.
std::vector<CString> filesOf(const CString& folder, const char* pattern)
{
    // The result holds bare names without the folder, and is empty when nothing matches. The
    // folder must end in a backslash because the pattern is appended directly.
    std::vector<CString> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + pattern).GetString(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

void replaceAll(CString& text, const char* macro, const CString& folder)
{
    if (text.Find(macro) < 0)
        return;
    // The folders end in a backslash: "%SystemDir%\x" and "%SystemDir%x" give the same path.
    text.Replace((CString(macro) + "\\").GetString(), folder.GetString());
    // Handles the macros left without a backslash behind them. Run first, it would turn
    // "%SystemDir%\x" with the folder "C:\A\" into "C:\A\\x".
    text.Replace(macro, folder.GetString());
}

}  // namespace

// The order matters: initCommonPath builds on m_strSystemPath, and initUserPath needs both the
// system folders and the base folder that initHomePath leaves in m_strUserPath.
BOOL CdataAppParam::initPath()
{
    char cwd[MAX_PATH + 1] = {};
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, cwd);
    // Zero is a failure, and a value above MAX_PATH is the size the buffer would have needed, in
    // which case no path was delivered.
    if (n == 0 || n > MAX_PATH) {
        m_strErrMsg = J("作業ディレクトリが取得できませんでした。");
        return FALSE;
    }
    m_path.m_strCurrentPath = cwd;
    if (!initSystemPath())
        return FALSE;
    if (!initCommonPath())
        return FALSE;
    if (!initHomePath())
        return FALSE;
    return initUserPath();
}

// Requires the program to lie in a folder named bin and the system folder to contain ej and je;
// otherwise the start ends with the message asking for a new installation.
BOOL CdataAppParam::initSystemPath()
{
    const CString reinstall = J("環境設定に誤りがあります。\n再インストールして下さい。");
    const CString program = withBackslash(m_strProgramFolder);
    m_path.m_strSystemPath.Empty();
    // The four characters of "bin\" are cut off without regard to case: "C:\App\bin\" has 11
    // characters and leaves the first 7, "C:\App\". With another folder name the path stays empty
    // and is refused below.
    if (program.GetLength() >= 4 && program.Right(4).CompareNoCase("bin\\") == 0)
        m_path.m_strSystemPath = program.Left(program.GetLength() - 4);
    QUILLON_TRACE(4, J("システムパス名:%s\n").c_str(), platform::userPath(m_path.m_strSystemPath.GetString()).c_str());
    if (m_path.m_strSystemPath.IsEmpty()) {
        m_strErrMsg = reinstall;
        return FALSE;
    }
    const CString envName = m_strCompany + "InstallLocation";
    const char* install = std::getenv(envName.GetString());
    // An environment variable named after the company has precedence; set but empty, it counts as
    // not set.
    if (install && *install) {
        m_path.m_strInstallPath = install;
    } else {
        char full[MAX_PATH + 1] = {};
        // Without the variable, the install folder is the parent of the system folder:
        // "C:\App\..\" is resolved to "C:\".
        const DWORD len = GetFullPathNameA((m_path.m_strSystemPath + "..\\").GetString(), MAX_PATH, full, nullptr);
        if (len == 0 || len >= MAX_PATH) {
            m_strErrMsg = reinstall;
            return FALSE;
        }
        m_path.m_strInstallPath = full;
    }
    // Index 0 is ej and 1 is je, as in initUserPath. copyUserSetupData pairs system and user
    // folders by this index, so the two tables must keep the same order.
    static const char* const kSub[2] = {"ej\\", "je\\"};
    for (int dir = 0; dir < 2; ++dir) {
        const CString sub = m_path.m_strSystemPath + kSub[dir];
        if (!isFolder(sub)) {
            m_strErrMsg = reinstall;
            return FALSE;
        }
        m_path.m_strSystemSubPath[dir] = sub;
        QUILLON_TRACE(4, J("システムサブパス名:%s\n").c_str(), platform::userPath(sub.GetString()).c_str());
    }
    return TRUE;
}

BOOL CdataAppParam::initCommonPath()
{
    m_path.m_strCommonPath = m_path.m_strSystemPath + "common\\";
    QUILLON_TRACE(4, J("共通パス名:%s\n").c_str(), platform::userPath(m_path.m_strCommonPath.GetString()).c_str());
    return TRUE;
}

// Chooses between HomeDir under the company's key and UserDir under the older key. If UserDir is
// set and differs, it wins and the change is recorded; if only HomeDir is set, it is used; if
// neither is set, the path stays empty and the documents folder is taken.
BOOL CdataAppParam::initHomePath()
{
    CutilRegStore companyKey;
    companyKey.Open("HKEY_CURRENT_USER", ("Software\\" + m_strCompany).str(), "");
    CutilRegStore oldKey;
    oldKey.Open("HKEY_CURRENT_USER", "Software\\Tarvo", "");
    const CString home = companyKey.GetString("HomeDir", "");
    const CString oldHome = oldKey.GetString("UserDir", "");
    QUILLON_TRACE(4, "CdataAppParam::initHomePath() sHome=%s,sOldHome=%s\n", platform::userPath(home.GetString()).c_str(), platform::userPath(oldHome.GetString()).c_str());

    BOOL reSetup = FALSE;
    CString path;
    if (!oldHome.IsEmpty()) {
        if (!home.IsEmpty() && home == oldHome) {
            path = home;
        } else {
            path = oldHome;
            reSetup = TRUE;
        }
    } else if (!home.IsEmpty()) {
        path = home;
    }
    QUILLON_TRACE(4, "CdataAppParam::initHomePath() bReSetup=%d,m_path.m_strHomePath=%s\n", reSetup, platform::userPath(path.GetString()).c_str());

    // Also catches a stored folder that no longer exists, for instance on a drive that is gone.
    // The documents folder is asked for without creating it, and the temporary folder is the last
    // resort.
    if (path.IsEmpty() || !isFolder(path)) {
        QUILLON_TRACE(4, "%s", J("CdataAppParam::initHomePath() デフォルトのホームディレクトリの設定\n").c_str());
        char docs[MAX_PATH + 1] = {};
        path = SHGetSpecialFolderPathA(nullptr, docs, CSIDL_PERSONAL, FALSE) ? CString(docs) : tempFolder();
    }

    if (reSetup) {
        CString text;
        text.Format(J("ホームディレクトリが変更されました。\n%s").c_str(),
                    platform::userPath(path.GetString()).c_str());
        AfxMessageBox(text.GetString(), MB_OK);
        // Written after the fallback above, so the key receives the folder really used. When that
        // is the old home, both keys agree at the next start and this branch is not entered again.
        companyKey.WriteString("HomeDir", path.str());
        // Dictionary lists and remembered dialog folders point into the old home.
        CutilRegStore user;
        user.Open("HKEY_CURRENT_USER", m_strRegistryPath.str(), "");
        // Subkeys stand before their parents, since a plain registry delete refuses a key that
        // still has subkeys.
        static const char* const kKeys[] = {"DICT\\EJ\\A", "DICT\\EJ\\P", "DICT\\EJ", "DICT\\JE\\A",
                                            "DICT\\JE\\P", "DICT\\JE", "DIALOG\\AllDictIniRead",
                                            "DIALOG\\FileOpen", "DIALOG\\FileOpenIns", "DIALOG\\FileSaveAs",
                                            "DIALOG\\ToolTrsFile"};
        for (const char* key : kKeys)
            user.DeleteSection(key);
    }
    // This is just the base folder for now; initUserPath appends the company and product folders
    // to it.
    m_path.m_strUserPath = withBackslash(path);
    m_path.m_strHomePath.Empty();
    return TRUE;
}

// Ends with m_strUserPath as base, company and product kind, for example "C:\Docs\" + "Co\" +
// "Kind\". The folders are made from the top down because CreateDirectoryA creates one level at a
// time.
BOOL CdataAppParam::initUserPath()
{
    QUILLON_TRACE(4, "CdataAppParam::initUserPath() m_path.m_strHomePath=%s,m_path.m_strUserPath=%s\n",
                  platform::userPath(m_path.m_strHomePath.GetString()).c_str(), platform::userPath(m_path.m_strUserPath.GetString()).c_str());
    // This system is always of the NT family: no per-user folder below the home.
    const CString base = m_path.m_strUserPath;
    CString candidate = base + m_strCompany + "\\";
    if (!isFolder(candidate) && !CreateDirectoryA(candidate.GetString(), nullptr)) {
        // If the company folder cannot be made in the home, the temporary folder takes its place.
        // A failure here is not tested at once: the product folder below it then cannot be
        // created, and make reports that.
        candidate.Format("%s%s\\", tempFolder().GetString(), m_strCompany.GetString());
        if (!isFolder(candidate))
            CreateDirectoryA(candidate.GetString(), nullptr);
    }
    m_path.m_strUserPath = candidate + m_strProductKind + "\\";

    CString failure;
    BOOL createdUser = FALSE;
    BOOL createdDir[2] = {FALSE, FALSE};
    // Creates a missing folder unless an earlier one failed; TRUE when it was created now.
    auto make = [&](const CString& folder) -> BOOL {
        // After the first failure nothing more is created, so the message names the folder where
        // the trouble began. The path members are still filled in. An existing folder gives FALSE
        // too, which keeps "created now" apart from "was there".
        if (!failure.IsEmpty() || isFolder(folder))
            return FALSE;
        if (CreateDirectoryA(folder.GetString(), nullptr))
            return TRUE;
        failure = folder + J("\nが利用できないため起動できません。");
        return FALSE;
    };
    const CString& user = m_path.m_strUserPath;
    createdUser = make(user);
    QUILLON_TRACE(4, J("ユーザパス名:%s\n").c_str(), platform::userPath(user.GetString()).c_str());
    static const char* const kSub[2] = {"ej\\", "je\\"};
    for (int dir = 0; dir < 2; ++dir) {
        m_path.m_strUserSubPath[dir] = user + kSub[dir];
        // The result is kept for ej and je because copyUserSetupData treats new folders
        // differently; for the remaining subfolders it is not needed.
        createdDir[dir] = make(m_path.m_strUserSubPath[dir]);
        QUILLON_TRACE(4, J("ユーザサブパス名:%s\n").c_str(), platform::userPath(m_path.m_strUserSubPath[dir].GetString()).c_str());
        make(m_path.m_strUserSubPath[dir] + "style\\");
    }
    m_path.m_strUserCommonPath = user + "common\\";
    make(m_path.m_strUserCommonPath);
    QUILLON_TRACE(4, J("ユーザ共通パス名:%s\n").c_str(), platform::userPath(m_path.m_strUserCommonPath.GetString()).c_str());
    m_path.m_strUserTrmPath = user + "dic\\";
    make(m_path.m_strUserTrmPath);
    QUILLON_TRACE(4, J("ユーザー翻訳メモリパス名:%s\n").c_str(), platform::userPath(m_path.m_strUserTrmPath.GetString()).c_str());
    m_path.m_strWorkPath = user + "work\\";
    make(m_path.m_strWorkPath);
    QUILLON_TRACE(4, J("ワークパス名:%s\n").c_str(), platform::userPath(m_path.m_strWorkPath.GetString()).c_str());
    m_path.m_strNetsharePath = user + "netshare\\";
    make(m_path.m_strNetsharePath);

    const CString learn = m_path.m_strSystemPath + "learn\\";
    const std::vector<CString> learnFiles = isFolder(learn) ? filesOf(learn, "*") : std::vector<CString>();
    if (!learnFiles.empty()) {
        const CString userLearn = user + "learn\\";
        // Runs at each start, so new learn files reach existing users. The TRUE passed to
        // CopyFileA forbids overwriting, which keeps files the user already has, and a failed copy
        // does not stop the start.
        if (isFolder(userLearn) || CreateDirectoryA(userLearn.GetString(), nullptr))
            for (const CString& name : learnFiles)
                CopyFileA((learn + name).GetString(), (userLearn + name).GetString(), TRUE);
    }

    if (!failure.IsEmpty()) {
        m_strErrMsg = failure;
        return FALSE;
    }
    // A new product folder marks both directions as new, otherwise each direction counts for
    // itself.
    const BOOL created[2] = {createdUser || createdDir[0], createdUser || createdDir[1]};
    return copyUserSetupData(created);
}

// Gives ej and je their stopwords.txt. In a folder just created a failed copy is tolerated; in an
// older folder a missing file is restored, and failure to do so stops the start.
BOOL CdataAppParam::copyUserSetupData(const BOOL created[2])
{
    for (int dir = 0; dir < 2; ++dir) {
        const CString source = m_path.m_strSystemSubPath[dir] + "data\\stopwords.txt";
        const CString target = m_path.m_strUserSubPath[dir] + "stopwords.txt";
        if (created[dir]) {
            CopyFileA(source.GetString(), target.GetString(), TRUE);
        } else if (!exists(target) && !CopyFileA(source.GetString(), target.GetString(), TRUE)) {
            CString text;
            text.Format(J("%s作成エラー").c_str(), platform::userPath(target.GetString()).c_str());
            AfxMessageBox(text.GetString(), MB_OK);
            // The user has already seen the message box, so no text is left for the caller despite
            // the FALSE.
            m_strErrMsg.Empty();
            return FALSE;
        }
    }
    return TRUE;
}

// A null text gives an empty result, and text without macros comes back unchanged. Relative paths
// stay relative, on which ReadFileDefault depends for its library name.
CString CdataAppParam::ReplacePathMacros(const char* text) const
{
    CString result(text ? text : "");
    replaceAll(result, "%SystemDir%", m_path.m_strSystemPath);
    replaceAll(result, "%UserDir%", m_path.m_strUserPath);
    replaceAll(result, "%CommonDir%", m_path.m_strCommonPath);
    replaceAll(result, "%InfoDir%", m_path.m_strInfoPath);
    replaceAll(result, "%InstallDir%", m_path.m_strInstallPath);
    return result;
}

// Goes one step further than ReplacePathMacros and makes the result a full path, with relative
// names resolved against the current folder.
CString CdataAppParam::ExpandPathMacro(const char* text) const
{
    CString result = ReplacePathMacros(text);
    char full[MAX_PATH + 1] = {};
    const DWORD n = GetFullPathNameA(result.GetString(), MAX_PATH, full, nullptr);
    // On failure or a path too long for the buffer, the text with its macros replaced is returned
    // unresolved.
    if (n == 0 || n >= MAX_PATH)
        return result;
    return CString(full);
}
