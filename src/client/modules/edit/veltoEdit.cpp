// The workbench's pair-edit pane: factories, command routing, refusal while
// translating, phrase clicks, double clicks and input-method composition.
#include "veltoEdit.h"

#include "editNCanvas.h"

#include "client/modules/cmd/cmdAttr.h"
#include "client/modules/cmd/cmdEdit.h"
#include "client/modules/cmd/cmdFind.h"
#include "bookmarkDlg.h"
#include "client/modules/cmd/cmdEditBookmark.h"
#include "client/modules/cmd/cmdHost.h"
#include "client/modules/cmd/cmdEquiv.h"
#include "client/modules/cmd/cmdTdic.h"
#include "client/modules/cmd/cmdTrm.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "client/modules/opt/optAccelDataMgr.h"
#include "client/modules/util/utilRegMessages.h"
#include "client/modules/util/utilSjis.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/docview.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgmap.h"
#include "platform/msgbox.h"
#include "bookmarkList.h"

#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Drives one pane of a source and translation pair by turning input and command ids into calls on
// six command factories. routeCommand looks an id up in kRoutes, makes the checks its Extra asks
// for, fills an argument block, runs the factory of the family and then does any follow-up
// refresh. Menus and most clicks end in the same factories. Input handlers ask IsTranslating first
// and refuse or drop the event while it is nonzero. The pane shares its model with a partner pane,
// and Activate decides which of the two leads. Family values index the array in factoryOf, so both
// must keep the same order.
enum Family { kEdit, kFind, kTrs, kAttr, kTrm, kTdic };

// What the pane adds to a routed command.
enum Extra {
    kNone,
    kEngine,          // nothing unless the engine of the direction is usable
    kAfterUndo,       // then the sentence-changed notification
    kAfterCut,        // then the bookmark pane rebuilds
    kPaste,           // the bookmark pane rebuilds when the paste lies at or before its last bookmark
    kEquivIndex,      // word 2 = the chosen equivalent
    kPosIndex,        // word 2 = the chosen part of speech
    kBookmarkNumber,  // word 2 = 0..7
    kCategory,        // word 2 = id - 36250
    kTranslate,       // engine check; remembered as the last translate command
    kTrsMode,         // remembered as the last translate command
    kDirection,       // word 2 = the direction
    kStyle,           // word 2 = the direction, word 3 = 0
    kDictLookup,      // the tab activated and the pane shown; no word, no window
    kDictRegister,    // no word, no window
    kLearn,           // engine check; m_nLearnFlag from the document's dictionary settings
    kShowTerms,       // through ShowTerms (1)
};

// Both ends of the range are included, so a single command repeats its id: {36021, 36021} covers
// one id, {36004, 36007} four.
struct Route {
    UINT first, last;
    Family family;
    Extra extra;
};

// No two ranges overlap, so the order of the rows is free. If an added range did overlap,
// findRoute would take whichever row comes first.
const Route kRoutes[] = {
    {57643, 57643, kEdit, kAfterUndo},   {57634, 57634, kEdit, kNone},        {57635, 57635, kEdit, kAfterCut},
    {57637, 57637, kEdit, kPaste},       {36050, 36050, kEdit, kPaste},       {36166, 36166, kEdit, kPaste},
    {57642, 57642, kEdit, kNone},        {36002, 36003, kEdit, kEngine},      {37000, 37000, kEdit, kEquivIndex},
    {37100, 37100, kEdit, kPosIndex},    {36125, 36125, kEdit, kLearn},      {36107, 36107, kEdit, kEngine},
    {36116, 36116, kEdit, kLearn},      {36108, 36108, kEdit, kNone},        {36041, 36041, kEdit, kNone},
    {36051, 36051, kEdit, kNone},        {36049, 36049, kEdit, kNone},        {36181, 36184, kEdit, kNone},
    {36241, 36241, kEdit, kNone},        {36229, 36236, kEdit, kBookmarkNumber}, {36250, 36280, kEdit, kCategory},
    {36225, 36225, kEdit, kShowTerms},
    {36004, 36007, kFind, kNone},        {36052, 36052, kFind, kNone},        {36211, 36211, kFind, kNone},
    {36021, 36021, kTrs, kTranslate},    {36055, 36059, kTrs, kTrsMode},      {36167, 36167, kTrs, kTrsMode},
    {36140, 36152, kTrs, kTrsMode},      {36022, 36032, kTrs, kNone},         {36153, 36154, kTrs, kNone},
    {36042, 36042, kTrs, kNone},         {36189, 36190, kTrs, kNone},         {36111, 36113, kTrs, kNone},
    {36139, 36139, kTrs, kDirection},    {36170, 36170, kTrs, kDirection},    {36171, 36171, kTrs, kStyle},
    {36179, 36180, kTrs, kDirection},    {36061, 36062, kAttr, kNone},        {36080, 36080, kAttr, kNone},
    {36063, 36069, kAttr, kNone},        {36071, 36079, kAttr, kNone},        {36199, 36199, kAttr, kNone},
    {36033, 36033, kTrm, kNone},         {36090, 36090, kTrm, kNone},         {36130, 36130, kTrm, kNone},
    {36172, 36172, kTrm, kNone},         {36034, 36034, kTdic, kDictLookup},  {36035, 36035, kTdic, kDictRegister},
};

// Names of the model's phrase types by direction (string resources 766 to
// 774); any other type is "自動判別".
struct PhraseTypeName {
    int type;
    UINT id;
    const char* utf8;
};
// A type number has a meaning only together with the direction: 8 is a kind of adjective phrase
// here and a noun phrase in the JE table, and 12 is a clause here but "do not translate" there.
// The tables therefore cannot be merged.
constexpr PhraseTypeName kPhraseNamesEJ[] = {
    {4, 766, "翻訳しない"}, {6, 767, "名詞句"},  {7, 770, "形容詞句"}, {8, 771, "後置形容詞句"},
    {9, 769, "副詞句"},     {10, 772, "前置詞句"}, {11, 768, "動詞句"}, {12, 774, "節"},
};
constexpr PhraseTypeName kPhraseNamesJE[] = {
    {8, 767, "名詞句"}, {9, 768, "動詞句"}, {10, 770, "形容詞句"}, {11, 769, "副詞句"}, {12, 766, "翻訳しない"},
};
constexpr const char* kPhraseNameOther = "自動判別";  // string 773

// The result is a CP932 string by value, so a caller that passes c_str() on must keep the string
// alive for the whole call.
std::string phraseTypeName(bool ej, int type)
{
    // A generic lambda, because the two tables are arrays of different lengths (8 and 5 entries)
    // and so of different types.
    auto find = [&](const auto& table) -> const char* {
        for (const auto& entry : table)
            if (entry.type == type)
                return entry.utf8;
        return nullptr;
    };
    const char* name = ej ? find(kPhraseNamesEJ) : find(kPhraseNamesJE);
    return platform::utf8ToCp932(name ? name : kPhraseNameOther);
}

// The box shows this many levels of nested phrases at most.
constexpr int kPhraseBoxLevels = 10;

}  // namespace

// The translate factory and the term host receive this pane before the body has set direction,
// view and parameters, so their constructors may keep the pointer but must not read those members.
CveltoEdit::CveltoEdit(int direction, CView* view, CdataAppParam* appParam)
    // Every family but the attribute batch has its command objects here.
    : m_pEditFactory(std::make_unique<CcmdEditFactory>()),
      m_pFindFactory(std::make_unique<CcmdFindFactory>()),
      m_pTrsFactory(std::make_unique<CcmdTrsFactory>(this)),
      m_pAttrFactory(std::make_unique<CcmdAttrFactory>()),
      m_pTrmFactory(std::make_unique<CcmdTrmFactory>(std::make_unique<CcmdTrmPaneHost>(this))),
      m_pTdicFactory(std::make_unique<CcmdTdicFactory>())
{
    m_nDirection = direction;
    m_pOwnerView = view;
    m_pAppParam = appParam;
}

// The explicit resets fix the order of destruction and run while the other members still exist.
// reset() clears the pointer before it deletes the object, so an IsTranslating call made from the
// translate factory's destructor finds null and returns 0.
CveltoEdit::~CveltoEdit()
{
    m_pEditFactory.reset();
    m_pFindFactory.reset();
    m_pTrsFactory.reset();
    m_pAttrFactory.reset();
    m_pTrmFactory.reset();
    m_pTdicFactory.reset();
}

// On FALSE the caller's font is left untouched.
BOOL CveltoEdit::GetDisplayFont(LOGFONT* font)
{
    CeditNCanvas* canvas = GetCanvas();
    if (!canvas || !font)
        return FALSE;
    *font = canvas->GetLogFont(0);
    return TRUE;
}

// Reads the full settings but applies only the display part; TakeEditorSettings does the same for
// the editor switches. The window passed along is the frame, or the pane itself when there is no
// frame.
void CveltoEdit::TakeDisplaySettings(const CdataAppParam& param)
{
    DeditNSettings settings;
    EditNReadSettings(param, m_pFrame, &settings);
    ApplyDisplay(settings, m_pFrame ? m_pFrame->GetSafeHwnd() : GetSafeHwnd());
}

void CveltoEdit::TakeEditorSettings(const CdataAppParam& param)
{
    DeditNSettings settings;
    EditNReadSettings(param, m_pFrame, &settings);
    ApplyEditorSwitches(settings);
}

// The document frame is asked first. Once it has handled the request its answer is final: an empty
// block returns FALSE without trying the base class. The block pointer is dereferenced here, so it
// must not be null.
BOOL CveltoEdit::SaveDefwords(std::vector<BYTE>* block)
{
    if (auto* frame = dynamic_cast<CdataDocFrame*>(m_pFrame))
        if (frame->SaveDefwordBlock(block))
            return !block->empty();
    return CdataNPairFileOwner::SaveDefwords(block);
}

// Unlike saving, a frame that does not take the block leaves it to the base class.
BOOL CveltoEdit::LoadDefwords(const BYTE* block, int length)
{
    if (auto* frame = dynamic_cast<CdataDocFrame*>(m_pFrame))
        if (frame->LoadDefwordBlock(block, length))
            return TRUE;
    return CdataNPairFileOwner::LoadDefwords(block, length);
}

CdataDocParam* CveltoEdit::GetDocParam() { return m_pAppParam && m_pFrame ? m_pAppParam->GetDocParam(m_pFrame) : nullptr; }

// The pane's own frame wins; the parent frame of the owner view is the fallback, and null is
// returned when there is neither.
CWnd* CveltoEdit::GetCommandFrame()
{
    if (m_pFrame)
        return m_pFrame;
    return m_pOwnerView ? m_pOwnerView->GetParentFrame() : nullptr;
}

CDocument* CveltoEdit::GetDocument() { return m_pOwnerView ? m_pOwnerView->GetDocument() : nullptr; }

void CveltoEdit::SetTranslatingMark(int sentence)
{
    if (CeditNDispPair* display = GetDisplay())
        display->SetTranslatingMark(sentence);
}

// The caller gets a bare pointer without a length, which is why the table size is tied to the pair
// file's at compile time. Null means the pane has no palette.
WORD* CveltoEdit::GetPaletteCodes()
{
    static_assert(EDITN_CODE_TABLE == DATAN_PAIR_PALETTE, "the pair file stores the palette's whole code table");
    CeditNPalette* palette = GetPalette();
    return palette ? palette->GetCodeTable() : nullptr;
}

namespace {
// The result points into the static table and stays valid; null means that the id is not one of
// this pane's routed commands.
const Route* findRoute(UINT id)
{
    for (const auto& r : kRoutes)
        if (id >= r.first && id <= r.last)
            return &r;
    return nullptr;
}
}  // namespace

// The array follows the order of the Family enumerators: kTrs is 2 and picks m_pTrsFactory. The
// index is not checked, so a new family needs its entry here as well.
CcmdFactory* CveltoEdit::factoryOf(int family) const
{
    const std::unique_ptr<CcmdFactory>* factories[] = {&m_pEditFactory, &m_pFindFactory, &m_pTrsFactory,
                                                       &m_pAttrFactory, &m_pTrmFactory, &m_pTdicFactory};
    return factories[family]->get();
}

// An id without a route counts as TRUE because these factories have no say in it, and the context
// menu then leaves it as it is. FALSE means the id is routed but its factory does not run it.
BOOL CveltoEdit::HasCommandObject(UINT id) const
{
    const Route* route = findRoute(id);
    if (!route)
        return TRUE;
    CcmdFactory* factory = factoryOf(route->family);
    return factory && factory->Runs(id);
}

// FALSE is returned only for an id outside kRoutes. A command that is refused, for example because
// the engine is not usable, still returns TRUE, so OnCmdMsg does not offer it to the base pane.
BOOL CveltoEdit::routeCommand(UINT id)
{
    const Route* route = findRoute(id);
    if (!route)
        return FALSE;
    CcmdFactory* factory = factoryOf(route->family);
    if (!factory || !factory->Runs(id))
        return TRUE;
    // The argument blocks live on this stack frame and arg points at one of them, so a command may
    // use them only until Execute returns. arg stays null for commands that take no argument.
    DeditNCmdArgs args;
    DcmdTdicArg tdic;
    void* arg = nullptr;
    int pasteSentence = 0;
    switch (route->extra) {
    case kEngine:
        if (!IsEngineUsable())
            return TRUE;
        break;
    case kTranslate:
        // Both checks come before the id is remembered, so a refused translation leaves the last
        // translate command unchanged.
        if (!IsEngineUsable() || IsTmSearching())
            return TRUE;
        m_nLastTrsCmd = static_cast<int>(id);
        break;
    case kTrsMode: m_nLastTrsCmd = static_cast<int>(id); break;
    case kEquivIndex: args.word[2] = static_cast<DWORD>(m_nEquivMenuIndex); arg = &args; break;
    case kPosIndex: args.word[2] = static_cast<DWORD>(m_nPosMenuIndex); arg = &args; break;
    // The id's offset in its range becomes the argument: 36229 gives 0, 36231 gives 2 and 36236
    // gives 7.
    case kBookmarkNumber: args.word[2] = id - 36229; arg = &args; break;
    case kCategory: args.word[2] = id - 36250; arg = &args; break;
    case kDirection: args.word[2] = static_cast<DWORD>(m_nDirection); arg = &args; break;
    case kStyle: args.word[2] = static_cast<DWORD>(m_nDirection); args.word[3] = 0; arg = &args; break;
    case kDictLookup:
        tdic.m_wActivateTab = 1;
        tdic.m_wShowPane = 1;
        arg = &tdic;
        break;
    case kDictRegister: arg = &tdic; break;
    case kLearn:
        if (!IsEngineUsable())
            return TRUE;
        takeLearnFlag();
        break;
    // ShowTerms makes its own checks and executes the command itself, so this case must not reach
    // the Execute below.
    case kShowTerms: ShowTerms(1); return TRUE;
    // Taken before the command runs, since the paste can move the caret.
    case kPaste: pasteSentence = GetCaretSentence(); break;
    default: break;
    }
    factory->Execute(id, arg);
    switch (route->extra) {
    case kAfterUndo: PostSentenceChanged(); break;
    case kAfterCut: RefreshBookmarkPane(); break;
    case kPaste:
        // With the last bookmark in sentence 12, a paste at sentence 5 rebuilds the list, as
        // bookmarked sentences may have shifted. With the last bookmark in sentence 3 nothing at
        // or after the paste is bookmarked and the rebuild is saved.
        if (GetLastBookmark() >= pasteSentence)
            RefreshBookmarkPane();
        break;
    default: break;
    }
    return TRUE;
}

BOOL CveltoEdit::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A non-null handler info means the framework only asks who would handle the command, so
    // nothing may be run then. Notifications other than CN_COMMAND, such as menu state updates, go
    // to the base pane.
    if (nCode == CN_COMMAND && !pHandlerInfo && routeCommand(nID))
        return TRUE;
    return CeditNEdit::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// These go through routeCommand rather than straight to the factory, so the engine checks and the
// menu index arguments apply here too.
void CveltoEdit::OnTranslate() { routeCommand(EDITN_CMD_TRANSLATE); }
void CveltoEdit::OnEquivalents() { routeCommand(EDITN_CMD_EQUIVALENTS); }
void CveltoEdit::OnChangeEquivalent() { routeCommand(EDITN_CMD_CHANGE_EQUIV); }
void CveltoEdit::OnChangePartOfSpeech() { routeCommand(EDITN_CMD_CHANGE_POS); }
void CveltoEdit::OnTrsInitState() { m_pTrsFactory->Execute(EDITN_CMD_TRS_INIT, nullptr); }
void CveltoEdit::OnTrsClearState() { m_pTrsFactory->Execute(EDITN_CMD_TRS_CLEAR, nullptr); }
// The null test matters during destruction, when the factory pointer has already been cleared.
int CveltoEdit::IsTranslating() { return m_pTrsFactory ? m_pTrsFactory->Query(0) : 0; }

// Makes this the leading pane of the pair. Exactly one of the two flags is meant to be 1, so both
// are changed together, and the model is told only when the lead really changes. A pane without a
// partner just takes the focus.
void CveltoEdit::Activate()
{
    if (m_hWnd && GetFocus() != this)
        SetFocus();
    if (m_pPartner && m_nLeading != 1) {
        m_nLeading = 1;
        m_pPartner->m_nLeading = 0;
        if (m_pModel)
            m_pModel->SetLeadingPane(this);
    }
}

BOOL CveltoEdit::IsEngineUsable() { return CcmdHost::Get()->IsEngineUsable(); }
BOOL CveltoEdit::IsTmSearching() { return CcmdHost::Get()->IsTmSearching(); }

int CveltoEdit::HasTermDictionary()
{
    CdataDocParam* param = m_pAppParam ? m_pAppParam->GetDocParam(m_pFrame) : nullptr;
    return param && param->HasYougoDict() ? 1 : 0;
}

// Works only while no lock is held and the model names this pane as its own, so the partner does
// not repeat the search. Live update shows the terms again; without it the earlier search result
// is cleared.
void CveltoEdit::UpdateTermDisplay()
{
    if (m_nLockCount > 0 || !m_pModel || m_pModel->GetPane() != static_cast<CdataNPane*>(this))
        return;
    if (m_pAppParam && m_pAppParam->m_nLiveUpdate)
        ShowTerms(0);
    else
        ClearTermSearch();
}

void CveltoEdit::PostSentenceChanged()
{
    if (m_nLockCount > 0 || !m_pView)
        return;
    // The terms are dropped at once, while the notification is only posted and is handled later.
    // Otherwise the old term marks would stay over the changed text in the meantime.
    SetTerms({});
    m_pView->PostMessage(WM_YOUGO_UPDATE_DISP_NOTIFY, 0, 0);
}

void CveltoEdit::SetTerms(const std::vector<DeditNTerm>& terms)
{
    if (CeditNDispPair* display = GetDisplay())
        display->m_terms = terms;
}

// Returns 1 when the command was run and 0 when a condition failed: a visible window, a usable
// engine and a term dictionary are all needed. The argument is narrowed to 16 bits.
int CveltoEdit::ShowTerms(int arg)
{
    if (!m_hWnd || !IsWindowVisible() || !IsEngineUsable() || !HasTermDictionary())
        return 0;
    DeditNCmdArgs args;
    args.word[0] = static_cast<WORD>(arg);
    m_pEditFactory->Execute(EDITN_CMD_SHOW_TERMS, &args);
    return 1;
}

// The flag is 1 only when the learning dictionary is in use and writable. Missing document
// parameters give 0.
void CveltoEdit::takeLearnFlag()
{
    CdataDocParam* param = m_pAppParam ? m_pAppParam->GetDocParam(m_pFrame) : nullptr;
    m_nLearnFlag = param && param->m_dictInfo.m_nUseLearnDic != 0 && param->m_dictInfo.m_nLearnDicReadOnly == 0 ? 1 : 0;
}

// Appends the text of one side, sentence by sentence from *sentence, until the collected text ends
// in a line feed or the sentence after last is reached. In the first case *sentence stays on the
// sentence that ended the line, so the caller must advance it before the next call; in the second
// it is last + 1. The buffer is grown with realloc and belongs to the caller. It can still be null
// after a return of 0 if no text was found and none was passed in.
int CveltoEdit::CollectSideText(int side, int* sentence, int last, char** buffer, int* capacity)
{
    if (side == 2 || !sentence || !buffer || !capacity || !m_pModel)
        return -1;
    // Empties a reused buffer, so that text of the previous call does not remain when nothing is
    // collected now.
    if (*buffer)
        (*buffer)[0] = '\0';
    size_t length = 0;
    const int count = m_pModel->GetSentenceCount(), lastRow = m_pModel->GetRowCount();
    // s is one ahead of the sentence being read. With *sentence at 3, s is 4 and the rows run from
    // the first row of sentence 3 to the row before sentence 4.
    for (int s = *sentence + 1; s - 1 <= last; s = *sentence + 1) {
        // The rows of sentence s - 1 and the unnumbered rows after it (for
        // s = 1 those before sentence 1).
        const int from = s <= 1 ? 1 : s - 1 > count ? lastRow : m_pModel->GetRowIndex(s - 1);
        // The last sentence has no successor to end it. With 5 sentences and *sentence at 5, s is
        // 6 and the rows run to the last row of the model.
        const int to = s > count ? lastRow : m_pModel->GetRowIndex(s) - 1;
        for (int row = from; row <= to; ++row) {
            const char* text = m_pModel->GetText(row, side, 0);
            const size_t n = text ? std::strlen(text) : 0;
            // The first empty row ends this sentence; later rows of it are not looked at.
            if (n == 0)
                break;
            // Two spare bytes are kept beyond the text. From a capacity of 0, a row of 1500 bytes
            // needs 1502, so the capacity goes to 1024 and then 2048.
            if (length + n + 2 > static_cast<size_t>(*capacity)) {
                while (length + n + 2 > static_cast<size_t>(*capacity))
                    *capacity += 1024;
                char* grown = static_cast<char*>(std::realloc(*buffer, static_cast<size_t>(*capacity) + 1));
                if (!grown)
                    return -1;
                *buffer = grown;
            }
            // Copies the terminator too, so the buffer is a complete string after every row and
            // the next row overwrites that terminator.
            std::memcpy(*buffer + length, text, n + 1);
            length += n;
        }
        if (length > 0 && (*buffer)[length - 1] == '\n')
            return 0;
        ++*sentence;
    }
    return 0;
}

// -------------------------------------------------------------------- input

void CveltoEdit::OnKeyDown(UINT vk)
{
    // While translating, Escape asks for a stop and other keys are dropped without a message; the
    // refusal is given by OnChar.
    if (IsTranslating()) {
        if (vk == VK_ESCAPE)
            m_pTrsFactory->Execute(EDITN_CMD_STOP, nullptr);
        return;
    }
    if (vk == VK_APPS && m_pDisplay) {
        const DeditNCaret& c = m_pDisplay->m_caret;
        POINT pt;
        ::GetCaretPos(&pt);
        // Opens the menu at the caret as a right click there would, with the caret's side standing
        // in for the area. The key then still goes to the base pane.
        ShowContextMenu(pt.x, pt.y, c.nSentence, c.nPos + c.nSub, c.wSide);
    }
    CeditNEdit::OnKeyDown(vk);
}

void CveltoEdit::OnChar(UINT ch)
{
    if (IsTranslating()) {
        Refuse();
        return;
    }
    CeditNEdit::OnChar(ch);
}

void CveltoEdit::OnLButtonDown(UINT flags, POINT pt)
{
    if (IsTranslating()) {
        Refuse();
        return;
    }
    // Remembers that this click changed the leading pane. Such a click neither triggers a phrase
    // command nor clears the equivalents below.
    bool activated = false;
    if (m_pPartner && m_nLeading != 1) {
        Activate();
        activated = true;
    }
    short caretSide = 0;
    // Must be read before anything moves the caret: it is compared with the clicked side further
    // down.
    GetCaretPos(nullptr, nullptr, nullptr, &caretSide);
    int sentence = 0, position = 0;
    short area = 0;
    short hit = HitTest(pt.x, pt.y, &sentence, &position, &area);
    const int second = MouseOverSetting();
    if (HasHighlight(second)) {
        int hs = 0;
        DeditNHighlight table;
        if (m_pDisplay)
            m_pDisplay->GetPhraseHighlight(&hs, &table, 0);
        int start = 0;
        const int hitSide = area == EDITN_AREA_SOURCE ? 0 : 1;
        // HitTest puts the caret after a character hit in its right half; the
        // phrase test wants the character itself.
        int charPos = position;
        short sub = 0, edge = 0, a2 = 0;
        int s2 = 0;
        if (m_pDisplay && hit == 1)
            m_pDisplay->HitTest(pt.x, pt.y, &s2, &charPos, &sub, &a2, &edge);
        // A click on a phrase that is already highlighted, in the highlighted sentence, is a
        // command rather than a caret click. It returns before the base handler, so no selection
        // starts from it.
        if (hit == 1 && hs > 0 && sentence == hs && !activated &&
            FindHighlightedPhrase(sentence, charPos, hitSide, &start)) {
            MoveCaret(sentence, start, hitSide);
            // When the caret came from the other side, the highlight read into table before the
            // move is put back.
            if (hitSide != caretSide)
                SetPhraseHighlight(sentence, &table, -1, 0);
            // Without Shift the equivalent is changed. With Shift an EJ pane changes the part of
            // speech; a JE pane changes the equivalent on the translation side, while on the
            // source side the click is used up without a command.
            const bool shift = (flags & MK_SHIFT) != 0;
            if (!shift)
                OnChangeEquivalent();
            else if (IsEJ())
                OnChangePartOfSpeech();
            else if (hitSide == 1)
                OnChangeEquivalent();
            return;
        }
        if (GetSelectionKind() != 0)
            m_pEditFactory->Execute(EDITN_CMD_CLEAR_EQUIV, nullptr);
    }
    // A click into a sentence with no highlight clears the equivalents. This comes before the base
    // handler, which deals with the click itself.
    if ((hit != 1 || sentence != 0) && sentence > 0 && !activated && !HasHighlight(second))
        m_pEditFactory->Execute(EDITN_CMD_CLEAR_EQUIV, nullptr);
    CeditNEdit::OnLButtonDown(flags, pt);
    if (hit >= 0 && (area == EDITN_AREA_SOURCE || area == EDITN_AREA_TRANS))
        showPhraseInfo(sentence, position, area == EDITN_AREA_SOURCE ? 0 : 1, (flags & MK_CONTROL) != 0);
    else if (GetAddressMode() != 1 && GetMsgApi())
        GetMsgApi()->Display(MSGSTYLE_STATUS, "");
}

void CveltoEdit::OnLButtonUp(UINT flags, POINT pt)
{
    if (IsTranslating())
        return;
    CeditNEdit::OnLButtonUp(flags, pt);
    // The base handler comes first because it completes the selection whose type is tested here. A
    // finished range is translated at once, subject to the checks in routeCommand.
    if (GetSelectionType() == EDITN_SEL_RANGE)
        OnTranslate();
}

// Positions count characters while the word search works on bytes, so the position is turned into
// a byte offset, widened to the word and turned back. Needs a model; an empty sentence leaves the
// selection as it was.
void CveltoEdit::SelectWordAt(int sentence, int position, int side)
{
    const char* text = m_pModel->GetText(sentence, side, 1);
    if (!text || !*text)
        return;
    const int len = static_cast<int>(std::strlen(text));
    int b = m_pModel->GetByteOffset(sentence, side, position, 1, 0);
    // A position behind the text takes the last byte: with 10 bytes, offset 10 becomes 9, so the
    // last word is selected.
    if (b >= len)
        b = len - 1;
    if (b < 0)
        return;
    int from = b, to = b + 1;
    getWordSpan(text, b, &from, &to);
    int p1 = m_pModel->GetCharIndex(sentence, side, from, 1);
    int p2 = m_pModel->GetCharIndex(sentence, side, to, 1);
    SetSelection(sentence, p1, side, sentence, p2, side, 0);
}

void CveltoEdit::OnLButtonDblClk(UINT flags, POINT pt)
{
    if (IsTranslating()) {
        Refuse();
        return;
    }
    CeditNEdit::OnLButtonDblClk(flags, pt);
    if (pt.x < GetTextLeft() || !m_pDisplay)
        return;
    int sentence = 0, position = 0;
    short sub = 0, area = 0, edge = 0;
    short hit = m_pDisplay->HitTest(pt.x, pt.y, &sentence, &position, &sub, &area, &edge);
    if (hit < 0 || sentence <= 0)
        return;
    const int side = area == EDITN_AREA_SOURCE ? 0 : 1;
    const int count = m_pModel->GetLength(sentence, side, 1, 0);
    // On a character the word is selected and looked up. An empty side takes the same path, though
    // SelectWordAt then selects nothing. A double click beside the text selects the whole side of
    // the sentence instead and puts the caret at its end.
    if (hit == 1 || count == 0) {
        m_nEquivFlag = 0;
        SelectWordAt(sentence, position, side);
        OnEquivalents();
        DcmdTdicArg args;  // activate tab 0, show pane 0, no word, no window
        // Run directly, because routeCommand would set both the tab and the pane flag to 1 and so
        // open the pane on every double click.
        m_pTdicFactory->Execute(EDITN_CMD_DICT_LOOKUP, &args);
        // Comes last, so that the focus returns to this pane if one of the look-ups has taken it.
        Activate();
    } else if (area == EDITN_AREA_SOURCE || area == EDITN_AREA_TRANS) {
        SetSelection(sentence, 0, side, sentence, count, side, 0);
        MoveCaret(sentence, count, side);
        if (GetMsgApi())
            GetMsgApi()->Display(MSGSTYLE_STATUS, 40329);
    }
}

void CveltoEdit::OnMouseMove(UINT flags, POINT pt)
{
    if (IsTranslating())
        return;
    CeditNEdit::OnMouseMove(flags, pt);
    // The hover look-up of the word under the pointer.
    if (m_bComposing || pt.x <= GetTextLeft() || !MouseOverSetting() || (flags & MK_LBUTTON) ||
        GetSelectionKind() != 0 || IsTranslating())
        return;
    int sentence = 0, position = 0;
    short area = 0;
    // The look-up needs a hit in one of the two text areas and a visible caret; the number and
    // mark areas are passed over.
    if (HitTest(pt.x, pt.y, &sentence, &position, &area) < 0 || (area != EDITN_AREA_SOURCE && area != EDITN_AREA_TRANS) ||
        !IsCaretShown())
        return;
    DeditNCmdArgs args;
    args.word[0] = static_cast<DWORD>(area);
    args.word[2] = static_cast<DWORD>(sentence);
    args.word[3] = static_cast<DWORD>(position);
    m_pEditFactory->Execute(EDITN_CMD_HOVER, &args);
}

void CveltoEdit::OnRButtonDown(UINT flags, POINT pt)
{
    if (IsTranslating()) {
        Refuse();
        return;
    }
    CeditNEdit::OnRButtonDown(flags, pt);
    int sentence = 0, position = 0;
    short area = 0;
    if (HitTest(pt.x, pt.y, &sentence, &position, &area) < 0 || !m_pDisplay)
        return;
    const DeditNSelection& sel = m_pDisplay->m_sel;
    // A right click inside the selection keeps it, so that the menu can act on it. A selection of
    // several sentences is matched by sentence, and by side unless it spans both sides. Within one
    // sentence the end position counts as inside: with 5 to 9 selected, a click at 9 keeps the
    // selection and one at 10 clears it.
    bool keep = false;
    if (sel.wType & EDITN_SEL_MULTI)
        keep = sentence >= sel.nFirst && sentence <= sel.nLast &&
               (sel.wFirstSide != sel.wLastSide || area == sel.wFirstSide);
    else if (sel.wType)
        keep = IsActivePane() && sentence == sel.nFirst && area == sel.wFirstSide && position >= sel.nFirstPos &&
               position <= sel.nLastPos;
    if (!keep)
        ClearMarks(1);
    // The area is passed on as the side, here and in the comparisons above, so the source and
    // translation area values must equal sides 0 and 1.
    if (area == EDITN_AREA_SOURCE || area == EDITN_AREA_TRANS)
        SetCaretPos(sentence, position, 0, area, GetAddressMode(), 0);
}

void CveltoEdit::OnRButtonUp(UINT flags, POINT pt)
{
    if (IsTranslating()) {
        Refuse();
        return;
    }
    int sentence = 0, position = 0;
    short area = 0;
    if (HitTest(pt.x, pt.y, &sentence, &position, &area) < 0)
        return;
    ShowContextMenu(pt.x, pt.y, sentence, position, area);
    if (area == EDITN_AREA_MARK)
        CeditNEdit::OnRButtonUp(flags, pt);
}

// With forNew 1 this tells whether a phrase can be created, otherwise whether one exists to be
// changed or deleted. The translation side and selection kind 2 always give 0. Kinds 1 and 3 allow
// creation only, and with no such selection creation is allowed and an existing phrase is looked
// for at the caret. A negative result of the model is passed through.
short CveltoEdit::CanSetPhrase(int forNew)
{
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    GetCaretPos(&sentence, &offset, &length, &side);
    const int kind = GetSelectionKind();
    if (side == 1 || kind == 2)
        return 0;
    if (kind == 1 || kind == 3)
        return forNew == 1 ? 1 : 0;
    if (forNew == 1)
        return 1;
    int found = m_pModel ? m_pModel->GetPhrasesAt(sentence, offset + length, 0, GetAddressMode(), nullptr, nullptr) : 0;
    return static_cast<short>(found > 0 ? 1 : found);
}

// Asks the model twice, first for the count and then for the data, so the vectors are large enough
// for its writes. When the count is zero or negative the vectors are left as they were. Entries
// run from the outermost phrase to the innermost.
int CveltoEdit::phrasesAt(int sentence, int position, int side, std::vector<short>* types,
                          std::vector<short>* numbers)
{
    if (!m_pModel)
        return 0;
    // Counted first: the model writes one entry per covering phrase, however many.
    const int found = m_pModel->GetPhrasesAt(sentence, position, side, GetAddressMode(), nullptr, nullptr);
    if (found <= 0)
        return found;
    types->assign(size_t(found), 0);
    numbers->assign(size_t(found), 0);
    return m_pModel->GetPhrasesAt(sentence, position, side, GetAddressMode(), types->data(), numbers->data());
}

int CveltoEdit::GetPhraseAtCaret(int* type)
{
    int sentence = 0, offset = 0;
    short length = 0;
    GetCaretPos(&sentence, &offset, &length, nullptr);
    std::vector<short> types, numbers;
    const int found = phrasesAt(sentence, offset + length, 0, &types, &numbers);
    // The last entry is the innermost phrase. The type is written only when a phrase was found.
    if (found > 0 && type)
        *type = types[size_t(found) - 1];
    return found;
}

// Shows the innermost phrase in the status line. With Ctrl and more than one level it lists the
// levels in a message box. Outside address mode 1, or when no phrase covers the position, the
// status line is cleared so that no old phrase text stays.
void CveltoEdit::showPhraseInfo(int sentence, int position, int side, bool ctrl)
{
    CmsgApi* msg = GetMsgApi();
    if (!msg)
        return;
    if (GetAddressMode() != 1) {
        msg->Display(MSGSTYLE_STATUS, "");
        return;
    }
    std::vector<short> types, numbers;
    const int levels = std::min(phrasesAt(sentence, position, side, &types, &numbers), 100);
    if (levels <= 0) {
        msg->Display(MSGSTYLE_STATUS, "");
        return;
    }
    const bool ej = IsEJ();
    // Levels count from 1 while the vectors count from 0, so level n reads entry n - 1.
    auto level = [&](int n) { return std::make_pair(int(numbers[size_t(n) - 1]), phraseTypeName(ej, types[size_t(n) - 1])); };
    if (levels == 1 || !ctrl) {
        const auto [number, name] = level(levels);
        msg->Display(MSGSTYLE_STATUS, EDITN_MSG_PHRASE_LEVEL, number, levels, name.c_str(), "");
        return;
    }
    // From the innermost level outwards, then the sentence and its side.
    CString text;
    if (levels > kPhraseBoxLevels)
        text = platform::utf8ToCp932("レベル10以上は表示できません。\n").c_str();
    const CString line = msg->LoadString(EDITN_MSG_PHRASE_LEVEL);
    // Stops after ten levels: with 13 levels it lists 13 down to 4, with 4 levels it lists 4 down
    // to 1.
    for (int n = levels; n > levels - kPhraseBoxLevels && n >= 1; --n) {
        const auto [number, name] = level(n);
        text.AppendFormat(line.GetString(), number, n, name.c_str(), "\n");
    }
    text.AppendFormat(msg->LoadString(EDITN_MSG_PHRASE_SENTENCE).GetString(), sentence);
    text += platform::utf8ToCp932(side == 0 ? "原文側" : "訳文側").c_str();
    msg->Display(m_pFrame ? m_pFrame->GetSafeHwnd() : GetSafeHwnd(), MSGSTYLE_BOX_ERROR, "%s", text.GetString());
}

// Takes the phrase from the selection, or from the caret when nothing is selected, and returns the
// model's result. -1 is also returned when the range is not acceptable, after the status line has
// been cleared. Shift held down makes the phrase a linked one.
short CveltoEdit::AddPhrase(int type)
{
    const int linked = GetKeyState(VK_SHIFT) < 0 ? 1 : 0;
    int s1 = 0, p1 = 0, s2 = 0, p2 = 0;
    short side1 = 0, side2 = 0;
    // 0xFFFF stands for a missing display. It has every bit set, the multi-sentence bit included,
    // so it is rejected on the next line.
    const WORD sel = m_pDisplay ? m_pDisplay->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2) : 0xFFFF;
    bool ok = m_pModel && !(sel & EDITN_SEL_MULTI);
    int sentence = 0, start = 0, end = -1;
    if (ok && sel == 0) {
        int offset = 0;
        short length = 0;
        GetCaretPos(&sentence, &offset, &length, &side1);
        side2 = side1;
        start = end = offset + length;
        // With only a caret, an EJ pane uses the single position under it. Otherwise the phrase
        // covers the word around the caret; the break after the word is exclusive, hence the - 1.
        if (!IsEJ()) {
            start = m_pModel->GetWordBreak(sentence, 0, end, -1, 1);
            end = m_pModel->GetWordBreak(sentence, 0, end, 1, 1) - 1;
        }
        s1 = s2 = sentence;
    } else if (ok) {
        sentence = s1;
        start = p1;
        // A selection end is exclusive and an ordinary phrase end inclusive: selecting 5 to 9
        // gives end 8. A linked phrase is handed the unreduced 9.
        end = linked ? p2 : p2 - 1;
    }
    // The range must lie in one sentence and on the source side. end >= start also turns away an
    // empty selection: 5 to 5 gives end 4.
    if (ok && s1 == s2 && sentence > 0 && end >= start && side1 == 0 && side2 == 0)
        return static_cast<short>(
            m_pModel->AddPhrase(sentence, start, end, 0, GetAddressMode(), type, linked, 1, 1));
    if (CmsgApi* msg = GetMsgApi())
        msg->Display(MSGSTYLE_STATUS_CLEAR, 0);
    return -1;
}

// Changing and deleting a phrase use the start of a non-empty selection within one sentence. A
// selection over several sentences, an empty one or a missing display falls back to the caret.
void CveltoEdit::PhraseOperationPos(int* sentence, int* position)
{
    int s1 = 0, p1 = 0, s2 = 0, p2 = 0;
    short side1 = 0, side2 = 0;
    const WORD sel = m_pDisplay ? m_pDisplay->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2) : 0xFFFF;
    if (sel != 0xFFFF && sel != 0 && !(sel & EDITN_SEL_MULTI) && s1 == s2 && p2 > p1) {
        *sentence = s1;
        *position = p1;
        return;
    }
    int offset = 0;
    short length = 0;
    GetCaretPos(sentence, &offset, &length, nullptr);
    *position = offset + length;
}

void CveltoEdit::SetPhraseType(int type)
{
    int sentence = 0, position = 0;
    PhraseOperationPos(&sentence, &position);
    if (m_pModel)
        m_pModel->SetPhraseType(sentence, position, 0, GetAddressMode(), type, 1);
}

void CveltoEdit::DeletePhrase()
{
    int sentence = 0, position = 0;
    PhraseOperationPos(&sentence, &position);
    if (m_pModel)
        m_pModel->DeletePhrase(sentence, position, 0, GetAddressMode(), 1);
}

void CveltoEdit::ShowContextMenu(int x, int y, int sentence, int, int area)
{
    EditNRegisterMenus();
    const bool ej = IsEJ();
    CMenu menu;
    if (area == EDITN_AREA_SOURCE || area == EDITN_AREA_TRANS) {
        if (!menu.LoadMenu(ej ? EDITN_MENU_EDIT_EJ : EDITN_MENU_EDIT_JE))
            return;
    } else if (area == EDITN_AREA_NUMBER) {
        if (!menu.LoadMenu(ej ? EDITN_MENU_OPTION_EJ : EDITN_MENU_OPTION_JE))
            return;
    } else
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // Done only once a menu has been loaded, so a right click in an area without a menu does not
    // change the leading pane.
    Activate();
    auto grey = [&](std::initializer_list<UINT> ids) {
        for (UINT id : ids)
            popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    };
    if (area != EDITN_AREA_NUMBER) {
        const int kind = GetSelectionKind();
        if (kind == 2)
            grey({36002, 36003, 36107, 36049});
        if (kind == 0)
            grey({57635, 57634});
        if (!m_pModel || m_pModel->GetUndoType() == 0)
            grey({57643});
        // Two groups with different conditions: the first ids create a phrase and the second
        // change or remove an existing one, so a range selection greys the second group only.
        if (CanSetPhrase(1) == 0)
            grey({36062, 36063, 36068, 36064, 36066, 36065, 36067, 36069, 36061});
        if (CanSetPhrase(0) == 0)
            grey({36071, 36073, 36078, 36074, 36076, 36075, 36077, 36079, 36072, 36080});
        // On the translation side, or with selection kind 2, the dictionary commands are offered
        // only for a phrase selection.
        if ((area == EDITN_AREA_TRANS || kind == 2) && GetSelectionType() != EDITN_SEL_PHRASE)
            grey({36034, 36035});
    }
    // An item whose command has no command object here stays grey.
    for (UINT id : popup->CommandIds())
        if (!HasCommandObject(id))
            popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    CoptAccelDataMgr* accel = CcmdHost::Get()->GetAccelDataMgr();
    if (accel && accel->IsInitialized())
        accel->UpdateMenuText(popup, TRUE);
    // The menu wants screen coordinates while x and y are relative to the pane. Without a widget
    // they are used as they are.
    QPoint screen = widget() ? widget()->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    const int before = GetCaretSentence();
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, instead
    // of sending a command. The command therefore runs below, after the caret has been placed.
    UINT chosen = popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x(), screen.y(), this);
    // A menu opened on a sentence number moves the caret to that sentence first, so that the
    // command applies there. A dismissed menu leaves the caret alone.
    if (area == EDITN_AREA_NUMBER && chosen && sentence != before)
        MoveCaret(sentence, 0, 0);
    if (chosen)
        routeCommand(chosen);
}

BOOL CveltoEdit::OnSetCursor()
{
    if (IsTranslating()) {
        if (auto* s = GetSurface())
            s->setCursorHandle(m_hcurWait);
        // TRUE says that the cursor is set, which keeps the usual one from replacing the wait
        // cursor.
        return TRUE;
    }
    return CeditNEdit::OnSetCursor();
}

void CveltoEdit::OnVScroll(UINT code, UINT pos)
{
    if (IsTranslating())
        return;
    CeditNEdit::OnVScroll(code, pos);
}

// While this flag is set, OnMouseMove skips its hover look-up.
void CveltoEdit::OnImeComposition(bool started) { m_bComposing = started ? 1 : 0; }

// ------------------------------------------------------------ find

void CveltoEdit::SetSearchStrings(const std::vector<CString>& strings)
{
    m_astrSearch.RemoveAll();
    for (const CString& s : strings)
        m_astrSearch.Add(s);
}

// size includes the terminator: 10 yields at most 9 bytes. Selection kinds other than 1 and 3 give
// an empty string.
CString CveltoEdit::GetSelectedText(int size)
{
    const int kind = GetSelectionKind();
    if ((kind != 1 && kind != 3) || !m_pDisplay || size < 1)
        return CString();
    std::string buffer(4096, '\0');
    m_pDisplay->GetSelectedText(buffer.data(), -1);
    // Cuts the buffer at the terminator first, so that its size is the length of the text when it
    // is compared with the limit.
    buffer.resize(std::strlen(buffer.c_str()));
    if (static_cast<int>(buffer.size()) > size - 1)
        buffer.resize(static_cast<size_t>(size - 1));
    return CString(buffer.c_str());
}

void CveltoEdit::SetFocusToView()
{
    if (m_pOwnerView)
        m_pOwnerView->SetFocus();
}

CengineAccessBase* CveltoEdit::GetFindEngine()
{
    // A dynamic_cast of null gives null, so a missing frame and a frame of another kind both end
    // in a null engine.
    auto* target = dynamic_cast<CcmdTargetFrame*>(GetCommandFrame());
    return target ? target->GetEngineAccess() : nullptr;
}

BOOL CveltoEdit::CanRegisterWord() { return m_pTdicFactory && m_pTdicFactory->Query(0) != 0; }

// Runs the same command as the menu, but with a word, which routeCommand never supplies. The
// argument only borrows the pointer, and the factory must exist, which CanRegisterWord tests.
void CveltoEdit::RegisterWord(const char* word)
{
    DcmdTdicArg arg;
    arg.m_pszWord = word;
    m_pTdicFactory->Execute(36035, &arg);
}

// -------------------------------------------------------------- bookmarks

namespace {

CcmdBookmarkMgr* bookmarkMgr() { return CcmdHost::Get()->GetBookmarkMgr(); }

}  // namespace

void CveltoEdit::AddBookmark(int first, int last, int set)
{
    if (!m_pModel)
        return;
    // The limit is checked only when bookmarks are set; removing them is possible at the limit
    // too. Nothing has been changed yet when the warning returns.
    if (set) {
        CcmdBookmarkMgr* mgr = bookmarkMgr();
        if (mgr && mgr->IsOverLimit(first, last)) {
            CString text;
            text.Format(platform::utf8ToCp932("これ以上ブックマークをつけることはできません。\nブックマークは%d件までです。")
                            .c_str(),
                        BOOKMARK_LIMIT);
            const std::string caption = platform::utf8ToCp932("ブックマーク追加");
            if (CWnd* frame = GetCommandFrame())
                MessageBoxA(frame->GetSafeHwnd(), text.GetString(), caption.c_str(), MB_OK | MB_ICONWARNING);
            else
                AfxMessageBox(text.GetString(), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    // The model changes first, because the pane is rebuilt afterwards and has to find the new
    // state.
    m_pModel->SetBookmarks(first, last, set != 0);
    RefreshBookmarkPane();
    SetModified();
}

void CveltoEdit::AddBookmarkAtSelection(int set)
{
    int first = 0, last = 0;
    const WORD type = GetSelectionType();
    int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
    // A selection with bit 0x20 is passed over in favour of the caret sentence. The two ends are
    // sorted, since a selection made backwards can have its first end behind its last.
    if (type != 0 && !(type & 0x20) && GetSelection(&s1, &p1, &side1, &s2, &p2, &side2)) {
        first = std::min(s1, s2);
        last = std::max(s1, s2);
    } else {
        first = last = GetCaretSentence();
    }
    if (first < 1)
        return;
    AddBookmark(first, last, set);
}

// The search starts from the caret sentence, or from the first sentence of a selection. When the
// manager returns -1, nothing scrolls and the caret stays; otherwise it goes to the start of the
// source side.
void CveltoEdit::GotoBookmark(BOOL forward)
{
    CcmdBookmarkMgr* mgr = bookmarkMgr();
    if (!mgr)
        return;
    int from = GetCaretSentence();
    const WORD type = GetSelectionType();
    int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
    if (type != 0 && !(type & 0x20) && GetSelection(&s1, &p1, &side1, &s2, &p2, &side2))
        from = std::min(s1, s2);
    const int sentence = mgr->GetNextBookmark(from, forward);
    if (sentence == -1)
        return;
    ScrollToSentence(sentence);
    MoveCaret(sentence, 0, 0);
}

// Gives the zero-based number of a numbered bookmark command, or -1 for an id outside that range.
int CveltoEdit::GetBookmarkIndex(UINT id)
{
    return id >= ID_CMD_BOOKMARK_NUMBER_FIRST && id <= ID_CMD_BOOKMARK_NUMBER_LAST
               ? static_cast<int>(id - ID_CMD_BOOKMARK_NUMBER_FIRST)
               : -1;
}

void CveltoEdit::SetBookmarkCategory(int)
{
    // The numbered bookmarks give a sentence nothing of their own: the list
    // is rebuilt and the document counts as changed.
    if (GetCaretSentence() <= 0)
        return;
    RefreshBookmarkPane();
    SetModified();
}

void CveltoEdit::EditBookmarkCategories()
{
    if (!m_pModel)
        return;
    CbookmarkCategoryDlg dlg(m_pModel, GetCommandFrame());
    // Leaving the dialog by anything but OK skips the redraw and does not mark the document as
    // changed.
    if (dlg.DoModal() != IDOK)
        return;
    Redraw(0, 1, -1, 6);
    RefreshBookmarkPane();
    if (CcmdBookmarkMgr* mgr = bookmarkMgr())
        mgr->RefreshCategories();
    // The categories are saved with the document.
    SetModified();
}

void CveltoEdit::FillCategoryMenu(CMenu* menu)
{
    if (!menu || !m_pModel)
        return;
    // Deletes position 0 each time, since the remaining items move up after every deletion.
    while (menu->GetMenuItemCount() > 0)
        menu->DeleteMenu(0, MF_BYPOSITION);
    std::vector<DdataBookmarkCategory> list;
    m_pModel->GetBookmarkCategories(list);
    // The id is the first category id plus the list index, so the menu has to be refilled when the
    // list changes, or an id would stand for another category.
    for (size_t i = 0; i < list.size(); ++i)
        menu->AppendMenu(MF_STRING, ID_CMD_BOOKMARK_CATEGORY_FIRST + i, list[i].m_strName.GetString());
}

void CveltoEdit::RefreshBookmarkSentence(int sentence)
{
    if (CcmdBookmarkMgr* mgr = bookmarkMgr())
        mgr->RefreshSentence(sentence);
}

void CveltoEdit::RefreshBookmarkPane()
{
    if (CcmdBookmarkMgr* mgr = bookmarkMgr())
        mgr->RefreshPane();
}

int CveltoEdit::GetLastBookmark()
{
    CcmdBookmarkMgr* mgr = bookmarkMgr();
    if (!mgr)
        return CeditNEdit::GetLastBookmark();
    // A negative answer becomes 0. Sentences count from 1, so 0 lies before any real paste
    // position and the paste route then skips its rebuild.
    return std::max(mgr->GetLastBookmark(), 0);
}
