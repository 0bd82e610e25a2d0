// A pane that records what the sentence-pair model asks of it.
#pragma once

#include "dataNPane.h"
#include "libs/mrmsg/msgApi.h"

#include <string>
#include <vector>

// Most requests are logged in call order with their arguments, so a test can check what was asked
// without a window.
class FakePane : public CdataNPane {
public:
    struct Call {
        std::string name;
        std::vector<int> args;
    };

    // Depth returns to 0 only when every BeginUpdate has had its EndUpdate.
    void BeginUpdate() override { add("BeginUpdate", {}); ++depth; }
    void EndUpdate() override { add("EndUpdate", {}); --depth; }
    void Redraw(int a, int b, int c, int d) override { add("Redraw", {a, b, c, d}); }
    void RedrawSentence(int a, int b, int c, int d) override { add("RedrawSentence", {a, b, c, d}); }
    void SetCaretPos(int a, int b, int c, int d, int e, int f) override { add("SetCaretPos", {a, b, c, d, e, f}); }
    int EnsureCaretVisible() override { add("EnsureCaretVisible", {}); return 0; }
    void ClearMarks(int a) override { add("ClearMarks", {a}); }
    void ClearSelection(int a) override { add("ClearSelection", {a}); }
    void ResetCaret(int a) override { add("ResetCaret", {a}); }
    // The modified state is kept as a flag and not logged, so last() and count() find nothing
    // under these names.
    void SetModified() override { modified = true; }
    void ClearModified() override { modified = false; }
    void FlushDirtySentence(int) override {}
    void ResetAttrColors() override { add("ResetAttrColors", {}); }
    // Codes below 3 and code 9 map to themselves, the others to 0: 2 gives 2, 9 gives 9, 5 gives
    // 0.
    int GetAttrColorIndex(int code) override { return code < 3 || code == 9 ? code : 0; }
    void ClearTermSearch() override {}
    void SetFocusToOwner() override { add("SetFocusToOwner", {}); }
    void RefreshBookmarkSentence(int n) override { add("RefreshBookmarkSentence", {n}); }
    void RefreshBookmarkPane() override { add("RefreshBookmarkPane", {}); }
    // Points into the pane itself, so it is valid only as long as the pane lives.
    CmsgApi* GetMsgApi() override { return &msg; }

    // The last call of that name, or null.
    const Call* last(const std::string& name) const
    {
        // Searches from the newest call back. The pointer leads into the calls vector, so use it
        // before the pane logs anything more: growth may move the entries.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
    int count(const std::string& name) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.name == name;
        return n;
    }

    std::vector<Call> calls;
    bool modified = false;
    int depth = 0;
    CmsgApi msg;

private:
    void add(const char* name, std::vector<int> args) { calls.push_back({name, std::move(args)}); }
};
