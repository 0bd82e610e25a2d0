// The pane's file slots onto the model's text I/O and its forwarders onto the
// model, each passing the pane's addressing mode.
#include "editNEditBase.h"

#include "client/modules/data/dataNIo.h"

namespace {

// What a slot answers when the model has no text I/O (a pane not created).
constexpr int kNoIo = -1;

// The tagged import in the given import mode.
int importTagged(CdataNIo* io, WORD mode, const char* document, const char* catalog, int reportProblems, int option)
{
    // textIo() hands over null for a pane without a model, so the check has to come before the
    // first call on io.
    if (!io)
        return kNoIo;
    // ImportTagged takes no mode argument, so the mode has to be set on the I/O object before the
    // import starts.
    io->SetImportMode(mode);
    return io->ImportTagged(document, catalog, reportProblems, option);
}

}  // namespace

// ------------------------------------------------------------ file slots

CdataNIo* CeditNEdit::textIo() const { return m_pModel ? m_pModel->GetIo() : nullptr; }

// Shares ImportAnalyzedText with LoadText: here a buffer and its length go in and the side is
// fixed at 0. Any nonzero option counts as true.
int CeditNEdit::InsertText(int bufferLength, const char* source, int position, int option)
{
    CdataNIo* io = textIo();
    return io ? io->ImportAnalyzedText(bufferLength, source, position, GetAddressMode(), 0, option != 0) : kNoIo;
}

int CeditNEdit::InsertPairText(int bufferLength, const char* source, int position, int type)
{
    CdataNIo* io = textIo();
    return io ? io->ImportPairText(bufferLength, source, position, type, GetAddressMode(), 0) : kNoIo;
}

int CeditNEdit::InsertLines(int bufferLength, const char* source, int position, int side)
{
    CdataNIo* io = textIo();
    return io ? io->ImportText(bufferLength, source, position, side, GetAddressMode()) : kNoIo;
}

// The length of -1 goes with a path in place of a text buffer; InsertText passes a real length to
// the same call.
int CeditNEdit::LoadText(const char* path, int position, int side, int option)
{
    CdataNIo* io = textIo();
    return io ? io->ImportAnalyzedText(-1, path, position, GetAddressMode(), side, option != 0) : kNoIo;
}

// Type is fixed at 1 here and csv is the caller's choice. ReadPairText makes the same call with
// type 0 and csv 0.
int CeditNEdit::LoadPairText(const char* path, int csv, int position)
{
    CdataNIo* io = textIo();
    return io ? io->ImportPairText(-1, path, position, 1, GetAddressMode(), csv) : kNoIo;
}

int CeditNEdit::ReadPairText(const char* path, int position)
{
    CdataNIo* io = textIo();
    return io ? io->ImportPairText(-1, path, position, 0, GetAddressMode(), 0) : kNoIo;
}

int CeditNEdit::LoadTaggedText(const char* document, const char* catalog, int reportProblems, int option)
{
    return importTagged(textIo(), DATAN_IMPORT_TAGGED, document, catalog, reportProblems, option);
}

int CeditNEdit::LoadHtml(const char* document, const char* catalog, int reportProblems, int option)
{
    return importTagged(textIo(), DATAN_IMPORT_SGML, document, catalog, reportProblems, option);
}

// The export takes no addressing mode, so first and last go to the model's I/O just as the caller
// gave them.
int CeditNEdit::SaveSideText(const char* path, int side, int first, int last)
{
    CdataNIo* io = textIo();
    return io ? io->ExportSideText(path, side, first, last) : kNoIo;
}

// ExportPairs wants csv last, after the range, unlike this method's own parameter order.
int CeditNEdit::SavePairText(const char* path, int csv, int first, int last)
{
    CdataNIo* io = textIo();
    return io ? io->ExportPairs(path, first, last, csv) : kNoIo;
}

// ------------------------------------------------------------ model forwarders

int CeditNEdit::GetPhraseKinds(int sentence, int side)
{
    // From here on a pane without a model answers 0, not the -1 of the file slots, so a caller
    // can't tell it from a real result of 0.
    return m_pModel ? m_pModel->GetPhraseKind(sentence, side, GetAddressMode()) : 0;
}

int CeditNEdit::GetPhraseTable(int sentence, int side, short* table)
{
    return m_pModel ? m_pModel->GetPhraseTable(sentence, side, GetAddressMode(), table) : 0;
}

int CeditNEdit::RetagSentence(int sentence) { return m_pModel ? m_pModel->MarkTags(sentence, GetAddressMode()) : 0; }

int CeditNEdit::FindSplitPos(int sentence, int maximum)
{
    return m_pModel ? m_pModel->SplitAt(sentence, maximum, GetAddressMode()) : 0;
}

// The model takes the side before the text, the reverse of the order here.
int CeditNEdit::SetSentenceText(int sentence, const char* text, int side, int flag)
{
    return m_pModel ? m_pModel->SetText(sentence, side, text, GetAddressMode(), flag) : 0;
}

// Empties one side by writing an empty string to it, then sets the translated flag on the opposite
// side if that still holds text. The result is that of SetText, whatever the flag call answers.
int CeditNEdit::ClearSentenceText(int sentence, int side)
{
    if (!m_pModel)
        return 0;
    // Both model calls below must use the same addressing mode, or the number could name different
    // sentences.
    const int mode = GetAddressMode();
    int rc = m_pModel->SetText(sentence, side, "", mode, 1);
    // When the text could not be cleared, the flag of the other side stays as it was.
    if (rc < 0)
        return rc;
    // Side 0 gives 1, and any nonzero side gives 0.
    const int other = side ? 0 : 1;
    // The 0x8000 bit lets GetCharCount pick the kind of length from the pane's addressing mode: 1
    // in mode 1, otherwise 3.
    if (GetCharCount(sentence, other, 0x8000) > 0)
        m_pModel->SetTranslatedFlag(sentence, other, mode, 1);
    return rc;
}

int CeditNEdit::GetVisibleText(int sentence, char* buffer)
{
    return m_pModel ? m_pModel->GetVisibleText(sentence, buffer, GetAddressMode()) : 0;
}

int CeditNEdit::SetSentenceInfoPos(int sentence, int position)
{
    return m_pModel ? m_pModel->SetInfoOffset(sentence, position, GetAddressMode(), 1) : 0;
}

int CeditNEdit::GetSentenceInfoPos(int sentence)
{
    return m_pModel ? m_pModel->GetInfoOffset(sentence, GetAddressMode()) : 0;
}

int CeditNEdit::SetSentenceStatus(int sentence, WORD flags, int arg)
{
    return m_pModel ? m_pModel->SetFlags(sentence, flags, GetAddressMode(), arg) : 0;
}

int CeditNEdit::SetSentenceKind(int sentence, WORD kind, int arg)
{
    return m_pModel ? m_pModel->SetKind(sentence, kind, GetAddressMode(), arg) : 0;
}

int CeditNEdit::SetSentenceInfo(int sentence, int length, const void* data, const short* sourcePhrases,
                                const short* translationPhrases)
{
    return m_pModel ? m_pModel->SetTranslateInfo(sentence, GetAddressMode(), length, data, sourcePhrases,
                                                 translationPhrases, 1)
                    : 0;
}

// Passes no info block, only null with length 0, so the phrase table is all that the caller
// supplies.
int CeditNEdit::ApplySentenceInfo(int sentence, const short* table)
{
    return m_pModel ? m_pModel->ApplyTranslateColors(sentence, GetAddressMode(), nullptr, 0, table) : 0;
}

int CeditNEdit::GetTranslateInfo(int sentence, int* length, void* buffer, int bufferSize, short* sourcePhrases,
                                 short* translationPhrases)
{
    return m_pModel ? m_pModel->GetTranslateInfo(sentence, GetAddressMode(), length, buffer, bufferSize,
                                                 sourcePhrases, translationPhrases)
                    : 0;
}
