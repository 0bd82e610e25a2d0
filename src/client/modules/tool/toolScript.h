// The script list: one entry per listed script (CtoolScriptData), the list
// read from the common and the user script folders (CtoolScriptManager), and
// the argument list by which a script is started.
#pragma once

#include "fileScriptOffer.h"
#include "platform/cstring.h"

#include <memory>
#include <string>
#include <vector>

class CdataAppParam;
class CmsgApi;
class CWnd;

enum : int {
    SCRIPT_KIND_UNKNOWN = -1,
    SCRIPT_KIND_INPUT = 0,
    SCRIPT_KIND_OUTPUT = 1,
    SCRIPT_KIND_OPERATION = 2,
    SCRIPT_KIND_SYSTEM = 3,
};

// The application object a started script is told to connect to.
inline constexpr const char* kScriptAppProgId = "Quillon.App.2";
// Our script host, staged beside the workbench.
inline constexpr const char* kScriptHostProgram = "quillonScript";
// The environment variable that carries a started script's token.
inline constexpr const char* kScriptTokenVariable = "QUILLON_SCRIPT_TOKEN";

class CtoolScriptData {
public:
    CtoolScriptData() = default;
    CtoolScriptData(LPCSTR name, LPCSTR kindWord, LPCSTR path, LPCSTR extra);

    // 0 name, 1 script path, 2 kind word, 3 extra value.
    BOOL GetAttribute(int code, CString& value) const;
    // 2 kind.
    BOOL GetAttribute(int code, int& value) const;
    const CString& GetPath() const { return m_strPath; }

    // The program and its arguments, each one argument of the new process:
    // a JavaScript file goes to the script host, a VBScript one cannot run
    // (empty list), any other file is started itself. direction 0 EJ, 1 JE,
    // any other value leaves "/TK:" empty. hostFolder holds the host program.
    std::vector<std::string> GetCommandLine(int direction, const CString& hostFolder) const;
    // Whether this system can start the script at all (VBScript cannot).
    BOOL IsRunnable() const;
    static BOOL IsRunnablePath(const CString& path);
    static BOOL IsHostScript(const CString& path);

    void SetPath(const CString& path) { m_strPath = path; }
    void SetDataType(const CString& type) { m_strDataType = type; }
    // Index 0 the input file, 1 the output file (their format tags for the
    // file commands).
    void SetFormat(int index, const CString& value)
    {
        if (index == 0 || index == 1)
            m_strFormat[index] = value;
    }
    void AddArgument(const CString& argument) { m_arguments.push_back(argument); }
    void SetShowRunning(BOOL show) { m_bShowRunning = show; }

    static int KindOfWord(const CString& word);

    CString m_strName;
    CString m_strPath;
    CString m_strExtra;
    CString m_strKindWord;
    int m_nKind = SCRIPT_KIND_UNKNOWN;
    BOOL m_bShowRunning = FALSE;
    CString m_strDataType;
    CString m_strFormat[2];
    std::vector<CString> m_arguments;
};

class CtoolScriptManager {
public:
    explicit CtoolScriptManager(CdataAppParam* app, CmsgApi* msg = nullptr);
    ~CtoolScriptManager() { ClearScriptList(); }

    BOOL LoadScriptList();
    // Mode 0 by name, 1 by script path; the first equal entry or null.
    const CtoolScriptData* FindScript(int mode, const CString& text) const;
    void ClearScriptList() { m_list.clear(); }
    const std::vector<std::unique_ptr<CtoolScriptData>>& GetList() const { return m_list; }

    // What the file dialogs offer from the list of the application's
    // script folders: the output scripts and the "後処理フィルタ" entry for
    // a save, else the input scripts and the "前処理フィルタ" entry.
    static DfileScriptOffer FileDialogOffer(CdataAppParam* app, BOOL output);
    DfileScriptOffer GetFileDialogOffer(BOOL output) const;

    // Whether the source is of a kind the document converter reads (Word, PDF, RTF).
    BOOL IsScriptConvertKind(LPCSTR source) const;
    // The services of the script tool object; each sets the error text.
    int ConvertScriptDocument(LPCSTR source, LPCSTR destination);
    int EncodeDocument(LPCSTR source, LPCSTR destination, LPCSTR charset, BOOL toShiftJis);
    int CheckFile(LPCSTR path, int* direction, int* kind, int* codePage);
    // The direction's pre- (bPre) or post-processing filter from source to
    // destination: 1 done, 0 not (a direction other than 0 or 1 does nothing).
    // The filter's own error text is not passed on.
    int RunPrePostFilter(int direction, BOOL bPre, LPCSTR source, LPCSTR destination);
    // The stream edit of input by the script file into output; nsed's result.
    int RunSed(LPCSTR script, LPCSTR input, LPCSTR output);
    CString GetErrorText() const { return m_strError; }
    // The script's open (bOpen) or save dialog; the chosen path or empty.
    // Keeps the direction and code page the user chose.
    CString ScriptFileDialog(int direction, BOOL bOpen, LPCSTR path, LPCSTR title, LPCSTR filter,
                             BOOL extractAvailable, CWnd* parent);

    CString m_strCommonFolder;
    CString m_strUserFolder;
    CString m_strCatalog;
    int m_nDialogDirection = -1;
    int m_nDialogCodePage = 0;

private:
    void readList(const CString& folder);

    std::vector<std::unique_ptr<CtoolScriptData>> m_list;
    CdataAppParam* m_pApp;
    CmsgApi* m_pMsg;
    CString m_strError;
};
