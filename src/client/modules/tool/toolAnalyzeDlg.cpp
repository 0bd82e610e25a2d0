// The text analysis dialog and the window that draws the analysis.
#include "toolAnalyzeDlg.h"

#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/literal.h"
#include "utilSjis.h"
#include "zavido.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Capacity handed to both decoders. Where ExpandCodeList succeeds it also serves as the used
// length, since that call's result is read only as success or failure.
enum : int { kDecodedBytes = 26640 };

// The client size of the first analysis opened; later ones may not be dragged larger.
QSize g_firstSize;

// Measuring and drawing both take their font from here, so the widths found in layout() fit the
// text that paint() draws.
QFont analysisFont()
{
    QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
    font.setPointSize(11);
    return font;
}

QString text(const std::string& cp932, int start, int length)
{
    // A span outside the text gives an empty string, which measures zero and draws nothing. The
    // test must come before substr, which throws when the start lies past the end; adding as
    // size_t keeps two large ints from overflowing.
    if (start < 0 || length <= 0 || size_t(start) + size_t(length) > cp932.size())
        return QString();
    return QString::fromStdString(platform::cp932ToUtf8(std::string_view(cp932).substr(size_t(start), size_t(length))));
}

// The first character (two bytes) of a part-of-speech name.
QString posName(int pos, bool ej)
{
    std::string name;
    if (ej) {
        const char* n = td_get_posname_ej(pos);
        // A std::string may not be built from a null pointer, so a missing name becomes an empty
        // one.
        name = n ? n : "";
    } else {
        char buf[16] = {};
        GetPosName(WORD(pos), buf);
        name = buf;
    }
    // The cut is made on the cp932 bytes, where a kanji takes two; after conversion it takes
    // three, and two bytes would split it.
    return QString::fromStdString(platform::cp932ToUtf8(name.substr(0, std::min<size_t>(2, name.size()))));
}

// Hands Qt's paint and resize events to the owner through a plain pointer, so the owner must still
// exist whenever an event arrives.
class Canvas : public QWidget {
public:
    explicit Canvas(CtoolAnalyzeWnd* owner) : m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override { m_owner->paint(this); }
    void resizeEvent(QResizeEvent*) override { m_owner->layout(); }

private:
    CtoolAnalyzeWnd* m_owner;
};

}  // namespace

BOOL CtoolAnalyzeWnd::CreateIn(CWnd* parent, const CtoolAnalyzeTables* tables, bool ej, const std::string& message)
{
    // Only the pointer is kept: the tables must outlive this window, and layout() writes column
    // widths into them.
    m_pTables = tables;
    m_bEJ = ej;
    m_message = message;
    auto* canvas = new Canvas(this);
    canvas->setObjectName("toolAnalyzeWnd");
    canvas->setAutoFillBackground(false);
    m_pBar = new QScrollBar(Qt::Horizontal, canvas);
    // Scrolling needs only a repaint, because column positions are stored unscrolled and paint()
    // subtracts the bar's value.
    QObject::connect(m_pBar, &QScrollBar::valueChanged, canvas, [canvas] { canvas->update(); });
    const QFontMetrics metrics(analysisFont());
    m_nLineHeight = metrics.height();
    m_nCharWidth = std::max(1, metrics.averageCharWidth());
    m_nKanjiWidth = metrics.horizontalAdvance(QString::fromUtf8("漢"));
    if (!Create(canvas, parent, 0, WS_VISIBLE | WS_CHILD))
        return FALSE;
    layout();
    return TRUE;
}

void CtoolAnalyzeWnd::layout()
{
    QWidget* canvas = widget();
    // A resize event can call this before the window is attached; CreateIn calls it again once
    // Create has succeeded.
    if (!canvas || !m_pTables)
        return;
    const QFontMetrics metrics(analysisFont());
    const CtoolAnalyzeTables& t = *m_pTables;
    m_columnX.clear();
    int x = 0;
    // The columns' widths go back into the leaf table, as the window fills them.
    auto& leaves = const_cast<std::vector<CtoolAnalyzeLeaf>&>(t.leaves);
    for (CtoolAnalyzeLeaf& leaf : leaves) {
        // The wider of the two texts sets the column. With texts of 30 and 42 and a kanji width of
        // 15, the width is max(42, 19) = 42; with a character width of 7 the next column starts 49
        // further on.
        int width = std::max(metrics.horizontalAdvance(text(t.source, leaf.srcStart, leaf.srcLength)),
                             metrics.horizontalAdvance(text(t.translation, leaf.trsStart, leaf.trsLength)));
        if (leaf.pos != TOOL_ANALYZE_NO_POS)
            width = std::max(width, m_nKanjiWidth + 4);
        leaf.width = width;
        m_columnX.push_back(x);
        x += width + m_nCharWidth;
    }
    m_nTotalWidth = x;
    // A phrase covers the columns whose words lie in its span.
    m_phraseX.clear();
    for (const CtoolAnalyzePhrase& p : t.phrases) {
        // Stays -1 when no word lies wholly inside the phrase, and paint() then skips it. The pair
        // is stored all the same, so that m_phraseX keeps the same indexes as the phrases.
        int left = -1, right = -1;
        for (size_t i = 0; i < leaves.size(); ++i) {
            const CtoolAnalyzeLeaf& l = leaves[i];
            // A phrase at 4 with span 6 ends at 10: a word at 6 of length 4 belongs to it, one at
            // 8 of length 4 does not.
            if (l.srcStart >= p.start && l.srcStart + l.srcLength <= p.start + p.span) {
                left = left < 0 ? m_columnX[i] : left;
                right = m_columnX[i] + l.width;
            }
        }
        m_phraseX.emplace_back(left, right);
    }
    const int client = canvas->width();
    const int barHeight = m_pBar->sizeHint().height();
    m_pBar->setGeometry(0, canvas->height() - barHeight, client, barHeight);
    // A total of 900 in a client width of 640 gives a maximum of 260. When everything fits, the
    // maximum is still 1.
    m_pBar->setRange(0, std::max(1, m_nTotalWidth - client));
    m_pBar->setSingleStep(std::max(1, m_nKanjiWidth));
    m_pBar->setPageStep(std::max(1, client / 4));
    canvas->update();
}

int CtoolAnalyzeWnd::ScrollPos() const { return m_pBar ? m_pBar->value() : 0; }
int CtoolAnalyzeWnd::ScrollRange() const { return m_pBar ? m_pBar->maximum() : 0; }

void CtoolAnalyzeWnd::Scroll(int code)
{
    if (!m_pBar)
        return;
    const int client = widget() ? widget()->width() : 0;
    int pos = m_pBar->value();
    switch (code) {
    case SB_LINEUP: pos -= m_nKanjiWidth; break;
    case SB_LINEDOWN: pos += m_nKanjiWidth; break;
    case SB_PAGEUP: pos -= client / 4; break;
    case SB_PAGEDOWN: pos += client / 4; break;
    // These two codes move by one average character width, not to the ends of the range.
    case SB_TOP: pos -= m_nCharWidth; break;
    case SB_BOTTOM: pos += m_nCharWidth; break;
    default: return;
    }
    // The clamp holds steps at either end; a changed value repaints through the valueChanged
    // connection.
    m_pBar->setValue(std::clamp(pos, 0, m_pBar->maximum()));
}

void CtoolAnalyzeWnd::paint(QWidget* on)
{
    QPainter painter(on);
    painter.fillRect(on->rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(analysisFont());
    // A message takes the place of the whole analysis, so the tables are not read here.
    if (!m_message.empty()) {
        painter.drawText(on->rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QString::fromStdString(m_message));
        return;
    }
    if (!m_pTables)
        return;
    const CtoolAnalyzeTables& t = *m_pTables;
    const QFontMetrics metrics(analysisFont());
    const int ascent = metrics.ascent(), lh = m_nLineHeight, shift = 4 - ScrollPos();
    // A bracket under or over [left, right) with the name centred in it.
    auto bracket = [&](int left, int right, int y, const QString& name) {
        // For a span of 10 to 50 and a name 16 wide, mid is 30, the name starts at 22, and the
        // lines run 10 to 20 and 40 to 50. When the name is wider than the span, max and min
        // shrink both lines to points at the edges.
        const int w = metrics.horizontalAdvance(name), mid = (left + right) / 2, middle = y + lh / 2;
        painter.drawText(mid - w / 2, y + ascent, name);
        painter.drawLine(left, middle, std::max(left, mid - w / 2 - 2), middle);
        painter.drawLine(std::min(right, mid + w / 2 + 2), middle, right, middle);
        painter.drawLine(left, middle - 3, left, middle);
        painter.drawLine(right, middle - 3, right, middle);
    };
    for (size_t i = 0; i < t.leaves.size() && i < m_columnX.size(); ++i) {
        const CtoolAnalyzeLeaf& l = t.leaves[i];
        const int x = shift + m_columnX[i];
        painter.drawText(x, 4 + ascent, text(t.source, l.srcStart, l.srcLength));
        painter.drawText(x, lh + 6 + ascent, text(t.translation, l.trsStart, l.trsLength));
        if (l.pos != TOOL_ANALYZE_NO_POS)
            bracket(x, x + l.width, 2 * lh + 12, posName(l.pos, m_bEJ));
    }
    // Each depth gets its own row, lh + 4 apart, below the words' brackets: with lh = 15, depth 1
    // is at 65 and depth 2 at 84. Phrases at depth 0 are not drawn.
    for (int level = 1; level < t.maxDepth; ++level)
        for (size_t i = 0; i < t.phrases.size() && i < m_phraseX.size(); ++i)
            if (t.phrases[i].depth == level && m_phraseX[i].first >= 0)
                bracket(shift + m_phraseX[i].first, shift + m_phraseX[i].second, (lh + 4) * (level + 2) + 8,
                        "[" + posName(t.phrases[i].pos, m_bEJ) + "]");
}

CtoolAnalyzeDlg::CtoolAnalyzeDlg(const std::string& info, const RECT& rect, int direction, CWnd* owner)
    : CDialog(IDD_TOOL_ANALYZE, owner), m_nDirection(direction), m_rect(rect)
{
    const bool ej = direction == 0;
    if (info.empty()) {
        m_result = ToolAnalyzeResult::NoAnalysis;
        return;
    }
    std::vector<char> buf(kDecodedBytes + 1, 0);
    // Stays negative unless a decoder succeeds, which the code below turns into Refused.
    int used = -1;
    if (ej) {
        used = td_get_data_ej(info.data(), int(info.size()), buf.data(), kDecodedBytes);
    } else if (ExpandCodeList(reinterpret_cast<const BYTE*>(info.data()), int(info.size()),
                              reinterpret_cast<WORD*>(buf.data()), kDecodedBytes) == 0) {
        used = kDecodedBytes;
    }
    m_result = used < 0 ? ToolAnalyzeResult::Refused : toolAnalyzeBuild(buf.data(), used, ej, &m_tables);
    // Set after the build, so it covers both data that failed to decode and data that
    // toolAnalyzeBuild refused.
    if (m_result == ToolAnalyzeResult::Refused)
        m_message = "この文の解析情報は壊れているため表示できません。";
}

BOOL CtoolAnalyzeDlg::Open()
{
    if (!Create(IDD_TOOL_ANALYZE, m_pParentWnd))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CtoolAnalyzeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("構文解析").c_str());
    QWidget* dialog = widget();
    if (!dialog)
        return TRUE;
    // One negative coordinate is enough to drop the given rectangle and use the default size.
    if (m_rect.left >= 0 && m_rect.top >= 0 && m_rect.right >= 0 && m_rect.bottom >= 0)
        dialog->setGeometry(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
    else
        dialog->resize(640, 220);
    // A default QSize is invalid, so only the first dialog to get here sets the limit that it and
    // all later ones are held to.
    if (!g_firstSize.isValid())
        g_firstSize = dialog->size();
    dialog->setMaximumSize(g_firstSize);
    if (m_wnd.CreateIn(this, &m_tables, m_nDirection == 0, m_message)) {
        auto* box = new QVBoxLayout(dialog);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_wnd.widget());
    }
    return TRUE;
}

// The dialog frees itself once its window is gone, so it must be created with new and not touched
// afterwards.
void CtoolAnalyzeDlg::PostNcDestroy() { delete this; }
