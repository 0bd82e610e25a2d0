// The message library: numbered message boxes, questions and status texts
// (CmsgApi) and the trace log (CtraceApi).
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <deque>
#include <string>
#include <vector>

// Style words of CmsgApi::Display.
enum : int {
    MSGSTYLE_STATUS = 256,        // status-line text
    MSGSTYLE_STATUS_INFO = 257,
    MSGSTYLE_STATUS_WARN = 258,
    MSGSTYLE_BOX_INFO = 512,      // message boxes
    MSGSTYLE_BOX_ERROR = 513,
    MSGSTYLE_BOX_WARN = 514,
    MSGSTYLE_QUESTION = 1024,     // yes/no questions
    MSGSTYLE_QUESTION_CANCEL = 1025,
    MSGSTYLE_STATUS_CLEAR = 8192, // with number 0: clears the status line
    MSGSTYLE_STATUS_LOST = 8448,
    MSGSTYLE_STATUS_8449 = 8449,
    MSGSTYLE_FRAME_BOX_8706 = 8706,
    MSGSTYLE_FRAME_BOX_8962 = 8962,
};

// Buttons reported by GetResultCode.
enum : int { MSGRESULT_OK = 1, MSGRESULT_CANCEL = 2, MSGRESULT_YES = 6, MSGRESULT_NO = 7 };

// The number GetId gives for an engine result code it knows no message of.
constexpr int MSGID_UNKNOWN = 41199;

// Engine result codes that GetId knows (servers and the engine-access layer).
enum : int {
    ENGINE_RC_BUSY = -104,             // busy, locked by another client or not the owner
    ENGINE_RC_NO_RESULT = -103,
    ENGINE_RC_OUT_OF_MEMORY = -1000,
    ENGINE_RC_BAD_ARGUMENT = -1001,    // also: no equivalents
    ENGINE_RC_TOO_LONG = -1002,
    ENGINE_RC_TOO_COMPLEX = -1003,
    ENGINE_RC_NOT_INITIALISED = -1004,
    ENGINE_RC_NO_EQUIV = -1012,
    ENGINE_RC_CANNOT_TRANSLATE = -3000,
    ENGINE_RC_STOPPED = -3001,
    ENGINE_RC_DICT_SERVER = -4019,     // the server could not take the dictionary list
    ENGINE_RC_DICT_FIRST = -4020,      // -4020 - n: entry n of the dictionary list refused
    ENGINE_RC_DICT_LAST = -4039,
    ENGINE_RC_NO_THREAD = -4040,       // the translation thread did not start
    // The engine-access layer's own codes: the server process cannot be reached.
    ENGINE_RC_NOT_STARTED = -5001,     // the server could not be started
    ENGINE_RC_DISCONNECTED = -5002,    // the server ended or left the bus
    ENGINE_RC_NO_ANSWER = -5003,       // a call to the server timed out
};

// Message numbers of the engine result codes above.
enum : int {
    MSGID_ENGINE_BUSY = 41101,
    MSGID_ENGINE_NO_RESULT = 41102,
    MSGID_ENGINE_OUT_OF_MEMORY = 41103,
    MSGID_ENGINE_BAD_ARGUMENT = 41104,
    MSGID_ENGINE_TOO_LONG = 41105,
    MSGID_ENGINE_NOT_INITIALISED = 41106,
    MSGID_ENGINE_NO_EQUIV = 41107,
    MSGID_ENGINE_CANNOT_TRANSLATE = 41108,
    MSGID_ENGINE_STOPPED = 41109,
    MSGID_ENGINE_DICT_SERVER = 41110,
    MSGID_ENGINE_DICT_ENTRY = 41111,   // formatted with the entry's place in the list (from 1)
    MSGID_ENGINE_NO_THREAD = 41112,
    MSGID_ENGINE_NOT_STARTED = 41113,
    MSGID_ENGINE_DISCONNECTED = 41114,
    MSGID_ENGINE_NO_ANSWER = 41115,
    MSGID_ENGINE_TOO_COMPLEX = 41116,
};

// Severity levels of GetId.
enum : int { MSGLEVEL_INFO = 1, MSGLEVEL_WARNING = 2, MSGLEVEL_FATAL = 3 };

// One shown message, as recorded in the non-interactive mode.
struct DmsgRecord {
    int style = 0;
    int number = 0;       // 0 when shown by text
    CString text;         // the final text (CP932)
    int result = 0;       // the button that closed it (boxes and questions)
};

class CmsgApi {
public:
    // mainWnd receives status texts; caption is the title of the boxes.
    CmsgApi(HWND mainWnd = nullptr, const char* caption = "", const char* appName = "");
    virtual ~CmsgApi();

    int Display(int style, int number, ...);
    int Display(HWND parent, int style, int number, ...);
    int Display(int style, const char* text, ...);
    int Display(HWND parent, int style, const char* text, ...);

    int GetResultCode() const { return m_nResult; }
    // Message number and severity level (1 info, 2 warning, 3 fatal for a run) of an engine result code.
    int GetId(int resultCode, int* level) const;
    CString LoadString(int number) const;
    void SetCaption(const char* caption) { m_strCaption = caption ? caption : ""; }
    CString GetCaption() const { return m_strCaption; }
    BOOL IsServerError(int code) const;
    // While on, questions are answered "yes" without a box; each is appended to
    // "confirm.log" in the folder given as text (none when it is null or empty)
    // together with the name set by SetControlConfirmFileName.
    void ControlConfirm(int on, HWND wnd, const char* text);
    void SetControlConfirmFileName(const char* name);

    // The status text now shown (empty after a clear).
    CString GetStatusText() const { return m_strStatus; }

    // The catalog file (a program path, CP932, "\\" or "/"); null or empty goes
    // back to the search beside the program, $QUILLON_DATA_DIR, the source tree.
    static void SetCatalogFile(const char* path);

    // Receives every status text (empty: cleared) for the window it belongs to,
    // until the window layer shows it in the frame's status bar.
    using StatusHook = void (*)(HWND wnd, const char* text);
    static void SetStatusHook(StatusHook hook);

    // Non-interactive mode (tests, automation): boxes are answered from a queue
    // (default: OK/yes). Every shown message is recorded, the latest 4096 kept;
    // read the record on the thread that shows the messages.
    static void SetInteractive(bool interactive);
    static bool IsInteractive();
    static void QueueAnswer(int result);
    static const std::vector<DmsgRecord>& Recorded();
    static void ClearRecorded();

private:
    int show(HWND parent, int style, int number, const CString& text);
    int askControlled(int style, int number, const CString& text);

    HWND m_hMainWnd;
    CString m_strCaption;
    CString m_strAppName;
    CString m_strStatus;
    int m_nResult = 0;
    bool m_bControlConfirm = false;
    CString m_strConfirmDir;   // folder of the confirm log (empty: none written)
    CString m_strConfirmFile;  // the document the batch run works on
};

// A trace line headed by the level and the calling file and line:
// QUILLON_TRACE(4, "opened %s", path) (the levels are CtraceApi's).
#define QUILLON_TRACE(level, ...)                                                                                      \
    do {                                                                                                               \
        CtraceApi::TraceInfo(__FILE__, __LINE__, (level));                                                             \
        CtraceApi::TraceFile(__VA_ARGS__);                                                                             \
    } while (0)

class CtraceApi {
public:
    // Levels: 1 error, 2 warning, 4 flow, 8 detail.
    static void TraceInfo(const char* sourceFile, int line, int level);
    static void TraceFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void TraceMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // While held, this thread's lines are kept back, each with its own time,
    // and written in their order when the last hold ends, when WriteHeldLines
    // is called (a caller can write them while it waits for something else)
    // or when the user-interface thread's event loop waits for events.
    static void HoldLines(bool hold);
    static void WriteHeldLines();

    // The log file (a program path; one ending in a separator is a folder that
    // gets "trace.log"); until set, $XDG_STATE_HOME or ~/.local/state: quillon/trace.log.
    static void SetLogFile(const char* path);
    static CString GetLogFile();
    // The levels written, a bit mask of the levels above; negative goes back to
    // $QUILLON_TRACE_LEVEL, else 1 | 2 | 4.
    static void SetLevelMask(int mask);
};
