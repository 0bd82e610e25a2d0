// The pair display of a pane: layout, line table and wrapping, painting and
// colour rules, caret, selection, keys and mouse, hit testing and scrolling.
// CeditNDisplay holds the members and answers every operation with an empty
// default; CeditNDispPair implements the pair layout.
#pragma once

#include "client/modules/cmd/cmdPane.h"
#include "editNWrap.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CeditNEditBase;
class CeditNCanvas;
class CdataNBase;


struct DeditNCaret {
    int nSentence = 1;
    int nPos = 0;
    short nSub = 0;
    WORD wSide = 0;
};

struct DeditNSelection {
    WORD wType = 0;
    int nFirst = 0;
    int nFirstPos = 0;
    WORD wFirstSide = 0;
    int nLast = 0;
    int nLastPos = 0;
    WORD wLastSide = 0;
};

struct DeditNLine {
    int nSentence = 0;
    int nLine = -1;
    int nSourceEnd = 0;
    int nTransEnd = 0;
    bool operator==(const DeditNLine&) const = default;
};

// Selection types.
enum : WORD {
    EDITN_SEL_NONE = 0,
    EDITN_SEL_SOURCE = 1,
    EDITN_SEL_TRANS = 2,
    EDITN_SEL_RANGE = 4,
    EDITN_SEL_SENTENCE = 8,
    EDITN_SEL_MULTI = 0x10,
    EDITN_SEL_PHRASE = 0x20,
    EDITN_SEL_SECOND = 0x1000,
};

// Hit areas and edges.
enum : short {
    EDITN_AREA_SOURCE = 0,
    EDITN_AREA_TRANS = 1,
    EDITN_AREA_NUMBER = 4,
    EDITN_AREA_MARK = 5,
    EDITN_AREA_OUTSIDE = 11,
    EDITN_AREA_BOOKMARK = 13,
    EDITN_EDGE_LEFT = 7,
    EDITN_EDGE_RIGHT = 8,
    EDITN_EDGE_ABOVE = 9,
    EDITN_EDGE_BELOW = 10,
};

// Editing key codes of OnKey.
enum : int {
    EDITN_KEY_TAB, EDITN_KEY_ENTER, EDITN_KEY_BACK, EDITN_KEY_DELETE, EDITN_KEY_HOME, EDITN_KEY_END,
    EDITN_KEY_PAGEDOWN, EDITN_KEY_PAGEUP, EDITN_KEY_UP, EDITN_KEY_DOWN, EDITN_KEY_RIGHT, EDITN_KEY_LEFT,
};

// Metrics indexes.
enum : int {
    EDITN_M_HALF, EDITN_M_BOOKMARK, EDITN_M_MARK, EDITN_M_NUMBER, EDITN_M_TEXT, EDITN_M_RESERVED,
    EDITN_OPT_ATTR, EDITN_OPT_NUMBER, EDITN_OPT_ZERO, EDITN_OPT_RULED, EDITN_OPT_BOOKMARK, EDITN_METRICS
};

short CountDigits(int n);

class CeditNDisplay {
public:
    CeditNDisplay();
    virtual ~CeditNDisplay();

    virtual int GetTopSentence() { return 0; }
    virtual void SetMetric(int index, int value);
    virtual int GetMetric(int index);
    virtual int GetSourceLeft() { return -1; }
    virtual int GetNumberLeft() { return -1; }
    virtual int GetMarkColumnWidth() { return -1; }
    virtual int GetTranslationLeft() { return -1; }
    virtual void Layout(BOOL) {}
    virtual void Reserved1() {}
    virtual void ScrollToLine(int, int) {}
    virtual void ScrollToBottom(int, int) {}
    virtual void Redraw(BOOL, int, int, int) {}
    virtual void RedrawSentence(int, int, int) {}
    virtual void Reserved2() {}
    virtual void RedrawSentenceAt(int, int, int) {}
    virtual void SetAreaCursor(int, int) {}
    virtual void OnButtonDown(int, int, BOOL) {}
    virtual void OnDrag(int, int) {}
    virtual short OnButtonUp(int, int) { return 0; }
    virtual short OnRightButton(int, int) { return 0; }
    virtual void ResetImeSide() {}
    virtual short HitTest(int, int, int*, int*, short*, short*, short*) { return 0; }
    virtual short PositionToPoint(int, int, short, int, int*, int*) { return 0; }
    virtual BOOL SentenceAtPoint(int, int, int*, int*) { return FALSE; }
    virtual BOOL IsOnBlankLineEnd(int, int, int*) { return FALSE; }
    virtual void ShowCaret(int) {}
    virtual void Reset(int, BOOL) {}
    virtual void GetCaret(int* sentence, int* position, short* sub, short* side);
    virtual void SetCaret(int, int, short, int) {}
    virtual WORD GetSelection(int* s1, int* p1, short* side1, int* s2, int* p2, short* side2);
    virtual WORD SetSelection(int, int, int, int, int, int, BOOL) { return 0; }
    virtual WORD SelectFromCaret(int, int, int, BOOL) { return 0; }
    virtual void SelectSentenceRange(int, int, BOOL) {}
    virtual void RepaintSourceColumn(int, BOOL) {}
    virtual void SetTranslatingMark(int sentence);
    virtual void SelectSentence(int, BOOL) {}
    virtual void SetPhraseHighlight(int, const DeditNHighlight*, int, int) {}
    virtual void GetPhraseHighlight(int*, DeditNHighlight*, int) {}
    virtual const char* GetSentenceText(int, int) { return nullptr; }
    virtual short GetSelectedText(char*, int) { return 0; }
    virtual void InsertChar(char, WORD, BOOL) {}
    virtual void OnKey(int, BOOL, BOOL) {}
    virtual void MoveCaretByKey(int, BOOL, BOOL) {}
    virtual short EnsureCaretVisible();
    virtual short MakeVisible(int, int, short, int, BOOL) { return 0; }
    virtual void MakeVisibleDue() {}
    virtual void ScrollToSentence(int) {}
    virtual void ScrollLines(int) {}
    virtual void ScrollPage(int) {}
    virtual void PageMove(int) {}
    virtual int GetSentenceCount() { return 0; }
    virtual void ResetDigits() {}
    virtual void PaintLine(int, int) {}
    virtual short HighlightClass(int, int, int) { return 0; }
    virtual void ApplyStatusColors(int side, int cls, WORD status, WORD* a, WORD* b);
    virtual void ApplyLineBackground(int, WORD, WORD*, WORD*) {}
    virtual WORD SelectionAttr(int cls, WORD a);
    virtual void MarkPhrase(int, int, int, WORD*, WORD*) {}

    // Members (the pane and the commands read them directly).
    CeditNEditBase* m_pPane = nullptr;
    CdataNBase* m_pModel = nullptr;
    CeditNCanvas* m_pCanvas = nullptr;
    short m_nCaretOn = 1;
    int m_nCaretVisible = 0;
    DeditNCaret m_caret;
    DeditNCaret m_saved;
    int m_nAnchorSentence = -1;
    DeditNSelection m_sel;
    DeditNSelection m_second;
    int m_nHighlightSentence = 0;
    DeditNHighlight m_blockA;
    DeditNHighlight m_blockB;
    int m_nTranslatingMark = 0;
    int m_nSourceOnlyMark = 0;
    std::vector<DeditNTerm> m_terms;
    char* m_pText = nullptr;
    WORD* m_pAttrA = nullptr;
    WORD* m_pAttrB = nullptr;
    int m_nBufferSize = 0;
    int m_metrics[EDITN_METRICS] = {};
};

class CeditNDispPair : public CeditNDisplay {
public:
    CeditNDispPair();
    ~CeditNDispPair() override;

    short Init(CeditNEditBase* pane);

    int GetTopSentence() override;
    int GetSourceLeft() override;
    int GetNumberLeft() override;
    int GetMarkColumnWidth() override;
    int GetTranslationLeft() override;
    void Layout(BOOL repaint) override;
    void ScrollToLine(int sentence, int line) override;
    void ScrollToBottom(int sentence, int line) override;
    void Redraw(BOOL rebuild, int firstLine, int lastLine, int part) override;
    void RedrawSentence(int sentence, int position, int part) override;
    void RedrawSentenceAt(int sentence, int byteOffset, int side) override;
    void SetAreaCursor(int x, int y) override;
    void OnButtonDown(int x, int y, BOOL shift) override;
    void OnDrag(int x, int y) override;
    short OnButtonUp(int x, int y) override;
    short OnRightButton(int x, int y) override;
    void ResetImeSide() override { m_nImeSide = -1; }
    short HitTest(int x, int y, int* sentence, int* position, short* sub, short* area, short* edge) override;
    short PositionToPoint(int sentence, int position, short sub, int side, int* x, int* y) override;
    BOOL SentenceAtPoint(int x, int y, int* sentence, int* line) override;
    BOOL IsOnBlankLineEnd(int x, int y, int* sentence) override;
    void ShowCaret(int mode) override;
    void Reset(int flags, BOOL repaint) override;
    void SetCaret(int sentence, int position, short sub, int side) override;
    WORD SetSelection(int s1, int p1, int side1, int s2, int p2, int side2, BOOL repaint) override;
    WORD SelectFromCaret(int s2, int p2, int side2, BOOL repaint) override;
    void SelectSentenceRange(int s1, int s2, BOOL repaint) override;
    void RepaintSourceColumn(int reserved, BOOL repaint) override;
    void SelectSentence(int s, BOOL repaint) override;
    void SetPhraseHighlight(int sentence, const DeditNHighlight* ranges, int side, int which) override;
    void GetPhraseHighlight(int* sentence, DeditNHighlight* out, int which) override;
    const char* GetSentenceText(int sentence, int side) override;
    short GetSelectedText(char* out, int side) override;
    void InsertChar(char byte, WORD attribute, BOOL ctrl) override;
    void OnKey(int code, BOOL ctrl, BOOL shift) override;
    void MoveCaretByKey(int code, BOOL ctrl, BOOL shift) override;
    short MakeVisible(int sentence, int position, short sub, int side, BOOL toTop) override;
    // Carries out the last scroll asked for while the pane was frozen.
    void MakeVisibleDue() override;
    void ScrollToSentence(int sentence) override;
    void ScrollLines(int direction) override;
    void ScrollPage(int direction) override;
    void PageMove(int direction) override;
    int GetSentenceCount() override;
    void ResetDigits() override { m_nDigits = 2; }
    void PaintLine(int line, int part) override;
    short HighlightClass(int sentence, int side, int position) override;
    void ApplyLineBackground(int cls, WORD status, WORD* a, WORD* b) override;
    void MarkPhrase(int side, int typeHigh, int typeLow, WORD* a, WORD* b) override;
    virtual void RedrawLines(int first, int last, int part, int reserved, BOOL keepCaret);
    virtual void MarkTerms(int sentence, int side, int position, WORD* b);

    int LinesOfSentence(int sentence);
    int RebuildFrom(int sentence, int* part, int* lines);
    // Width of `count` bytes of a side laid out as they are drawn, or, with
    // `upTo`, where byte upTo of them starts.
    int SideTextWidth(BOOL japanese, const char* text, const WORD* a, int count, int upTo = -1);
    void PrepareSide(int sentence, int side, int cls);
    void DrawSideText(BOOL japanese, int y, int start, const char* text, const WORD* a, const WORD* b, int count,
                      int side, int fillClass, int fillIndex, BOOL fillFromMarks);
    short reserveBuffers(int len);

    const DeditNLine* GetLines() const { return m_pLines; }
    int GetEntryCount() const { return m_nEntries; }
    short GetDigits() const { return m_nDigits; }
    void SetDigits(short digits) { m_nDigits = digits; }
    short GetLastHitArea() const { return m_nLastHitArea; }
    short GetImeSide() const { return m_nImeSide; }
    // TEXT_RENDERING TextRenderingType: 0 direct, otherwise through a bitmap.
    int m_nTextRendering = 0;

private:
    short initBuffers(CeditNEditBase* pane);
    void prepareRange(int sentence, int side, int cls, int from, int to);
    short hitScrolling(int x, int y, int* sentence, int* position, short* sub, short* area);
    int visibleLines() const;
    int margin() const;
    int width() const;
    int height() const;
    bool isEJ() const;
    bool tableReady() const;
    bool frozen() const;
    short scrollIntoView(int sentence, int position, short sub, int side, BOOL toTop);
    bool sideJapanese(int side) const;
    int columnLeft(int side);
    int sideEnd(const DeditNLine& e, int side) const { return side ? e.nTransEnd : e.nSourceEnd; }
    int lineStart(int i, int side) const;
    DeditNLine entryFor(int sentence, int line);
    void fillFrom(int index, int sentence, int line, int total);
    void repaintAll();
    bool scrollPainted(const std::vector<DeditNLine>& before);
    void refuse();
    void updateIme(int side);
    void placeCaret(int sentence, int position, int sub, int side, BOOL keep);
    void clearHighlightsBoth();
    void deleteSelection();
    void refreshAfterStructure(int sentence);
    bool widenDigits();
    void drawDirect(BOOL japanese, int y, const char* text, const WORD* a, const WORD* b, int count, int side,
                    int fillClass, int fillIndex, BOOL fillFromMarks);
    void drawBitmap(BOOL japanese, int y, const char* text, const WORD* a, const WORD* b, int count, int side,
                    int fillClass, int fillIndex, BOOL fillFromMarks);

    DeditNLine* m_pLines = nullptr;
    int m_nEntries = 0;
    short m_nDigits = 2;
    int m_nPrepared = -1;
    int m_nWrapped = -1;  // the sentence the wraps describe
    // The wraps of recently measured sentences with what they were measured
    // from: moving the caret or scrolling measures the same unchanged
    // sentences again and again. A slot is taken only when the texts, their
    // attributes, the column and the fonts are all the same.
    struct WrapMemo {
        bool valid = false;
        BOOL ej = FALSE;
        int width = 0;
        unsigned fonts = 0;
        std::string text[2];
        std::vector<WORD> attrs[2];
        std::vector<int> lines[2];
        int count[2] = {};
    };
    std::vector<WrapMemo> m_wrapMemo;
    bool wrapFromMemo(int sentence, int width, const char* const text[2], const WORD* const attrs[2], int count[2]);
    void rememberWrap(int sentence, int width, const char* const text[2], const WORD* const attrs[2],
                      const int count[2]);
    CeditNWrap* m_pSourceWrap = nullptr;
    CeditNWrap* m_pTransWrap = nullptr;
    short m_nLastHitArea = -1;
    short m_nImeSide = -1;
    // While the pane is frozen only the last request to bring a place into
    // view counts: a run of edits ends where its last one is.
    struct VisibleDue {
        bool due = false;
        int sentence = 0, position = 0, side = 0;
        short sub = 0;
        BOOL toTop = FALSE;
    } m_visibleDue;

    // What each area of a screen line (marks, number, source, translation)
    // shows, as last painted while a sentence was repainted; 0 unknown. The
    // repaint of an edited sentence skips the areas whose content is the
    // same, so that a keystroke redraws the lines it changed and not every
    // line of a long sentence. Any other painting forgets what it paints.
    struct Shown {
        uint64_t area[4] = {};
    };
    std::vector<Shown> m_shown;
    bool m_bSkipShown = false;
    uint64_t lineKey(int i, int area, uint64_t common, int side, int cls);

    // The phases of painting one screen line (PaintLine).
    struct PaintedLine {
        int i = 0;
        bool marks = false, number = false, source = false, trans = false;  // the areas painted
        int lh = 0, m = 0, top = 0, areaTop = 0;
        bool onScreen = false;  // a line between the first and the last visible
        int s = 0, next = 0;    // its sentence and the next line's
        bool markInverse = false, numberInverse = false;
        int srcClass = 0, trnClass = 0;  // 1 selected, 2 being translated
        bool valid = false;
        int back = 0, useMark = 0;
        int srcLeft = 0, trnLeft = 0, w = 0;
    };
    PaintedLine lineToPaint(int i, int part);
    bool keepChangedAreas(PaintedLine& l);
    void fillLineAreas(const PaintedLine& l);
    void drawLineMarks(const PaintedLine& l);
    void drawKindMark(int x, int y, int sentence, WORD status, int inverse);
    void drawLineTexts(const PaintedLine& l);
    void forgetShown() { m_shown.assign(m_shown.size(), Shown{}); }
};

// The colours of one prepared byte: text and background indexes and the
// palette tables they come from, the underline kind and bold.
struct DeditNByteLook {
    int text;
    int back;
    int mode;  // 0 text/back, 1 text/mark, 2 mark/back, 3 mark/mark
    int underline;
    int bold;
};
DeditNByteLook EditNByteLook(WORD a, WORD b);
