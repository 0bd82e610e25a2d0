// The equivalent commands of the pair pane: the equivalent of the word at the
// caret with its candidates, the popup of candidates, taking one of them (the
// engine re-renders the sentence with it) and clearing the list.
#pragma once

#include "cmdFactory.h"
#include "cmdPane.h"
#include "engineAccessData.h"

#include <string>
#include <vector>

class CMenu;
class CengineAccessParam;

// One term the term look-up found in a sentence, as the equivalents pane
// keeps it: the term's text, its translation in the term list, its part of
// speech, the term list's id, and each place the term stands in the sentence
// (its source ranges, and the translation's words that render it).
struct DyougoDicSearchElement {
    std::string strWord;         // CP932
    std::string strTranslation;  // CP932, what a replacement writes
    std::string strHinshi;       // CP932
    int nDictID = 0;
    std::vector<DeditNHighlight> blocks;
};

// Where the candidate lists are shown: the main frame's equivalents pane and
// the view's popup ids. The workbench installs its own; without one the
// commands still change the sentence, with nothing shown beside it.
class CcmdEquivSink {
public:
    virtual ~CcmdEquivSink() = default;
    static CcmdEquivSink* Get();
    static void Set(CcmdEquivSink* sink);
    virtual void SetWordList(const CengineAccessDataWordList& list, BOOL canLearn, const char* word)
    {
        (void)list, (void)canLearn, (void)word;
    }
    virtual void ClearList() {}
    // One past the last id of the candidate popup and of the part-of-speech popup.
    virtual void SetEquivCmdEnd(CView* view, int end) { (void)view, (void)end; }
    virtual void SetPosCmdEnd(CView* view, int end) { (void)view, (void)end; }
    // The term look-up's result in the main frame's equivalents bar:
    // whether the bar is shown, showing it, its result cleared, filled from
    // the guessed equivalents (request 33) and the sentence search (request
    // 34), and the term the user chose in it (FALSE without one).
    virtual BOOL IsBarVisible() { return FALSE; }
    virtual void ShowBar() {}
    virtual void ClearYougoSearchResult() {}
    virtual void SetYougoSearchResult(const CengineAccessParam& guess, const CengineAccessParam& search, int show)
    {
        (void)guess, (void)search, (void)show;
    }
    virtual BOOL GetSelectedYougoSearchResult(DyougoDicSearchElement* out)
    {
        (void)out;
        return FALSE;
    }
};

// What the commands remember of the word between them.
struct DcmdEquivState {
    int nEquivWord = -1;     // the engine's word number; -1 none
    int nSentence = -1;      // the sentence it belongs to
    const void* pPane = nullptr;  // and its pane: each window has its own engine and text
    int nWordListMode = 0;
    int nLearnFlag = 0;
    int nPosIndex = -1;      // the word's first part of speech in the names' table; -1 none
    std::string strWord;     // the word's source text (CP932)
};

// A sentence as the engine is handed it back: both texts and the stored
// engine information with its two phrase tables.
struct DcmdEquivSentence {
    std::string source, translation;
    std::vector<char> info;
    int infoLength = 0;
    std::vector<short> sourcePhrases, translationPhrases;
};

class CdataNBase;

class CcmdEquiv : public CcmdBase {
public:
    // Reads the sentence; FALSE when it holds no engine information.
    static BOOL ReadSentence(CdataNBase* model, int sentence, int mode, DcmdEquivSentence* d);
    // Request 12 with the sentence; the engine's answer.
    static BOOL SendSentence(CengineAccessBase* engine, const DcmdEquivSentence& d);

    void Execute(UINT nID, void* pArg) override;
    // The equivalent commands: 36002, the popup 36003, a candidate (37000 +
    // its index), the part-of-speech popup 36107 and its choice (37100 + its
    // index), the release of what was learnt (36116, 36125) and the pane's
    // clearing 36108, and the hover highlight of the word under the pointer
    // (36157: side in word 0, sentence in word 2, position in word 3).
    static BOOL Handles(UINT nID)
    {
        return nID == 36002 || nID == 36003 || nID == 36108 || nID == 37000 || nID == 36107 || nID == 37100
               || nID == 36116 || nID == 36125 || nID == 36157;
    }
    static DcmdEquivState& State();
    // Hands the sentence's stored translation to the engine (request 12), silently.
    BOOL SendEquivInfo(int sentence) { return sendEquivInfo(sentence, FALSE); }
    // The part-of-speech index of a part-of-speech name of a direction (0 EJ,
    // 1 JE), compared without case; -1 for a name with no index.
    static int SelectHinshiIndex(int direction, const char* name);

    // The popup's items for a candidate list: the header, then up to 19
    // candidates, then the pointer to the pane when more came.
    static void BuildPopup(CMenu* menu, const CengineAccessDataWordList& list, const char* word, BOOL learn,
                           const CengineAccessDataDictList* dicts);
    // The part-of-speech popup: the header, then up to 19 parts of speech, as
    // the engine names them (no "&" doubled).
    static void BuildPosPopup(CMenu* menu, const CengineAccessDataWordList& list, const char* word,
                              const CengineAccessDataDictList* dicts);

private:
    BOOL execEquiv();
    void execEquivChange();
    void execEquivSelect(int index);
    BOOL sendEquivInfo(int sentence, BOOL report);
    BOOL getEquiv(int side, int position, int* word, BOOL report, void* block = nullptr);
    void execMouseOver(int sentence, int position, int side, BOOL force);
    BOOL getWordList(int word, CengineAccessDataWordList* list, BOOL* canLearn);
    BOOL changeWord(int side, int sentence, int position, int word, int index);
    BOOL changeSentence(int request, int side, int sentence, int position, int word, int index);
    BOOL getHinshiList(int word, CengineAccessDataWordList* list, BOOL* canLearn);
    BOOL changeHinshi(int side, int sentence, int position, int word, int index);
    void execHinshiChange();
    void execHinshiSelect(int index);
    void execLearnCancel();
    void afterChange(CcmdPane* pane, int sentence, int position, int side, BOOL lock, int status);
    BOOL currentWord(CcmdPane* pane);
    void sendDicts(int form);
};

class CcmdEquivFactory : public CcmdFactory {
protected:
    CcmdBase* CreateCommand() override { return new CcmdEquiv; }
};
