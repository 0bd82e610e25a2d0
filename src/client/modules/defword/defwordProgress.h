// The progress dialogs of the defined-word workers and the way a worker runs
// behind one: on a thread of its own while the user-interface thread keeps
// dispatching messages, the dialog up for at least 500 ms.
#pragma once

#include "platform/dialog.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class CdefwordProgressDlg : public CDialog {
public:
    explicit CdefwordProgressDlg(UINT id) : CDialog(id) {}

    // Called by the worker; the shown text and bar follow on the
    // user-interface thread (Refresh), never from the worker itself.
    virtual void SetProgress(int done, int total) = 0;
    virtual void Reset();
    // Shows the latest value; user-interface thread only.
    void Refresh();
    BOOL DestroyWindow() override;

    // Set by the runner before the worker starts, cleared by the worker.
    std::atomic<int> m_nRunning{0};
    // Set by the stop button, polled by the worker.
    std::atomic<int> m_nCancel{0};

    // Runs work on a thread behind this dialog and returns its result. The
    // dialog must have been created; it is destroyed afterwards.
    int RunWorker(const std::function<int()>& work, const char* label = nullptr);
    // The label of the assignment dialog; others have none.
    virtual void SetLabel(const char*) {}

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    // The percentage as the worker last reported it, in hundredths; -1 none.
    void setPercent(double p);

    UINT m_nBarId = 0, m_nTextId = 0;

private:
    void wake();

    HWND m_hDisabled = nullptr;
    std::atomic<long> m_nPercent100{-1};
    long m_nShown100 = -2;
    int m_nShownBar = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

// "定義語の抽出" (802): progress over the document's sentences.
class CdefwordExtractProgressDlg : public CdefwordProgressDlg {
public:
    CdefwordExtractProgressDlg() : CdefwordProgressDlg(802) {}
    void SetProgress(int done, int total) override;
    // Set by the worker before each sentence.
    std::atomic<int> m_nSentenceTotal{1};
    std::atomic<int> m_nCurrent{0};

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
};

// "訳振り処理" (803): progress of the assignment passes.
class CdefwordAssignProgressDlg : public CdefwordProgressDlg {
public:
    CdefwordAssignProgressDlg() : CdefwordProgressDlg(803) {}
    void SetProgress(int done, int total) override;
    void SetProgress64(long long done, long long total);
    void SetLabel(const char* text) override;
    void Reset() override;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
};
