// The translation-memory window: the pair being worked on, the matches of the
// last search with their scores and differences marked, and the edit commands.
#pragma once

#include "tmStore.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace tmlib {

class Window : public QWidget {
public:
    explicit Window(QWidget* parent);

    // Texts in UTF-8.
    void showPair(const std::string& source, const std::string& translation);
    void showMatches(const std::string& query, const std::vector<Match>& matches);
    void setPattern(bool on);
    // The match chosen in the list, when there is one.
    bool selectedMatch(Unit& unit) const;

    // Edit command ids of the workbench the window takes while it has the focus.
    bool canExecute(int code) const;
    bool execute(int code);

private:
    QPlainTextEdit* focusedEditor() const;
    void onTextChanged();
    void onMatchChosen();

    QPlainTextEdit* m_source;
    QPlainTextEdit* m_translation;
    QLabel* m_pattern;
    QListWidget* m_matches;
    std::vector<Match> m_shown;
    bool m_updating = false;
};

}  // namespace tmlib
