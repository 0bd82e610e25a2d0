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
    // While on, questions of batch runs are answered without a box and written to the confirm file.
    void ControlConfirm(int on, HWND wnd, const char* text);
    void SetControlConfirmFileName(const char* name);

    // The status text now shown (empty after a clear).
    CString GetStatusText() const { return m_strStatus; }

    // Non-interactive mode (tests, automation): boxes are answered from a queue
    // (default: OK/yes), every shown message is recorded.
    static void SetInteractive(bool interactive);
    static bool IsInteractive();
    static void QueueAnswer(int result);
    static const std::vector<DmsgRecord>& Recorded();
    static void ClearRecorded();

private:
    int show(HWND parent, int style, int number, const CString& text);

    HWND m_hMainWnd;
    CString m_strCaption;
    CString m_strAppName;
    CString m_strStatus;
    int m_nResult = 0;
    bool m_bControlConfirm = false;
    CString m_strConfirmFile;
};

class CtraceApi {
public:
    // Levels: 1 error, 2 warning, 4 flow, 8 detail.
    static void TraceInfo(const char* sourceFile, int line, int level);
    static void TraceFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void TraceMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The log file and the levels written (a bit mask of the levels above).
    static void SetLogFile(const char* path);
    static CString GetLogFile();
    static void SetLevelMask(int mask);
};
