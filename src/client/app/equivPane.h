// The main frame's equivalents pane: the candidates of the word whose
// equivalent was shown last, each with the dictionary it comes from; a double
// click takes one, as the candidate popup does.
#pragma once

#include "client/modules/cmd/cmdEquiv.h"
#include "platform/bars.h"

class QTreeWidget;

class CequivPaneSubWnd : public CDockPane, public CcmdEquivSink {
public:
    CequivPaneSubWnd() = default;
    ~CequivPaneSubWnd() override;
    // Makes the list the pane's contents and the commands' sink.
    void Attach();
    void SetWordList(const CengineAccessDataWordList& list, BOOL canLearn, const char* word) override;
    void ClearList() override;
    void SetEquivCmdEnd(CView* view, int end) override;
    void SetPosCmdEnd(CView* view, int end) override;
    // The rows shown, as "candidate\tdictionary".
    std::vector<CString> Rows() const;
    // Takes the candidate of a row, as a double click does.
    void TakeRow(int row);

private:
    QTreeWidget* m_pList = nullptr;
    std::vector<int> m_indexes;  // the engine's index of each row
};
