// The translation-memory window on Qt widgets.
#include "tmWindow.h"

#include "tmEntryState.h"
#include "tmText.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tmlib {
namespace {

// Edit command ids of the workbench's menus.
enum : int {
    // A command added here needs a case in canExecute as well as in execute: execute asks
    // canExecute first, and that answers false for a code it does not list.
    kEditCopy = 57634,
    kEditCut = 57635,
    kEditPaste = 57637,
    kEditSelectAll = 57642,
    kEditUndo = 57643,
};

}  // namespace

Window::Window(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_source = new QPlainTextEdit(this);
    m_translation = new QPlainTextEdit(this);
    m_pattern = new QLabel(this);
    m_matches = new QListWidget(this);
    m_source->setObjectName("source");
    m_translation->setObjectName("translation");
    m_matches->setObjectName("matches");
    layout->addWidget(m_source);
    layout->addWidget(m_translation);
    layout->addWidget(m_pattern);
    layout->addWidget(m_matches, 1);
    connect(m_source, &QPlainTextEdit::textChanged, this, [this] { onTextChanged(); });
    connect(m_translation, &QPlainTextEdit::textChanged, this, [this] { onTextChanged(); });
    // A keyword search looks for the words the user marked, so the library
    // hears of every change of the selection, not only of the text.
    connect(m_source, &QPlainTextEdit::selectionChanged, this, [this] { onTextChanged(); });
    connect(m_translation, &QPlainTextEdit::selectionChanged, this, [this] { onTextChanged(); });
    // The new row is not passed on; onMatchChosen reads it back through selectedMatch, which also
    // filters out the row -1 of a list without a current item.
    connect(m_matches, &QListWidget::currentRowChanged, this, [this] { onMatchChosen(); });
}

void Window::showPair(const std::string& source, const std::string& translation)
{
    // setPlainText emits textChanged at once. Without the flag the first call would report the new
    // source together with the old translation, as if the user had edited the pair.
    m_updating = true;
    m_source->setPlainText(QString::fromStdString(source));
    m_translation->setPlainText(QString::fromStdString(translation));
    m_updating = false;
}

void Window::showMatches(const std::string& query, const std::vector<Match>& matches)
{
    // Row n of the list stands for m_shown[n], and selectedMatch relies on it, so the list must
    // not be sorted or filtered on its own.
    m_shown = matches;
    m_matches->clear();
    for (const auto& m : matches) {
        // markDifferences returns HTML that is already escaped and carries its own <b> tags, so
        // escaping it again would show the tags as text. The translation is plain text and is
        // escaped here.
        auto* label = new QLabel(QString("<tt>%1%</tt> %2<br>%3")
                                     .arg(m.score, 3)
                                     .arg(QString::fromStdString(markDifferences(m.unit.source, query)))
                                     .arg(QString(m.unit.translation.c_str()).toHtmlEscaped()));
        auto* item = new QListWidgetItem(m_matches);
        item->setData(Qt::UserRole, m.score);
        // The item has no text of its own to take a height from, so the row gets its size from the
        // label laid over it.
        item->setSizeHint(label->sizeHint());
        m_matches->setItemWidget(item, label);
    }
}

void Window::setPattern(bool on)
{
    m_pattern->setText(on ? QString::fromUtf8("パターン") : QString());
}

// Leaves `unit` untouched when it returns false.
bool Window::selectedMatch(Unit& unit) const
{
    int row = m_matches->currentRow();
    if (row < 0 || row >= static_cast<int>(m_shown.size()))
        return false;
    unit = m_shown[row].unit;
    return true;
}

// Null when the focus is elsewhere, for example in the list of matches; canExecute then refuses
// each command.
QPlainTextEdit* Window::focusedEditor() const
{
    if (m_source->hasFocus())
        return m_source;
    if (m_translation->hasFocus())
        return m_translation;
    return nullptr;
}

bool Window::canExecute(int code) const
{
    auto* e = focusedEditor();
    if (!e)
        return false;
    bool selection = e->textCursor().hasSelection();
    switch (code) {
    case kEditCopy:
    case kEditCut:
        return selection;
    case kEditPaste:
        return e->canPaste();
    case kEditSelectAll:
        return !e->document()->isEmpty();
    case kEditUndo:
        return e->document()->isUndoAvailable();
    default:
        return false;
    }
}

bool Window::execute(int code)
{
    // This check also guarantees that focusedEditor below returns an editor and not null.
    if (!canExecute(code))
        return false;
    auto* e = focusedEditor();
    switch (code) {
    case kEditCopy: e->copy(); break;
    case kEditCut: e->cut(); break;
    case kEditPaste: e->paste(); break;
    case kEditSelectAll: e->selectAll(); break;
    case kEditUndo: e->undo(); break;
    }
    return true;
}

// Runs for edits and selection changes alike, and passes on the whole pair each time. In a
// selection over several lines Qt separates the lines by U+2029, not by a newline.
void Window::onTextChanged()
{
    if (m_updating)
        return;
    // The source's selection, else the translation's.
    QString selection = m_source->textCursor().selectedText();
    if (selection.isEmpty())
        selection = m_translation->textCursor().selectedText();
    shownPairEdited(m_source->toPlainText().toStdString(), m_translation->toPlainText().toStdString(),
                    selection.toStdString());
}

void Window::onMatchChosen()
{
    Unit u;
    if (selectedMatch(u)) {
        // The flag silences the signals of setPlainText; the direct call afterwards then reports
        // the finished pair once, with the source as it stands.
        m_updating = true;
        m_translation->setPlainText(QString::fromStdString(u.translation));
        m_updating = false;
        onTextChanged();
    }
}

}  // namespace tmlib
