// The controls a dialog holds, each answering the Win32 control messages on
// a Qt widget: static text, edit, buttons (push, check box, radio button,
// group box), combo box and spin (up-down) control.
#pragma once

#include "platform/window.h"

#include <QString>

#include <string>
#include <vector>

// Edit control.
#define ES_MULTILINE 0x0004L
#define ES_READONLY 0x0800L
#define EM_SETSEL 0x00B1
#define EM_SCROLLCARET 0x00B7
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EN_CHANGE 0x0300

// Buttons.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_TYPEMASK 0x0000000FL
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BN_CLICKED 0

// Combo box.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_SORT 0x0100L
#define CB_ADDSTRING 0x0143
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_ERR (-1)
#define CBN_SELCHANGE 1
#define CBN_EDITCHANGE 5

// Up-down control: the range's upper limit in the low word, the lower in the high word.
#define UDM_SETRANGE 0x0465
#define UDM_GETRANGE 0x0466

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QAbstractButton;
class QGroupBox;
class QSpinBox;

// Common ground of the controls: creation from a style, an id and a text.
class CControl : public CWnd {
public:
    // Creates the control's widget as a child of `pParentWnd`.
    virtual BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) = 0;

protected:
    BOOL place(QWidget* widget, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
};

class CStatic : public CControl {
public:
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    QLabel* label() const;
    std::string m_bytes;
};

class CEdit : public CControl {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Byte offsets into the CP932 text; nStart -1 removes the selection,
    // nEnd -1 means the end of the text.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void LimitText(int nChars = 0);
    UINT GetLimitText() const { return m_limit; }

    // The selection as byte offsets (start, end), for callers and tests.
    std::pair<int, int> selection() const;

private:
    friend class EditLimit;
    std::string text() const;
    void setText(const std::string& bytes);
    int qtPos(int byteOffset) const;
    int bytePos(int qtOffset) const;
    void enforceLimit();

    QLineEdit* line() const;
    QPlainTextEdit* multi() const;
    UINT m_limit = 0x7FFFFFFE;
    bool m_setting = false;
    std::string m_bytes;  // last text set, kept exactly while the widget shows it
    QString m_shown;
    QString m_lastValid;  // multi-line: the text before an edit that broke the limit
};

class CButton : public CControl {
public:
    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetCheck() const;
    void SetCheck(int nCheck);

    // Called by the widget when the user clicks it.
    void clicked();

private:
    UINT kind() const { return m_dwStyle & BS_TYPEMASK; }
    void setCheckState(int state);
    void checkInGroup();
    QAbstractButton* button() const;
    QGroupBox* group() const;
    int m_check = BST_UNCHECKED;
    std::string m_bytes;
};

class CComboBox : public CControl {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int AddString(LPCSTR lpszString);
    int InsertString(int nIndex, LPCSTR lpszString);
    int GetCount() const;
    int SetCurSel(int nSelect);
    int GetCurSel() const;
    int GetLBText(int nIndex, LPSTR lpszText) const;
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    void ResetContent();

private:
    int insertAt(int index, const std::string& text);
    std::string editText() const;
    QComboBox* combo() const;
    std::vector<std::string> m_items;  // CP932, in list order
};

class CSpinButtonCtrl : public CControl {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetRange(short nLower, short nUpper);
    void GetRange(int& lower, int& upper) const;

private:
    QSpinBox* spin() const;
    short m_lower = 100;  // the control's range before any UDM_SETRANGE
    short m_upper = 0;
};
