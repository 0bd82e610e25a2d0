// The colour button's swatch and the sample window's text, drawn by Qt.
#include "optColorButton.h"

#include "optOptionPage.h"
#include "platform/codepage.h"
#include "platform/colordlg.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

// Draws a colour as the icon of a push button and a sample text in a label. The button's m_crColor
// is the state: SetColor and Pick change it, and paintSwatch makes the picture from it. Pick also
// tells the parent window, which can then read the colour back. The sample control keeps its font
// and text and passes them to the Qt label whenever SetSample is called.
BOOL CoptColorButton::CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The low four bits of the style hold the button type, so they are cleared before the push
    // button type is set.
    if (!CButton::CreateControl((dwStyle & ~0xFu) | BS_PUSHBUTTON, lpszText, rect, pParentWnd, nID))
        return FALSE;
    paintSwatch();
    return TRUE;
}

void CoptColorButton::SetColor(COLORREF color, BOOL redraw)
{
    m_crColor = color;
    // With redraw FALSE the colour is stored but the old swatch stays until the next painting.
    if (redraw)
        paintSwatch();
}

void CoptColorButton::paintSwatch()
{
    auto* button = qobject_cast<QPushButton*>(widget());
    if (!button)
        return;
    // A button of 60 by 24 gets a swatch of 48 by 14; the minimum of 8 by 6 leaves room for the
    // border on tiny buttons.
    const QSize size(std::max(8, button->width() - 12), std::max(6, button->height() - 10));
    QPixmap swatch(size);
    // The black ground remains visible as a one-pixel frame, since the colour is filled one pixel
    // inside each edge.
    swatch.fill(Qt::black);
    QPainter painter(&swatch);
    painter.fillRect(1, 1, size.width() - 2, size.height() - 2,
                     QColor(GetRValue(m_crColor), GetGValue(m_crColor), GetBValue(m_crColor)));
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    button->setIcon(QIcon(swatch));
    button->setIconSize(size);
    button->setText(QString());
}

BOOL CoptColorButton::Pick()
{
    COLORREF color = m_crColor;
    if (!platform::chooseColor(GetParent(), color))
        return FALSE;
    // The colour is set before the notice goes out, so a parent that calls GetColor while handling
    // it gets the new one.
    SetColor(color, TRUE);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_OPT_SHEET_REQUEST, OPTREQ_COLOR_CHANGED, static_cast<LPARAM>(GetDlgCtrlID()));
    return TRUE;
}

BOOL CoptSamplePreview::CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CStatic::CreateControl(dwStyle, lpszText, rect, pParentWnd, nID))
        return FALSE;
    if (auto* label = qobject_cast<QLabel*>(widget())) {
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Box);
        // Without the automatic fill the label would not paint its white background.
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }
    return TRUE;
}

void CoptSamplePreview::SetSample(const LOGFONT& font, const char* text)
{
    m_lf = font;
    m_strText = text ? text : "";
    auto* label = qobject_cast<QLabel*>(widget());
    if (!label)
        return;
    QFont qfont(platform::fromCp932(font.lfFaceName));
    // The height is in screen pixels, negative for the character height.
    qfont.setPixelSize(std::max(1, std::abs(static_cast<int>(font.lfHeight))));
    label->setFont(qfont);
    SetWindowText(m_strText);
    label->update();
}
