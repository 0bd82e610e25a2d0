// CFileDialog: the common open and save-as dialog on QFileDialog, with the
// choices a caller adds below it (combo boxes, check boxes), and the
// non-interactive mode in which dialogs are answered from a queue.
#pragma once

#include "platform/cstring.h"
#include "platform/msgbox.h"
#include "platform/wintypes.h"

#include <string>
#include <vector>

class CWnd;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_EXPLORER 0x00080000

namespace platform {

// One answer of a file dialog nobody can see. An empty path cancels; a
// filter index of 0 keeps the one the dialog preselected; each choice pair
// sets the caller's control (id) to an entry (combo box) or a check state.
struct FileAnswer {
    std::string path;  // CP932
    int filterIndex = 0;
    std::vector<std::pair<UINT, int>> choices;
    // With OFN_ALLOWMULTISELECT: the files chosen besides path.
    std::vector<std::string> more = {};
};

struct FileDialogRecord {
    bool open = true;
    std::string title, folder, fileName, filter;  // CP932, as the dialog was shown
    int filterIndex = 0;
};

// Non-interactive when the message boxes are (see msgbox.h). With an empty
// queue a dialog is cancelled: there is no default file to choose.
void queueFileAnswer(const std::string& path, int filterIndex = 0);
void queueFileAnswer(const FileAnswer& answer);
std::vector<FileDialogRecord> recordedFileDialogs();
// Clears the record and any answers left in the queue.
void clearFileDialogs();

// The folder browser (the shell's, with files shown): false when cancelled.
// Without a user the answer comes from the file-answer queue.
bool browseForFolder(CWnd* owner, const CString& title, const CString& start, CString& chosen);

}  // namespace platform

class CFileDialog {
public:
    // lpszFilter: "label|patterns|label|patterns||", patterns separated by ';'.
    CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with a path, IDCANCEL.
    virtual INT_PTR DoModal();

    CString GetPathName() const { return m_strPath; }
    // Every chosen file, in the order chosen (one unless OFN_ALLOWMULTISELECT).
    const std::vector<CString>& GetPathNames() const { return m_arrPaths; }
    CString GetFileName() const;   // name and extension
    CString GetFileExt() const;    // without the dot
    CString GetFolderPath() const; // ends in a separator
    BOOL IsOpenDialog() const { return m_bOpenFileDialog; }

    // What the dialog shows; the file name is also what it proposes. The
    // filter index counts from 1.
    struct {
        DWORD Flags = 0;
        DWORD nFilterIndex = 1;
        CString strInitialDir;
        CString strTitle;
        CString strFile;
        CString strDefExt;
    } m_ofn;

    // The caller's controls below the file list.
    void AddChoice(UINT id, LPCSTR label, BOOL checkBox);
    // A group of radio buttons in one row (its items are the buttons' texts).
    void AddRadioChoice(UINT id, LPCSTR label);
    // Entries of a combo box (CP932); the selection is kept when it still fits.
    void SetChoiceItems(UINT id, const std::vector<CString>& items);
    void SelectChoice(UINT id, int index);  // entry, or 1/0 for a check box
    int GetChoice(UINT id) const;            // -1 for an unknown id
    int GetChoiceCount(UINT id) const;
    CString GetChoiceText(UINT id, int index) const;
    void EnableChoice(UINT id, BOOL enable);
    BOOL IsChoiceEnabled(UINT id) const;
    void ShowChoice(UINT id, BOOL show);
    // Puts a name into the file-name box.
    void SetFileName(const CString& name) { m_ofn.strFile = name; }

protected:
    // TRUE keeps the dialog open (the chosen path is in GetPathName).
    virtual BOOL OnFileNameOK() { return FALSE; }
    // The file type changed (m_ofn.nFilterIndex); also after OnInitDone.
    virtual void OnTypeChange() {}
    // The selection in the file list changed to path.
    virtual void OnFileNameChange(const CString& path) { (void)path; }
    // Before the dialog shows.
    virtual void OnInitDone() {}
    // The user chose another button of a radio group.
    virtual void OnChoiceChange(UINT id) { (void)id; }
    // What OnFileNameOK settles on (an extension added, say).
    void SetPathName(const CString& path) { m_strPath = path; }

    CWnd* m_pParentWnd;

private:
    struct Choice {
        UINT id;
        CString label;
        bool check;
        std::vector<CString> items;
        bool radio = false;
        int selected = 0;
        bool enabled = true;
        bool visible = true;
    };
    Choice* find(UINT id);
    const Choice* find(UINT id) const;
    INT_PTR answerFromQueue();
    INT_PTR showQt();

    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    CString m_strPath;
    std::vector<CString> m_arrPaths;
    std::vector<Choice> m_choices;
};
