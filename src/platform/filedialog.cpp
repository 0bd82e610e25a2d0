// The common file dialog on a non-native QFileDialog whose grid takes the
// caller's choices as extra rows; without a user, answers come from a queue.
#include "platform/filedialog.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QLabel>
#include <deque>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// Shows open, save-as and folder dialogs, or answers them from a queue when nobody can see them.
// DoModal runs the setup hooks, records what would be shown, then hands over to either the Qt
// dialog or the queue loop; both write the path, the filter index and the choices into the same
// members, so callers read results the same way. An accepted path goes through OnFileNameOK, which
// can send either loop round again. This struct holds the process-wide queue and record, and its
// mutex guards both.
struct State {
    std::mutex mutex;
    std::deque<FileAnswer> answers;
    std::vector<FileDialogRecord> records;
};

State& state()
{
    // Built on the first call, so the queue can be used from another file's static initialisation
    // too; the language makes that first construction thread-safe.
    static State s;
    return s;
}

std::optional<FileAnswer> takeAnswer()
{
    // The test for an empty queue and the removal share one lock, so two dialogs cannot take the
    // same answer. Answers leave in the order they were queued.
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().answers.empty())
        return std::nullopt;
    FileAnswer a = state().answers.front();
    state().answers.pop_front();
    return a;
}

void record(const FileDialogRecord& r)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& records = state().records;
    // At the limit the oldest record is dropped first, so the list keeps the latest dialogs and
    // does not grow past kBoxRecordLimit.
    if (records.size() >= kBoxRecordLimit)
        records.erase(records.begin());
    records.push_back(r);
}

// "label|patterns|..." as Qt's name filters: the label without its own
// parenthesised pattern list, then the patterns in the form Qt parses.
QStringList qtFilters(const CString& filter)
{
    // Decoded before the split because the second byte of a CP932 character can have the value of
    // '|'; splitting the raw bytes could cut such a character in two.
    QStringList parts = fromCp932(filter.GetString()).split('|');
    QStringList out;
    // Takes label and patterns in pairs: "Text (*.txt)|*.txt;*.log|All|*.*||" gives "Text (*.txt
    // *.log)" and "All (*.*)", then the empty label at index 4 ends the loop. A last label without
    // patterns is dropped, and an empty filter gives an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString label = parts[i].trimmed();
        // Only a parenthesis after the first character is cut, so a label that is nothing but
        // "(*.txt)" keeps its text instead of becoming empty.
        if (const int open = label.lastIndexOf('('); open > 0 && label.endsWith(')'))
            label = label.left(open).trimmed();
        out << label + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    }
    return out;
}

}  // namespace

void queueFileAnswer(const std::string& path, int filterIndex)
{
    // Takes no lock here: the overload it calls locks the mutex, and a std::mutex must not be
    // locked twice by one thread.
    queueFileAnswer(FileAnswer{path, filterIndex, {}});
}

void queueFileAnswer(const FileAnswer& answer)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().answers.push_back(answer);
}

std::vector<FileDialogRecord> recordedFileDialogs()
{
    // Returns a copy made under the lock, so the caller can walk it while further dialogs are
    // being recorded.
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().records;
}

void clearFileDialogs()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().records.clear();
    state().answers.clear();
}

bool browseForFolder(CWnd* owner, const CString& title, const CString& start, CString& chosen)
{
    // Recorded before the mode is looked at, so cancelled and interactive calls leave an entry
    // too. A folder dialog is entered as an open dialog with no file name, no filter and index 0.
    record(FileDialogRecord{true, title.GetString(), start.GetString(), "", "", 0});
    if (!isInteractive()) {
        // Uses up one answer of the queue shared with the file dialogs, so answers have to be
        // queued in the order the dialogs appear. Only the path counts here; chosen is left as it
        // was on cancel.
        const std::optional<FileAnswer> a = takeAnswer();
        if (!a || a->path.empty())
            return false;
        chosen = a->path.c_str();
        return true;
    }
    QFileDialog dlg(owner ? platformWidgetOf(owner->GetSafeHwnd()) : nullptr);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setWindowTitle(fromCp932(title.GetString()));
    if (!start.IsEmpty())
        dlg.setDirectory(QString::fromStdString(toOsPath(start.GetString())));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    chosen = fromOsPath(dlg.selectedFiles().front().toStdString()).c_str();
    return true;
}

}  // namespace platform

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_bOpenFileDialog(bOpenFileDialog), m_strFilter(lpszFilter ? lpszFilter : "")
{
    m_ofn.Flags = dwFlags;
    m_ofn.strDefExt = lpszDefExt ? lpszDefExt : "";
    m_ofn.strFile = lpszFileName ? lpszFileName : "";
}

CFileDialog::~CFileDialog() = default;

CString CFileDialog::GetFileName() const
{
    const std::string p = m_strPath.GetString();
    const size_t cut = p.find_last_of("\\/");
    return CString(cut == std::string::npos ? p.c_str() : p.c_str() + cut + 1);
}

CString CFileDialog::GetFileExt() const
{
    // Searches the name and not the whole path, so a dot in a folder is not taken for the
    // extension: "C:\v1.2\readme" gives an empty string, "C:\data\a.tar.gz" gives "gz".
    const std::string name = GetFileName().GetString();
    const size_t dot = name.rfind('.');
    return CString(dot == std::string::npos ? "" : name.c_str() + dot + 1);
}

CString CFileDialog::GetFolderPath() const
{
    const std::string p = m_strPath.GetString();
    const size_t cut = p.find_last_of("\\/");
    return CString(cut == std::string::npos ? "" : p.substr(0, cut + 1).c_str());
}

// The pointer leads into m_choices and holds only until the next choice is added, since the vector
// may then move its elements.
CFileDialog::Choice* CFileDialog::find(UINT id)
{
    for (Choice& c : m_choices)
        if (c.id == id)
            return &c;
    return nullptr;
}

const CFileDialog::Choice* CFileDialog::find(UINT id) const
{
    return const_cast<CFileDialog*>(this)->find(id);
}

void CFileDialog::AddChoice(UINT id, LPCSTR label, BOOL checkBox)
{
    // The first entry for an id wins: adding the same id again changes neither its label nor its
    // kind.
    if (!find(id))
        m_choices.push_back(Choice{id, label ? label : "", checkBox != FALSE, {}});
}

void CFileDialog::AddRadioChoice(UINT id, LPCSTR label)
{
    // Goes through AddChoice for the duplicate check, then looks the entry up again to mark it; an
    // id already present keeps its label and gains the radio flag.
    AddChoice(id, label, FALSE);
    if (Choice* c = find(id))
        c->radio = true;
}

void CFileDialog::SetChoiceItems(UINT id, const std::vector<CString>& items)
{
    if (Choice* c = find(id)) {
        c->items = items;
        // Selection 3 survives a new list of four entries but falls back to 0 with a list of
        // three.
        if (c->selected >= static_cast<int>(items.size()))
            c->selected = 0;
    }
}

void CFileDialog::SelectChoice(UINT id, int index)
{
    Choice* c = find(id);
    if (!c)
        return;
    // A check box has no items to check the index against, so any non-zero value becomes 1. For
    // the other kinds an index outside the items is ignored, which means SetChoiceItems has to
    // come before SelectChoice.
    if (c->check)
        c->selected = index ? 1 : 0;
    else if (index >= 0 && index < static_cast<int>(c->items.size()))
        c->selected = index;
}

int CFileDialog::GetChoice(UINT id) const
{
    const Choice* c = find(id);
    return c ? c->selected : -1;
}

int CFileDialog::GetChoiceCount(UINT id) const
{
    const Choice* c = find(id);
    return c ? static_cast<int>(c->items.size()) : 0;
}

CString CFileDialog::GetChoiceText(UINT id, int index) const
{
    const Choice* c = find(id);
    return c && index >= 0 && index < static_cast<int>(c->items.size()) ? c->items[index] : CString();
}

void CFileDialog::EnableChoice(UINT id, BOOL enable)
{
    if (Choice* c = find(id))
        c->enabled = enable != FALSE;
}

BOOL CFileDialog::IsChoiceEnabled(UINT id) const
{
    const Choice* c = find(id);
    // A hidden choice counts as disabled although its own enabled flag is kept, so showing it
    // again brings back the earlier state.
    return c && c->enabled && c->visible;
}

void CFileDialog::ShowChoice(UINT id, BOOL show)
{
    if (Choice* c = find(id))
        c->visible = show != FALSE;
}

INT_PTR CFileDialog::DoModal()
{
    // The path of an earlier run is dropped before the hooks, so they cannot mistake it for a new
    // choice.
    m_strPath.Empty();
    OnInitDone();
    OnTypeChange();
    // Taken after both hooks, so the record holds the title, folder, name and filter index they
    // settled on. An index that a queued answer changes later does not appear in it.
    platform::FileDialogRecord shown{m_bOpenFileDialog != FALSE, m_ofn.strTitle.GetString(),
                                     m_ofn.strInitialDir.GetString(), m_ofn.strFile.GetString(),
                                     m_strFilter.GetString(), static_cast<int>(m_ofn.nFilterIndex)};
    platform::record(shown);
    const INT_PTR result = platform::isInteractive() ? showQt() : answerFromQueue();
    // A refused path may still be stored when a later round is cancelled; emptying it makes
    // GetPathName return nothing after any result but IDOK.
    if (result != IDOK)
        m_strPath.Empty();
    return result;
}

INT_PTR CFileDialog::answerFromQueue()
{
    // Each round uses up one answer. When the overwrite question or OnFileNameOK turns an answer
    // down, the next one stands for the user's second try, and an exhausted queue cancels, so the
    // loop ends.
    for (;;) {
        const std::optional<platform::FileAnswer> a = platform::takeAnswer();
        if (!a || a->path.empty())
            return IDCANCEL;
        // The hook runs only on a real change, since DoModal has already called it for the
        // preselected type. With index 1 preselected, an answer of 0 or 1 skips it and 2 triggers
        // it.
        if (a->filterIndex > 0 && static_cast<DWORD>(a->filterIndex) != m_ofn.nFilterIndex) {
            m_ofn.nFilterIndex = static_cast<DWORD>(a->filterIndex);
            OnTypeChange();
        }
        m_strPath = a->path.c_str();
        m_arrPaths = {m_strPath};
        if (m_ofn.Flags & OFN_ALLOWMULTISELECT)
            for (const std::string& more : a->more)
                m_arrPaths.emplace_back(more.c_str());
        OnFileNameChange(m_strPath);
        // Applied after the type and file hooks, so entries those hooks fill in can already be
        // selected and the answer overrides their preselection.
        for (const auto& [id, value] : a->choices) {
            const Choice* c = find(id);
            // Compared before SelectChoice overwrites the old value. Only radio groups report a
            // change, as in showQt, where combo boxes and check boxes have no handler.
            const bool radioChange = c && c->radio && c->selected != value;
            SelectChoice(id, value);
            if (radioChange)
                OnChoiceChange(id);
        }
        // The dialog's own overwrite question, as the system dialog asks it.
        if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) &&
            GetFileAttributesA(m_strPath.GetString()) != INVALID_FILE_ATTRIBUTES &&
            MessageBoxA(nullptr, m_strPath.GetString(), m_ofn.strTitle.GetString(), MB_YESNO | MB_ICONWARNING) !=
                IDYES)
            continue;
        if (!OnFileNameOK())
            return IDOK;
    }
}

INT_PTR CFileDialog::showQt()
{
    using platform::fromCp932;
    QFileDialog dlg(m_pParentWnd ? platformWidgetOf(m_pParentWnd->GetSafeHwnd()) : nullptr);
    // The choices are added to the dialog's own grid layout, which exists only in Qt's widget
    // dialog, not in the platform's native one.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
    dlg.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(!m_bOpenFileDialog                     ? QFileDialog::AnyFile
                    : (m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                           : QFileDialog::ExistingFile);
    if (!m_ofn.strTitle.IsEmpty())
        dlg.setWindowTitle(fromCp932(m_ofn.strTitle.GetString()));
    if (!m_ofn.strInitialDir.IsEmpty())
        dlg.setDirectory(QString::fromStdString(platform::toOsPath(m_ofn.strInitialDir.GetString())));
    const QStringList filters = platform::qtFilters(m_strFilter);
    dlg.setNameFilters(filters);
    // nFilterIndex counts from 1 and the list from 0, so index 2 selects filters[1]; an index of 0
    // or past the end leaves Qt's own preselection.
    if (m_ofn.nFilterIndex >= 1 && static_cast<int>(m_ofn.nFilterIndex) <= filters.size())
        dlg.selectNameFilter(filters[static_cast<int>(m_ofn.nFilterIndex) - 1]);
    CString shownName;
    // Ties one choice to its widgets: exactly one of combo, box and radios is set, and the sync
    // steps below tell the kind by it. choice points into m_choices, so choices must be added by
    // OnInitDone at the latest, not while the dialog is open. The widgets belong to the dialog.
    struct Row {
        Choice* choice;
        QLabel* label;
        QComboBox* combo;
        QCheckBox* box;
        QWidget* radios = nullptr;
        std::vector<QRadioButton*> buttons;
    };
    std::vector<Row> rows;
    // Without a grid layout there are no rows: the choices stay unseen and keep the values they
    // had.
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
        int r = grid->rowCount();
        for (Choice& c : m_choices) {
            Row row{&c, nullptr, nullptr, nullptr, nullptr, {}};
            if (c.check) {
                row.box = new QCheckBox(fromCp932(c.label.GetString()), &dlg);
                grid->addWidget(row.box, r++, 1);
            } else if (c.radio) {
                row.label = new QLabel(fromCp932(c.label.GetString()), &dlg);
                row.radios = new QWidget(&dlg);
                auto* line = new QHBoxLayout(row.radios);
                line->setContentsMargins(0, 0, 0, 0);
                // The group makes the buttons exclusive within this row, independent of other
                // radio rows.
                auto* group = new QButtonGroup(row.radios);
                for (const CString& item : c.items) {
                    auto* button = new QRadioButton(fromCp932(item.GetString()), row.radios);
                    group->addButton(button);
                    line->addWidget(button);
                    row.buttons.push_back(button);
                }
                line->addStretch(1);
                grid->addWidget(row.label, r, 0);
                grid->addWidget(row.radios, r++, 1);
            } else {
                row.label = new QLabel(fromCp932(c.label.GetString()), &dlg);
                row.combo = new QComboBox(&dlg);
                grid->addWidget(row.label, r, 0);
                grid->addWidget(row.combo, r++, 1);
            }
            rows.push_back(row);
        }
    }
    // Copies the members into the widgets. It runs after each hook, because a hook may change
    // items, selection, enabling, visibility or the proposed file name.
    auto syncIn = [&] {
        for (Row& row : rows) {
            const Choice& c = *row.choice;
            if (row.box) {
                row.box->setChecked(c.selected != 0);
                row.box->setEnabled(c.enabled);
                row.box->setVisible(c.visible);
                continue;
            }
            if (row.radios) {
                for (size_t i = 0; i < row.buttons.size(); ++i) {
                    // Without the blocker, checking a button from here would raise its toggled
                    // signal and enter the handler that called this step again.
                    QSignalBlocker block(row.buttons[i]);
                    row.buttons[i]->setChecked(static_cast<int>(i) == c.selected);
                }
                row.radios->setEnabled(c.enabled);
                row.radios->setVisible(c.visible);
                row.label->setVisible(c.visible);
                continue;
            }
            QSignalBlocker block(row.combo);
            // The list is rebuilt each time because a hook may have replaced the items; the
            // selection has to be set after the entries exist.
            row.combo->clear();
            for (const CString& item : c.items)
                row.combo->addItem(fromCp932(item.GetString()));
            row.combo->setCurrentIndex(c.selected);
            row.combo->setEnabled(c.enabled);
            row.label->setEnabled(c.enabled);
            row.combo->setVisible(c.visible);
            row.label->setVisible(c.visible);
        }
        // The name box is touched only when a hook has changed strFile, so a name the user typed
        // survives the other updates. shownName is set before selectFile, so a nested call finds
        // nothing left to do.
        if (m_ofn.strFile != shownName) {
            shownName = m_ofn.strFile;
            dlg.selectFile(fromCp932(shownName.GetString()));
        }
    };
    // The way back, from widgets to members. It has to run before each hook so that GetChoice
    // returns what the user sees; otherwise the following syncIn would put old values back over
    // the user's input.
    auto syncOut = [&] {
        for (Row& row : rows) {
            if (row.radios) {
                // When no button is checked, as in a group without items, the earlier selection
                // stays.
                for (size_t i = 0; i < row.buttons.size(); ++i)
                    if (row.buttons[i]->isChecked())
                        row.choice->selected = static_cast<int>(i);
                continue;
            }
            row.choice->selected = row.box ? (row.box->isChecked() ? 1 : 0) : row.combo->currentIndex();
        }
    };
    for (Row& row : rows)
        for (QRadioButton* button : row.buttons)
            QObject::connect(button, &QRadioButton::toggled, &dlg, [&, id = row.choice->id](bool on) {
                // Switching buttons raises toggled twice, once for the button going off and once
                // for the one going on; only the latter counts, so the hook runs once per change.
                if (!on)
                    return;
                syncOut();
                OnChoiceChange(id);
                syncIn();
            });
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&](const QString& f) {
        syncOut();
        // Set before OnTypeChange, which reads the new type from it. indexOf counts from 0, so the
        // second filter gives 2.
        m_ofn.nFilterIndex = static_cast<DWORD>(filters.indexOf(f) + 1);
        OnTypeChange();
        syncIn();
    });
    QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, [&](const QString& p) {
        syncOut();
        OnFileNameChange(CString(platform::fromOsPath(p.toStdString()).c_str()));
        syncIn();
    });
    syncIn();
    // The same dialog object is shown again when OnFileNameOK returns TRUE, so folder and choices
    // remain as the user left them; the closing syncIn shows what the hook changed.
    for (;;) {
        if (dlg.exec() != QDialog::Accepted)
            return IDCANCEL;
        syncOut();
        const QStringList chosen = dlg.selectedFiles();
        if (chosen.isEmpty())
            return IDCANCEL;
        m_strPath = platform::fromOsPath(chosen.front().toStdString()).c_str();
        m_arrPaths.clear();
        for (const QString& c : chosen)
            m_arrPaths.emplace_back(platform::fromOsPath(c.toStdString()).c_str());
        // Read again on acceptance, so the index matches the filter selected at that moment even
        // if no filterSelected signal came.
        m_ofn.nFilterIndex = static_cast<DWORD>(filters.indexOf(dlg.selectedNameFilter()) + 1);
        if (!OnFileNameOK())
            return IDOK;
        syncIn();
    }
}

// For the libraries the program loads at run time (found by name, as the
// entries of msgbox.h): the program's own open (open TRUE) or save-as dialog,
// so that a library's file choice is answered as the program's are, by a user
// or from the answer queue. filter is "label|patterns|...||" (CP932);
// *filterIndex counts from 1 both ways. TRUE with the chosen path (CP932).
extern "C" BOOL platformFileDialog(BOOL open, const char* title, const char* filter, char* path, int size,
                                   int* filterIndex);

BOOL platformFileDialog(BOOL open, const char* title, const char* filter, char* path, int size, int* filterIndex)
{
    if (!path || size <= 0)
        return FALSE;
    CFileDialog dlg(open, nullptr, nullptr, OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT),
                    filter, nullptr);
    dlg.m_ofn.strTitle = title ? title : "";
    if (filterIndex && *filterIndex > 0)
        dlg.m_ofn.nFilterIndex = static_cast<DWORD>(*filterIndex);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    const std::string chosen = dlg.GetPathName().GetString();
    // The terminating zero needs a byte as well: with size 260 a path of 259 bytes fits and one of
    // 260 is refused. On every FALSE return, path and *filterIndex stay untouched.
    if (chosen.empty() || static_cast<int>(chosen.size()) >= size)
        return FALSE;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    if (filterIndex)
        *filterIndex = static_cast<int>(dlg.m_ofn.nFilterIndex);
    return TRUE;
}
