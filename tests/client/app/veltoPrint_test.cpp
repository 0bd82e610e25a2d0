// The print job on a 300-dpi A4 page image: the number column, the page
// table's breaks and their byte offsets, word wrap, the header's parts and
// codes, and a page drawn alone drawn as in the whole job.
#include "veltoPrint.h"

#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/literal.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sentence pairs in CP932; paragraphs end at a source that ends in "\n".
class Pairs : public CveltoPrintText {
public:
    explicit Pairs(std::vector<std::pair<std::string, std::string>> pairs) : m_pairs(std::move(pairs)) {}
    int GetSentenceCount() override { return static_cast<int>(m_pairs.size()); }
    std::string GetSentence(int s, int side) override
    {
        // Sentences count from 1 and the vector from 0. Text beyond 1023 bytes is cut off, so
        // tests with long sentences have to cut what they expect in the same way.
        const std::string& t = side ? m_pairs[s - 1].second : m_pairs[s - 1].first;
        return t.substr(0, 1023);
    }
    // Joins sentences from *sentence on until the text of the side asked for ends in a line break,
    // or up to last, and leaves *sentence at the last one taken. With "A ", "B\n" and "C" it
    // returns "A B\n" for 1 to 3 and sets *sentence to 2.
    std::string GetParagraph(int side, int* sentence, int last) override
    {
        std::string out;
        for (int s = *sentence; s <= last; ++s) {
            out += GetSentence(s, side);
            *sentence = s;
            if (!out.empty() && out.back() == '\n')
                break;
        }
        return out;
    }
    bool IsSourceEnglish() override { return true; }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// A white A4 page at 300 dpi: 210 by 297 mm is 2480 by 3508 pixels, and 300 / 0.0254 gives 11811
// dots a metre. The members are destroyed in reverse order, so the device context and the painter
// end before the image they draw on.
struct Page {
    Page() : image(2480, 3508, QImage::Format_RGB32)
    {
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(11811);
        image.fill(Qt::white);
        painter.begin(&image);
        dc = std::make_unique<CDC>(&painter);
    }
    QImage image;
    QPainter painter;
    std::unique_ptr<CDC> dc;
};

// Type 0 prints the source alone and type 2 both sides. Of the date formats, entries 0 and 1 serve
// &d and &D, and entries 2 and 3 serve &m and &M.
DdataAppParamPrint settings(int type)
{
    DdataAppParamPrint p;
    p.m_nType = type;
    p.m_strHeader = "&T||&p";
    p.m_strFooter = "||Page: &p/&P";
    p.m_lfFont = platform::logFont(J("ＭＳ ゴシック").c_str(), -16, SHIFTJIS_CHARSET);
    p.m_strDateFormat[0] = "yyyy/MM/dd";
    p.m_strDateFormat[1] = J("ggyy'年'M'月'd'日'").c_str();
    p.m_strDateFormat[2] = "HH:mm";
    p.m_strDateFormat[3] = J("tth'時'm'分'").c_str();
    return p;
}

LOGFONT japanese() { return platform::logFont(J("ＭＳ 明朝").c_str(), -14, SHIFTJIS_CHARSET); }
LOGFONT european() { return platform::logFont("Times New Roman", -14, ANSI_CHARSET); }

// The translations come from J already in CP932, but the sources are written in UTF-8 and are
// converted at the end. Their curly quotes then take two bytes each, so every source mixes
// one-byte and two-byte text.
std::vector<std::pair<std::string, std::string>> numbered(int count)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 1; i <= count; ++i)
        pairs.emplace_back("Sentence " + std::to_string(i) + " reads \xe2\x80\x9cwell\xe2\x80\x9d.",
                           J("文") + std::to_string(i) + J("です。"));
    for (auto& p : pairs)
        p.first = platform::utf8ToCp932(p.first);
    return pairs;
}

// The bytes each page's lines print of one side, joined in order.
std::string printedBytes(const CveltoPrintJob& job, Pairs& text, int side)
{
    std::string out;
    // Kept outside the page loop: a sentence that runs over a page break goes on at the byte where
    // the page before stopped. Counts that run past the text make substr throw or leave the joined
    // text different.
    int sentence = 0, done = 0;
    std::string current;
    for (int p = 0; p < job.GetPageCount(); ++p) {
        for (const DveltoPrintLine& line : job.GetPages()[static_cast<size_t>(p)].lines) {
            if (line.nSentence > 0) {
                sentence = line.nSentence;
                current = text.GetSentence(sentence, side);
                done = 0;
            }
            const int n = side ? line.nTrsBytes : line.nSrcBytes;
            out += current.substr(static_cast<size_t>(done), static_cast<size_t>(n));
            done += n;
        }
    }
    return out;
}

}  // namespace

TEST(PrintJob, NumberColumnHoldsTheLastNumberPlusOneDigitsButAtLeastFive)
{
    // From 100 sentences on the column takes one digit more than the last number has: 100 gives 4
    // and 1000 gives 5. With 9 and 99 it is 5 digits wide.
    const struct {
        int sentences;
        int eights;
    } cases[] = {{9, 5}, {99, 5}, {100, 4}, {999, 4}, {1000, 5}};
    for (const auto& c : cases) {
        Page page;
        Pairs text(numbered(c.sentences));
        CveltoPrintJob job(settings(2), japanese(), european());
        ASSERT_TRUE(job.Layout(page.dc.get(), &text, 96, 96, "a.txt", "")) << c.sentences;
        CFont font;
        LOGFONT lf = european();
        // The job scales its fonts from 96 to 300 dpi, so the width expected has to be measured
        // with the same height: -14 becomes -44.
        lf.lfHeight = MulDiv(lf.lfHeight, 300, 96);
        font.CreateFontIndirect(&lf);
        page.dc->SelectObject(&font);
        const std::string eights(static_cast<size_t>(c.eights), '8');
        const int expected = page.dc->GetTextExtent(eights.c_str(), c.eights).cx + job.GetDigitWidth() / 2;
        EXPECT_EQ(job.GetNumberColumnWidth(), expected) << c.sentences;
    }
}

TEST(PrintJob, PairsTakeALineEachWithAnEmptyLineBetweenAndFillPagesInOrder)
{
    Page page;
    Pairs text(numbered(120));
    CveltoPrintJob job(settings(2), japanese(), european());
    ASSERT_TRUE(job.Layout(page.dc.get(), &text, 96, 96, "a.txt", ""));
    const int lines = job.GetLinesPerPage();
    ASSERT_GT(lines, 10);
    // The empty line stands between pairs and not after the last, so n pairs need 2n - 1 lines. A
    // page of 41 lines holds 21 pairs, and 120 pairs then fill 6 pages.
    const int perPage = (lines + 1) / 2;
    EXPECT_EQ(job.GetPageCount(), (120 + perPage - 1) / perPage);
    int expected = 1;
    for (int p = 0; p < job.GetPageCount(); ++p)
        for (const DveltoPrintLine& line : job.GetPages()[static_cast<size_t>(p)].lines)
            if (line.nSentence > 0) {
                EXPECT_EQ(line.nSentence, expected++);
            }
    // The counter moves on by one for each sentence found, so 121 means that all 120 came, in
    // order and once each.
    EXPECT_EQ(expected, 121);
}

TEST(PrintJob, ALongSentenceBrokenAtAPageGoesOnAtTheExactBytesOfBothSides)
{
    std::string longSource, longTranslation;
    for (int i = 0; i < 60; ++i) {
        longSource += "Words of a sentence that runs over many lines, ";
        longTranslation += J("長い訳文が何行にもわたって続きます。");
    }
    auto pairs = numbered(40);
    // Inserted at index 30, the long pair becomes sentence 31. Both its sides are longer than the
    // 1023 bytes the text source hands out; the translation is all two-byte characters, so it is
    // cut in the middle of one, and that odd byte has to be counted too.
    pairs.insert(pairs.begin() + 30, {longSource, longTranslation});
    Pairs text(pairs);
    Page page;
    CveltoPrintJob job(settings(2), japanese(), european());
    ASSERT_TRUE(job.Layout(page.dc.get(), &text, 96, 96, "a.txt", ""));
    // The sentence continues at the top of a page: the record of the page
    // before says where.
    bool continued = false;
    for (int p = 0; p + 1 < job.GetPageCount(); ++p) {
        const DveltoPrintPage& record = job.GetPages()[static_cast<size_t>(p)];
        // A page's record keeps how many bytes of its last sentence were already printed on each
        // side; both are 0 when the page ends between sentences.
        if (record.nSrcDone || record.nTrsDone) {
            continued = true;
            EXPECT_EQ(record.nSentence, 31);
            EXPECT_EQ(job.GetPages()[static_cast<size_t>(p + 1)].lines[0].nSentence, -1);
        }
    }
    EXPECT_TRUE(continued);
    std::string all[2];
    for (int s = 1; s <= text.GetSentenceCount(); ++s)
        for (int side = 0; side < 2; ++side)
            all[side] += text.GetSentence(s, side).substr(0, 1023);
    // Comparing the joined bytes of the whole document shows a byte lost at a break as well as one
    // printed twice.
    EXPECT_EQ(printedBytes(job, text, 0), all[0]);
    EXPECT_EQ(printedBytes(job, text, 1), all[1]);
}

TEST(PrintJob, APageDrawnAloneIsThePageDrawnAfterTheOthers)
{
    std::string longSource;
    for (int i = 0; i < 80; ++i)
        longSource += "More words of one sentence, ";
    auto pairs = numbered(20);
    pairs.insert(pairs.begin() + 15, {longSource, J("訳")});
    Pairs text(pairs);
    // Job b draws page 1 before page 2, while job a goes straight to page 2. The third image has
    // never been used for a layout, so page 2 must depend only on the page table and not on
    // anything left in a device context.
    Page alone, first, after;
    CveltoPrintJob a(settings(2), japanese(), european()), b(settings(2), japanese(), european());
    ASSERT_TRUE(a.Layout(alone.dc.get(), &text, 96, 96, "a.txt", ""));
    ASSERT_TRUE(b.Layout(first.dc.get(), &text, 96, 96, "a.txt", ""));
    ASSERT_GE(a.GetPageCount(), 2);
    b.PrintPage(first.dc.get(), 1);
    b.PrintPage(after.dc.get(), 2);
    a.PrintPage(alone.dc.get(), 2);
    // The painters are ended first, so that everything drawn is in the images when their pixels
    // are compared.
    alone.painter.end();
    after.painter.end();
    EXPECT_TRUE(alone.image == after.image);
}

TEST(PrintJob, SingleByteTextWrapsBeforeAWordThatFitsAndBreaksAWordWiderThanTheColumn)
{
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "alpha beta gamma ";
    const std::string wide(400, 'x');
    Pairs text({{words, ""}, {wide, ""}});
    Page page;
    CveltoPrintJob job(settings(0), japanese(), european());
    ASSERT_TRUE(job.Layout(page.dc.get(), &text, 96, 96, "a.txt", ""));
    const auto& lines = job.GetPages()[0].lines;
    int at = 0;
    // The byte counts run on from the first sentence into the second, so the offset is taken in
    // both texts joined: 680 bytes of words, then 400 of x.
    const std::string joined = words + wide;
    bool sawWide = false;
    for (const DveltoPrintLine& line : lines) {
        if (!line.nSrcBytes)
            continue;
        const std::string part = joined.substr(static_cast<size_t>(at), static_cast<size_t>(line.nSrcBytes));
        at += line.nSrcBytes;
        // The x's hold no blank to break at, so these lines are cut inside the word and are left
        // out of the check below.
        if (part[0] == 'x' || part.back() == 'x') {
            sawWide = true;
            continue;
        }
        // A line of words ends after a blank, never inside a word.
        if (at < static_cast<int>(words.size())) {
            EXPECT_EQ(part.back(), ' ') << part;
        }
    }
    EXPECT_TRUE(sawWide);
    EXPECT_EQ(at, static_cast<int>(joined.size()));
}

TEST(PrintJob, MarginsThatLeaveNoRoomFailTheLayout)
{
    DdataAppParamPrint p = settings(2);
    p.m_nMarginLeft = p.m_nMarginRight = 103;
    Page page;
    Pairs text(numbered(3));
    CveltoPrintJob job(p, japanese(), european());
    EXPECT_FALSE(job.Layout(page.dc.get(), &text, 96, 96, "a.txt", ""));
    // The page table has to be empty as well, so that a loop over the pages draws nothing after a
    // failed layout.
    EXPECT_EQ(job.GetPageCount(), 0);
}

TEST(PrintJob, HeaderSplitsAtBarsUnlessEscapedAndKeepsThreeParts)
{
    // Read byte by byte, the second half of this character would look like an escape before the
    // bar, and "表|x" would stay one part. The split has to step over two-byte characters whole.
    const std::string sjisWithBackslash = J("表");  // its trail byte is '\'
    const struct {
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {"left|centre|right", {"left", "centre", "right"}},
        {"|centre", {"", "centre", ""}},
        {"a\\|b|c", {"a|b", "c", ""}},
        {"1|2|3|4", {"1", "2", "3"}},
        {sjisWithBackslash + "|x", {sjisWithBackslash, "x", ""}},
        {"", {"", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CveltoPrintJob::SplitParts(c.text), c.parts) << c.text;
}

TEST(PrintJob, CodesTakeTheTitlePathPageAndDatesAndFileDatesStayWithoutAFile)
{
    // In the order &d, &D, &m, &M. The last has no leading zeros, so five past nine is expected as
    // "9:5", while "HH:mm" gives "09:05".
    const CString formats[4] = {"yyyy/MM/dd", J("ggyy'年'M'月'd'日'").c_str(), "HH:mm", "H:m"};
    struct tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 27;
    t.tm_hour = 9;
    t.tm_min = 5;
    const time_t when = mktime(&t);
    CveltoPrintJob::MacroContext context;
    // &T takes the title without its ending, "report", and &f takes it whole.
    context.title = "report.trf";
    context.path = "/home/u/report.trf";
    context.page = 3;
    context.pageCount = 12;
    context.now = when;
    context.formats = formats;
    const struct {
        const char* part;
        std::string expected;
    } cases[] = {
        {"&T", "report"},
        {"&f (&F)", "report.trf (/home/u/report.trf)"},
        {"Page: &p/&P", "Page: 3/12"},
        {"&d &m", "2026/12/27 09:05"},
        {"&D", J("令和08年12月27日")},
        {"&M", "9:5"},
        {"&u &v", "&u &v"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CveltoPrintJob::ExpandMacros(c.part, context), c.expected) << c.part;
    // Left unset until here, the file's time made &u and &v stay as written in the cases above;
    // once it is set, &u gives a date in the first format.
    context.modified = when;
    EXPECT_EQ(CveltoPrintJob::ExpandMacros("&u", context), "2026/12/27");
}
