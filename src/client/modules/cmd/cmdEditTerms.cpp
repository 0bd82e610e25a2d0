// The term-list commands of the pair pane: which entries of the document's
// term lists stand in the caret's sentence and how its translation renders
// them, marked in the pane and listed in the equivalents bar; the chosen
// term written over its renderings; the chosen term highlighted.
#include "cmdEdit.h"

#include "cmdEquiv.h"
#include "cmdHost.h"
#include "cmdPane.h"
#include "cmdTermResult.h"
#include "cmdTrs.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "dataNPane.h"
#include "engineAccess.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/frame.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Looks up the caret sentence's terms with two engine requests, one searching the source and one
// guessing how the translation renders each term. execShowTerms puts the results in the pane as
// marks and in the CcmdEquivSink, which holds the list for the equivalents bar. Replace and
// highlight then act on the entry selected there, so they need a visible bar and an earlier
// look-up. Replacing changes the translation and therefore runs the look-up again.
constexpr int kTextBytes = 2049;
constexpr int kMaxBlanks = 1024;
constexpr int kInfoBytes = 64000;
constexpr int kPhraseShorts = 1 + 3 * 1024;

// The buffer is zeroed and one byte longer than the size passed on, so the text ends in a NUL even
// when all kTextBytes are filled.
std::string plainText(CdataNBase* model, int sentence, int side, int mode)
{
    std::vector<char> buffer(kTextBytes + 1, '\0');
    model->GetPlainText(sentence, side, buffer.data(), kTextBytes, mode);
    return buffer.data();
}

}  // namespace

BOOL CcmdEdit::termPaneReady(CcmdPane* pane)
{
    CcmdTrs run;
    run.m_pFrame = m_pFrame;
    return pane && pane->GetModel() && !run.IsRunning() && !(pane->GetSelectionType() & DATAN_SEL_LINES);
}

// Clears the previous result first, then returns at the first condition that rules out a look-up;
// such an exit leaves an empty list and no marks.
void CcmdEdit::execShowTerms(CcmdPane* pane, int show)
{
    CcmdTrs run;
    run.m_pFrame = m_pFrame;
    if (run.IsRunning())
        return;
    CcmdEquivSink* sink = CcmdEquivSink::Get();
    sink->ClearYougoSearchResult();
    pane->SetTerms({});
    CdataNBase* model = pane->GetModel();
    const int mode = pane->GetAddressMode();
    CengineAccessBase* engine = GetEngineAccess();
    CdataDocParam* doc = GetDocParam(GetTargetFrame());
    // Whatever stops the look-up, the old marks are gone from the screen.
    struct Repaint {
        CcmdPane* pane;
        // The destructor repaints on each return below, and at the normal end it runs after the
        // new terms are set, so it draws those as well.
        ~Repaint() { pane->Redraw(0, 1, -1, 6); }
    } repaint{pane};
    if (!pane->HasTermDictionary() || (pane->GetSelectionType() & DATAN_SEL_LINES) || !engine || !doc)
        return;
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    int position = offset + length;
    model->CheckPhraseAt(sentence, &position, side, mode);
    CcmdEquiv equiv;
    equiv.m_pFrame = m_pFrame;
    equiv.SendEquivInfo(sentence);

    const std::string source = plainText(model, sentence, 0, mode);
    size_t blanks = 0;
    while (blanks < source.size() && blanks < size_t(kMaxBlanks) && (source[blanks] == ' ' || source[blanks] == '\t'))
        ++blanks;
    // True for an empty source too, where both are 0. Three spaces give blanks 3 and size 3, and
    // nothing is looked up.
    if (blanks == source.size())
        return;
    {
        std::vector<char> visible(kTextBytes + 1, '\0');
        model->GetVisibleTextAt(sentence, visible.data(), mode);
        if (!visible[0])
            return;
    }
    const std::string translation = plainText(model, sentence, 1, mode);
    // Only show opens the bar; the repeated look-up after a replacement passes 0 and leaves a
    // hidden bar hidden.
    if (show && !sink->IsBarVisible())
        sink->ShowBar();
    CengineAccessDataDictList dicts = doc->m_dictInfo.m_dictList;
    const CString ids = dicts.CreateYougoDicIDs();
    if (ids.IsEmpty())
        return;
    std::vector<BYTE> info(kInfoBytes, 0);
    std::vector<short> sourcePhrases(kPhraseShorts, 0), translationPhrases(kPhraseShorts, 0);
    int infoLength = 0;
    // Without stored translation information infoLength stays 0, and the guess below is then given
    // a null pointer instead of the zeroed buffer.
    if (model->GetInfoOffset(sentence, mode) >= 0)
        model->GetTranslateInfo(sentence, mode, &infoLength, info.data(), kInfoBytes, sourcePhrases.data(),
                                translationPhrases.data());

    CmsgApi* msg = GetMsgApi();
    CengineAccessParam search;
    search.SetSentenceSearchDictionary(source.c_str(), ids.GetString(), 0);
    const BOOL searched = engine->Request(eRequestTypeSentenceSearchDict, &search);
    if (!searched && msg)
        msg->Display(MSGSTYLE_STATUS_WARN, 41201, engine->GetResultCode());
    CengineAccessParam guess;
    guess.SetGuessAllEquiv(source.c_str(), translation.c_str(), infoLength >= 1 ? info.data() : nullptr, infoLength,
                           ids.GetString(), 0);
    // The guess is requested even if the search failed, so each request reports its own failure.
    const BOOL guessed = engine->Request(eRequestTypeGuessAllEquiv, &guess);
    if (!guessed && msg)
        msg->Display(MSGSTYLE_STATUS_WARN, 41202, engine->GetResultCode());
    // A failed search leaves the bar and the marks cleared.
    if (guessed && searched) {
        if (sink->IsBarVisible())
            sink->SetYougoSearchResult(guess, search, show);
        // The marks are built with the same dictionary list that the ids in both requests came
        // from.
        pane->SetTerms(CmdTermMarks(guess, dicts));
    }
    QUILLON_TRACE(8, "CcmdEdit::execShowTerms() sentence=%d search=%d guess=%d\n", sentence, int(searched),
                  int(guessed));
    // The guess made the sentence the engine's; its own state goes back.
    if (searched)
        equiv.SendEquivInfo(sentence);
}

// Writes the selected term over each place in the translation that its blocks name. The term is
// read into a local, so it is still usable while the list is rebuilt at the end.
void CcmdEdit::execTermReplace(CcmdPane* pane)
{
    CcmdEquivSink* sink = CcmdEquivSink::Get();
    DyougoDicSearchElement term;
    if (!sink->IsBarVisible() || !sink->GetSelectedYougoSearchResult(&term) || !termPaneReady(pane))
        return;
    CdataNBase* model = pane->GetModel();
    const int mode = pane->GetAddressMode();
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    const std::string translation = plainText(model, sentence, 1, mode);
    if (translation.empty())
        return;
    const std::vector<std::pair<int, int>> ranges = CmdTermReplaceRanges(term.blocks);
    // Highest start first, so that each replacement leaves the places
    // before it where they were.
    for (const auto& [start, count] : ranges) {
        // Ranges are checked against the length read before the first change. That stays valid
        // because of the order: replacing 3 bytes at 10 by 5 moves only what follows, so a range
        // at 2 still fits. With 20 bytes, a range at 18 of 4 ends at 22 and is skipped.
        if (size_t(start) + size_t(count) > translation.size())
            continue;
        model->ReplaceChars(sentence, start, 1, count, term.strTranslation.c_str(), int(term.strTranslation.size()),
                            mode, 1);
    }
    // The terms of the changed translation are looked up again.
    execShowTerms(pane, 0);
    pane->ClearMarks(1);
}

// Highlights the first block of the selected term in the caret's sentence; further blocks are
// ignored.
void CcmdEdit::execTermHighlight(CcmdPane* pane)
{
    CcmdEquivSink* sink = CcmdEquivSink::Get();
    DyougoDicSearchElement term;
    if (!sink->IsBarVisible() || !sink->GetSelectedYougoSearchResult(&term) || !termPaneReady(pane))
        return;
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    if (term.blocks.empty())
        return;
    const DeditNHighlight& block = term.blocks.front();
    // A block with neither source nor translation ranges has nothing to highlight.
    if (block.nSource + block.nTranslation <= 0)
        return;
    // From the translation side the caret first moves to the start of the term in the source.
    // range[0] is a source range only when nSource is above 0, hence the test.
    if (side == 1 && block.nSource > 0)
        pane->MoveCaret(sentence, block.range[0].start, 0);
    pane->SetPhraseHighlight(sentence, block);
}
