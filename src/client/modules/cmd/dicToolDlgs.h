// The dictionary tools: the source output of a user dictionary writes its
// entries as a tab-separated text, one entry a line: headword, part of
// speech (the engine's code), translation, in the dictionary's code page.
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

class CdicToolDlgs {
public:
    explicit CdicToolDlgs(int direction) : m_direction(direction) {}
    INT_PTR CreateDicDecompDlg(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, CengineAccessManageDictID* ids,
                               const DdataAppParamPath* paths, const DdataDocParamDictInfo* dicts);

private:
    int m_direction;
};
