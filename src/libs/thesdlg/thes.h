// The thesaurus: words of like meaning to a word, and the dialog in which the
// user picks one. Its words come from the basic dictionary the engines read
// (EDICT): two words of one language are of like meaning when the
// dictionary translates both by the same word of the other language, and
// that word names the meaning they share. A Japanese word's meanings are its
// English senses; an English word's are its Japanese equivalents.
#pragma once

#include "platform/dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace ejeg {
class EdictIndex;
}

class CListBox;

struct DthesMeaning {
    std::string strMeaning;          // CP932: the other language's word
    std::vector<std::string> words;  // CP932: the words that share it, the searched word left out
};

// The meanings of a CP932 word with at least one word each, in the
// dictionary's order; blanks around the word and the case of English are ignored.
std::vector<DthesMeaning> ThesLookup(ejeg::EdictIndex& dict, const std::string& word);

enum : UINT {
    THES_IDD_THESAURUS = 760,
    THES_IDC_WORD = 6700,
    THES_IDC_SEARCH = 6701,
    THES_IDC_MEANINGS = 6702,
    THES_IDC_WORDS = 6703,
    THES_IDC_REPLACE = 6704,
    THES_IDC_STATUS = 6705,
};

class CthesDlg : public CDialog {
public:
    CthesDlg(CWnd* parent, const char* word);
    ~CthesDlg() override;
    // The word chosen with OK (CP932).
    CString m_strWord;
    // Looks the search box's word up and lists its meanings.
    void Search();
    CListBox* Meanings() const { return m_pMeanings; }
    CListBox* Words() const { return m_pWords; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void showMeaning(int index);
    void takeWord(int index);

    CString m_strSearch;
    std::unique_ptr<ejeg::EdictIndex> m_pDict;
    bool m_bLoaded = false;
    std::vector<DthesMeaning> m_meanings;
    CListBox* m_pMeanings = nullptr;
    CListBox* m_pWords = nullptr;
};

// The dialog's entry as the edit command calls it.
class Cthes {
public:
    // Runs the dialog on the search word; 1 when a word was chosen with OK.
    static int createThesDlg(CWnd* parent, const char* word);
    // The word chosen last.
    static CString GetWord();
};
