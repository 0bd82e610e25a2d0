// The word-registration dialog: one headword with its part of speech and
// translation into the document's writable user dictionary. The engine opens
// that dictionary for writing while the entry is sent and writes the file.
#pragma once

#include "platform/dialog.h"

#include <string>

class CengineAccessBase;
class CmsgApi;
struct DdataAppParamPath;
struct DdataDocParamDictInfo;

enum : UINT {
    DICREG_IDD = 771,
    DICREG_IDC_HEADWORD = 6390,
    DICREG_IDC_POS = 6391,
    DICREG_IDC_TRANSLATION = 6392,
    DICREG_IDC_DICT = 6393,
};

class CdicRegDlg : public CDialog {
public:
    // direction 0 EJ, 1 JE; posIndex the part-of-speech index of the word at
    // the caret (-1 none), which chooses the first part of speech offered.
    CdicRegDlg(int direction, CWnd* owner, CengineAccessBase* engine, CmsgApi* msg,
               const DdataDocParamDictInfo* dicts, const char* word, const char* translation, int posIndex);

    // The part of speech the engine stores for row i of the list (EgPos), and
    // the rows of a direction.
    static int EnginePos(int direction, int row);
    static int PosRows(int direction);

    // What was registered (CP932), empty until then.
    const std::string& Registered() const { return m_registered; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void refuse(const std::string& text, UINT focus);

    int m_direction;
    CengineAccessBase* m_engine;
    CmsgApi* m_msg;
    const DdataDocParamDictInfo* m_dicts;
    std::string m_word, m_translation;
    int m_posRow;
    std::string m_registered;
};

// The calls of the registration: the modal dialog of each direction; IDOK
// when a word was registered.
INT_PTR CreateDicRegDlgEJ(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, const DdataAppParamPath* paths,
                          const DdataDocParamDictInfo* dicts, const char* word, const char* translation,
                          short posIndex);
INT_PTR CreateDicRegDlgJE(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, const DdataAppParamPath* paths,
                          const DdataDocParamDictInfo* dicts, const char* word, const char* translation,
                          short posIndex);
