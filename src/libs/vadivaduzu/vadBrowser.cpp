/*
 * Lets the user page through user dictionaries and change or remove entries in memory until a save
 * writes them out. The constructor reads the listed files into m_books, and the combo box repeats
 * their order, so its index picks the book and the table's row picks the entry. An edit alters the
 * book's entries and sets its dirty flag; showBook then rebuilds the table, showRow refills the
 * fields and updateState the status line. Closing goes through reject, which can offer to save
 * first. Entry texts stay CP932 in the books and are converted at the widgets.
 */
#include "vadBrowser.h"

#include "ejeglib.h"
#include "platform/codepage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <dlfcn.h>

namespace {

// Indexed by the part-of-speech number, so the order must follow the EG_POS constants. If
// EG_POS_COUNT grows without a new name here, the array ends in null pointers.
const char* const kPosNames[EG_POS_COUNT] = {"不明",   "名詞", "動詞",   "形容詞", "副詞",   "代名詞", "前置詞",
                                             "接続詞", "冠詞", "助動詞", "数詞",   "間投詞", "記号",   "句"};

QString fromCp932(const std::string& text) { return QString::fromStdString(platform::cp932ToUtf8(text)); }
std::string toCp932(const QString& text) { return platform::utf8ToCp932(text.toStdString()); }

// Meant for results other than Ok and Missing, which the constructor handles itself. The line
// number is used for a damaged file only.
std::string readFault(ejeg::UserDictRead read, const ejeg::UserDictError& error)
{
    switch (read) {
    case ejeg::UserDictRead::NotOurs:
        return "ユーザー辞書のファイルではありません。";
    case ejeg::UserDictRead::Damaged:
        return "辞書ファイルが壊れています。(" + std::to_string(error.line) + " 行目)";
    default:
        return "辞書ファイルを読み込めません。";
    }
}

// Part of speech and headword together make the key, with ASCII case ignored: "Book" and "book" as
// nouns are the same entry, "book" as noun and as verb are two.
bool sameKey(const ejeg::UserDictEntry& a, const ejeg::UserDictEntry& b)
{
    return a.pos == b.pos && ejeg::lowerAscii(a.headword) == ejeg::lowerAscii(b.headword);
}

}  // namespace

void vadShowMessage(const std::string& utf8)
{
    using PFN_MessageBox = int (*)(const char*, unsigned);
    // Looked up at run time among the symbols already loaded in the process, and only once, so the
    // browser also works in a program without that function; Qt's own box then stands in.
    static auto box = reinterpret_cast<PFN_MessageBox>(dlsym(RTLD_DEFAULT, "platformMessageBox"));
    if (box)
        box(platform::utf8ToCp932(utf8).c_str(), 0x10);
    else
        QMessageBox::warning(nullptr, QString(), QString::fromStdString(utf8));
}

bool vadCanAskUser()
{
    using PFN_IsInteractive = int (*)();
    // A program that does not provide the function counts as interactive.
    static auto interactive = reinterpret_cast<PFN_IsInteractive>(dlsym(RTLD_DEFAULT, "platformIsInteractive"));
    return !interactive || interactive();
}

VadBrowser::VadBrowser(const VadDictList& list, QWidget* parent)
    : QDialog(parent), m_direction(list.direction == 1 ? 1 : 0)
{
    setObjectName(QStringLiteral("VadIvaduzuDlg"));
    setWindowTitle(QStringLiteral("ユーザー辞書ブラウザ"));
    for (int i = 0; i < list.count; ++i) {
        const VadDictRef& ref = list.dicts[i];
        // Skipped entries and unreadable files make m_books shorter than the caller's list, so an
        // index into one is no index into the other.
        if (!ref.path || (ref.kind != 2 && ref.kind != 3))
            continue;
        Book book;
        book.path = ref.path;
        book.name = platform::cp932ToUtf8(ref.name ? ref.name : "");
        ejeg::UserDictError error;
        const ejeg::UserDictRead read = ejeg::readUserDict(book.path, &book.original, &error);
        // A dictionary not written yet has no entries; saving one creates it.
        if (read != ejeg::UserDictRead::Ok && read != ejeg::UserDictRead::Missing) {
            // Left out, so that nothing of it is shown or written over.
            vadShowMessage(book.name + " (" + book.path + ")\n" + readFault(read, error));
            continue;
        }
        // The working copy: table rows are indexes into this vector. The original is kept beside
        // it because saveAll takes the description and the field from there.
        book.entries = book.original.entries();
        m_books.push_back(std::move(book));
    }

    m_dicts = new QComboBox(this);
    m_dicts->setObjectName(QStringLiteral("dictionaries"));
    for (const Book& b : m_books)
        m_dicts->addItem(QString::fromStdString(b.name));
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("entries"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("見出し語"), QStringLiteral("品詞"), QStringLiteral("訳語")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_headword = new QLineEdit(this);
    m_headword->setObjectName(QStringLiteral("headword"));
    m_pos = new QComboBox(this);
    m_pos->setObjectName(QStringLiteral("pos"));
    // The number is stored as the item's data; showRow and changeEntry go by that data and not by
    // the shown name, which depends on the direction.
    for (int p = 0; p < EG_POS_COUNT; ++p)
        m_pos->addItem(posName(p), p);
    m_translation = new QLineEdit(this);
    m_translation->setObjectName(QStringLiteral("translation"));
    m_change = new QPushButton(QStringLiteral("変更(&M)"), this);
    m_change->setObjectName(QStringLiteral("change"));
    m_remove = new QPushButton(QStringLiteral("削除(&D)"), this);
    m_remove->setObjectName(QStringLiteral("remove"));
    m_save = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_save->setObjectName(QStringLiteral("save"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("close"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("state"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("辞書(&L):"), this));
    top->addWidget(m_dicts, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("見出し語:"), m_headword);
    form->addRow(QStringLiteral("品詞:"), m_pos);
    form->addRow(QStringLiteral("訳語:"), m_translation);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_state, 1);
    for (QPushButton* b : {m_change, m_remove, m_save, close})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(560, 440);

    connect(m_dicts, &QComboBox::currentIndexChanged, this, [this] { showBook(); });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { showRow(); });
    connect(m_change, &QPushButton::clicked, this, [this] { changeEntry(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removeEntry(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveAll(); });
    // Takes the same way out as the Escape key, so the question about unsaved changes is asked
    // here too.
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // The combo box was filled before its signal was connected, when the table did not exist yet,
    // so the first dictionary has to be shown by hand.
    showBook();
}

// A number outside the known range is shown as digits, so an entry with an unknown part of speech
// still gets a readable cell.
QString VadBrowser::posName(int pos) const
{
    if (pos < 0 || pos >= EG_POS_COUNT)
        return QString::number(pos);
    // The Japanese-English side calls the relation words by their own name.
    if (m_direction == 1 && pos == EG_POS_PREP)
        return QStringLiteral("格助詞");
    return QString::fromUtf8(kPosNames[pos]);
}

// Null when the combo box is empty, as its index is then -1. The pointer stays good because
// m_books is not resized after the constructor.
VadBrowser::Book* VadBrowser::current()
{
    const int i = m_dicts->currentIndex();
    return i >= 0 && i < int(m_books.size()) ? &m_books[size_t(i)] : nullptr;
}

bool VadBrowser::hasUnsavedChanges() const
{
    for (const Book& b : m_books)
        if (b.dirty)
            return true;
    return false;
}

void VadBrowser::showBook()
{
    Book* book = current();
    const int rows = book ? int(book->entries.size()) : 0;
    m_table->clearContents();
    m_table->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const ejeg::UserDictEntry& e = book->entries[size_t(r)];
        m_table->setItem(r, 0, new QTableWidgetItem(fromCp932(e.headword)));
        m_table->setItem(r, 1, new QTableWidgetItem(posName(e.pos)));
        m_table->setItem(r, 2, new QTableWidgetItem(fromCp932(e.translation)));
    }
    m_table->resizeColumnToContents(0);
    m_table->resizeColumnToContents(1);
    if (rows > 0)
        m_table->selectRow(0);
    // Called directly as well, since a dictionary without entries selects no row and the fields
    // and buttons of the previous one would otherwise stay.
    showRow();
    updateState();
}

void VadBrowser::showRow()
{
    Book* book = current();
    const int r = m_table->currentRow();
    // A table can have a current row with nothing selected, so both are checked before the buttons
    // are enabled.
    const bool on = book && r >= 0 && r < int(book->entries.size()) && m_table->selectionModel()->hasSelection();
    m_change->setEnabled(on);
    m_remove->setEnabled(on);
    if (!on) {
        m_headword->clear();
        m_translation->clear();
        return;
    }
    const ejeg::UserDictEntry& e = book->entries[size_t(r)];
    m_headword->setText(fromCp932(e.headword));
    m_pos->setCurrentIndex(m_pos->findData(e.pos));
    m_translation->setText(fromCp932(e.translation));
}

// Checks everything before touching the book, so a refused change leaves the entry and the typed
// text as they were. The edited row is left out of the search for duplicates; otherwise correcting
// only its translation would clash with itself.
void VadBrowser::changeEntry()
{
    Book* book = current();
    const int r = m_table->currentRow();
    if (!book || r < 0 || r >= int(book->entries.size()))
        return;
    ejeg::UserDictEntry e;
    // Trimmed first, so that a field holding only blanks counts as empty below.
    e.headword = toCp932(m_headword->text().trimmed());
    e.pos = m_pos->currentData().toInt();
    e.translation = toCp932(m_translation->text().trimmed());
    if (e.headword.empty() || e.translation.empty()) {
        vadShowMessage("見出し語と訳語を入力してください。");
        return;
    }
    if (ejeg::entryFault(e)) {
        vadShowMessage("見出し語と訳語にタブや改行は使えません。");
        return;
    }
    // The dictionary holds one translation per headword and part of speech.
    for (size_t i = 0; i < book->entries.size(); ++i)
        if (int(i) != r && sameKey(book->entries[i], e)) {
            vadShowMessage("同じ見出し語と品詞の項目が既にあります。");
            return;
        }
    book->entries[size_t(r)] = e;
    book->dirty = true;
    showBook();
    // showBook selects the first row, so the changed one is selected again; it was replaced in
    // place and kept its index.
    m_table->selectRow(r);
}

void VadBrowser::removeEntry()
{
    Book* book = current();
    const int r = m_table->currentRow();
    if (!book || r < 0 || r >= int(book->entries.size()))
        return;
    book->entries.erase(book->entries.begin() + r);
    book->dirty = true;
    showBook();
    // The next entry has moved up into row r. After removing the last of three (r = 2) two rows
    // remain, so row 1 is selected; after removing the only entry nothing is.
    if (r < m_table->rowCount())
        m_table->selectRow(r);
    else if (r > 0)
        m_table->selectRow(r - 1);
}

// A failure does not stop the loop: the remaining dictionaries are still written, and the failed
// one stays dirty so that a later save tries it again.
bool VadBrowser::saveAll()
{
    bool ok = true;
    for (Book& b : m_books) {
        if (!b.dirty)
            continue;
        // Built afresh from the working entries, which is how removed ones disappear from the
        // file. Description and field are not part of the entries and must be carried over.
        ejeg::UserDict dict;
        dict.description = b.original.description;
        dict.field = b.original.field;
        for (const ejeg::UserDictEntry& e : b.entries)
            dict.set(e);
        // Written whole through a temporary file: the old file or the new one.
        const int code = ejeg::writeUserDict(b.path, dict);
        if (code == 0) {
            b.original = dict;
            b.dirty = false;
            continue;
        }
        ok = false;
        vadShowMessage(
            b.name + " (" + b.path + ")\n"
            + (code == EG_ERR_DICT_READONLY ? "読込専用の辞書には保存できません。" : "辞書を保存できませんでした。"));
    }
    updateState();
    return ok;
}

void VadBrowser::updateState()
{
    const Book* book = current();
    QString text =
        book ? QStringLiteral("%1 語").arg(book->entries.size()) : QStringLiteral("ユーザー辞書がありません");
    if (hasUnsavedChanges())
        text += QStringLiteral("　（未保存の変更があります）");
    m_state->setText(text);
    // Goes by all dictionaries, not just the one shown, because saveAll writes every changed one;
    // the word count is that of the current one.
    m_save->setEnabled(hasUnsavedChanges());
}

// Returning without calling the base class keeps the dialog open: on Cancel, and on Yes when a
// dictionary could not be saved. No drops the changes, and so does closing when nobody can be
// asked.
void VadBrowser::reject()
{
    if (hasUnsavedChanges() && vadCanAskUser()) {
        const auto answer = QMessageBox::question(this, windowTitle(), QStringLiteral("変更を保存しますか？"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !saveAll()))
            return;
    }
    QDialog::reject();
}
