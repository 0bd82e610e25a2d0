// The dictionary tools: the source output of a user dictionary writes its
// entries as a tab-separated text, one entry a line: headword, part of
// speech (the engine's code), translation, in the dictionary's code page.
// The batch registration reads such texts (or other user dictionaries) into
// one writable user dictionary. The conversion turns a text or dictionary of
// one direction into a text of the other.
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
    DICTOOL_IDD_CONV = 774,
    DICTOOL_IDC_FROM = 6399,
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

// The entries of one direction turned into the other's: the translation
// becomes the headword and the headword the translation. The part of speech is
// the engine's code, which both directions share (the names each direction's
// registration offers map onto it), so it is kept. `from` is the direction of
// the entries (0 EJ, 1 JE); their English side (an EJ headword, a JE
// translation) must hold no double-byte character, else the entries are of the
// other direction and refused with the entry's number (1-based) in *line.
// A dictionary holds one translation a headword (case ignored) and part of
// speech: of entries that meet so after the turn the first stays, and
// *dropped counts those with another translation.
bool DicToolConvert(int from, const std::vector<DicToolEntry>& in, std::vector<DicToolEntry>* out, int* line,
                    std::string* why, int* dropped = nullptr);

class CdicConvDlg : public CDialog {
public:
    // `direction` is the window's: its direction is offered as the source's.
    CdicConvDlg(int direction, CWnd* owner, CmsgApi* msg);

    int From() const { return m_from; }
    // Entries the last conversion left out (another translation of a
    // headword and part of speech already taken).
    int Dropped() const { return m_dropped; }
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
    int m_from;
    int m_dropped = 0;
    std::string m_written;
};

class CdicToolDlgs {
public:
    explicit CdicToolDlgs(int direction) : m_direction(direction) {}
    INT_PTR CreateDicDecompDlg(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, CengineAccessManageDictID* ids,
                               const DdataAppParamPath* paths, const DdataDocParamDictInfo* dicts);
    INT_PTR CreateDicCompDlg(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, CengineAccessManageDictID* ids,
                             const DdataAppParamPath* paths, const DdataDocParamDictInfo* dicts);
    INT_PTR CreateDicConvDlg(CWnd* owner, CengineAccessBase* engine, CmsgApi* msg, CengineAccessManageDictID* ids,
                             const DdataAppParamPath* paths, const DdataDocParamDictInfo* dicts);

private:
    int m_direction;
};
