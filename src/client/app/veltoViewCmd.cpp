// The pair view's menu commands: how each id is handled (most go on to the
// active pane) and the rule that enables it, both as one table; the dynamic
// ids of the candidate-equivalent and part-of-speech popups.
#include "veltoView.h"

#include "veltoApp.h"
#include "veltoMainFrm.h"

#include "dataAppParam.h"
#include "dataDocParam.h"
#include "client/modules/data/dataNClip.h"
#include "cmdAnalyze.h"
#include "cmdEnglishCheck.h"
#include "client/modules/util/utilRegMessages.h"
#include "platform/literal.h"
#include "platform/waitcursor.h"

#include <array>

namespace {

// Yields null when the application object isn't a CveltoApp, so callers test the result before
// using it.
CveltoApp* veltoApp() { return dynamic_cast<CveltoApp*>(AfxGetApp()); }

// How a command is handled.
enum Handling {
    kForward,         // to the active pane
    kForwardEngine,   // to the pane when the engine can be used
    kForwardRun,      // as kForwardEngine, then the pane's wait cursor starts
    kForwardEnd,      // to the pane, then its wait cursor ends
    kForwardWait,     // to the pane, then the wait cursor starts
    // Shares its branches in CanRun and RunCommand with kForwardEnd; the two differ only in the
    // name used in the table.
    kStop,            // to the pane, then its wait cursor ends
    kTmFirst,         // the translation-memory library's when it claims the code
    kTdic,            // the view's dictionary factory
    kTdicRegister,    // the dictionary factory with an empty argument block
    kTdicBrowser,     // the dictionary factory, then the pane's term display
    kTool,            // the view's tool factory
    kToolV,           // the tool factory when the view has an active pane
    kFind,            // the view's find factory
    kFile,            // a file factory of its own with the file id
    kOneSide,         // one-side break and joins under the wait cursor
    kSplit,           // the splitter tracker
    // RunCommand answers FALSE for these and OnCmdMsg passes them on to CView, so the view settles
    // only whether the item is enabled.
    kNoHandler,       // update only: the main frame handles the command
    kPrint,           // the view's printing and print preview
};

// Update rules; each adds its own test to a mask of conditions.
enum Rule {
    // A kNone row has no update rule: UpdateCommand returns FALSE for it and MenuCommandIds leaves
    // its ids out, yet the command still runs.
    kNone, kUndo, kCut, kCopy, kPaste, kSelectAll, kPasteLines, kPasteSource, kFindRule, kFindNext, kFindPrevious,
    kPlain,  // the mask alone
    kTerms, kTranslateFocus, kSettings, kAssign, kStopRule, kFileRun, kPhraseNew, kPhraseEdit, kNote,
    kSourceSide, kTmSelect, kTmConfirm, kTmRegister, kBookmark, kCategory, kEnglishCheck, kAnalysis, kWebSearch,
    kTermExtract, kTmCode, kTmSearching,
};

// One row covers the ids first to last, both included. The same row drives running and enabling,
// so a changed handling also changes what CanRun tests.
struct Command {
    UINT first, last;
    Handling handling;
    Rule rule;
    // All the bits listed must be set for the item to be enabled. A mask of 0 always holds and
    // leaves the decision to the rule.
    DWORD mask;
    UINT code;  // the library's code (tm-first, TM rules) or the file id
};

// Short names for the bits that GetOuterConditions and GetConditions set. Each bit states a
// permission, so T means that the pane is not translating and P that the view is not printing.
constexpr DWORD V = VIEWC_V, P = VIEWC_P, K = VIEWC_K, T = VIEWC_T, E = VIEWC_E, R = VIEWC_R, S = VIEWC_S,
                D = VIEWC_D, N = VIEWC_N, X = VIEWC_X, A = VIEWC_A, Q = VIEWC_Q, M = VIEWC_M;
// N is left out, so an empty document doesn't by itself disable the translate commands.
constexpr DWORD kTranslate = K | V | P | E | R | S | D | T | A;
// The shared rule of the direction views' own translate commands.
constexpr DWORD kDirection = V | P | E | R | S | T;

// Ranges must not overlap, because findCommand takes the first row that matches. A row whose rule
// reads the pane needs V in its mask, since the rule's test uses the pane without checking it. The
// code may differ from the id: 36004 is offered to the library as 57636 and 36005 as 36160.
const Command kCommands[] = {
    {57643, 57643, kTmFirst, kUndo, K | V | P | T, 57643},
    {57635, 57635, kTmFirst, kCut, K | V | P | T, 57635},
    {57634, 57634, kTmFirst, kCopy, V | P | T, 57634},
    {57637, 57637, kTmFirst, kPaste, K | V | P | T, 57637},
    {57642, 57642, kTmFirst, kSelectAll, K | V | P | T, 57642},
    {36050, 36050, kForward, kPasteLines, K | V | P | T, 0},
    {36166, 36166, kForward, kPasteSource, K | V | P | T, 0},
    {36004, 36004, kTmFirst, kFindRule, K | V | P | T | X, 57636},
    {36005, 36005, kTmFirst, kFindNext, K | V | P | T | X, 36160},
    {36006, 36006, kForward, kFindPrevious, K | V | P | T | X, 0},
    {36007, 36007, kForward, kPlain, K | V | P | T | X, 0},
    {36002, 36003, kForwardEngine, kPlain, E | K | V | P | T, 0},
    {36125, 36125, kForwardEngine, kNone, 0, 0},
    {36225, 36225, kForwardEngine, kTerms, E | K | V | P | T, 0},
    {36021, 36021, kForwardRun, kTranslateFocus, kTranslate, 0},
    {36055, 36056, kForwardRun, kTranslateFocus, kTranslate, 0},
    {36022, 36022, kStop, kStopRule, V | P | R, 0},
    {36042, 36042, kForwardEnd, kNone, 0, 0},
    {36023, 36032, kForwardEnd, kNone, 0, 0},
    {36153, 36154, kForwardEnd, kNone, 0, 0},
    {36139, 36139, kForwardWait, kFileRun, V | P | E | R | T | S | D, 0},
    {36170, 36171, kForward, kSettings, V | P | E | R | S | D | T | A, 0},
    {36179, 36179, kForward, kSettings, V | P | E | R | S | D | T | A, 0},
    {36061, 36064, kForward, kPhraseNew, K | V | P | T, 0},
    {36066, 36066, kForward, kPhraseNew, K | V | P | T, 0},
    {36068, 36068, kForward, kPhraseNew, K | V | P | T, 0},
    {36199, 36199, kForward, kPhraseNew, K | V | P | T, 0},
    {36071, 36074, kForward, kPhraseEdit, K | V | P | E | T, 0},
    {36076, 36076, kForward, kPhraseEdit, K | V | P | E | T, 0},
    {36078, 36078, kForward, kPhraseEdit, K | V | P | E | T, 0},
    {36080, 36080, kForward, kPhraseEdit, K | V | P | E | T, 0},
    {36111, 36113, kForward, kPlain, V | P | T, 0},
    {36033, 36033, kForward, kTmSelect, M | V | P | E | S | D | T, 0},
    {36090, 36090, kForward, kTmConfirm, M | V | P | E | S | D | T, 3019},
    {36130, 36130, kForward, kTmRegister, M | V | P | E | S | D | T, 0},
    {36172, 36172, kForward, kPlain, M | V | P | N | E | T | D, 0},
    {36114, 36114, kOneSide, kPlain, K | V | P | T | N, 0},
    {36197, 36198, kOneSide, kPlain, K | V | P | T | N, 0},
    {36051, 36051, kForward, kNote, K | V | P | T | X, 0},
    {36052, 36052, kForward, kSourceSide, V | X | Q | K | P | E | T, 0},
    {36181, 36184, kForward, kPlain, K | V | P | T, 0},
    {36229, 36236, kForward, kBookmark, V | P | T, 0},
    {36250, 36280, kForward, kCategory, V | P | T, 0},
    {36241, 36241, kForward, kPlain, V | P | T, 0},
    {36189, 36189, kForward, kAssign, kTranslate, 0},
    {36190, 36190, kForward, kNone, 0, 0},
    {36034, 36034, kForward, kPlain, V | P | E | T, 0},
    {36035, 36035, kTdicRegister, kPlain, V | P | E | T, 0},
    {36091, 36093, kTdic, kPlain, V | P | E | T, 0},
    {36159, 36159, kTdic, kPlain, V | P | N | E | T, 0},
    {36168, 36168, kTdicBrowser, kPlain, V | P | E | T, 0},
    {36095, 36095, kTool, kEnglishCheck, V | P | N | E | T, 0},
    {36096, 36096, kTool, kAnalysis, V | P | N | E | T, 0},
    {36097, 36098, kToolV, kSourceSide, K | V | P | X | Q | N | E | T, 0},
    {36102, 36103, kTool, kNone, 0, 0},
    {36227, 36227, kTool, kTermExtract, V | P | E | T, 0},
    {36211, 36211, kFind, kWebSearch, 0, 0},
    {36129, 36129, kFind, kPlain, K | V | P | T, 0},
    {36155, 36155, kFind, kNone, 0, 0},
    {38029, 38029, kFile, kPlain, V | P | T | N, 38030},
    {57605, 57605, kFile, kPlain, V | T, 57605},
    {57607, 57607, kPrint, kPlain, V | P | T, 0},
    {57609, 57609, kPrint, kPlain, V | P | T, 0},
    {57653, 57653, kSplit, kNone, 0, 0},
    // The translation-memory pane's commands: the main frame runs them.
    {36086, 36086, kNoHandler, kTmCode, S, 3002},
    {36087, 36087, kNoHandler, kTmCode, S, 3003},
    {36016, 36016, kNoHandler, kTmCode, S, 3048},
    {36018, 36018, kNoHandler, kTmCode, S, 3008},
    {36020, 36020, kNoHandler, kTmCode, S, 3043},
    {36047, 36047, kNoHandler, kTmCode, S, 3041},
    {36048, 36048, kNoHandler, kTmCode, S, 3042},
    {36117, 36117, kNoHandler, kPlain, S, 0},
    {36115, 36115, kNoHandler, kTmSearching, 0, 0},
    // The direction views' own commands, forwarded alike.
    {36140, 36152, kForward, kPlain, kDirection, 0},
    {36057, 36059, kForward, kPlain, kDirection, 0},
    {36167, 36167, kForward, kPlain, kDirection, 0},
    {36041, 36041, kForward, kPlain, kDirection, 0},
    {36049, 36049, kForward, kPlain, K | V | P | T, 0},
    {36065, 36065, kForward, kPhraseNew, K | V | P | T, 0},
    {36067, 36067, kForward, kPhraseNew, K | V | P | T, 0},
    {36069, 36069, kForward, kPhraseNew, K | V | P | T, 0},
    {36075, 36075, kForward, kPhraseEdit, K | V | P | E | T, 0},
    {36077, 36077, kForward, kPhraseEdit, K | V | P | E | T, 0},
    {36079, 36079, kForward, kPhraseEdit, K | V | P | E | T, 0},
};

// The commands of one direction's windows only.
struct DirectionOnly {
    UINT first, last;
    // Compared with the view's m_nDirection; on a mismatch CanRun refuses the command.
    int direction;
};
constexpr DirectionOnly kDirectionOnly[] = {
    {36057, 36058, 0}, {36167, 36167, 0}, {36041, 36041, 0}, {36065, 36065, 0}, {36067, 36067, 0},
    {36069, 36069, 0}, {36075, 36075, 0}, {36077, 36077, 0}, {36079, 36079, 0}, {36107, 36107, 0},
    {36116, 36116, 0}, {36140, 36152, 1}, {36049, 36049, 1},
};

// Returns -1 for an id that isn't tied to a direction, which CanRun reads as no restriction. For
// example, 36145 lies in 36140 to 36152 and gives 1.
int directionOf(UINT id)
{
    for (const DirectionOnly& d : kDirectionOnly)
        if (id >= d.first && id <= d.last)
            return d.direction;
    return -1;
}

// Searches the table from the top, both ends of a range included: 36063 finds the row 36061 to
// 36064. The pointer goes into the constant table, so it stays valid and nobody frees it. Null
// means that the view has no row for the id.
const Command* findCommand(UINT id)
{
    for (const Command& c : kCommands)
        if (id >= c.first && id <= c.last)
            return &c;
    return nullptr;
}

// The pane must not be null. The rules treat side 0 as the source side.
int caretSide(CveltoEdit* pane)
{
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    return side;
}

// Text on each side of the caret sentence.
std::array<bool, 2> caretSidesWithText(CveltoEdit* pane)
{
    const int sentence = pane->GetCaretSentence();
    // Both flags start false, and the buffer below is cleared for each side, so a side for which
    // nothing is written counts as empty.
    std::array<bool, 2> has{};
    for (int side = 0; side < 2; ++side) {
        char buffer[2049] = {};
        pane->GetPlainText(sentence, buffer, side, 0, sizeof buffer);
        // Only the first byte matters, so text cut off at the buffer's size still counts as text.
        has[side] = buffer[0] != 0;
    }
    return has;
}

// Null when there is no application object or no application parameters. The term rules take null
// as no objection and leave the command enabled.
CdataDocParam* activeDocParam()
{
    CveltoApp* app = veltoApp();
    return app && app->m_pAppParam ? app->m_pAppParam->GetDocParam(nullptr) : nullptr;
}

}  // namespace

// Expands the ranges into single ids in table order; the category row 36250 to 36280 alone gives
// 31 of them.
std::vector<UINT> CveltoView::MenuCommandIds()
{
    std::vector<UINT> ids;
    for (const Command& c : kCommands)
        if (c.rule != kNone)
            for (UINT id = c.first; id <= c.last; ++id)
                ids.push_back(id);
    return ids;
}

// Gathers the conditions that don't depend on a pane. The run paths call it as well, to ask about
// the engine at the moment a command arrives.
DWORD CveltoView::GetOuterConditions()
{
    // Set without a test, so a D in a row's mask never disables that row by itself.
    DWORD c = VIEWC_D;
    CveltoApp* app = veltoApp();
    if (app && app->IsEngineUsable())
        c |= VIEWC_E;
    if (app && !app->IsEngineError())
        c |= VIEWC_R;
    // Without a main frame no search can be running, so the bit is set; the access bit below is
    // the opposite case and needs the frame.
    if (!m_pMainFrame || !m_pMainFrame->m_bTmSearching)
        c |= VIEWC_S;
    if (m_pMainFrame && m_pMainFrame->GetTrmAccessManage(1))
        c |= VIEWC_M;
    return c;
}

// Adds the view's and the pane's own conditions to the outer ones. UpdateCommand compares the
// result with the row's mask.
DWORD CveltoView::GetConditions()
{
    DWORD c = GetOuterConditions();
    if (!m_bPrinting)
        c |= VIEWC_P;
    if (!m_runInfo.nKind)
        c |= VIEWC_Q;
    // Without a pane the function stops here with V, K, T, N, X and A all clear, so a row that
    // asks for one of them is disabled.
    CveltoEdit* pane = GetEdit();
    if (!pane)
        return c;
    c |= VIEWC_V;
    // The focus must be on the pane itself; focus on another window, such as a dialog or a bar,
    // leaves K clear.
    if (CWnd::GetFocus() == pane)
        c |= VIEWC_K;
    if (!pane->IsTranslating())
        c |= VIEWC_T;
    if (!pane->IsDocumentEmpty())
        c |= VIEWC_N;
    // Set when bit 0x10 of the selection type is clear, which includes a selection type of 0.
    if (!(pane->GetSelectionType() & 0x10))
        c |= VIEWC_X;
    // A pane without a display counts as having no source-only mark, so the bit is set for it too.
    if (!pane->GetDisplay() || !pane->GetDisplay()->m_nSourceOnlyMark)
        c |= VIEWC_A;
    return c;
}

// Calls the pane's OnCmdMsg directly. The null handler info makes it an execution and not a query
// for a handler. With no active pane the command is dropped silently.
void CveltoView::Forward(UINT id)
{
    if (CveltoEdit* pane = GetEdit())
        pane->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

// Tells whether something exists to carry out the command. It looks at neither the mask nor the
// rule; those belong to UpdateCommand. An id without a row gives TRUE, as the view has no say over
// it.
BOOL CveltoView::CanRun(UINT id)
{
    const Command* cmd = findCommand(id);
    if (!cmd)
        return TRUE;
    const int direction = directionOf(id);
    // Example: 36049 is listed for direction 1, so a view with m_nDirection 0 refuses it.
    if (direction >= 0 && direction != m_nDirection)
        return FALSE;
    CveltoEdit* pane = GetEdit();
    // A missing factory counts as not running the id. RunCommand relies on this when it calls a
    // factory without testing the pointer.
    const auto runs = [id](const std::unique_ptr<CcmdFactory>& factory) { return factory && factory->Runs(id); };
    switch (cmd->handling) {
    case kForward:
    case kForwardEngine:
    case kForwardRun:
    case kForwardEnd:
    case kForwardWait:
    case kStop:
    // With no pane the answer is TRUE; RunCommand then makes its own pane test, and for updates
    // the V bit in the mask disables the item.
    case kTmFirst: return !pane || pane->HasCommandObject(id);
    case kTdic:
    case kTdicRegister:
    case kTdicBrowser: return runs(m_pTdicFactory);
    case kTool:
    // True if one of three takers accepts the id. RunCommand tries them in the same order, so when
    // it reaches the view's tool factory that factory exists and runs the id.
    case kToolV: return CcmdEnglishCheck::Handles(id) || CcmdAnalyze::Handles(id) || runs(m_pToolFactory);
    case kFind: return runs(m_pFindFactory);
    // Asked with the row's file id and not the menu id: for 38029 the question is about 38030.
    case kFile: return CcmdFile::HasCommand(cmd->code);
    case kOneSide:
    case kSplit:
    case kPrint: return TRUE;
    // The main frame runs them when the translation-memory library claims their code.
    case kNoHandler:
        // The memory's settings claim no code of the library's: they are there
        // while the memory is.
        if (!cmd->code && cmd->rule == kPlain)
            return m_pMainFrame && m_pMainFrame->GetTrmAccessManage(1);
        // kTmSearching has no code to ask about and depends only on the search flag, read in
        // UpdateCommand. For the other rows the library decides by code, such as 3002 for 36086.
        return cmd->rule == kTmSearching || (m_pMainFrame && cmd->code && m_pMainFrame->TMEnableUpdateCmdUI(cmd->code));
    }
    return TRUE;
}

// TRUE means that the command is finished with, even when nothing was done, so it isn't routed
// further. FALSE comes back for an id without a row and for kNoHandler. The mask isn't tested
// here; the branches make their own pane, engine and focus tests.
BOOL CveltoView::RunCommand(UINT id)
{
    const Command* cmd = findCommand(id);
    if (!cmd)
        return FALSE;
    // A command the view keeps disabled does nothing, however it arrives.
    if (!CanRun(id) && !(cmd->handling == kTmFirst && m_pMainFrame && m_pMainFrame->TMEnableUpdateCmdUI(cmd->code)))
        return TRUE;
    CveltoEdit* pane = GetEdit();
    // A lambda, so the engine is asked only in the branches that need it and at the moment they
    // run.
    const auto engineUsable = [&] { return (GetOuterConditions() & VIEWC_E) != 0; };
    switch (cmd->handling) {
    case kForward: Forward(id); break;
    case kForwardEngine:
    case kForwardRun:
        // Accelerators reach here without an update: the engine is asked again.
        if (pane && engineUsable()) {
            // The pane gets the command before the wait cursor starts. The cursor stays on after
            // this returns; the kForwardEnd and kStop branch is the one that passes -1.
            Forward(id);
            if (cmd->handling == kForwardRun)
                platform::setWaitCursor(1);
        }
        break;
    case kForwardWait:
        if (pane) {
            Forward(id);
            platform::setWaitCursor(1);
        }
        break;
    case kForwardEnd:
    case kStop:
        if (pane) {
            // The pane handles the command first and the wait cursor ends afterwards. Without a
            // pane neither happens.
            Forward(id);
            platform::setWaitCursor(-1);
        }
        break;
    // The library comes first when it claims the code. Otherwise the two find commands go to the
    // pane wherever the focus is, while the editing commands need the focus there. Select-all is
    // exempt from the translating test because its id is checked first in the condition.
    case kTmFirst:
        if (m_pMainFrame && m_pMainFrame->TMEnableUpdateCmdUI(cmd->code))
            m_pMainFrame->TMExecCommand(cmd->code);
        else if (id == 36004 || id == 36005)
            Forward(id);
        // Undo, cut, copy, paste and select-all want the focus on the pane;
        // a copy with the focus elsewhere belongs to the assignment bar,
        // which comes with the bilingual assignment.
        else if (pane && CWnd::GetFocus() == pane && (id == 57642 || !pane->IsTranslating()))
            Forward(id);
        break;
    case kTdic:
    case kTdicRegister:
    case kTdicBrowser: {
        // The registration reads word and source window from the block: none
        // here, so the editor's selection and this window.
        DcmdTdicArg args;
        // The argument block lives on the stack and is valid only during this call. Only
        // kTdicRegister passes it; the other dictionary commands pass null.
        m_pTdicFactory->Execute(id, cmd->handling == kTdicRegister ? &args : nullptr);
        // Runs after the factory, so the refreshed terms reflect what the command did.
        if (cmd->handling == kTdicBrowser && pane)
            pane->UpdateTermDisplay();
        break;
    }
    // Adds only the pane test, then falls through to the common tool code.
    case kToolV:
        if (!pane)
            break;
        [[fallthrough]];
    case kTool:
        // The two checking commands use a factory made for this one call; other ids go to the
        // factory the view holds, which CanRun has already found able to run them.
        if (CcmdEnglishCheck::Handles(id)) {
            CcmdEnglishCheckFactory check;
            check.Execute(id, nullptr);
        } else if (CcmdAnalyze::Handles(id)) {
            CcmdAnalyzeFactory analyze;
            analyze.Execute(id, nullptr);
        } else {
            m_pToolFactory->Execute(id, nullptr);
        }
        break;
    case kFind: m_pFindFactory->Execute(id, nullptr); break;
    case kFile: {
        CcmdFileFactory files;
        // Executes the file id from the row and not the menu id, so 38029 runs as 38030.
        files.Execute(cmd->code, nullptr);
        break;
    }
    case kOneSide: RunOneSide(id); break;
    case kSplit: OnSplit(); break;
    case kNoHandler: return FALSE;
    case kPrint:
        // The table has two ids with this handling: 57607 prints, and the other, 57609, opens the
        // preview.
        if (id == 57607)
            OnFilePrint();
        else
            OnFilePrintPreview();
        break;
    }
    return TRUE;
}

void CveltoView::RunOneSide(UINT id)
{
    CveltoEdit* pane = GetEdit();
    if (!pane)
        return;
    // Shows the wait cursor until the function is left, when the destructor restores the old one.
    // It is made after the pane test, so a call without a pane doesn't flicker.
    CWaitCursor wait;
    switch (id) {
    case 36114: pane->InsertOneSideBreak(); break;
    case 36197: pane->JoinWithPrevious(); break;
    case 36198: pane->JoinWithNext(); break;
    default: break;
    }
}

// Decides in a fixed order: the library's claim, then CanRun, then the mask together with the
// rule. FALSE means that the view has no opinion and the update goes on to the base class.
BOOL CveltoView::UpdateCommand(UINT id, CCmdUI* pCmdUI)
{
    const Command* cmd = findCommand(id);
    if (!cmd || cmd->rule == kNone)
        return FALSE;
    CveltoEdit* pane = GetEdit();
    const DWORD c = GetConditions();
    // A claim by the library enables the item whatever the mask says, since the library and not
    // the pane will run the command.
    if (cmd->handling == kTmFirst && m_pMainFrame && m_pMainFrame->TMEnableUpdateCmdUI(cmd->code)) {
        pCmdUI->Enable(TRUE);
        return TRUE;
    }
    if (!CanRun(id)) {
        pCmdUI->Enable(FALSE);
        return TRUE;
    }
    // Every bit of the mask must be present: for V | P | T, a pane that is translating lacks T and
    // the result is false.
    bool on = (c & cmd->mask) == cmd->mask;
    // The rule's own test, read only when the conditions hold (it needs the pane).
    const auto extra = [&]() -> bool {
        // Several cases below use the pane without a test. They rely on V being in the mask of
        // each row with such a rule, because the callers evaluate on before calling this.
        CdataNBase* model = pane ? pane->GetModel() : nullptr;
        // Index into the find state kept per direction: 1 for direction 1, and 0 for the others.
        const int dir = m_nDirection == 1 ? 1 : 0;
        switch (cmd->rule) {
        case kUndo: return model && model->GetUndoType() != 0;
        case kCut: return pane->GetSelectionKind() != 0;
        case kCopy:
            // With the focus off the pane the copy is the assignment bar's, not shown yet.
            return CWnd::GetFocus() == pane && pane->GetSelectionKind() != 0;
        case kPaste:
        case kPasteLines: return model && model->GetClip() && model->GetClip()->CanPaste();
        case kPasteSource:
            return model && model->GetClip() && model->GetClip()->CanPaste() && caretSide(pane) == 0;
        case kFindNext: return !s_findHistory[dir].empty();
        // Bit 0x10 of the find options turns this off even when there are search strings; find
        // next doesn't look at the bit.
        case kFindPrevious: return !(s_wFindOptions[dir] & 0x10) && !s_findHistory[dir].empty();
        case kTerms:
        case kTermExtract: {
            CdataDocParam* doc = activeDocParam();
            // Only existing document parameters that report no such dictionary disable the
            // command.
            return !doc || doc->HasYougoDict();
        }
        case kTranslateFocus: return pane->GetDisplay() != nullptr;
        case kSettings: {
            CveltoApp* app = veltoApp();
            // Disabled while a translation of the kind holds the engine; an
            // idle connection of a window is no running action.
            const int kind = app ? app->GetActiveDirection() : -1;
            const int running = app && kind >= 0 ? app->m_EngineAccess.CountActions(kind) : 0;
            return pane->GetDisplay() != nullptr && running == 0;
        }
        // True only during a translation, so the row's mask must leave out T, which is set only
        // when none is running.
        case kStopRule: return pane->IsTranslating() != 0;
        case kPhraseNew: return pane->CanSetPhrase(1) != 0;
        case kPhraseEdit: return pane->CanSetPhrase(0) != 0;
        case kNote: {
            const char* note = model ? model->GetNote(pane->GetCaretSentence(), 1) : nullptr;
            // A null note and an empty one both count as no note.
            return note && *note;
        }
        case kSourceSide: return caretSide(pane) == 0;
        case kTmSelect: {
            const auto has = caretSidesWithText(pane);
            // One filled side is enough here, whereas kTmRegister needs both. With source text and
            // an empty translation, selecting is enabled and registering isn't.
            return has[0] || has[1];
        }
        case kTmConfirm: return m_pMainFrame && m_pMainFrame->TMEnableUpdateCmdUI(cmd->code);
        case kTmRegister: {
            const auto has = caretSidesWithText(pane);
            return has[0] && has[1];
        }
        case kEnglishCheck: {
            CveltoApp* app = veltoApp();
            // The caret must be on the side whose number equals the direction index: side 0 for
            // direction 0 and side 1 for direction 1.
            return app && app->m_pAppParam && app->m_pAppParam->m_nSpellCheckAvailable && caretSide(pane) == dir;
        }
        case kAnalysis: return model != nullptr;
        default: return true;
        }
    };
    // The rules listed here replace the mask, add a check mark or skip the pane test; the default
    // combines mask and rule, and calls extra only when the mask holds.
    switch (cmd->rule) {
    case kAssign: {
        CveltoApp* app = veltoApp();
        // With several servers only the T bit counts, and that bit already implies a pane.
        // Otherwise the full translate mask applies.
        on = app && app->IsMultiServer() ? (c & VIEWC_T) != 0 : on && extra();
        break;
    }
    case kWebSearch:
        // Replaces the mask result. It is disabled only when there are a frame and a pane, the
        // keyword is empty and nothing is selected.
        on = !m_pMainFrame || !pane || !m_pMainFrame->GetWebKeyword().IsEmpty() || pane->GetSelectionKind() != 0;
        break;
    case kTmCode: on = on && m_pMainFrame && m_pMainFrame->TMEnableUpdateCmdUI(cmd->code); break;
    case kTmSearching: on = m_pMainFrame && m_pMainFrame->m_bTmSearching; break;
    case kBookmark:
        on = on && extra();
        // Each of the eight ids stands for one bit of the caret sentence's mask: 36231 tests bit
        // 2. A disabled item is shown unchecked.
        pCmdUI->SetCheck(on && pane->GetModel() &&
                         (pane->GetModel()->GetBookmarkMask(pane->GetCaretSentence(), 1) >> (id - 36229)) & 1);
        break;
    case kCategory:
        // Category 0 checks 36250 and category 3 checks 36253, so at most one item has the mark.
        // Enabling still follows the mask alone.
        pCmdUI->SetCheck(pane && pane->GetModel() && id == 36250 + pane->GetModel()->GetBookmarkCategory());
        break;
    default: on = on && extra(); break;
    }
    pCmdUI->Enable(on);
    return TRUE;
}

// Tries the popup's dynamic ids first, then the table, and last CView. A null pHandlerInfo means
// that the command is to be run or updated; otherwise MFC is asking only whether a handler exists.
BOOL CveltoView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The candidate-equivalent popup's ids: the index of the chosen one goes to the pane.
    if (!pHandlerInfo && nID >= VIEW_EQUIV_FIRST && static_cast<int>(nID) < m_nEquivCmdEnd) {
        if (nCode == CN_COMMAND) {
            if (CveltoEdit* pane = GetEdit()) {
                // Must be stored before RunEquivalent, which sends the same id for whichever
                // candidate was chosen. The third item, VIEW_EQUIV_FIRST + 2, gives index 2.
                pane->m_nEquivMenuIndex = static_cast<int>(nID - VIEW_EQUIV_FIRST);
                RunEquivalent();
            }
            return TRUE;
        }
        if (nCode == CN_UPDATE_COMMAND_UI) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            // The first candidate carries the check mark.
            ui->SetCheck(nID == VIEW_EQUIV_FIRST);
            ui->Enable(TRUE);
            return TRUE;
        }
    }
    // Reached when the popup's range is empty, that is when m_nEquivCmdEnd isn't above the first
    // id; the pane then keeps the index it has.
    if (nID == VIEW_EQUIV_FIRST && nCode == CN_COMMAND && !pHandlerInfo)
        return RunEquivalent();
    if (const Command* cmd = findCommand(nID); cmd && !pHandlerInfo) {
        if (nCode == CN_COMMAND && cmd->handling != kNoHandler)
            return RunCommand(nID);
        if (nCode == CN_UPDATE_COMMAND_UI && UpdateCommand(nID, static_cast<CCmdUI*>(pExtra)))
            return TRUE;
    } else if (cmd && pHandlerInfo && nCode == CN_COMMAND && cmd->handling != kNoHandler && CanRun(nID)) {
        // Names this view as the target without running anything. MFC disables menu items for
        // which it finds no handler, so this answer keeps the item available for its update.
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Returns TRUE even when the pane or the engine is missing, so the id isn't routed on.
BOOL CveltoView::RunEquivalent()
{
    CveltoEdit* pane = GetEdit();
    if (pane && (GetOuterConditions() & VIEWC_E))
        Forward(VIEW_EQUIV_FIRST);
    return TRUE;
}

// ------------------------------------------------------------ English-to-Japanese

BOOL CveltoViewEJ::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The end is exclusive, so the popup takes no ids while m_nPosCmdEnd isn't above
    // VIEW_POS_FIRST.
    if (!pHandlerInfo && nID >= VIEW_POS_FIRST && static_cast<int>(nID) < m_nPosCmdEnd) {
        if (nCode == CN_COMMAND) {
            // The index goes in before OnPosSelected, whose message carries no choice of its own.
            if (CveltoEdit* pane = GetEdit())
                pane->m_nPosMenuIndex = static_cast<int>(nID - VIEW_POS_FIRST);
            OnPosSelected();
            return TRUE;
        }
        if (nCode == CN_UPDATE_COMMAND_UI) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            ui->SetCheck(nID == VIEW_POS_FIRST);
            ui->Enable(TRUE);
            return TRUE;
        }
    }
    // Handled ahead of the base class, as neither id has a row in the command table.
    if (!pHandlerInfo && nCode == CN_COMMAND) {
        switch (nID) {
        case EDITN_CMD_CHANGE_POS: OnPosChange(); return TRUE;
        case 36116: OnPosLearnRelease(); return TRUE;
        default: break;
        }
    }
    if (!pHandlerInfo && nCode == CN_UPDATE_COMMAND_UI && nID == EDITN_CMD_CHANGE_POS) {
        // The same test as for a table row, written out here: focus on the pane, not printing,
        // engine usable and no translation running. The pane must also have an object for the
        // command.
        const DWORD need = VIEWC_K | VIEWC_V | VIEWC_P | VIEWC_E | VIEWC_T;
        CveltoEdit* pane = GetEdit();
        static_cast<CCmdUI*>(pExtra)->Enable((GetConditions() & need) == need && pane &&
                                             pane->HasCommandObject(EDITN_CMD_CHANGE_POS));
        return TRUE;
    }
    return CveltoView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

namespace {
// The part-of-speech commands run only with an active pane and a usable engine.
CveltoEdit* posPane(CveltoView* view, DWORD outer)
{
    // Joins both tests in one pointer: null means that the engine can't be used or no pane is
    // active, and the callers then do nothing.
    return (outer & VIEWC_E) ? view->GetEdit() : nullptr;
}
}  // namespace

void CveltoViewEJ::OnPosChange()
{
    if (CveltoEdit* pane = posPane(this, GetOuterConditions()))
        pane->OnCmdMsg(EDITN_CMD_CHANGE_POS, CN_COMMAND, nullptr, nullptr);
}

void CveltoViewEJ::OnPosLearnRelease()
{
    if (CveltoEdit* pane = posPane(this, GetOuterConditions()))
        pane->OnCmdMsg(36116, CN_COMMAND, nullptr, nullptr);
}

// Sends the first id whichever part was chosen; the pane's m_nPosMenuIndex tells them apart.
void CveltoViewEJ::OnPosSelected()
{
    if (CveltoEdit* pane = posPane(this, GetOuterConditions()))
        pane->OnCmdMsg(VIEW_POS_FIRST, CN_COMMAND, nullptr, nullptr);
}

// Takes the sender's window handle in lParam and the request in wParam: 5 applies a part of
// speech, 6 releases a learned one, and other values do nothing. The result is 0 in each case.
LRESULT CveltoViewEJ::OnEditChangePartsNotify(WPARAM wParam, LPARAM lParam)
{
    CveltoEdit* pane = GetEdit();
    // The sender may be gone by the time the message arrives, so its handle is tested before
    // anything else is done.
    if (!IsWindow(reinterpret_cast<HWND>(lParam)) || !CWnd::FromHandle(reinterpret_cast<HWND>(lParam)) || !pane)
        return 0;
    // Needs both a selection and bit 0x20 in its type; a selection of another type is refused like
    // none at all.
    const bool phrase = pane->GetSelectionKind() != 0 && (pane->GetSelectionType() & 0x20);
    if ((wParam == 5 || wParam == 6) && !phrase) {
        RefuseWithoutPhrase(pane);
    } else if (wParam == 5) {
        // The equivalents pane's own choice comes with that pane; the pane keeps its index.
        OnPosSelected();
    } else if (wParam == 6) {
        OnPosLearnRelease();
    }
    return 0;
}

LRESULT CveltoViewEJ::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_EDIT_CHANGE_PARTS_NOTIFY)
        return OnEditChangePartsNotify(wParam, lParam);
    return CveltoView::WindowProc(message, wParam, lParam);
}
