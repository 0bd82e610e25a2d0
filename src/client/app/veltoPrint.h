// The pair view's print job: the page table that the layout builds for the
// whole document before the first page is drawn, and the drawing of one page
// (header, footer, rule lines, sentence numbers, one or two columns).
#pragma once

#include "dataAppParam.h"
#include "platform/cstring.h"
#include "platform/dc.h"

#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// One text line of a page: the sentence that starts on it (1 or more), -1 for
// a line that continues the previous line's sentence, 0 for a line that holds
// nothing; the bytes of each side printed on it.
struct DveltoPrintLine {
    int nSentence = 0;
    int nSrcBytes = 0;
    int nTrsBytes = 0;
};

// One page: where the following page continues (the sentence and the bytes of
// it already printed on each side) and the page's lines.
struct DveltoPrintPage {
    int nSentence = 0;
    int nSrcDone = 0;
    int nTrsDone = 0;
    std::vector<DveltoPrintLine> lines;
};

// Where the printed text comes from (the pane's model in the workbench).
class CveltoPrintText {
public:
    virtual ~CveltoPrintText() = default;
    virtual int GetSentenceCount() = 0;
    // One side of a sentence, at most 1023 bytes (CP932).
    virtual std::string GetSentence(int sentence, int side) = 0;
    // One side of the sentences from *sentence to the end of their paragraph
    // (a text that ends in a line feed) or `last`; *sentence ends at the
    // paragraph's last sentence.
    virtual std::string GetParagraph(int side, int* sentence, int last) = 0;
    // EJ documents: the source side is English.
    virtual bool IsSourceEnglish() = 0;
};

class CveltoPrintJob {
public:
    // settings: the application's print settings, copied; textFonts: the
    // editor's Japanese [0] and European [1] fonts.
    CveltoPrintJob(const DdataAppParamPrint& settings, const LOGFONT& japanese, const LOGFONT& european);
    ~CveltoPrintJob();

    // Lays the whole document out on the printer context (screenDpi: the
    // dots per inch the fonts are given for). FALSE when the text area is too
    // small; nothing can be printed then.
    BOOL Layout(CDC* pDC, CveltoPrintText* text, int screenDpiX, int screenDpiY, const CString& title,
                const CString& path);
    // Draws page nPage (from 1) of the page table.
    void PrintPage(CDC* pDC, int nPage);

    int GetPageCount() const { return m_nPageCount; }
    int GetLinesPerPage() const { return m_nLinesPerPage; }
    int GetNumberColumnWidth() const { return m_nNumberWidth; }
    int GetDigitWidth() const { return m_nDigitWidth; }
    // The page that holds the start sentence (0 when it was not met).
    int GetStartPage() const { return m_nStartPage; }
    const std::vector<DveltoPrintPage>& GetPages() const { return m_pages; }
    const RECT& GetTextRect() const { return m_rcText; }
    // Layout when the start sentence is met: `start` (the sentence at which a
    // preview opens).
    int m_nStartSentence = 0;

    // The left, centre and right part of a header or footer text.
    static std::vector<std::string> SplitParts(const std::string& text);
    // A header or footer part with its codes replaced; modified 0: the file
    // has no status, so its codes stay as they are.
    struct MacroContext {
        std::string title, path;  // CP932
        int page = 0, pageCount = 0;
        time_t now = 0, modified = 0;
        const CString* formats = nullptr;  // the four date and time pictures
    };
    static std::string ExpandMacros(const std::string& part, const MacroContext& context);
    // A Windows date or time picture ("yyyy/MM/dd", "ggyy'年'M'月'd'日'",
    // "tth'時'm'分'") for a moment, in CP932; era: the Japanese calendar.
    static std::string FormatPicture(const std::string& picture, time_t when, bool era);

private:
    struct Unit {
        std::string text[2];
        int first = 0, last = 0;
    };
    bool readUnit(int sentence, Unit& unit);
    bool layUnit(CDC* pDC, const Unit& unit, int columnWidth);
    void nextLine(const Unit& unit, int srcDone, int trsDone, bool pending);
    // Bytes of `text` that fit into `width` on one line.
    int fit(CDC* pDC, const char* text, int length, int width);
    int charWidth(CDC* pDC, const char* ch, int length);
    void drawPart(CDC* pDC, int x, int y, const char* text, int length, bool forceJapanese);
    void drawHeaderFooter(CDC* pDC, const std::string& text, int top, int nPage);
    int deviceMm(int mm, int dpi) const;

    DdataAppParamPrint m_print;
    LOGFONT m_lfText[2];
    CveltoPrintText* m_pText = nullptr;
    CString m_strTitle, m_strPath;
    std::vector<DveltoPrintPage> m_pages;
    CFont m_fontHeader;
    CFont m_fontText[2];
    RECT m_rcPage{}, m_rcText{};
    int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0, m_nHeaderSpace = 0, m_nFooterSpace = 0;
    int m_nHeaderHeight = 0;
    int m_nLineHeight = 0;
    int m_nLinesPerPage = 0;
    int m_nNumberWidth = 0;
    int m_nDigitWidth = 0;
    int m_nPageCount = 0;
    int m_nCurPage = 0, m_nCurLine = 0;
    int m_nStartPage = 0;
    bool m_bSourceEnglish = true;
    // The widths of the characters measured so far in this job, by font:
    // the text is walked byte by byte, and most characters come again.
    std::unordered_map<unsigned, int> m_widths[2];
};
