// CtoolYougoExtractBookmarkDlg: the bookmark category, an existing one or a
// new one, put on every sentence where the term extraction found a term.
#pragma once

#include "bookmarkDlg.h"

#include "platform/dialog.h"

#include <vector>

enum : UINT { TOOL_IDD_YOUGO_EXTRACT_BOOKMARK = 848 };

class CtoolYougoExtractBookmarkDlg : public CDialog {
public:
    // sentences: the sentence numbers of the terms' occurrences, as found.
    CtoolYougoExtractBookmarkDlg(std::vector<int> sentences, CWnd* pParent = nullptr);

    CString m_strName;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void updateControls();

    std::vector<int> m_sentences;
    BookmarkCategoryGroup m_group;
};
