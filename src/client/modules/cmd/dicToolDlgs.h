// The dictionary tools: the source output of a user dictionary writes its
// entries as a tab-separated text, one entry a line: headword, part of
// speech (the engine's code), translation, in the dictionary's code page.
// The batch registration reads such texts (or other user dictionaries) into
// one writable user dictionary.
#pragma once

#include "platform/dialog.h"

#include <string>
#include <vector>

class CengineAccessBase;
class CengineAccessManageDictID;
class CmsgApi;
struct DdataAppParamPath;
struct DdataDocParamDictInfo;

enum : UINT {
    DICTOOL_IDD_DECOMP = 772,
    DICTOOL_IDC_DICT = 6396,
    DICTOOL_IDC_OUTPUT = 6397,
    DICTOOL_IDD_COMP = 773,
    DICTOOL_IDC_SOURCE = 6398,
};

// The source text of a dictionary file, or the reason it cannot be read.
bool DicToolDecompile(const std::string& dictOsPath, std::string* text, std::string* why);

class CdicDecompDlg : public CDialog {
public:
    CdicDecompDlg(int direction, CWnd* owner, CmsgApi* msg, const DdataDocParamDictInfo* dicts);

    // The user and field dictionaries offered: the document's, then the
    // available ones not already listed (CP932 names and paths).
    struct Choice {
        std::string name, path;
    };
    const std::vector<Choice>& Choices() const { return m_choices; }
    // The file written last (CP932 path), empty until then.
    const std::string& Written() const { return m_written; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void proposeOutput();
    void refuse(const std::string& text);

    CmsgApi* m_msg;
    std::vector<Choice> m_choices;
    std::string m_written;
};

// The entries of a source text (the source output's lines, LF or CRLF) or of
// a user dictionary file, or the reason it cannot be read (a text's fault is
// told with its line).
struct DicToolEntry {
    std::string headword;
    int pos = 0;
    std::string translation;
};
bool DicToolReadSource(const std::string& osPath, std::vector<DicToolEntry>* entries, std::string* why);

class CdicCompDlg : public CDialog {
public:
    CdicCompDlg(int direction, CWnd* owner, CmsgApi* msg, const DdataDocParamDictInfo* dicts);

    // The writable user dictionaries offered as the target (CP932).
    const std::vector<CdicDecompDlg::Choice>& Targets() const { return m_targets; }
    // Entries stored by the last registration.
    int Registered() const { return m_registered; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void refuse(const std::string& text);

    CmsgApi* m_msg;
    std::vector<CdicDecompDlg::Choice> m_targets;
    int m_registered = 0;
};

class CdicToolDlgs {
public:
    explicit CdicToolDlgs(int direction) : m_direction(direction) {}
    INT_PTR CreateDicDecompDlg(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, CengineAccessManageDictID* ids,
                               const DdataAppParamPath* paths, const DdataDocParamDictInfo* dicts);
    INT_PTR CreateDicCompDlg(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, CengineAccessManageDictID* ids,
                             const DdataAppParamPath* paths, const DdataDocParamDictInfo* dicts);

private:
    int m_direction;
};
