// A pair-edit pane on its own model inside a bare view, measuring with fixed
// widths (8 pixels a single-byte character, 16 a double-byte one, lines of 16
// pixels), with recording command factories.
#pragma once

#include "client/modules/edit/veltoEdit.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/docview.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>
#include <string>
#include <vector>

// UTF-8 literal to CP932 bytes.
inline std::string J(const char* utf8) { return platform::utf8ToCp932(utf8); }

class FakeCanvas : public CeditNCanvas {
public:
    int TextWidth(const char*, int length) override { return length >= 2 ? 16 : 8; }
    // 8 for a single byte, 16 for a double-byte character.
    void RunEdges(const char* text, int length, std::vector<double>& edges) override
    {
        edges.assign(size_t(length) + 1, 0.0);
        double x = 0;
        for (int i = 0; i < length;) {
            const auto c = static_cast<unsigned char>(text[i]);
            const bool dbl = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < length;
            edges[size_t(i)] = x;
            if (dbl)
                edges[size_t(i) + 1] = x;
            x += dbl ? 16 : 8;
            i += dbl ? 2 : 1;
        }
        edges[size_t(length)] = x;
    }
    // Without a pane there is nothing to draw into; measuring goes on.
    short BeginDraw() override { return m_pWnd ? CeditNCanvas::BeginDraw() : 0; }
    void EndDraw() override
    {
        if (m_pWnd)
            CeditNCanvas::EndDraw();
    }
    void fix()
    {
        m_nCharWidth = 8;
        m_nLineHeight = 16;
    }
};

class RecordingFactory : public CcmdFactory {
public:
    struct Call {
        UINT id;
        std::vector<DWORD> words;
    };
    void Execute(UINT id, void* arg) override
    {
        Call c{id, {}};
        if (arg && tdicArgs) {
            // The dictionary commands' block: its two flags as the low and high half of word 0.
            auto* a = static_cast<DcmdTdicArg*>(arg);
            c.words = {DWORD(a->m_wActivateTab) | DWORD(a->m_wShowPane) << 16};
        } else if (arg) {
            auto* a = static_cast<DeditNCmdArgs*>(arg);
            c.words.assign(a->word, a->word + 12);
        }
        calls.push_back(c);
    }
    int Query(int) override { return busy; }
    bool tdicArgs = false;
    bool ran(UINT id) const
    {
        for (const auto& c : calls)
            if (c.id == id)
                return true;
        return false;
    }
    std::vector<Call> calls;
    int busy = 0;

protected:
    CcmdBase* CreateCommand() override { return nullptr; }
};

class TestPane : public CveltoEdit {
public:
    TestPane(int direction, CView* view) : CveltoEdit(direction, view)
    {
        m_pEditFactory.reset(edit = new RecordingFactory);
        m_pTrsFactory.reset(trs = new RecordingFactory);
        m_pTdicFactory.reset(tdic = new RecordingFactory);
        // The families the program leaves without command objects get
        // recorders here, so that the enable rules can be seen at work.
        m_pFindFactory.reset(new RecordingFactory);
        m_pAttrFactory.reset(new RecordingFactory);
        m_pTrmFactory.reset(new RecordingFactory);
        tdic->tdicArgs = true;
    }
    RecordingFactory* edit;
    RecordingFactory* trs;
    RecordingFactory* tdic;
    FakeCanvas* fake = nullptr;
    int mouseOver = 0;

    using CveltoEdit::OnChar;
    using CveltoEdit::OnKeyDown;
    using CveltoEdit::OnLButtonDblClk;
    using CveltoEdit::OnLButtonDown;
    using CveltoEdit::OnLButtonUp;
    using CveltoEdit::OnRButtonDown;
    using CveltoEdit::OnRButtonUp;
    using CveltoEdit::OnMouseMove;
    using CveltoEdit::m_bLeadByte;
    using CveltoEdit::OnSetFocus;
    BOOL engineUsable = TRUE;

protected:
    int MouseOverSetting() override { return mouseOver; }
    BOOL IsEngineUsable() override { return engineUsable; }
    std::unique_ptr<CeditNCanvas> createCanvas() override
    {
        auto c = std::make_unique<FakeCanvas>();
        fake = c.get();
        return c;
    }
};

// Text column of ten single-byte characters: the pane's client width is
// chosen so that metric 4 less both margins is 80 pixels.
class PaneTest : public ::testing::Test {
protected:
    static constexpr int kTextWidth = 212;  // source-left 36 + 2 x 88

    void make(WORD flags = 0x0500, int height = 16 * 10 + 8)
    {
        made = flags;
        view = std::make_unique<CView>();
        auto* w = new QWidget;
        w->resize(kTextWidth + GetSystemMetrics(SM_CXVSCROLL), height);
        ASSERT_TRUE(view->CWnd::Create(w));
        w->show();
        view->m_pDocument = &doc;
        pane = std::make_unique<TestPane>(flags & 0x0100 ? 0 : 1, view.get());
        std::string work = QDir::tempPath().toStdString() + "/";
        ASSERT_EQ(pane->Create(view.get(), flags, nullptr, 4, "/sys/", work.c_str(), ++s_number), 0);
        pane->fake->fix();
        pane->SetPaneRect(0, 0, kTextWidth + GetSystemMetrics(SM_CXVSCROLL), height, 1);
        model = pane->GetModel();
        display = pane->GetDisplay();
        CmsgApi::ClearRecorded();
    }
    // A second pane on the same model, of the same size, that has measured nothing.
    void makeFresh()
    {
        fresh = std::make_unique<TestPane>(made & 0x0100 ? 0 : 1, view.get());
        std::string work = QDir::tempPath().toStdString() + "/";
        ASSERT_EQ(fresh->Create(view.get(), made, model, 4, "/sys/", work.c_str(), ++s_number), 0);
        fresh->fake->fix();
        fresh->SetPaneRect(0, 0, pane->widget()->width(), pane->widget()->height(), 1);
    }
    void SetUp() override { make(); }
    void TearDown() override
    {
        fresh.reset();
        pane.reset();
        view.reset();
    }

    // Appends sentences; the first call replaces the empty sentence that the
    // first paint of an empty model put in.
    void add(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        if (model->GetSentenceCount() == 1 && text(1, 0).empty() && text(1, 1).empty())
            model->DeleteSentence(1, 1);
        for (const auto& [src, trn] : rows)
            ASSERT_GT(model->InsertSentence(model->GetRowCount(), src.c_str(), trn.c_str(), trn.empty() ? 0 : 1, 0,
                                            0, src.c_str(), 1, 0, 0),
                      0);
        pane->Redraw(1, 1, -1, 6);
    }
    // The first visible line at (sentence, line) and every line repainted.
    void top(int sentence, int line = 1)
    {
        display->ScrollToLine(sentence, line);
        pane->Redraw(0, 1, -1, 6);
    }
    DeditNCaret caret() const { return display->m_caret; }
    std::string text(int s, int side) const { return model->GetText(s, side, 1); }
    std::vector<int> shown() const
    {
        std::vector<int> out;
        for (const auto& r : CmsgApi::Recorded())
            out.push_back(r.number);
        return out;
    }
    // Top y of visible line i.
    static int lineY(int i) { return 4 + (i - 1) * 16; }

    CDocument doc;
    std::unique_ptr<CView> view;
    std::unique_ptr<TestPane> pane;
    std::unique_ptr<TestPane> fresh;  // see makeFresh
    WORD made = 0;
    CdataNBase* model = nullptr;
    CeditNDispPair* display = nullptr;
    static inline int s_number = 1000;
};
