// The checker's glue: opening the rule database, the level, the sentence loop
// of one text with its select and replace commands to the view, and closing.
#include "grammarGcRun.h"

#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <cstring>

// Nonzero asks the run to end. The check dialog sets it, the loops test it between errors and
// sentences, and PloverCheckGc clears it at the start of each run.
int PloverCancelFlag = 0;
// The range for the view to select, as start and end positions in its own text. Both must be set
// before the select command is sent.
int PloverSelStart = 0;
int PloverSelEnd = 0;
// Points into the module's editText, so it holds only until that string next changes.
const char* PloverReplaceText = nullptr;

namespace {

constexpr int kDatabaseId = 714;
constexpr int kDatabaseCode = 2;

// The entries are matched to GcLibrary's members by position, so their order must follow the
// struct.
const GcLibrary kRealLibrary = {GcGinit,      GcGCS,      GcGmessage,          GcClose,       GcGprofile,
                                GcGdesc,      GcStatistics, GcSpellAlternatives, GcPersonalDict};
const GcLibrary* g_library = &kRealLibrary;

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// SendMessage returns only after the view has handled the command, so the globals set beforehand
// are still in place when the view reads them. Without a view or a command id, nothing is sent.
void sendCommand(UINT id)
{
    DgcModule& m = GcModule();
    if (m.view && id)
        SendMessageA(m.view, WM_COMMAND, id, 0);
}

void showText(const std::string& text, bool withCaption)
{
    const DgcModule& m = GcModule();
    MessageBoxA(m.mainWnd, text.c_str(), withCaption ? m.caption.c_str() : "", MB_OK | MB_ICONHAND);
}

// Names the rule file Ginit failed on, or gives an empty string when the index is outside the
// table or its slot is null.
std::string ruleFileName(const DgcModule& m)
{
    const int failed = m.init ? m.init->failedRuleFile : GC_NO_RULE_FILE;
    if (failed < 0 || failed >= GC_MAX_RULE_FILES || !m.init->ruleFiles[failed])
        return "";
    return m.init->ruleFiles[failed];
}

// The Ginit texts of its failures.
std::string ginitText(int result, const DgcModule& m)
{
    const std::string name = ruleFileName(m);
    char buffer[1024];
    switch (result) {
    case -12: return J("GCS は、すでに初期化されています");
    case -15: return "GCS DLL is in use\n";
    case -20:
        return "Unable to allocate RAM for GCS system's tables\n" +
               (name.empty() ? std::string() : "for " + name + ".  All user rule files may \nnot have been loaded.");
    case -21:
        std::snprintf(buffer, sizeof buffer,
                      J("%s は無効なデータベースファイルなので初期化できません。ロード済みのユーザー規則はすべて取り消されました。").c_str(),
                      m.ruleFilePath.c_str());
        return buffer;
    case -30: return "Unable to open file \n" + name;
    case -40: return "Seek error on file \n" + name;
    case -41: return "Read error on file \n" + name;
    case -54: return "Bad parameters in Ginit()\n";
    default:
        std::snprintf(buffer, sizeof buffer, J("未知の GCS 初期化エラー = %d").c_str(), result);
        return buffer;
    }
}

// Runs Ginit, with mode 1 at the start and mode 2 for a new level, and then loads the table of
// rule types. Results 0, -63 and -37 count as success, the last after a message about the user's
// rule file. Other results are shown as text and give false.
bool runGinit(int mode)
{
    DgcModule& m = GcModule();
    const int result = GcLib().Ginit(mode, m.init.get(), m.user.get());
    if (result == 0 || result == -63 || result == -37) {
        if (result == -37) {
            char buffer[600];
            std::snprintf(buffer, sizeof buffer, J("無効なユーザー規則ファイル : %s").c_str(), ruleFileName(m).c_str());
            showText(std::string(buffer) + ".  All user rule files may \nnot have been loaded.", true);
        }
        m.user->ready = 128;
        const void* table = nullptr;
        BYTE count = 0;
        const int d = GcLib().Gdesc(1, 0, 1, 0, &table, &count, 0, m.user.get());
        if (d != 0 && d != -72) {
            showText(J("Gdesc() 呼出しに失敗しました"), true);
            return false;
        }
        m.ruleTypes = table;
        m.descriptionsLoaded = true;
        return true;
    }
    showText(ginitText(result, m), true);
    return false;
}

// Checks the sentence at the current offset; 0 goes on, 4 nothing left,
// anything else ends the run.
int checkSentence()
{
    DgcModule& m = GcModule();
    if (m.text.empty() || m.remaining <= 0 || m.offset >= static_cast<int>(m.text.size()))
        return 4;
    int32_t consumed = 0;
    int result = GcLib().GCS(m.text.c_str(), m.remaining, m.flags, m.offset, &consumed, m.user.get());
    m.lastGcs = result;
    // Held to the bytes left in the text, because remaining counts one more than the text has and
    // the assign below must stay inside it.
    consumed = std::clamp<int32_t>(consumed, 0, static_cast<int32_t>(m.text.size()) - m.offset);
    consumed = GcTrimSentenceEnd(m.text.c_str() + m.offset, consumed);
    m.sentence.assign(m.text, static_cast<size_t>(m.offset), static_cast<size_t>(consumed));
    const int length = static_cast<int>(m.sentence.size());
    PloverSelStart = m.viewPos;
    PloverSelEnd = m.viewPos + length;
    sendCommand(m.selectId);
    if (length == 0) {
        // An empty sentence would never move the offset, so the run is ended here instead of
        // looping on the same place.
        m.remaining = 0;
        return 0;
    }
    m.edited = false;
    m.editText.clear();
    switch (result) {
    case 0:
    case 3:
        result = 0;
        if (m.user->errors[0])
            GcErrorLoop(!(m.flags & GC_CHECK_GRAMMAR));
        if (m.sentenceChanged) {
            const int flags = m.flags | GC_CHECK_AGAIN;
            while (m.sentenceChanged && !PloverCancelFlag) {
                // Cleared before each pass, so the loop goes on only if that pass brought another
                // edit. Each round checks the edited text from offset 0, with its terminator
                // counted in the length. Edits already made stay when a recheck fails or finds no
                // errors.
                m.sentenceChanged = false;
                int32_t again = 0;
                const int r = GcLib().GCS(m.editText.c_str(), static_cast<int>(m.editText.size()) + 1, flags, 0,
                                          &again, m.user.get());
                m.lastGcs = r;
                if ((r == 0 || r == 3) && m.user->errors[0])
                    GcErrorLoop(!(flags & GC_CHECK_GRAMMAR));
                else
                    break;
            }
        }
        break;
    case 1: result = 0; break;
    case 2:
    case -50:
    case -51:
    case -52: {
        const char* text = result == 2    ? "この文は多量のエラーを含んでいるので、処理できません。"
                           : result == -50 ? "この文はスキップします。"
                           : result == -51 ? "この文に対して文法チェックをすることができませんでした。スペルチェックのみを行ないます。"
                                           : "メモリが不足したため、この文の処理をスキップします。";
        showText(J(text), false);
        // These results concern this sentence alone: the user is told and the run goes on after
        // it.
        result = 0;
        m.edited = false;
        m.sentenceChanged = false;
        break;
    }
    default: {
        char buffer[80];
        std::snprintf(buffer, sizeof buffer, "Return code %d received from GCS()", result);
        showText(buffer, false);
        return result;
    }
    }
    // The two positions part once a sentence is edited. If 12 bytes became 15, checkedPos moves by
    // 12 in the original text and viewPos by 15, so the next selection fits the view's changed
    // text.
    m.checkedPos += length;
    m.viewPos += m.edited ? static_cast<int>(m.editText.size()) : length;
    m.remaining -= consumed;
    if (m.remaining > 0)
        m.offset += consumed;
    return result;
}

}  // namespace

DgcModule& GcModule()
{
    static DgcModule module;
    return module;
}

const GcLibrary& GcLib() { return *g_library; }

// Stores the pointer, not a copy, so the given table must live as long as it is in use. Null goes
// back to the real library.
void GcSetLibrary(const GcLibrary* library) { g_library = library ? library : &kRealLibrary; }

int GcCurrentLevelCode()
{
    const DgcModule& m = GcModule();
    return m.init ? m.init->level : 0;
}

void GcShowError(const std::string& text) { showText(text, true); }

// Handles at most one waiting message and never waits for one. Window handlers run inside this
// call, so callers test PloverCancelFlag after it.
void GcPumpMessage()
{
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Puts the edited sentence into the view. The replace command goes out while the range still
// covers the old text; only then is the range set to the new length and selected, so a second edit
// of the sentence starts from the whole new text. The two flags make checkSentence check again.
bool GcApplyEdit(const std::string& text)
{
    DgcModule& m = GcModule();
    // The whole text goes back, however long: a cut here would lose the
    // sentence's end in the document.
    m.editText = text;
    PloverReplaceText = m.editText.c_str();
    sendCommand(m.replaceId);
    PloverSelStart = m.viewPos;
    PloverSelEnd = m.viewPos + static_cast<int>(m.editText.size());
    sendCommand(m.selectId);
    m.edited = true;
    m.sentenceChanged = true;
    return true;
}

// Sets up the module and loads the rule database, giving 0 when it is loaded and -2 when a file is
// missing or Ginit fails. The blocks passed to the library hold raw pointers to the module's
// buffers and path strings, so those must not be replaced while the blocks are in use.
int PloverInitGc(HINSTANCE instance, HWND mainWnd, const char* caption, const char* commonFolder, int level,
                 UINT templateId)
{
    DgcModule& m = GcModule();
    m.templateId = templateId;
    m.instance = instance;
    m.mainWnd = mainWnd;
    m.caption = caption ? caption : "";
    m.dictPath = std::make_unique<char[]>(256);
    m.dictWord = std::make_unique<char[]>(46);
    m.dict = GcPersonalDictBlock{};
    m.dict.path = m.dictPath.get();
    m.dict.word = m.dictWord.get();
    const std::string common = commonFolder ? commonFolder : "";
    m.ruleFilePath = common + "sys\\gen3mjpa.dat";
    m.profilePath = common + "sys\\genpfjpa.dat";
    if (!exists(m.ruleFilePath) || !exists(m.profilePath))
        return -2;
    m.databaseId = kDatabaseId;
    m.databaseCode = kDatabaseCode;
    m.init = std::make_unique<GcInitBlock>();
    m.init->profilePath = m.profilePath.data();
    m.init->ruleFiles[0] = m.ruleFilePath.data();
    m.user = std::make_unique<GcUserBlock>();
    m.user->instance = instance;
    if (!runGinit(1)) {
        m.init.reset();
        m.user.reset();
        return -2;
    }
    m.databaseLoaded = true;
    PloverSetLevelGc(level);
    return 0;
}

// Runs Ginit again on the existing blocks, so it needs a completed PloverInitGc and gives 0
// without one; 1 means the level was set.
int PloverSetLevelGc(int level)
{
    DgcModule& m = GcModule();
    if (!m.init || !m.user)
        return 0;
    m.init->level = static_cast<BYTE>(GcLevelCode(level));
    m.ruleStatesChanged = false;
    return runGinit(2) ? 1 : 0;
}

// Checks the bytes from rangeStart to rangeEnd sentence by sentence. rangeStart is also taken as
// the view's position of the first byte. Returns 0 when the range is done, GC_ERR_STOPPED after a
// cancel, or the code that ended the run.
int PloverCheckGc(HWND view, UINT selectId, UINT replaceId, const char* text, int length, int rangeStart,
                  int rangeEnd, int grammar)
{
    DgcModule& m = GcModule();
    m.view = view;
    m.selectId = selectId;
    m.replaceId = replaceId;
    m.offset = 0;
    m.flags = grammar ? GC_CHECK_GRAMMAR : GC_CHECK_SPELLING;
    PloverCancelFlag = 0;
    m.checkedPos = m.viewPos = rangeStart;
    if (!m.user || !text || length < 0 || rangeStart < 0 || rangeEnd < rangeStart || rangeEnd > length)
        return GC_ERR_ALLOC;
    m.text.assign(text + rangeStart, static_cast<size_t>(rangeEnd - rangeStart));
    // One more than the bytes in the range, which is why the loop runs while more than 1 remains.
    // For 20 bytes it starts at 21; sentences of 12 and 8 bytes take it to 9 and then 1.
    m.remaining = rangeEnd - rangeStart + 1;
    m.flags |= GC_CHECK_FIRST;
    int code = GcLib().Statistics(1, m.user.get());
    if (code != 0 && code != -16)
        return code;
    code = 0;
    m.user->continuesPrevious = 0;
    while (code == 0 && m.remaining > 1) {
        GcPumpMessage();
        if (PloverCancelFlag) {
            code = GC_ERR_STOPPED;
            break;
        }
        code = checkSentence();
        m.flags &= ~GC_CHECK_FIRST;
        m.user->continuesPrevious = m.lastGcs == 0 && m.user->sentenceOpen == 0 ? 1 : 0;
    }
    if (PloverCancelFlag) {
        PloverSelStart = PloverSelEnd = 0;
        sendCommand(m.selectId);
        // A stop in the last sentence's dialog is a stop too.
        code = GC_ERR_STOPPED;
    }
    if (code == 4)
        code = 0;
    m.text.clear();
    return code;
}

// Takes the setup down in order: the descriptions and the library are closed while the user block
// they need still exists, and only then are the blocks freed. The dictionary block is reset
// because it points into the two buffers just released. A repeated call skips the library part.
int PloverTermGc()
{
    DgcModule& m = GcModule();
    if (m.user) {
        if (m.descriptionsLoaded) {
            const void* table = m.ruleTypes;
            GcLib().Gdesc(2, 0, 1, 0, &table, nullptr, 0, m.user.get());
            m.descriptionsLoaded = false;
        }
        int result = 0;
        GcLib().Close(1, nullptr, &result, m.user.get());
        m.user.reset();
    }
    m.init.reset();
    m.dictPath.reset();
    m.dictWord.reset();
    m.dict = GcPersonalDictBlock{};
    m.dictOpen = false;
    m.databaseLoaded = false;
    return 1;
}
