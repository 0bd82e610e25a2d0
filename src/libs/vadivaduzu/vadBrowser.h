// The browser's dialog: the entries of the document's user dictionaries, one
// dictionary at a time, edited in memory and written back in one go.
#pragma once

#include "userDict.h"
#include "vadApi.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class VadBrowser : public QDialog {
public:
    VadBrowser(const VadDictList& list, QWidget* parent = nullptr);
    // The dictionaries that could be read (a damaged one is reported and left out).
    int bookCount() const { return int(m_books.size()); }
    bool hasUnsavedChanges() const;
    // Writes every changed dictionary; false when one could not be written
    // (it is reported and keeps its changes).
    bool saveAll();

protected:
    void reject() override;

private:
    struct Book {
        std::string path;  // on this system
        std::string name;  // UTF-8
        ejeg::UserDict original;
        std::vector<ejeg::UserDictEntry> entries;
        bool dirty = false;
    };

    Book* current();
    void showBook();
    void showRow();
    void changeEntry();
    void removeEntry();
    void updateState();
    QString posName(int pos) const;

    int m_direction = 0;
    std::vector<Book> m_books;
    QComboBox* m_dicts = nullptr;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_headword = nullptr;
    QComboBox* m_pos = nullptr;
    QLineEdit* m_translation = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_state = nullptr;
};

// A message box of the program's message layer (UTF-8 text).
void vadShowMessage(const std::string& utf8);
// Whether someone can answer a modal dialog.
bool vadCanAskUser();
