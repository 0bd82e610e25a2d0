// The controls' message handling on their Qt widgets. Texts cross to Qt as
// UTF-16; the CP932 bytes last set are kept so that a text read back unchanged
// is the same bytes.
#include "platform/controls.h"
#include "platform/codepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QValidator>

#include <algorithm>
#include <cstring>

namespace {

// The text behind a message's lParam, with null read as an empty text, so the handlers can build a
// string from it without a test.
const char* textArg(LPARAM lParam)
{
    return lParam ? reinterpret_cast<const char*>(lParam) : "";
}

// Check boxes and radio buttons leave their state to CButton, which follows
// the button style (only the automatic styles change on a click).
// They name their window by handle, so a widget that outlives its CButton
// (a deferred deletion) reaches nothing.
template <class Base>
class StyledButton : public Base {
public:
    // Set by CButton::CreateControl once the control has its handle.
    HWND owner = nullptr;

protected:
    // Qt calls this during a click, before it emits clicked. The base version is left out so that
    // Qt does not step the state itself; CButton::clicked does it, and the parent already finds
    // the new state when BN_CLICKED arrives.
    void nextCheckState() override
    {
        if (auto* b = dynamic_cast<CButton*>(CWnd::FromHandle(owner)))
            b->clicked();
    }
};

// A static text's "&" marks its mnemonic ("&&" is a plain "&"): the key
// takes the focus to the next control after the text that can take it, in
// the order the dialog made them. That control may be made after the text,
// so it is looked up when the text is first shown.
class PrefixLabel : public QLabel {
protected:
    void showEvent(QShowEvent* e) override
    {
        // Once a buddy is found, later shows skip the search.
        if (!buddy() && text().contains(u'&'))
            if (QWidget* parent = parentWidget()) {
                bool after = false;
                // children() lists the widgets in the order they were made. For a label "&Name"
                // followed by another label and an edit, the second label is passed over and the
                // edit becomes the buddy.
                for (QObject* o : parent->children()) {
                    auto* w = qobject_cast<QWidget*>(o);
                    if (o == this)
                        after = true;
                    else if (after && w && !qobject_cast<QLabel*>(w) && (w->focusPolicy() & Qt::TabFocus)) {
                        setBuddy(w);
                        break;
                    }
                }
            }
        QLabel::showEvent(e);
    }
};

// Null unless the handle's window is a T. The signal handlers below rely on this to do nothing
// once their control is gone.
template <class T>
T* controlOf(HWND h)
{
    return dynamic_cast<T*>(CWnd::FromHandle(h));
}

}  // namespace

// Refuses user input that would make the text longer than the limit in bytes.
class EditLimit : public QValidator {
public:
    // Set after the control has been placed; the validator is made earlier, together with the line
    // edit.
    HWND owner = nullptr;
    // Counts CP932 bytes, not characters, so a double-byte character uses two of the limit.
    // Invalid makes the line edit refuse the change. Without a control there is no limit to apply
    // and the input is accepted.
    State validate(QString& input, int&) const override
    {
        const CEdit* edit = controlOf<CEdit>(owner);
        return edit && platform::toCp932(input).size() > edit->m_limit ? Invalid : Acceptable;
    }
};

// The shared last step of every CreateControl here: sets the geometry and ties the widget to its
// control. After FALSE the widget is already deleted, so the caller must return without using it.
BOOL CControl::place(QWidget* widget, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // An empty or inverted rectangle is ignored and the widget keeps its own size.
    if (rect.right > rect.left && rect.bottom > rect.top)
        widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (!Attach(widget, pParentWnd, nID, dwStyle)) {
        delete widget;
        return FALSE;
    }
    return TRUE;
}

// ---- static text

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(dwStyle, lpszText, rect, pParentWnd, nID);
}

BOOL CStatic::CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* w = new PrefixLabel;
    // Keeps Qt from taking a text that looks like HTML for rich text; it is shown as written.
    w->setTextFormat(Qt::PlainText);
    if (!place(w, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    SetWindowText(lpszText);
    return TRUE;
}

QLabel* CStatic::label() const
{
    return qobject_cast<QLabel*>(widget());
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        // The bytes are kept beside the label because the two reads below answer from them, not
        // from what Qt shows.
        m_bytes = textArg(lParam);
        if (QLabel* l = label())
            l->setText(platform::fromCp932(m_bytes));
        return TRUE;
    case WM_GETTEXT:
        return platform::copyText(m_bytes, wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(m_bytes.size());
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// ---- edit

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(dwStyle, nullptr, rect, pParentWnd, nID);
}

// Multi-line edits sit on QPlainTextEdit and the others on QLineEdit. Only the latter takes a
// validator, so the length limit works in two ways: EditLimit refuses input beforehand,
// enforceLimit takes it back afterwards.
BOOL CEdit::CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    QWidget* w;
    EditLimit* limit = nullptr;
    if (dwStyle & ES_MULTILINE) {
        auto* m = new QPlainTextEdit;
        m->setReadOnly(dwStyle & ES_READONLY);
        w = m;
    } else {
        auto* l = new QLineEdit;
        l->setReadOnly(dwStyle & ES_READONLY);
        limit = new EditLimit;
        // Owned by the line edit, so it is also freed when place fails and deletes the widget.
        limit->setParent(l);
        l->setValidator(limit);
        w = l;
    }
    if (!place(w, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The handlers capture the handle instead of this and look the control up on each signal, so a
    // widget that outlives its CEdit calls nothing on it.
    const HWND h = m_hWnd;
    if (auto* l = line()) {
        // limit is set exactly when the widget is a line edit, so it is not null in this branch.
        limit->owner = h;
        QObject::connect(l, &QLineEdit::textChanged, l, [h] {
            if (CEdit* self = controlOf<CEdit>(h))
                self->NotifyParent(EN_CHANGE);
        });
    } else if (auto* m = multi()) {
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [h] {
            CEdit* self = controlOf<CEdit>(h);
            // setText and enforceLimit change the text themselves with m_setting on; their changes
            // are neither checked against the limit nor reported.
            if (!self || self->m_setting)
                return;
            // Checked before the notification, so the parent reads the text as it stands after the
            // limit was applied.
            self->enforceLimit();
            self->NotifyParent(EN_CHANGE);
        });
    }
    // The signals are already connected, so a line edit reports its initial text with EN_CHANGE,
    // while a multi-line edit does not because of m_setting.
    if (lpszText && *lpszText)
        setText(lpszText);
    return TRUE;
}

QLineEdit* CEdit::line() const
{
    return qobject_cast<QLineEdit*>(widget());
}

QPlainTextEdit* CEdit::multi() const
{
    return qobject_cast<QPlainTextEdit*>(widget());
}

// Gives the control's text in CP932. As long as the widget still shows what setText put there, the
// original bytes are returned; only an edited text is converted back from UTF-16.
std::string CEdit::text() const
{
    QString shown;
    if (auto* l = line())
        shown = l->text();
    else if (auto* m = multi())
        shown = m->toPlainText();
    else
        return std::string();
    if (shown == m_shown)
        return m_bytes;
    std::string bytes = platform::toCp932(shown);
    if (multi()) {
        // A multi-line edit control's lines end in CR LF.
        std::string crlf;
        // Qt separates lines by LF alone. "a", LF, "b" is three bytes in and four out, and this
        // longer form is what lengths, limits and positions are counted in.
        for (char c : bytes) {
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        bytes.swap(crlf);
    }
    return bytes;
}

void CEdit::setText(const std::string& bytes)
{
    std::string plain = bytes;
    // Qt's plain text has no CR. Left in, m_shown would not match what the widget gives back, and
    // text() could not recognise an unchanged text.
    if (multi())
        plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
    // Both are stored before the widget changes: a line edit signals from inside its setText, and
    // a parent reading the text on that EN_CHANGE must already get the new bytes.
    m_bytes = bytes;
    m_shown = platform::fromCp932(plain);
    // Silences the multi-line handler only; the line edit's handler does not look at this flag.
    m_setting = true;
    if (auto* l = line())
        l->setText(m_shown);
    else if (auto* m = multi())
        m->setPlainText(m_shown);
    m_setting = false;
}

void CEdit::enforceLimit()
{
    QPlainTextEdit* m = multi();
    if (!m)
        return;
    // text() counts each line break as two bytes, so "a", a break and "b" needs a limit of at
    // least 4.
    if (text().size() <= m_limit) {
        m_lastValid = m->toPlainText();
        return;
    }
    // Putting the old text back signals a change again; without the flag the handler would call
    // this method from within itself.
    m_setting = true;
    m->setPlainText(m_lastValid);
    // setPlainText leaves the cursor at the start, where further typing would go in front of the
    // text.
    m->moveCursor(QTextCursor::End);
    m_setting = false;
}

// Turns a byte offset into the CP932 text into a position in the widget's UTF-16 text, by
// converting the bytes before it and taking the length. bytePos goes the other way.
int CEdit::qtPos(int byteOffset) const
{
    const std::string bytes = text();
    // Negative or too large means the end of the text, which is how an end of -1 in EM_SETSEL
    // selects to the end.
    if (byteOffset < 0 || static_cast<size_t>(byteOffset) > bytes.size())
        byteOffset = static_cast<int>(bytes.size());
    // Never inside a double-byte character.
    size_t end = 0;
    // Steps by whole characters and stops before one that the offset would split. For "A", a
    // double-byte character and "B", offset 2 stays at 1 and offset 3 is reached exactly.
    while (end < static_cast<size_t>(byteOffset)) {
        const size_t step = IsCp932LeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
        if (end + step > static_cast<size_t>(byteOffset))
            break;
        end += step;
    }
    std::string prefix = bytes.substr(0, end);
    // The widget's text has no CR, so those before the position must not be counted.
    if (multi())
        prefix.erase(std::remove(prefix.begin(), prefix.end(), '\r'), prefix.end());
    return static_cast<int>(platform::fromCp932(prefix).size());
}

// Converts the text before the position and counts the bytes. In a multi-line edit each line break
// adds one for the CR that Qt does not hold: for "ab", a break and "cd", position 3 is byte 4.
int CEdit::bytePos(int qtOffset) const
{
    QString shown = line() ? line()->text() : multi() ? multi()->toPlainText() : QString();
    const QString prefix = shown.left(qtOffset);
    int bytes = static_cast<int>(platform::toCp932(prefix).size());
    if (multi())
        bytes += static_cast<int>(prefix.count(QLatin1Char('\n')));
    return bytes;
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), static_cast<LPARAM>(nEndChar));
    // Sent after the selection is set, because it is the new caret position that has to come into
    // view.
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::LimitText(int nChars)
{
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars));
}

std::pair<int, int> CEdit::selection() const
{
    if (auto* l = line()) {
        // Without a selection both ends are the caret. The test is needed because selectionStart()
        // is -1 in that case.
        if (!l->hasSelectedText())
            return {bytePos(l->cursorPosition()), bytePos(l->cursorPosition())};
        return {bytePos(l->selectionStart()), bytePos(l->selectionEnd())};
    }
    if (auto* m = multi()) {
        const QTextCursor c = m->textCursor();
        return {bytePos(c.selectionStart()), bytePos(c.selectionEnd())};
    }
    return {0, 0};
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        setText(textArg(lParam));
        return TRUE;
    case WM_GETTEXT:
        return platform::copyText(text(), wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text().size());
    case EM_SETSEL: {
        const int start = static_cast<int>(wParam);
        const int end = static_cast<int>(lParam);
        // A start of -1 drops the selection and leaves the caret where it is. It has to be caught
        // here, as qtPos would take -1 for the end of the text.
        if (start == -1) {
            if (auto* l = line())
                l->deselect();
            else if (auto* m = multi()) {
                QTextCursor c = m->textCursor();
                c.clearSelection();
                m->setTextCursor(c);
            }
            return 0;
        }
        // SetSel(0, -1) arrives here as 0 and the text's length, which selects everything.
        const int qs = qtPos(start);
        const int qe = qtPos(end);
        if (auto* l = line()) {
            // The second argument is a length and may be negative, which puts the caret at the
            // front of the selection.
            l->setSelection(qs, qe - qs);
        } else if (auto* m = multi()) {
            QTextCursor c = m->textCursor();
            // The first call sets the anchor, the second moves only the caret; in the other order
            // nothing would be selected.
            c.setPosition(qs);
            c.setPosition(qe, QTextCursor::KeepAnchor);
            m->setTextCursor(c);
        }
        return 0;
    }
    case EM_SCROLLCARET:
        if (auto* m = multi())
            m->ensureCursorVisible();
        return TRUE;
    case EM_LIMITTEXT:
        // Zero lifts the limit. The present text is not checked here; the limit applies to later
        // changes.
        m_limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_REPLACESEL: {
        // Typed in place of the selection, so the user's undo takes it back.
        const QString with = platform::fromCp932(textArg(lParam));
        // Both inserts are subject to the limit, here through the validator and below through the
        // change signal.
        if (auto* l = line())
            l->insert(with);
        else if (auto* m = multi())
            m->insertPlainText(with);
        return 0;
    }
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// ---- buttons

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(dwStyle, lpszCaption, rect, pParentWnd, nID);
}

// Picks the Qt widget from the type bits of the style. A type not listed, the plain push button
// among them, becomes a QPushButton.
BOOL CButton::CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    QWidget* w;
    StyledButton<QCheckBox>* check = nullptr;
    StyledButton<QRadioButton>* radio = nullptr;
    switch (dwStyle & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* c = check = new StyledButton<QCheckBox>;
        // Allows the indeterminate state to be shown. It does not make a click step through three
        // states, as StyledButton leaves that to CButton::clicked.
        c->setTristate(true);
        w = c;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* r = radio = new StyledButton<QRadioButton>;
        // Grouping follows WS_GROUP, not the parent widget.
        r->setAutoExclusive(false);
        w = r;
        break;
    }
    case BS_GROUPBOX:
        w = new QGroupBox;
        break;
    default: {
        auto* p = new QPushButton;
        // An auto-default button in a dialog would take over the Enter key when focused; here only
        // BS_DEFPUSHBUTTON makes a button the default.
        p->setAutoDefault(false);
        p->setDefault((dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        w = p;
        break;
    }
    }
    if (!place(w, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // As for the edit control, the widget's handlers hold the handle and not the object.
    const HWND h = m_hWnd;
    if (check)
        check->owner = h;
    if (radio)
        radio->owner = h;
    // A group box is not a QAbstractButton, so it gets no click handler.
    if (auto* b = button())
        QObject::connect(b, &QAbstractButton::clicked, b, [h] {
            if (CButton* self = controlOf<CButton>(h))
                self->NotifyParent(BN_CLICKED);
        });
    SetWindowText(lpszText);
    return TRUE;
}

// Null for a group box, which group() returns instead; for the other types group() is the null
// one.
QAbstractButton* CButton::button() const
{
    return qobject_cast<QAbstractButton*>(widget());
}

QGroupBox* CButton::group() const
{
    return qobject_cast<QGroupBox*>(widget());
}

// Sets the stored state and the widget together. Qt emits clicked only for a click, so a change
// made here sends no BN_CLICKED.
void CButton::setCheckState(int state)
{
    m_check = state;
    if (auto* c = qobject_cast<QCheckBox*>(widget()))
        c->setCheckState(state == BST_CHECKED ? Qt::Checked
                         : state == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    else if (auto* r = qobject_cast<QRadioButton*>(widget()))
        r->setChecked(state != BST_UNCHECKED);
}

void CButton::clicked()
{
    switch (kind()) {
    case BS_AUTOCHECKBOX:
        // An indeterminate box becomes checked, since only BST_CHECKED leads to unchecked.
        setCheckState(m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Goes round from unchecked to checked to indeterminate and back to unchecked.
        setCheckState(m_check == BST_UNCHECKED ? BST_CHECKED
                      : m_check == BST_CHECKED ? BST_INDETERMINATE
                                               : BST_UNCHECKED);
        break;
    case BS_AUTORADIOBUTTON:
        checkInGroup();
        break;
    default:
        // Plain check boxes and radio buttons change only by BM_SETCHECK.
        break;
    }
}

// An automatic radio button checks itself and clears the other radio
// buttons of its group: the siblings from the nearest WS_GROUP control at or
// before it up to the next WS_GROUP control, in creation order.
void CButton::checkInGroup()
{
    const std::vector<HWND> siblings = platform::childWindows(::GetParent(m_hWnd));
    const auto self = std::find(siblings.begin(), siblings.end(), m_hWnd);
    // Not found among its parent's children, the button has no group to clear and only checks
    // itself.
    if (self == siblings.end()) {
        setCheckState(BST_CHECKED);
        return;
    }
    auto first = self;
    // Goes back until it stands on a control with WS_GROUP or on the very first sibling. A button
    // that carries WS_GROUP itself stays where it is.
    while (first != siblings.begin() && !(CWnd::FromHandle(*first)->GetStyle() & WS_GROUP))
        --first;
    // Begins after the button, so its own WS_GROUP does not end the group. With A (WS_GROUP), B, C
    // and D (WS_GROUP), a click on B gives the range A to C.
    auto last = self + 1;
    while (last != siblings.end() && !(CWnd::FromHandle(*last)->GetStyle() & WS_GROUP))
        ++last;
    for (auto it = first; it != last; ++it) {
        auto* b = dynamic_cast<CButton*>(CWnd::FromHandle(*it));
        // Other controls may stand between the radio buttons; they are skipped and do not end the
        // group.
        if (!b || (b->kind() != BS_RADIOBUTTON && b->kind() != BS_AUTORADIOBUTTON))
            continue;
        b->setCheckState(b == this ? BST_CHECKED : BST_UNCHECKED);
    }
}

int CButton::GetCheck() const
{
    // SendMessage is not a const member, hence the cast; the BM_GETCHECK handler below only reads.
    return static_cast<int>(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK));
}

void CButton::SetCheck(int nCheck)
{
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        m_bytes = textArg(lParam);
        if (auto* b = button())
            b->setText(platform::fromCp932(m_bytes));
        else if (auto* g = group())
            g->setTitle(platform::fromCp932(m_bytes));
        return TRUE;
    case WM_GETTEXT:
        return platform::copyText(m_bytes, wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(m_bytes.size());
    case BM_GETCHECK:
        // Types without a check mark answer 0 whatever m_check holds, and BM_SETCHECK ignores them
        // in the same way.
        return kind() == BS_PUSHBUTTON || kind() == BS_DEFPUSHBUTTON || kind() == BS_GROUPBOX ? 0 : m_check;
    case BM_SETCHECK:
        // Sets this button alone: checking a radio button by message does not clear the others of
        // its group, which only a click on an automatic one does.
        if (kind() != BS_PUSHBUTTON && kind() != BS_DEFPUSHBUTTON && kind() != BS_GROUPBOX)
            setCheckState(static_cast<int>(wParam));
        return 0;
    case BM_CLICK:
        // Takes the same path as a user's click: the state steps first, then BN_CLICKED goes out.
        if (auto* b = button())
            b->click();
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// ---- combo box

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(dwStyle, nullptr, rect, pParentWnd, nID);
}

BOOL CComboBox::CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* c = new QComboBox;
    // The low two bits of the style hold the kind of combo box; the two kinds with an edit part
    // become editable.
    const DWORD kind = dwStyle & 0x3;
    c->setEditable(kind == CBS_SIMPLE || kind == CBS_DROPDOWN);
    // Stops Qt from adding a typed text to the list on Enter. Such an item would be missing from
    // m_items, whose indexes must match the widget's.
    c->setInsertPolicy(QComboBox::NoInsert);
    if (!place(c, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // Only the user's choice notifies, as CB_SETCURSEL does not.
    QObject::connect(c, &QComboBox::activated, c, [h = m_hWnd] {
        if (CComboBox* self = controlOf<CComboBox>(h))
            self->NotifyParent(CBN_SELCHANGE);
    });
    // Typing in the edit part notifies; text set by the program does not.
    if (QLineEdit* edit = c->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, c, [h = m_hWnd] {
            if (CComboBox* self = controlOf<CComboBox>(h))
                self->NotifyParent(CBN_EDITCHANGE);
        });
    if (lpszText && *lpszText)
        SetWindowText(lpszText);
    return TRUE;
}

QComboBox* CComboBox::combo() const
{
    return qobject_cast<QComboBox*>(widget());
}

// Adds an item to m_items and to the widget at the same index. The caller must pass an index from
// 0 to the number of items, as it is not checked here.
int CComboBox::insertAt(int index, const std::string& text)
{
    QComboBox* c = combo();
    if (!c)
        return CB_ERR;
    const int before = c->currentIndex();
    // Kept because clearing the selection further down also clears the edit part, and with it what
    // the user has typed.
    const QString edit = c->isEditable() ? c->currentText() : QString();
    m_items.insert(m_items.begin() + index, text);
    // An insertion can move the current index; with signals blocked nobody is told of what is put
    // right below.
    c->blockSignals(true);
    c->insertItem(index, platform::fromCp932(text));
    // Qt selects the first item added to an empty box; a Windows combo box
    // keeps having no selection.
    if (before < 0) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(edit);
    }
    c->blockSignals(false);
    return index;
}

// A text that is in the list is returned as the bytes it was added with; only a typed text that
// matches no item is converted from UTF-16.
std::string CComboBox::editText() const
{
    QComboBox* c = combo();
    if (!c)
        return std::string();
    if (!c->isEditable()) {
        const int i = c->currentIndex();
        return i >= 0 && static_cast<size_t>(i) < m_items.size() ? m_items[static_cast<size_t>(i)] : std::string();
    }
    const QString shown = c->currentText();
    // The match is exact and takes case into account. Among equal items the first one's bytes are
    // used.
    const int i = c->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0 && static_cast<size_t>(i) < m_items.size())
        return m_items[static_cast<size_t>(i)];
    return platform::toCp932(shown);
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QComboBox* c = combo();
    // Counted from m_items, not the widget, so it is the number before the message makes its
    // change.
    const int count = static_cast<int>(m_items.size());
    switch (message) {
    case CB_ADDSTRING: {
        const std::string text = textArg(lParam);
        int index = count;
        if (m_dwStyle & CBS_SORT) {
            // After the items that do not sort after it, so equal texts keep their order.
            const CString key(text);
            // With "Apple" and "pear" in the list, "Banana" passes "Apple", stops at "pear" and
            // goes in at index 1.
            index = 0;
            while (index < count && key.CompareNoCase(m_items[static_cast<size_t>(index)].c_str()) >= 0)
                ++index;
        }
        return insertAt(index, text);
    }
    case CB_INSERTSTRING: {
        int index = static_cast<int>(wParam);
        // An index of -1 appends without sorting, even in a CBS_SORT box.
        if (index == -1)
            index = count;
        if (index < 0 || index > count)
            return CB_ERR;
        return insertAt(index, textArg(lParam));
    }
    case CB_GETCOUNT:
        return count;
    case CB_RESETCONTENT:
        m_items.clear();
        if (c) {
            // Emptied quietly, as the program's own changes are not reported to the parent.
            c->blockSignals(true);
            c->clear();
            c->clearEditText();
            c->blockSignals(false);
        }
        return 0;
    case CB_SETCURSEL: {
        const int index = static_cast<int>(wParam);
        // A bad index, -1 included, clears the selection and is answered with CB_ERR. A caller
        // that clears it on purpose gets CB_ERR too.
        const bool valid = index >= 0 && index < count;
        if (c) {
            c->blockSignals(true);
            c->setCurrentIndex(valid ? index : -1);
            c->blockSignals(false);
        }
        return valid ? index : CB_ERR;
    }
    case CB_GETCURSEL: {
        const int index = c ? c->currentIndex() : -1;
        // No selection is reported as CB_ERR.
        return index >= 0 && index < count ? index : CB_ERR;
    }
    case CB_GETLBTEXT: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= count || !lParam)
            return CB_ERR;
        const std::string& item = m_items[static_cast<size_t>(index)];
        // The caller's buffer holds CB_GETLBTEXTLEN bytes and the NUL.
        std::memcpy(reinterpret_cast<char*>(lParam), item.c_str(), item.size() + 1);
        return static_cast<LRESULT>(item.size());
    }
    case CB_GETLBTEXTLEN: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= count)
            return CB_ERR;
        return static_cast<LRESULT>(m_items[static_cast<size_t>(index)].size());
    }
    case WM_SETTEXT: {
        const std::string text = textArg(lParam);
        if (!c)
            return FALSE;
        // The edit part takes whatever text it is given. A box without one can only select an
        // item, and only one whose bytes are identical, case included.
        if (c->isEditable()) {
            c->setEditText(platform::fromCp932(text));
            return TRUE;
        }
        const auto it = std::find(m_items.begin(), m_items.end(), text);
        if (it == m_items.end())
            return CB_ERR;
        c->setCurrentIndex(static_cast<int>(it - m_items.begin()));
        return TRUE;
    }
    case WM_GETTEXT:
        return platform::copyText(editText(), wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(editText().size());
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

int CComboBox::AddString(LPCSTR lpszString)
{
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)));
}

int CComboBox::InsertString(int nIndex, LPCSTR lpszString)
{
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString)));
}

int CComboBox::GetCount() const
{
    // Const methods use the global function with the handle, since the member SendMessage is not
    // const.
    return static_cast<int>(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0));
}

int CComboBox::SetCurSel(int nSelect)
{
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect)));
}

int CComboBox::GetCurSel() const
{
    return static_cast<int>(::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0));
}

int CComboBox::GetLBText(int nIndex, LPSTR lpszText) const
{
    return static_cast<int>(::SendMessageA(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)));
}

// Asks for the length first, then has the other overload copy into a buffer of that size. A bad
// index leaves the string empty.
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    const int length = GetLBTextLen(nIndex);
    if (length == CB_ERR) {
        rString.Empty();
        return;
    }
    // One byte more than the length, for the NUL that CB_GETLBTEXT writes too; the resize below
    // drops it again.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    GetLBText(nIndex, buffer.data());
    buffer.resize(static_cast<size_t>(length));
    rString = buffer;
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    return static_cast<int>(::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0));
}

void CComboBox::ResetContent()
{
    SendMessage(CB_RESETCONTENT);
}

// ---- spin

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(dwStyle, nullptr, rect, pParentWnd, nID);
}

BOOL CSpinButtonCtrl::CreateControl(DWORD dwStyle, LPCSTR, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* s = new QSpinBox;
    // The lower bound may be above the upper one, while QSpinBox needs them in order: 100 and 0
    // become 0 to 100.
    s->setRange(std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    return place(s, dwStyle, rect, pParentWnd, nID);
}

QSpinBox* CSpinButtonCtrl::spin() const
{
    return qobject_cast<QSpinBox*>(widget());
}

LRESULT CSpinButtonCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UDM_SETRANGE:
        // The upper bound is in the low word and the lower one in the high word. The cast to short
        // brings back the sign: 0xFFFB is -5.
        m_upper = static_cast<short>(LOWORD(lParam));
        m_lower = static_cast<short>(HIWORD(lParam));
        if (QSpinBox* s = spin())
            s->setRange(std::min(m_lower, m_upper), std::max(m_lower, m_upper));
        return 0;
    case UDM_GETRANGE:
        // Answers from the fields, so a reversed range comes back as it was given and not as the
        // spin box holds it.
        return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(m_upper, m_lower)));
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void CSpinButtonCtrl::SetRange(short nLower, short nUpper)
{
    // The upper bound goes first because MAKELPARAM takes the low word first. SetRange(-5, 10)
    // sends 0xFFFB in the high word and 0x000A in the low one.
    SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower));
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    const auto r = static_cast<DWORD>(::SendMessageA(m_hWnd, UDM_GETRANGE, 0, 0));
    // Unpacked as in UDM_SETRANGE, through short, so that negative bounds survive: the range above
    // comes back as -5 and 10.
    lower = static_cast<short>(HIWORD(r));
    upper = static_cast<short>(LOWORD(r));
}
