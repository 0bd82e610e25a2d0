// The main frame's dictionary pane: the entries a word has in the basic
// dictionary and in the user dictionaries of the document it was looked up
// from, one row each with the dictionary it comes from.
#pragma once

#include "client/modules/cmd/cmdTdic.h"
#include "platform/bars.h"
#include "platform/cstring.h"

#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
struct DdataDocParamDictInfo;
namespace ejeg {
class EdictIndex;
}

class CtdicPaneSubWnd : public CDockPane, public CcmdTdicSink {
public:
    CtdicPaneSubWnd();
    ~CtdicPaneSubWnd() override;
    void Attach();
    // The direction and dictionaries of the next look-ups.
    void SetupTdicPane(int direction, int kind, const DdataDocParamDictInfo* dicts) override;
    void SetWordRef(const char* word) override { Lookup(word); }
    void ShowTdicPane() override { ShowPane(TRUE); }
    // Looks the CP932 word up and shows its entries; the rows shown.
    int Lookup(const char* word);
    // The rows shown, as "dictionary\theadword\ttranslation" (CP932).
    std::vector<CString> Rows() const;

private:
    struct Row {
        std::string dict, headword, translation;
    };
    std::vector<Row> lookUp(const std::string& word);

    QTreeWidget* m_pList = nullptr;
    int m_nDirection = 0;
    int m_nKind = 0;
    // File and display name of each user dictionary of the document.
    std::vector<std::pair<std::string, std::string>> m_userDicts;
    std::unique_ptr<ejeg::EdictIndex> m_pBasic;
    bool m_bBasicTried = false;
};
