// The text analysis dialog (761): the engine's analysis of one sentence drawn
// as its words, their equivalents and parts of speech, with the phrases over
// them as brackets, scrolled sideways when the sentence is wider than the
// window.
#pragma once

#include "platform/dialog.h"
#include "toolAnalyzeTables.h"

#include <string>

class QWidget;
class QScrollBar;

enum : UINT { IDD_TOOL_ANALYZE = 761 };

class CtoolAnalyzeWnd : public CWnd {
public:
    BOOL CreateIn(CWnd* parent, const CtoolAnalyzeTables* tables, bool ej, const std::string& messageUtf8);

    int ScrollPos() const;
    int ScrollRange() const;
    // The scroll bar's codes (SB_LINELEFT ... SB_RIGHT), as the bar sends them.
    void Scroll(int code);
    int TotalWidth() const { return m_nTotalWidth; }

    void layout();
    void paint(QWidget* on);

private:
    const CtoolAnalyzeTables* m_pTables = nullptr;
    bool m_bEJ = true;
    std::string m_message;
    QScrollBar* m_pBar = nullptr;
    int m_nLineHeight = 0, m_nCharWidth = 0, m_nKanjiWidth = 0, m_nTotalWidth = 0;
    std::vector<int> m_columnX;  // left edge of each column before scrolling
    std::vector<std::pair<int, int>> m_phraseX;  // each phrase's left and right edge
};

class CtoolAnalyzeDlg : public CDialog {
public:
    // info: the sentence's translate information (may be empty); rect: where
    // the previous analysis of this window stood (all -1: nowhere).
    CtoolAnalyzeDlg(const std::string& info, const RECT& rect, int direction, CWnd* owner);

    BOOL Open();
    const CtoolAnalyzeTables& Tables() const { return m_tables; }
    ToolAnalyzeResult Result() const { return m_result; }
    // UTF-8; empty when the analysis is shown or the sentence has none.
    const std::string& Message() const { return m_message; }
    CtoolAnalyzeWnd* Window() { return &m_wnd; }

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;

private:
    CtoolAnalyzeTables m_tables;
    ToolAnalyzeResult m_result = ToolAnalyzeResult::Refused;
    std::string m_message;
    int m_nDirection = 0;
    RECT m_rect{-1, -1, -1, -1};
    CtoolAnalyzeWnd m_wnd;
};
