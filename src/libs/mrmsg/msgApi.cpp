// CmsgApi: numbered texts from the catalog shown as status texts, message boxes
// and questions; engine result codes mapped to their messages.
#include "msgApi.h"
#include "msgCatalog.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/msgbox.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

// Bits of a style word: the kind of display, then the variant in the low bits
// (boxes: 0 information, 1 error, 2 warning; questions: 1 adds Cancel).
// 0x2000 marks the variants shown on the window passed to Display; alone with
// neither number nor text it is the clear (the refusal notice of the editor).
constexpr int kStatusBit = 0x100;
constexpr int kBoxBit = 0x200;
constexpr int kQuestionBit = 0x400;
constexpr int kOnWindowBit = 0x2000;

// Process-wide state shared by every CmsgApi object; the mutex guards both the list of shown
// messages and the hook.
struct Record {
    std::mutex mutex;
    std::vector<DmsgRecord> shown;
    CmsgApi::StatusHook statusHook = nullptr;
};

// The function-local static is built on first call, so a message shown during static
// initialisation of another unit still finds it ready.
Record& record()
{
    static Record r;
    return r;
}

// The record keeps the latest messages only, so that a long session (progress
// texts every few rows) does not grow it without end.
constexpr size_t kRecordLimit = 4096;
// Dropping a block rather than one entry spares shifting the whole vector for each message: at
// 4096 entries the oldest 1024 go, the new one makes 3073, and the next erase is 1023 messages
// away.
constexpr size_t kRecordDrop = 1024;

void remember(int style, int number, const CString& text, int result)
{
    std::lock_guard<std::mutex> lock(record().mutex);
    auto& shown = record().shown;
    if (shown.size() >= kRecordLimit)
        shown.erase(shown.begin(), shown.begin() + kRecordDrop);
    shown.push_back(DmsgRecord{style, number, text, result});
}

// Shown for a number the catalog lacks, so that the caller's message is not lost.
CString unknownNumberText(int number)
{
    CString text;
    text.Format(platform::utf8ToCp932("メッセージ番号 %d").c_str(), number);  // UTF-8 literal, CP932 at use
    return text;
}

// Number 0 stands for no message (the clear of the status line).
CString numberedText(int style, int number, va_list args)
{
    if (number == 0)
        return CString();
    // Question styles are looked up with the second argument true. The arguments are formatted
    // only when a text is found.
    const auto t = mrmsg::catalogText(number, (style & kQuestionBit) != 0);
    return t ? CString(mrmsg::formatV(t->c_str(), args)) : unknownNumberText(number);
}

struct EngineCode {
    int code;
    int number;
    int level;
};

// Searched by GetId. The dictionary entry codes are a range and are handled before this table; a
// code in neither place gets MSGID_UNKNOWN.
constexpr EngineCode kEngineCodes[] = {
    {ENGINE_RC_BUSY, MSGID_ENGINE_BUSY, MSGLEVEL_FATAL},
    {ENGINE_RC_NO_RESULT, MSGID_ENGINE_NO_RESULT, MSGLEVEL_WARNING},
    {ENGINE_RC_OUT_OF_MEMORY, MSGID_ENGINE_OUT_OF_MEMORY, MSGLEVEL_WARNING},
    {ENGINE_RC_BAD_ARGUMENT, MSGID_ENGINE_BAD_ARGUMENT, MSGLEVEL_WARNING},
    {ENGINE_RC_TOO_LONG, MSGID_ENGINE_TOO_LONG, MSGLEVEL_WARNING},
    {ENGINE_RC_TOO_COMPLEX, MSGID_ENGINE_TOO_COMPLEX, MSGLEVEL_WARNING},
    {ENGINE_RC_NOT_INITIALISED, MSGID_ENGINE_NOT_INITIALISED, MSGLEVEL_FATAL},
    {ENGINE_RC_NO_EQUIV, MSGID_ENGINE_NO_EQUIV, MSGLEVEL_INFO},
    {ENGINE_RC_CANNOT_TRANSLATE, MSGID_ENGINE_CANNOT_TRANSLATE, MSGLEVEL_WARNING},
    {ENGINE_RC_STOPPED, MSGID_ENGINE_STOPPED, MSGLEVEL_FATAL},
    {ENGINE_RC_DICT_SERVER, MSGID_ENGINE_DICT_SERVER, MSGLEVEL_FATAL},
    {ENGINE_RC_NO_THREAD, MSGID_ENGINE_NO_THREAD, MSGLEVEL_FATAL},
    {ENGINE_RC_NOT_STARTED, MSGID_ENGINE_NOT_STARTED, MSGLEVEL_FATAL},
    {ENGINE_RC_DISCONNECTED, MSGID_ENGINE_DISCONNECTED, MSGLEVEL_FATAL},
    {ENGINE_RC_NO_ANSWER, MSGID_ENGINE_NO_ANSWER, MSGLEVEL_FATAL},
};

// The codes are negative, so FIRST is the upper bound: -4020 down to -4039 match, while the
// neighbours -4019 and -4040 have table rows of their own.
bool isDictionaryEntryCode(int code)
{
    return code <= ENGINE_RC_DICT_FIRST && code >= ENGINE_RC_DICT_LAST;
}

CString timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return CString(buf);
}

}  // namespace

CmsgApi::CmsgApi(HWND mainWnd, const char* caption, const char* appName)
    : m_hMainWnd(mainWnd), m_strCaption(caption ? caption : ""), m_strAppName(appName ? appName : "")
{
}

CmsgApi::~CmsgApi() = default;

// A negative style is an engine result code, not a style word; its sign-extended bits would pass
// for style bits, so it goes to the text overload, which translates it. The number and its
// arguments are then ignored.
int CmsgApi::Display(int style, int number, ...)
{
    va_list args;
    va_start(args, number);
    const CString text = style >= 0 ? numberedText(style, number, args) : CString();
    va_end(args);
    return style < 0 ? Display(HWND(nullptr), style, "") : show(nullptr, style, number, text);
}

int CmsgApi::Display(HWND parent, int style, int number, ...)
{
    va_list args;
    va_start(args, number);
    const CString text = style >= 0 ? numberedText(style, number, args) : CString();
    va_end(args);
    return style < 0 ? Display(parent, style, "") : show(parent, style, number, text);
}

int CmsgApi::Display(int style, const char* text, ...)
{
    va_list args;
    va_start(args, text);
    const CString formatted(mrmsg::formatV(text ? text : "", args));
    va_end(args);
    // The finished text is passed through "%s" so that a percent sign in it is not read as a
    // format a second time.
    return Display(HWND(nullptr), style, "%s", formatted.GetString());
}

int CmsgApi::Display(HWND parent, int style, const char* text, ...)
{
    va_list args;
    va_start(args, text);
    CString formatted(mrmsg::formatV(text ? text : "", args));
    va_end(args);
    if (style >= 0)
        return show(parent, style, 0, formatted);

    // A negative style is an engine result code: show the library's message for it.
    int level = 0;
    const int number = GetId(style, &level);
    // A dictionary entry code becomes its place in the list, counted from 1: -4022 gives -4020 +
    // 4022 + 1 = 3. Other codes are passed as they are. Only this one int is supplied, so a
    // catalog text that fails the check below is replaced by the unknown-number text.
    const int argument = isDictionaryEntryCode(style) ? ENGINE_RC_DICT_FIRST - style + 1 : style;
    CString message;
    if (const auto t = mrmsg::catalogText(number); t && mrmsg::takesAtMostOneInt(t->c_str()))
        message.Format(t->c_str(), argument);
    else
        message = unknownNumberText(number);
    if (!formatted.IsEmpty()) {
        message += "\n";
        message += formatted;
    }
    const int boxStyle = level == MSGLEVEL_INFO ? MSGSTYLE_BOX_INFO
                         : level == MSGLEVEL_WARNING ? MSGSTYLE_BOX_WARN
                                                     : MSGSTYLE_BOX_ERROR;
    return show(parent, boxStyle, number, message);
}

// All Display overloads end here. The question bit is tested first, then the box bit, so a
// combined style such as 8962 (0x2302) becomes a warning box although its status bit is set. A
// style with none of the four kind bits is shown as an information box.
int CmsgApi::show(HWND parent, int style, int number, const CString& text)
{
    HWND owner = parent ? parent : m_hMainWnd;
    CString caption = m_strCaption;
    if (caption.IsEmpty())
        caption = m_strAppName.IsEmpty() ? CString(platform::appTitle()) : m_strAppName;

    if (style & kQuestionBit) {
        if (m_bControlConfirm)
            return askControlled(style, number, text);
        const UINT type = ((style & 0x0F) == 1 ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION;
        // Only questions store their button in m_nResult; boxes merely return theirs, so
        // GetResultCode keeps the last question's answer.
        m_nResult = MessageBoxA(owner, text, caption, type);
        remember(style, number, text, m_nResult);
        return m_nResult;
    }

    if ((style & kBoxBit) || !(style & (kStatusBit | kOnWindowBit))) {
        UINT type = MB_OK;
        switch ((style & kBoxBit) ? (style & 0x03) : 0) {
        case 1: type |= MB_ICONERROR; break;
        case 2:
        case 3: type |= MB_ICONWARNING; break;
        default: type |= MB_ICONINFORMATION; break;
        }
        const int result = MessageBoxA(owner, text, caption, type);
        remember(style, number, text, result);
        return result;
    }

    // Status-line texts; an empty text clears.
    m_strStatus = text;
    // The hook is copied under the lock and called after its release: the mutex is not recursive,
    // and a hook that shows a message itself would otherwise deadlock in remember.
    StatusHook hook;
    {
        std::lock_guard<std::mutex> lock(record().mutex);
        hook = record().statusHook;
    }
    if (hook)
        hook(owner, m_strStatus);
    remember(style, number, m_strStatus, 0);
    return 0;
}

// Stands in for the question box while ControlConfirm is on. The answer is yes even for questions
// with Cancel, and it is recorded whether or not the log can be written.
int CmsgApi::askControlled(int style, int number, const CString& text)
{
    m_nResult = MSGRESULT_YES;
    remember(style, number, text, m_nResult);
    if (m_strConfirmDir.IsEmpty())
        return m_nResult;
    std::string path = platform::toOsPath(m_strConfirmDir.str());
    // Adds the separator only where it is missing: both "/tmp/run" and "/tmp/run/" give
    // "/tmp/run/confirm.log".
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += "confirm.log";
    if (std::FILE* f = std::fopen(path.c_str(), "a")) {
        // One line per question: the line breaks of the question become spaces.
        std::string question = platform::cp932ToUtf8(text.str());
        for (char& c : question)
            if (c == '\r' || c == '\n')
                c = ' ';
        // Tab-separated UTF-8 fields: local time, document name, question, answer (6 for yes).
        std::fprintf(f, "%s\t%s\t%s\t%d\n", timeStamp().GetString(),
                     platform::cp932ToUtf8(m_strConfirmFile.str()).c_str(), question.c_str(), m_nResult);
        std::fclose(f);
    }
    return m_nResult;
}

int CmsgApi::GetId(int resultCode, int* level) const
{
    // These defaults stand for a code found nowhere: it is reported as fatal rather than passed
    // over.
    int number = MSGID_UNKNOWN;
    int severity = MSGLEVEL_FATAL;
    if (isDictionaryEntryCode(resultCode)) {
        number = MSGID_ENGINE_DICT_ENTRY;
        severity = MSGLEVEL_WARNING;
    } else {
        for (const auto& e : kEngineCodes) {
            if (e.code == resultCode) {
                number = e.number;
                severity = e.level;
                break;
            }
        }
    }
    // Callers that need only the number may pass null.
    if (level)
        *level = severity;
    return number;
}

// Returns the catalog text unformatted, with any placeholders still in it.
CString CmsgApi::LoadString(int number) const
{
    const auto t = mrmsg::catalogText(number);
    return t ? CString(*t) : unknownNumberText(number);
}

// Narrower than the fatal level of GetId: ENGINE_RC_BUSY and ENGINE_RC_STOPPED are fatal there but
// give FALSE here.
BOOL CmsgApi::IsServerError(int code) const
{
    switch (code) {
    case ENGINE_RC_NOT_INITIALISED:
    case ENGINE_RC_DICT_SERVER:
    case ENGINE_RC_NO_THREAD:
    case ENGINE_RC_NOT_STARTED:
    case ENGINE_RC_DISCONNECTED:
    case ENGINE_RC_NO_ANSWER:
        return TRUE;
    default:
        return FALSE;
    }
}

// Switching on keeps a document name set earlier; switching off clears both folder and name, so
// neither carries over to the next run.
void CmsgApi::ControlConfirm(int on, HWND wnd, const char* text)
{
    (void)wnd;
    m_bControlConfirm = on != 0;
    m_strConfirmDir = on && text ? text : "";
    if (!on)
        m_strConfirmFile.Empty();
}

void CmsgApi::SetControlConfirmFileName(const char* name)
{
    m_strConfirmFile = name ? name : "";
}

void CmsgApi::SetCatalogFile(const char* path)
{
    mrmsg::setCatalogFile(path && *path ? platform::toOsPath(path) : std::string());
}

// There is one hook for the whole process: a new one replaces the last, and null stops the calls.
void CmsgApi::SetStatusHook(StatusHook hook)
{
    std::lock_guard<std::mutex> lock(record().mutex);
    record().statusHook = hook;
}

void CmsgApi::SetInteractive(bool interactive)
{
    platform::setInteractive(interactive);
}

bool CmsgApi::IsInteractive()
{
    return platform::isInteractive();
}

void CmsgApi::QueueAnswer(int result)
{
    platform::queueAnswer(result);
}

// Returns the live vector, not a copy, and takes no lock. The next message shown may move or erase
// its elements, so copy what must outlast it.
const std::vector<DmsgRecord>& CmsgApi::Recorded()
{
    return record().shown;
}

// Empties the list only; the status hook stays set.
void CmsgApi::ClearRecorded()
{
    std::lock_guard<std::mutex> lock(record().mutex);
    record().shown.clear();
}
