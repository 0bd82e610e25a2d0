// The thesaurus command: the selected word, or the translation's rendering of
// the highlighted phrase, is looked up in the thesaurus dialog, and the word
// chosen there takes its place.
#include "cmdEdit.h"

#include "cmdPane.h"
#include "dataNBase.h"
#include "dataNPane.h"
#include "platform/docview.h"
#include "thes.h"

#include <string>

namespace {
// The pane's selection type while a phrase is highlighted.
constexpr WORD kPhraseHighlighted = 0x0020;
constexpr int kWordBytes = 2049;
}  // namespace

void CcmdEdit::execThesaurus(CcmdPane* pane)
{
    int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
    pane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2);
    const WORD type = pane->GetSelectionType();
    if (type & DATAN_SEL_LINES)
        return;
    CdataNBase* model = pane->GetModel();
    const int mode = pane->GetAddressMode();
    int sentence = s1, start = p1, side = side1, length = p2 - p1;
    std::string word = pane->GetSelectedText(kWordBytes).GetString();
    if (type & kPhraseHighlighted) {
        DeditNHighlight block;
        int highlighted = 0;
        if (!pane->GetPhraseHighlight(&highlighted, &block) || block.nTranslation < 1 || block.nSource < 0 ||
            block.nSource >= 10)
            return;
        sentence = highlighted;
        side = 1;
        start = block.range[block.nSource].start;
        length = block.range[block.nSource].length;
        // The rendering is the word looked up when no text is selected.
        if (word.empty()) {
            const std::string translation = model->GetText(sentence, 1, mode);
            if (start >= 0 && length > 0 && size_t(start + length) <= translation.size())
                word = translation.substr(size_t(start), size_t(length));
        }
    }
    if (length < 0 || start < 0)
        return;
    if (Cthes::createThesDlg(GetActiveView(), word.c_str()) != 1)
        return;
    const CString chosen = Cthes::GetWord();
    const int count = chosen.GetLength();
    if (model->ReplaceChars(sentence, start, side, length, chosen.GetString(), count, mode, 1) < 0)
        return;
    // The user's word stays through the next translation.
    model->SetFlags(sentence, static_cast<WORD>(model->GetFlags(sentence, mode) | 0x0002), mode, 1);
    pane->SetSelection(sentence, start, side, sentence, start + count, side, 1);
}
