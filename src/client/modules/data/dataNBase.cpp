// The sentence-pair model: life, the current sentence, addressing, field
// accessors, bookmarks and bookmark categories.
#include "dataNBase.h"

#include "dataAppParam.h"

#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The application's parameters, set by the application once they are read;
// the model lives below the application and cannot reach it otherwise.
CdataAppParam* g_pAppParam = nullptr;

// Holds a document's sentence pairs: m_pList keeps the stored rows, and m_pSent is an edit buffer
// for the current sentence, whose changes reach the list through Store. Readers ask IsCurrent
// first and take the buffer's value for its row, the list's otherwise. Field setters go through
// MakeCurrent, which flags the document as modified, stores the old sentence and loads the wanted
// one. With mode 0 a key is a row, with mode 1 a sentence number. Bookmark categories are bit
// positions in each row's mask, so adding or deleting a category rewrites the masks.
constexpr unsigned kCategoryMax = 32;

}  // namespace

CdataNBase::CdataNBase() = default;

// The lists and the buffer go first, while the other parts still exist. The pane is merely
// forgotten, as it belongs to someone else.
CdataNBase::~CdataNBase()
{
    FreeLists();
    m_pClip.reset();
    m_pIo.reset();
    m_pWio.reset();
    m_pPalette.reset();
    m_pPane = nullptr;
}

// The pointer is shared by all models in the process. It is read when a model loads its default
// categories, so it has to be set before Init for that model to receive them.
void CdataNBase::SetAppParam(CdataAppParam* appParam)
{
    g_pAppParam = appParam;
}

// Builds the parts in turn and returns the first error. Parts made before a failure stay in place
// and are released by the destructor.
int CdataNBase::Init(CdataNPane* pane, WORD modelFlags, const char* systemFolder, const char* workFolder, int number)
{
    m_pPane = pane;
    m_pLastFocus = m_pLeading = pane;
    m_wFlags = modelFlags;
    // The pane and the flags are already stored at this point, so even a refused call leaves them
    // set.
    if (!systemFolder)
        return DATAN_ERR_ARG;
    m_pClip = std::make_unique<CdataNClip>();
    m_pClip->Init(this);
    m_pIo = std::make_unique<CdataNIo>();
    m_pIo->Init(this, systemFolder, workFolder, number);
    m_pWio = std::make_unique<CdataNWio>();
    int rc = m_pWio->Init(this, workFolder, number);
    if (rc != DATAN_OK)
        return rc;
    m_pPalette = std::make_unique<CeditNPalette>();
    rc = m_pPalette->Init();
    // Here only a negative result is an error, whereas the other parts fail on anything other than
    // DATAN_OK.
    if (rc < 0)
        return rc;
    LoadDefaultCategories();
    return CreateLists();
}

int CdataNBase::CreateLists()
{
    // The list comes before the buffer because the buffer is given its address. After an error the
    // members further down remain empty.
    m_pList = std::make_unique<CdataNSentList>();
    int rc = m_pList->Init(1);
    if (rc != DATAN_OK)
        return rc;
    m_pSent = std::make_unique<CdataNSent>();
    rc = m_pSent->Init(this, m_pList.get());
    if (rc != DATAN_OK)
        return rc;
    m_pUndo1 = std::make_unique<CdataNSentList>();
    rc = m_pUndo1->Init(1);
    if (rc != DATAN_OK)
        return rc;
    m_pUndo2 = std::make_unique<CdataNSentList>();
    return m_pUndo2->Init(1);
}

void CdataNBase::FreeLists()
{
    // Undo is cleared while its lists are still there, and the buffer is released before the list
    // it points to.
    ClearUndo();
    m_pSent.reset();
    m_pList.reset();
    m_pUndo1.reset();
    m_pUndo2.reset();
}

// Empties the document but keeps the model: clipboard, palette and bookmark categories survive,
// while the lists and the buffer are replaced by new ones.
int CdataNBase::ResetDocument(int repaint, int resetColors)
{
    if (m_pWio) {
        m_pWio->Close();
        m_pWio->Open(nullptr);
    }
    FreeLists();
    if (m_pIo)
        m_pIo->Reset();
    // A failure is kept for the return value and does not stop the method, so the pane is reset in
    // either case.
    int rc = CreateLists();
    m_nModified = 0;
    if (m_pPane) {
        GetPane()->ClearModified();
        if (resetColors == 1)
            GetPane()->ResetAttrColors();
        // The caret and the redraw come after CreateLists, so the pane meets the new, empty lists.
        GetPane()->ResetCaret(0);
        if (repaint == 1)
            GetPane()->Redraw(1, 1, -1, 6);
    }
    return rc;
}

int CdataNBase::Message(int style, int number)
{
    // Without a pane, or when the pane has no message object, nothing is shown and the result is
    // 0.
    CmsgApi* msg = m_pPane ? GetPane()->GetMsgApi() : nullptr;
    return msg ? msg->Display(style, number) : 0;
}

int CdataNBase::Message(int style, const char* text)
{
    CmsgApi* msg = m_pPane ? GetPane()->GetMsgApi() : nullptr;
    // The text is shown as it stands: it may hold the user's words, never a format.
    return msg ? msg->Display(style, "%s", text ? text : "") : 0;
}

int CdataNBase::MessageResult() const
{
    CmsgApi* msg = m_pPane ? GetPane()->GetMsgApi() : nullptr;
    return msg ? msg->GetResultCode() : 0;
}

// ------------------------------------------------------- the current sentence

bool CdataNBase::IsCurrent(int key, int mode)
{
    if (!m_pSent || !m_pSent->IsLoaded())
        return false;
    // A mode other than 0 or 1 never equals the loaded one; its key is a sentence number.
    if (mode == m_pSent->GetMode())
        return key == m_pSent->GetKey();
    // The two keys use different modes, so they are compared by row. If row 5 holds sentence 4,
    // key 5 in mode 0 and key 4 in mode 1 both resolve to 5.
    int a = m_pList->ResolveRow(key, mode == 0 ? 0 : 1);
    int b = m_pList->ResolveRow(m_pSent->GetKey(), m_pSent->GetMode());
    // Zero means that a key was not found; without this test two unknown keys would count as the
    // same sentence.
    return a != 0 && a == b;
}

// Changes the current sentence without marking the document modified or touching undo, which is
// where it differs from MakeCurrent.
int CdataNBase::SelectSentence(int key, int caretPos, int caretSide, int mode)
{
    if (!m_pSent)
        return DATAN_ERR_ARG;
    if (key < 1)
        key = 1;
    mode = mode == 1 ? 1 : 0;
    if (m_pSent->IsLoaded()) {
        if (key == m_pSent->GetKey() && mode == m_pSent->GetMode())
            return DATAN_OK;
        int a = m_pList->ResolveRow(key, mode);
        if (a != 0 && a == m_pList->ResolveRow(m_pSent->GetKey(), m_pSent->GetMode())) {
            // Another key for the loaded row changes the key and the caret position alone. The
            // buffer is not reloaded, so edits in it are kept.
            m_pSent->SetKey(key, caretPos, caretSide, mode);
            return DATAN_OK;
        }
    }
    // The old sentence must reach the list before Load replaces the buffer. If it cannot be
    // stored, the switch is given up and the error returned.
    int rc = m_pSent->Store();
    if (rc != DATAN_OK)
        return rc;
    return m_pSent->Load(key, caretPos, caretSide, mode);
}

int CdataNBase::MakeCurrent(int key, int caretPos, int caretSide, int mode, int restartUndo)
{
    if (!m_pSent)
        return DATAN_ERR_ARG;
    // Runs before it is known whether anything will change, so a call for the sentence already
    // loaded still marks the document modified.
    BeginEdit();
    if (key < 1)
        key = 1;
    mode = mode == 1 ? 1 : 0;
    m_nUndoType |= DATAN_UNDO_TEXT;
    if (m_pSent->IsLoaded()) {
        // This return and the one below skip the restart of undo, so a series of edits in one
        // sentence shares its undo even when restartUndo is 1.
        if (key == m_pSent->GetKey() && mode == m_pSent->GetMode())
            return DATAN_OK;
        int a = m_pList->ResolveRow(key, mode);
        if (a != 0 && a == m_pList->ResolveRow(m_pSent->GetKey(), m_pSent->GetMode())) {
            m_pSent->SetKey(key, caretPos, caretSide, mode);
            return DATAN_OK;
        }
    }
    int rc = m_pSent->Store();
    if (rc != DATAN_OK)
        return rc;
    rc = m_pSent->Load(key, caretPos, caretSide, mode);
    if (rc == DATAN_OK && restartUndo == 1) {
        ClearUndo();
        // The type is set again after ClearUndo, so the undo that begins with this sentence counts
        // as a text change.
        m_nUndoType = DATAN_UNDO_TEXT;
    }
    return rc;
}

int CdataNBase::CommitCurrent()
{
    // Without a buffer this is an error, so methods that store first and check the result also
    // learn that the model has no lists.
    return m_pSent ? m_pSent->Store() : DATAN_ERR_ARG;
}

int CdataNBase::store()
{
    return CommitCurrent();
}

void CdataNBase::BeginEdit()
{
    // The modified state is kept both here and in the pane, and the two are set together;
    // ClearModified resets them the same way.
    m_nModified = 1;
    if (m_pPane) {
        GetPane()->SetModified();
        GetPane()->FlushDirtySentence(0);
    }
}

void CdataNBase::ClearModified()
{
    m_nModified = 0;
    if (m_pPane)
        GetPane()->ClearModified();
}

// ------------------------------------------------------------ counts and rows

int CdataNBase::GetRowCount() const
{
    return m_pList ? m_pList->GetRowCount() : 0;
}

int CdataNBase::GetSentenceCount() const
{
    if (!m_pList)
        return 0;
    // The buffer may hold a state that is not stored yet, so its numbering difference is added to
    // the list's count.
    return m_pList->GetNumbered() + m_pSent->GetNumberingDelta();
}

int CdataNBase::GetRowIndex(int sentence)
{
    return m_pList ? m_pList->GetHeader()->FindRow(sentence, 1) : 0;
}

// For an unnumbered row the result is the number of the sentence before it, with *numbered set to
// 0. A missing row gives 0 for both. The numbered pointer may be null.
int CdataNBase::GetSentenceNo(int row, int* numbered)
{
    CdataNHeader* header = m_pList ? m_pList->GetHeader() : nullptr;
    const DdataNRow* r = header ? header->Row(row) : nullptr;
    if (!r) {
        if (numbered)
            *numbered = 0;
        return 0;
    }
    if (!(r->flags & DATAN_ST_UNNUMBERED)) {
        if (numbered)
            *numbered = 1;
        return header->GetNumber(row);
    }
    if (numbered)
        *numbered = 0;
    return header->GetPrevSentenceNo(row, nullptr);
}

bool CdataNBase::IsEmptyDocument()
{
    // The checks below read the list directly, so the buffer's edits have to be there first.
    store();
    int rows = GetRowCount();
    if (rows == 0)
        return true;
    // A single unnumbered row still counts as content.
    if (rows != 1 || (m_pList->GetFlags(1, 0) & DATAN_ST_UNNUMBERED))
        return false;
    for (int side = 0; side < 2; ++side) {
        const char* text = m_pList->GetText(1, 0, side);
        const WORD* attrs = m_pList->GetAttrs(1, 0, side);
        // Only visible characters matter: a row whose text is hidden throughout leaves the
        // document empty.
        if (text && attrs && datan::visibleCount(attrs, static_cast<int>(std::strlen(text))) > 0)
            return false;
    }
    return true;
}

int CdataNBase::InsertSentence(int key, const char* source, const char* translation, WORD flags, WORD kind,
                               int mode, const char* note, int compute, DWORD maskLow, DWORD maskHigh)
{
    if (!m_pSent)
        return DATAN_ERR_ARG;
    // The buffer serves as a workspace below, so what it holds must be stored before it is
    // overwritten.
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    if (compute) {
        // Imports add plain sentences by the hundred thousand: their attribute
        // records are made from the texts without a trip through the buffer.
        rc = m_pList->InsertComputedRow(key, mode, flags, kind, -1, note, source, translation, maskLow, maskHigh);
        // DATAN_NOT_PLAIN means the quick way does not suit these texts, and the buffer does the
        // work instead. Any other result, errors included, is final.
        if (rc != DATAN_NOT_PLAIN) {
            // An inserted row can shift the rows after it, so the buffer's key might name another
            // sentence; clearing drops it.
            m_pSent->Clear();
            return rc;
        }
    }
    // The first short of a phrase table is its count, so a single 0 is an empty table. Both sides
    // are emptied so that phrases of the previous sentence do not reach the new row.
    static const short empty[1] = {0};
    m_pSent->SetPhrases(0, empty);
    m_pSent->SetPhrases(1, empty);
    m_pSent->SetText(0, source, compute);
    m_pSent->SetText(1, translation, compute);
    rc = m_pList->InsertRow(key, mode, flags, kind, -1, note, m_pSent->GetText(0), m_pSent->GetAttrs(0),
                            m_pSent->GetPhrases(0), m_pSent->GetText(1), m_pSent->GetAttrs(1),
                            m_pSent->GetPhrases(1), maskLow, maskHigh);
    // The buffer held the new sentence just as a workspace; once cleared, it cannot be stored a
    // second time under its old key.
    m_pSent->Clear();
    return rc;
}

int CdataNBase::AppendSentences(int key, int mode, CdataNSentList::Batch& batch)
{
    if (!m_pSent)
        return DATAN_ERR_ARG;
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    rc = m_pList->AppendRows(key, mode, batch);
    // The buffer is cleared after a failed append too. Its content is already in the list, so
    // nothing is lost.
    m_pSent->Clear();
    return rc;
}

bool CdataNBase::apartMarks(const char* source, const Marks& marks, short* table)
{
    // Marks each within a stretch of the text that no other mark reaches pass
    // every overlap rule of AddPhraseChecked; each must still pass the checks
    // of its own positions. Anything else takes the edit buffer.
    if (!source || marks.size() > size_t(DATAN_PHRASE_MAX))
        return false;
    // An end may lie one past the text length: for a text of 5 bytes the highest permitted end is
    // 6.
    const int limit = static_cast<int>(std::strlen(source)) + 1;
    // The marks are copied before sorting, so the caller's order is untouched. Both work lists are
    // members and keep their memory from one sentence to the next.
    m_markOrder.assign(marks.begin(), marks.end());
    std::sort(m_markOrder.begin(), m_markOrder.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
    std::vector<std::pair<int, int>>& hidden = m_hiddenRanges;
    hidden.clear();
    table[0] = 0;
    int reached = -1;
    for (const auto& [type, start, end, start2, end2] : m_markOrder) {
        const bool inside = start2 >= start && end2 <= end && start2 <= end2;
        // The previous end itself is taken: after a mark from 3 to 7 the next may start at 8 but
        // not at 7. Starting from -1 lets the first mark begin at 0.
        if (start <= reached || start < 0 || end > limit || start > end || !inside)
            return false;
        if ((type & 0xF0) == DATAN_FAMILY_ENCLOSING) {
            // An enclosing mark hides its two outer parts and leaves the middle visible. With
            // start 2, start2 5, end2 9 and end 12, the hidden ranges are 2 to 5 and 9 to 12.
            hidden.emplace_back(start, start2);
            hidden.emplace_back(end2, end);
        } else if ((type & 0xF0) == DATAN_FAMILY_STANDALONE) {
            // A standalone mark hides its inner range instead.
            hidden.emplace_back(start2, end2);
        } else {
            // Table and ranges may be partly filled when false is returned, so the callers must
            // not use them then.
            return false;
        }
        reached = end;
        // table[0] is the count and each mark takes five shorts after it. For the third mark the
        // count is 2, so the entry starts at index 1 + 2 * 5 = 11, and the count then becomes 3.
        short* entry = table + 1 + table[0]++ * 5;
        for (int v : {type, start, end, start2, end2})
            *entry++ = static_cast<short>(v);
    }
    return true;
}

// Inserting marks counts as a text change from which undo starts afresh: what was recorded before
// is dropped, and the type is set again after the clearing.
void CdataNBase::restartTextUndo()
{
    BeginEdit();
    m_nUndoType |= DATAN_UNDO_TEXT;
    ClearUndo();
    m_nUndoType = DATAN_UNDO_TEXT;
}

// Tries to insert the row without the edit buffer. DATAN_NOT_PLAIN means no row was added and the
// caller should go through the buffer.
int CdataNBase::insertApartMarks(int key, const char* source, WORD kind, const char* note, const Marks& marks)
{
    short table[1 + DATAN_PHRASE_MAX * 5];
    if (!apartMarks(source, marks, table))
        return DATAN_NOT_PLAIN;
    const int rc = m_pList->InsertHiddenRow(key, kind, note, source, table, &m_hiddenRanges);
    if (rc == DATAN_NOT_PLAIN)
        return rc;
    restartTextUndo();
    // The caller must have stored the buffer beforehand, because its content is thrown away here.
    m_pSent->Clear();
    return rc;
}

// Adds to the batch and leaves the document as it is; the rows arrive with AppendMarkedSentences.
// DATAN_NOT_PLAIN tells the caller that this sentence has to be inserted on its own.
int CdataNBase::AddMarkedSentence(CdataNSentList::Batch& batch, const char* source, WORD kind, const char* note,
                                  const Marks& marks)
{
    if (!m_pList)
        return DATAN_ERR_ARG;
    if (marks.empty())
        return m_pList->AddComputedRow(batch, 0, kind, -1, note, source, nullptr, 0, 0);
    short table[1 + DATAN_PHRASE_MAX * 5];
    if (!apartMarks(source, marks, table))
        return DATAN_NOT_PLAIN;
    // m_hiddenRanges is shared between calls and holds the ranges of the latest apartMarks, so no
    // other such call may come in between.
    return m_pList->AddHiddenRow(batch, kind, note, source, table, &m_hiddenRanges);
}

int CdataNBase::AppendMarkedSentences(int key, CdataNSentList::Batch& batch, bool marked)
{
    const int rc = AppendSentences(key, 0, batch);
    // Undo restarts only if rows were really added and the caller says that some of them carry
    // marks.
    if (rc >= 0 && marked)
        restartTextUndo();
    return rc;
}

// Takes the cheapest road that fits: a plain insert without marks, a direct insert for marks that
// lie apart, and otherwise the edit buffer, where each mark is checked. The result concerns the
// row; trouble with a mark is reported through *marked.
int CdataNBase::InsertMarkedSentence(int key, const char* source, WORD kind, const char* note, const MarksOf& marksOf,
                                     int* marked)
{
    *marked = 0;
    if (!m_pSent)
        return DATAN_ERR_ARG;
    Marks marks;
    marksOf(source ? source : "", &marks);
    if (marks.empty())
        return InsertSentence(key, source, nullptr, 0, kind, 0, note, 1, 0, 0);
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    if ((rc = insertApartMarks(key, source, kind, note, marks)) != DATAN_NOT_PLAIN)
        return rc;
    static const short empty[1] = {0};
    m_pSent->SetPhrases(0, empty);
    m_pSent->SetPhrases(1, empty);
    m_pSent->SetText(0, source, 1);
    m_pSent->SetText(1, nullptr, 1);
    // The buffer holds half-width kana widened: the marks follow its text.
    if (std::strcmp(m_pSent->GetText(0), source) != 0) {
        // The positions found first belong to the original text and would be wrong in the widened
        // one, so the marks are searched for again.
        marks.clear();
        marksOf(m_pSent->GetText(0), &marks);
    }
    if (!marks.empty()) {
        BeginEdit();
        m_nUndoType |= DATAN_UNDO_TEXT;
        ClearUndo();
        m_nUndoType = DATAN_UNDO_TEXT;
    }
    for (const auto& a : marks) {
        const int r = m_pSent->AddPhraseChecked(a[0], a[1], a[2], a[3], a[4]);
        if (r < 0) {
            // One refused mark removes the whole markup, so a sentence never goes in with half its
            // marks. The row is still inserted, and *marked carries the error.
            m_pSent->RemoveMarkupPhrases(0);
            *marked = r;
            break;
        }
    }
    rc = m_pList->InsertRow(key, 0, 0, kind, -1, note, m_pSent->GetText(0), m_pSent->GetAttrs(0),
                            m_pSent->GetPhrases(0), m_pSent->GetText(1), m_pSent->GetAttrs(1),
                            m_pSent->GetPhrases(1), 0, 0);
    m_pSent->Clear();
    return rc;
}

int CdataNBase::ReserveRows(int rows, int64_t srcBytes, int64_t trnBytes, int64_t noteBytes)
{
    return m_pList ? m_pList->Reserve(rows, srcBytes, trnBytes, noteBytes) : DATAN_ERR_ARG;
}

int CdataNBase::DeleteSentence(int key, int mode)
{
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    m_pList->DeleteRow(key, mode);
    return DATAN_OK;
}

// ------------------------------------------------------------ field accessors

int CdataNBase::resolveRowChecked(int key, int mode)
{
    return m_pList ? m_pList->ResolveRow(key, mode) : 0;
}

int CdataNBase::ResolveSide(int key, int side, int mode)
{
    // DATAN_SIDE_CONTENT asks for the translation when there is one and for the source otherwise.
    // Any other non-zero side means the translation.
    if (side & DATAN_SIDE_CONTENT)
        return HasTranslation(key, mode) ? 1 : 0;
    return side ? 1 : 0;
}

int CdataNBase::GetFlags(int key, int mode)
{
    if (IsCurrent(key, mode))
        return m_pSent->GetState();
    return m_pList ? m_pList->GetFlags(key, mode) : 0;
}

int CdataNBase::SetFlags(int key, WORD flags, int mode, int notify)
{
    // notify is passed on as the restart of undo, so 1 begins a new undo when another sentence is
    // loaded.
    int rc = MakeCurrent(key, 0, 0, mode, notify);
    if (rc != DATAN_OK)
        return rc;
    return m_pSent->SetState(flags, notify);
}

int CdataNBase::HasTranslation(int key, int mode)
{
    // Returns the flag bit itself rather than 1, so callers should test for non-zero.
    return GetFlags(key, mode) & DATAN_ST_TRANSLATED;
}

int CdataNBase::SetTranslatedFlag(int key, int on, int mode, int notify)
{
    int rc = MakeCurrent(key, 0, on ? 1 : 0, mode, notify);
    if (rc != DATAN_OK)
        return rc;
    WORD state = m_pSent->GetState();
    m_pSent->SetState(on ? (state | DATAN_ST_TRANSLATED) : (state & ~DATAN_ST_TRANSLATED), 1);
    // The pane is given the key as it stands, so it is told only when the key is a row.
    if (mode == 0 && m_pPane)
        GetPane()->RedrawSentence(key, 0, on ? 1 : 0, 0);
    return DATAN_OK;
}

int CdataNBase::GetLockState(int key, int mode)
{
    int flags = GetFlags(key, mode);
    // If both lock bits are set, the translation lock wins.
    if (flags & DATAN_ST_TRLOCK)
        return 1;
    if (flags & DATAN_ST_USERLOCK)
        return 2;
    return 0;
}

int CdataNBase::SetLock(int key, int lockState, int mode, int notify)
{
    int rc = MakeCurrent(key, 0, 0, mode, notify);
    if (rc != DATAN_OK)
        return rc;
    // Both bits are cleared first, so a sentence ends up with one lock at most, and any state
    // other than 1 or 2 unlocks it.
    WORD state = m_pSent->GetState() & ~(DATAN_ST_TRLOCK | DATAN_ST_USERLOCK);
    if (lockState == 1)
        state |= DATAN_ST_TRLOCK;
    else if (lockState == 2)
        state |= DATAN_ST_USERLOCK;
    return m_pSent->SetState(state, 1);
}

int CdataNBase::SetLocks(int first, int last, int lockState, int mode)
{
    // The loop writes to the list directly, so pending edits have to be stored before it.
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    for (int key = first; key <= last; ++key) {
        int row = resolveRowChecked(key, mode);
        // Keys that lead to no row are passed over, and the rest of the range is still handled.
        if (!row)
            continue;
        // The key has been turned into a row by now, hence mode 0 whatever mode the caller used.
        WORD flags = static_cast<WORD>(m_pList->GetFlags(row, 0));
        if (flags & DATAN_ST_UNNUMBERED)
            continue;
        // This bit asks for a toggle: the translation lock of each sentence is inverted on its own
        // and the user lock is left alone.
        if (lockState & 0x8000) {
            flags ^= DATAN_ST_TRLOCK;
        } else {
            flags &= ~(DATAN_ST_TRLOCK | DATAN_ST_USERLOCK);
            if (lockState == 1)
                flags |= DATAN_ST_TRLOCK;
            else if (lockState == 2)
                flags |= DATAN_ST_USERLOCK;
        }
        m_pList->SetFlags(row, 0, flags);
    }
    store();
    if (m_nUndoType)
        ClearUndo();
    if (mode == 1 && m_pPane)
        GetPane()->Redraw(0, 1, -1, 5);
    return DATAN_OK;
}

int CdataNBase::GetKind(int key, int mode)
{
    if (IsCurrent(key, mode))
        return m_pSent->GetKind();
    return m_pList ? m_pList->GetKind(key, mode) : 0;
}

int CdataNBase::SetKind(int key, WORD kind, int mode, int notify)
{
    int rc = MakeCurrent(key, 0, 0, mode, notify);
    if (rc != DATAN_OK)
        return rc;
    return m_pSent->SetKind(kind, notify);
}

const char* CdataNBase::GetNote(int key, int mode)
{
    if (IsCurrent(key, mode))
        return m_pSent->GetNote();
    return m_pList ? m_pList->GetNote(key, mode) : nullptr;
}

int CdataNBase::GetInfoOffset(int key, int mode)
{
    if (IsCurrent(key, mode))
        return m_pSent->GetInfoOffset();
    return m_pList ? m_pList->GetInfoOffset(key, mode) : -1;
}

int CdataNBase::SetInfoOffset(int key, int offset, int mode, int notify)
{
    int rc = MakeCurrent(key, 0, 0, mode, notify);
    if (rc != DATAN_OK)
        return rc;
    m_pSent->SetInfoOffset(offset);
    return DATAN_OK;
}

uint64_t CdataNBase::GetBookmarkMask(int key, int mode)
{
    if (IsCurrent(key, mode))
        return m_pSent->GetBookmarkMask();
    return m_pList ? m_pList->GetBookmarkMask(key, mode) : 0;
}

int CdataNBase::SetBookmarkMask(int key, uint64_t mask, int mode, int notify)
{
    int rc = MakeCurrent(key, 0, 0, mode, notify);
    if (rc != DATAN_OK)
        return rc;
    m_pSent->SetBookmarkMask(mask);
    return DATAN_OK;
}

// The rows between the first and the last entry are not loaded into the
// edit buffer and stored back, where that cycle would leave their records as
// they are: such a row is held in the list instead, its mask written there
// when the buffer would have stored it. Every other row, and the row the
// buffer holds at the start (it may carry edits), takes SetBookmarkMask's own
// road; so does the last entry, which leaves its row current.
int CdataNBase::SetBookmarkMasks(const std::vector<std::pair<int32_t, uint64_t>>& entries)
{
    int rc = DATAN_OK;
    // Each failure is noted but does not end the run; the first one becomes the result.
    auto each = [&](size_t i) {
        const int r = SetBookmarkMask(entries[i].first, entries[i].second, 0, 0);
        if (rc == DATAN_OK)
            rc = r;
    };
    if (entries.empty())
        return rc;
    // Without a buffer or list the entries still take the ordinary road, which supplies the error
    // code.
    if (!m_pSent || !m_pList) {
        for (size_t i = 0; i < entries.size(); ++i)
            each(i);
        return rc;
    }
    CdataNHeader* header = m_pList->GetHeader();
    int held = 0;  // the row the buffer would hold, with its mask
    uint64_t heldMask = 0;
    // Writes the remembered mask into the row and forgets it. With nothing held it does nothing,
    // so it can be called before any change of row.
    auto storeHeld = [&] {
        if (held)
            header->Row(held)->mask = heldMask;
        held = 0;
    };
    // Each row's judgement would wait on the memory of its records in turn:
    // the rows ahead are asked for meanwhile, their records' offsets first,
    // their units once the offsets are at hand. A hint changes nothing.
    constexpr size_t kAhead = 8;
    // The last entry is left out, as it is handled after the loop. With kAhead at 8, the first
    // pass asks for the offsets of entry 16 and the records of entry 8.
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        if (i + 2 * kAhead < entries.size())
            m_pList->AskRecordOffsets(entries[i + 2 * kAhead].first);
        if (i + kAhead < entries.size())
            m_pList->AskRecords(entries[i + kAhead].first);
        // The same lower limit as in MakeCurrent, so that rows compare equal here when they would
        // be the same there.
        const int row = std::max(entries[i].first, 1);
        // Suppose the buffer is empty and row 4 keeps its records. The entries (4, 1), (4, 2), (9,
        // 1) then hold row 4 with mask 1, replace that with 2, and write 2 to the row after the
        // loop, before row 9 is loaded.
        if (row == held || (!m_pSent->IsLoaded() && m_pList->KeepsRecords(row))) {
            // As MakeCurrent begins, before it finds the row current or loads it.
            BeginEdit();
            m_nUndoType |= DATAN_UNDO_TEXT;
            if (row != held)
                storeHeld();
            held = row;
            heldMask = entries[i].second;
            continue;
        }
        // The buffer is about to take part, so the held mask has to be in the list before that.
        storeHeld();
        // If the buffer already had this row, it may carry edits and must not be cleared below;
        // comparing with the row from before tells the two cases apart.
        const int before = loadedRow();
        each(i);
        // A row this call loaded afresh, unless its cycle changes it, is
        // held from now on: the buffer then has nothing of its own to store.
        if (before != row && loadedRow() == row && m_pList->KeepsRecords(row)) {
            held = row;
            heldMask = m_pSent->GetBookmarkMask();
            m_pSent->Clear();
        }
    }
    // The last call loads the held row again when it names it, which finds
    // the records it was first loaded from.
    if (std::max(entries.back().first, 1) != held)
        storeHeld();
    each(entries.size() - 1);
    return rc;
}

int CdataNBase::loadedRow()
{
    // 0 stands for nothing loaded, which matches no valid row.
    return m_pSent && m_pSent->IsLoaded() ? m_pList->ResolveRow(m_pSent->GetKey(), m_pSent->GetMode()) : 0;
}

const char* CdataNBase::GetText(int key, int side, int mode)
{
    // The side is settled before the lookup, since the translated flag behind it may itself come
    // from the buffer. GetAttrs and GetPhrases do the same, so text, attributes and phrases refer
    // to one side.
    side = ResolveSide(key, side, mode);
    if (IsCurrent(key, mode))
        return m_pSent->GetText(side);
    return m_pList ? m_pList->GetText(key, mode, side) : nullptr;
}

const WORD* CdataNBase::GetAttrs(int key, int side, int mode)
{
    side = ResolveSide(key, side, mode);
    if (IsCurrent(key, mode))
        return m_pSent->GetAttrs(side);
    return m_pList ? m_pList->GetAttrs(key, mode, side) : nullptr;
}

const short* CdataNBase::GetPhrases(int key, int side, int mode)
{
    side = ResolveSide(key, side, mode);
    if (IsCurrent(key, mode))
        return m_pSent->GetPhrases(side);
    return m_pList ? m_pList->GetPhrases(key, mode, side) : nullptr;
}

int CdataNBase::ReplaceText(int key, int side, const char* text, int mode, int compute, int notify)
{
    side = ResolveSide(key, side, mode);
    // Pending edits go to the list first; MakeCurrent then loads the sentence or finds it already
    // current.
    int rc = store();
    if (rc == DATAN_OK)
        rc = MakeCurrent(key, 0, side, mode, notify);
    if (rc != DATAN_OK)
        return rc;
    m_pSent->SetText(side, text, compute);
    if (notify == 1 && m_pPane)
        GetPane()->RedrawSentence(key, 0, 0, 0);
    return DATAN_OK;
}

int CdataNBase::SetText(int key, int side, const char* text, int mode, int notify)
{
    if (!text)
        return DATAN_ERR_ARG;
    side = ResolveSide(key, side, mode);
    // Computation is requested for the source text alone; a translation is set with compute 0.
    int rc = ReplaceText(key, side, text, mode, side == 0 ? 1 : 0, notify);
    if (rc != DATAN_OK)
        return rc;
    WORD state = m_pSent->GetState();
    // A new translation marks the sentence as translated, and a new source text removes the mark,
    // because the translation no longer belongs to it.
    return m_pSent->SetState(side ? (state | DATAN_ST_TRANSLATED) : (state & ~DATAN_ST_TRANSLATED), 0);
}

int CdataNBase::SetAttrs(int key, int side, const WORD* attrs, int mode, int notify)
{
    side = ResolveSide(key, side, mode);
    int rc = store();
    if (rc == DATAN_OK)
        rc = MakeCurrent(key, 0, side, mode, notify);
    return rc == DATAN_OK ? m_pSent->SetAttrs(side, attrs) : rc;
}

int CdataNBase::SetPhrases(int key, int side, int mode, const short* table, int notify)
{
    side = ResolveSide(key, side, mode);
    int rc = store();
    if (rc == DATAN_OK)
        rc = MakeCurrent(key, 0, side, mode, notify);
    return rc == DATAN_OK ? m_pSent->SetPhrases(side, table) : rc;
}

int CdataNBase::ClearPhrases(int key, int side, int mode, int notify)
{
    side = ResolveSide(key, side, mode);
    int rc = store();
    if (rc == DATAN_OK)
        rc = MakeCurrent(key, 0, side, mode, notify);
    return rc == DATAN_OK ? m_pSent->ClearPhrases(side) : rc;
}

int CdataNBase::GetVisibleText(int key, char* buffer, int mode)
{
    // MakeCurrent marks the document modified even though this only reads; GetVisibleTextAt gives
    // the same text through SelectSentence without that effect. No size is passed in either, so
    // the buffer must be large enough for the visible text.
    int rc = MakeCurrent(key, 0, 0, mode, 0);
    if (rc != DATAN_OK)
        return rc;
    return m_pSent->CopyVisible(buffer, IsEJ());
}

int CdataNBase::GetVisibleTextAt(int key, char* buffer, int mode)
{
    int rc = SelectSentence(key, 0, 0, mode);
    if (rc != DATAN_OK)
        return rc;
    return m_pSent->CopyVisible(buffer, IsEJ());
}

// -------------------------------------------------------------- bookmarks

bool CdataNBase::IsBookmarked(int key, int mode)
{
    // The range is tested first because shifting a 64-bit value by 64 or more is undefined.
    return m_nCategory < 64 && (GetBookmarkMask(key, mode) >> m_nCategory & 1);
}

int CdataNBase::SetBookmark(int key, int on, int mode, int notify)
{
    int rc = MakeCurrent(key, 0, 0, mode, notify);
    if (rc != DATAN_OK)
        return rc;
    // The index is reduced to 0 to 63 for the shift. Category 3, for example, gives the bit value
    // 8, and the other categories' bits are carried over.
    uint64_t bit = uint64_t(1) << (m_nCategory & 63);
    uint64_t mask = m_pSent->GetBookmarkMask();
    m_pSent->SetBookmarkMask(on ? (mask | bit) : (mask & ~bit));
    return DATAN_OK;
}

int CdataNBase::SetBookmarks(int first, int last, int on)
{
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    // Mode 1 makes first and last sentence numbers, so unnumbered rows between them are not
    // addressed.
    for (int n = first; n <= last; ++n)
        SetBookmark(n, on, 1, 1);
    // The last sentence of the range is still in the buffer and is stored before the pane is
    // redrawn.
    store();
    if (m_nUndoType)
        ClearUndo();
    if (m_pPane)
        GetPane()->Redraw(1, 1, -1, 6);
    return DATAN_OK;
}

void CdataNBase::ClearAllBookmarks()
{
    if (!m_pList)
        return;
    m_pList->GetHeader()->ClearMasks();
    // The buffer has its own copy of the mask, and its next Store would bring the old bookmarks
    // back into the list.
    if (m_pSent->IsLoaded())
        m_pSent->SetBookmarkMask(0);
}

// Taken on the user-interface thread and handed to the bookmark list's worker,
// which then reads no live structure: the model has no lock, and every read
// by key would also move the row index's cursor hint under the UI thread.
DdataBookmarkSnapshot CdataNBase::GetBookmarkSnapshot()
{
    DdataBookmarkSnapshot snap;
    if (!m_pList)
        return snap;
    CdataNHeader* header = m_pList->GetHeader();
    snap.sentenceCount = header->GetNumbered();
    snap.masks.reserve(size_t(snap.sentenceCount));
    for (int r = 1; r <= header->GetCount(); ++r) {
        const DdataNRow* row = header->Row(r);
        // Unnumbered rows are left out, so the mask of sentence k stands at index k - 1.
        if (!(row->flags & DATAN_ST_UNNUMBERED))
            snap.masks.push_back(row->mask);
    }
    if (m_pSent->IsLoaded()) {
        // The current sentence may have a newer mask in the buffer than in its row, and that one
        // replaces the entry: sentence 3 changes index 2. The test below rejects a row whose
        // number has no entry.
        int r = m_pList->ResolveRow(m_pSent->GetKey(), m_pSent->GetMode());
        int number = header->GetNumber(r);
        if (number >= 1 && number <= static_cast<int>(snap.masks.size()))
            snap.masks[size_t(number - 1)] = m_pSent->GetBookmarkMask();
    }
    return snap;
}

// ---------------------------------------------------- bookmark categories

void CdataNBase::LoadDefaultCategories()
{
    // The categories are copied from the application's parameters, so later changes in this
    // document do not alter the defaults. The choice returns to the first category.
    m_nCategory = 0;
    if (g_pAppParam)
        m_categories = g_pAppParam->m_bookmarkCategories;
    else
        m_categories.clear();
}

void CdataNBase::GetBookmarkCategories(std::vector<CString>& names) const
{
    names.clear();
    for (const auto& c : m_categories)
        names.push_back(c.m_strName);
}

void CdataNBase::GetBookmarkCategories(std::vector<DdataBookmarkCategory>& list) const
{
    list = m_categories;
}

void CdataNBase::SetBookmarkCategoryList(const std::vector<DdataBookmarkCategory>& list)
{
    m_categories = list;
}

int CdataNBase::SetBookmarkCategory(unsigned index)
{
    // An index past the end is refused and the earlier choice stays in force.
    if (index >= m_categories.size())
        return 0;
    m_nCategory = index;
    store();
    return 1;
}

COLORREF CdataNBase::GetCurrentCategoryColor() const
{
    // With no matching category the colour is 0, which is black.
    return m_nCategory < m_categories.size() ? m_categories[m_nCategory].m_crColor : 0;
}

int CdataNBase::AddBookmarkCategory(const char* name, COLORREF color)
{
    // The texts are UTF-8 literals converted to CP932 here.
    if (!name || !*name) {
        Message(MSGSTYLE_BOX_ERROR, platform::utf8ToCp932("名称が空なので追加できません。").c_str());
        return 0;
    }
    if (m_categories.size() >= kCategoryMax) {
        Message(MSGSTYLE_BOX_ERROR, platform::utf8ToCp932("これ以上追加できません。").c_str());
        return 0;
    }
    // Names are compared exactly, so two that differ in a single character can exist side by side.
    for (const auto& c : m_categories) {
        if (c.m_strName == name) {
            Message(MSGSTYLE_BOX_ERROR,
                    platform::utf8ToCp932("同じ名称の分類が存在します。\n別の名称を指定して下さい。").c_str());
            return 0;
        }
    }
    m_categories.push_back({CString(name), color});
    // The new category takes the next bit, and old masks may still have it set. With three
    // categories present, bit 3 is cleared: binary 1101 becomes 0101. Otherwise those sentences
    // would appear bookmarked in the new category at once.
    uint64_t keep = ~(uint64_t(1) << (m_categories.size() - 1));
    CdataNHeader* header = m_pList->GetHeader();
    for (int r = 1; r <= header->GetCount(); ++r) {
        DdataNRow* row = header->Row(r);
        if (!(row->flags & DATAN_ST_UNNUMBERED))
            row->mask &= keep;
    }
    // The buffer's copy is cleaned in the same way, or its next Store would put the bit back.
    if (m_pSent->IsLoaded() && !(m_pSent->GetState() & DATAN_ST_UNNUMBERED))
        m_pSent->SetBookmarkMask(m_pSent->GetBookmarkMask() & keep);
    return 1;
}

int CdataNBase::DeleteBookmarkCategory(unsigned index)
{
    if (index >= m_categories.size() || m_categories.size() > kCategoryMax)
        return 0;
    // One category has to remain, because m_nCategory must always name one.
    if (m_categories.size() == 1) {
        Message(MSGSTYLE_BOX_ERROR, platform::utf8ToCp932("これ以上ブックマークカテゴリを削除できません。\n"
                                                          "ブックマークカテゴリは少なくとも１つは必要です。")
                                        .c_str());
        return 0;
    }
    m_categories.erase(m_categories.begin() + index);
    // The bits below the deleted one stay and those above move down by one, as the categories do
    // in the list. Deleting index 1 turns binary 1101 into 0111: bit 0 stays, bits 2 and 3 become
    // 1 and 2.
    uint64_t below = (uint64_t(1) << index) - 1;
    auto drop = [&](uint64_t mask) { return (mask & below) | ((mask >> (index + 1)) << index); };
    CdataNHeader* header = m_pList->GetHeader();
    for (int r = 1; r <= header->GetCount(); ++r) {
        DdataNRow* row = header->Row(r);
        if (!(row->flags & DATAN_ST_UNNUMBERED))
            row->mask = drop(row->mask);
    }
    // The loaded sentence gets the same shift; a mask in the old numbering would otherwise be
    // stored over the corrected row.
    if (m_pSent->IsLoaded() && !(m_pSent->GetState() & DATAN_ST_UNNUMBERED))
        m_pSent->SetBookmarkMask(drop(m_pSent->GetBookmarkMask()));
    // If the current index now lies past the end, the last category is chosen.
    if (m_nCategory >= m_categories.size()) {
        m_nCategory = static_cast<unsigned>(m_categories.size() - 1);
        store();
    }
    return 1;
}

// Each category takes two lines, its name and its colour in decimal. A COLORREF keeps red in the
// lowest byte, so 0x0000FF is written as "255,0,0". SetBookmarkCategoryString reads this form
// back.
CString CdataNBase::GetBookmarkCategoryString() const
{
    CString text;
    for (const auto& c : m_categories) {
        char color[40];
        std::snprintf(color, sizeof color, "%d,%d,%d", int(c.m_crColor & 0xFF), int((c.m_crColor >> 8) & 0xFF),
                      int((c.m_crColor >> 16) & 0xFF));
        text += c.m_strName;
        text += "\n";
        text += color;
        text += "\n";
    }
    return text;
}

void CdataNBase::SetBookmarkCategoryString(const char* text)
{
    // The old list goes before the text is looked at, so a null or empty text leaves the model
    // without categories.
    m_categories.clear();
    if (!text)
        return;
    std::string s(text);
    size_t pos = 0;
    while (pos < s.size()) {
        size_t nameEnd = s.find('\n', pos);
        if (nameEnd == std::string::npos)
            break;  // a name without its colour line
        if (nameEnd + 1 >= s.size())
            break;
        std::string name = s.substr(pos, nameEnd - pos);
        // The final colour line may lack its line break; it is still read, and the loop ends after
        // it.
        size_t colorEnd = s.find('\n', nameEnd + 1);
        std::string line = s.substr(nameEnd + 1, colorEnd == std::string::npos ? std::string::npos
                                                                              : colorEnd - nameEnd - 1);
        int r = 0, g = 0, b = 0;
        COLORREF color = 0;
        // A colour line without three numbers leaves the category in the list with colour 0. Each
        // number is cut to its low eight bits, so 300 becomes 44.
        if (std::sscanf(line.c_str(), "%d,%d,%d", &r, &g, &b) == 3)
            color = COLORREF(r & 0xFF) | COLORREF(g & 0xFF) << 8 | COLORREF(b & 0xFF) << 16;
        m_categories.push_back({CString(name), color});
        if (colorEnd == std::string::npos)
            break;
        pos = colorEnd + 1;
    }
}
