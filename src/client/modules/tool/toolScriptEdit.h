// The script editor's text control: a syntax-colouring editor for
// JavaScript, Python and shell scripts, with the calls the script editor
// makes of it.
#pragma once

#include "platform/controls.h"

class QsciScintilla;

class CtoolScriptEditCtrl : public CControl {
public:
    enum Language { Plain, JavaScript, Python, Shell };

    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

    // The language of a file by its extension; Plain for any other.
    static Language LanguageOf(const CString& path);
    void SetLanguage(Language language);
    Language GetLanguage() const { return m_language; }
    // The file as UTF-8 text; FALSE when it cannot be read.
    BOOL OpenFile(const CString& path);
    BOOL SaveFile(const CString& path);
    void ClearAll();
    BOOL IsModified() const;
    void SetModified(BOOL modified);
    void SetReadOnly(BOOL readOnly);
    BOOL IsReadOnly() const;
    // Line from 0; the caret to its start, the line shown.
    void GoToLine(int line);
    int GetCaretLine() const;
    CString GetText() const;  // CP932
    void SetText(LPCSTR text);  // CP932

private:
    QsciScintilla* editor() const;
    Language m_language = Plain;
};
