// The main frame's equivalents pane: the candidates of the word whose
// equivalent was shown last, each with the dictionary it comes from; a double
// click takes one, as the candidate popup does. Below them, the terms of the
// document's term lists found in the caret's sentence: a click on one
// highlights it in the sentence, a double click (or Return) writes it over
// the translation's words for it.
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
    BOOL IsBarVisible() override { return IsPaneVisible(); }
    void ShowBar() override { ShowPane(TRUE); }
    void ClearYougoSearchResult() override;
    void SetYougoSearchResult(const CengineAccessParam& guess, const CengineAccessParam& search, int show) override;
    BOOL GetSelectedYougoSearchResult(DyougoDicSearchElement* out) override;
    // The term rows, as "term\ttranslation\tpart of speech".
    std::vector<CString> TermRows() const;
    // A click on a term row, and a double click.
    void ClickTerm(int row);
    void ActivateTerm(int row);
    // The rows shown, as "candidate\tdictionary".
    std::vector<CString> Rows() const;
    // Takes the candidate of a row, as a double click does.
    void TakeRow(int row);

private:
    // Makes the row current and posts the notice for it.
    void noticeTerm(int row, UINT notice);

    QTreeWidget* m_pList = nullptr;
    QTreeWidget* m_pTerms = nullptr;
    std::vector<DyougoDicSearchElement> m_terms;
    std::vector<int> m_indexes;  // the engine's index of each row
};
