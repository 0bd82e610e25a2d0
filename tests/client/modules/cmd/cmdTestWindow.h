// A document window for the translation commands without the workbench: a
// pair-edit pane with its real translation factory, its frame, a main window
// that routes posted commands to the pane, and a scripted engine connection.
#pragma once

#include "client/modules/cmd/cmdHost.h"
#include "client/modules/cmd/cmdTrs.h"
#include "client/modules/cmd/cmdTrsState.h"
#include "dataAppParam.h"
#include "client/modules/edit/editTestPane.h"
#include "engineAccess.h"
#include "platform/frame.h"
#include "platform/stdids.h"
#include "platform/window.h"
#include "testPump.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// An engine connection that answers from a script: each translation's result
// is the source with "訳:" in front, unless a result code was queued for it.
class ScriptedEngine : public CengineAccessBase {
public:
    BOOL Request(int type, CengineAccessParam* p) override
    {
        requests.push_back(type);
        switch (type) {
        case eRequestTypeLock:
            if (lockRefusal) {
                m_resultCode = lockRefusal;
                return FALSE;
            }
            ++locks;
            return TRUE;
        case eRequestTypeUnLock: ++unlocks; return TRUE;
        case eRequestTypeBreakTranslate: ++breaks; return TRUE;
        case eRequestTypeTranslate: {
            sent.push_back(p->GetTranslateOriginalText());
            phrasesSent.push_back(p->GetTranslatePhraseOrg());
            hints.push_back(p->GetTranslateHint());
            lastCmd = p->GetTranslateCmdID();
            if (!refuseTranslate.empty()) {
                m_resultCode = refuseTranslate.front();
                refuseTranslate.pop_front();
                return FALSE;
            }
            if (onTranslate)
                onTranslate(lastCmd);
            return TRUE;
        }
        case eRequestTypeTranslateResult: {
            if (!failResult.empty()) {
                m_resultCode = failResult.front();
                failResult.pop_front();
                return FALSE;
            }
            p->SetTranslateResult((J("訳:") + sent.back()).c_str(), info, phrases);
            return TRUE;
        }
        default: return TRUE;
        }
    }
    int GetEngineType() const override { return ENGINE_TYPE_SINGLE; }

    std::vector<int> requests;
    std::vector<std::string> sent, phrasesSent;
    std::vector<int> hints;
    std::deque<int> refuseTranslate, failResult;
    std::string info = "INFO";
    std::string phrases;
    int lockRefusal = 0, locks = 0, unlocks = 0, breaks = 0;
    UINT lastCmd = 0;
    std::function<void(UINT)> onTranslate;
};

class TestFrame : public CMDIChildWnd, public CcmdTargetFrame {
public:
    CengineAccessBase* GetEngineAccess() override { return engine; }
    int GetTranKind() override { return kind; }
    CveltoEdit* GetActiveEdit() override { return preview ? nullptr : edit; }
    DcmdTrsRunInfo* GetRunInfo() override { return &runInfo; }
    CWnd* GetCompletionWnd() override { return completionWnd; }
    void ShowProgress(int pos, int max, const char* text, int, int) override
    {
        progress.push_back(std::to_string(pos) + "/" + std::to_string(max) + " " + text);
    }
    void AnimateIcon(BOOL on) override { animating = on; }
    void SetResponseTimer(UINT id, UINT elapse) override { timers[id] = elapse; }
    void KillResponseTimer(UINT id) override { timers.erase(id); }

    CengineAccessBase* engine = nullptr;
    CveltoEdit* edit = nullptr;
    CWnd* completionWnd = nullptr;
    int kind = 0;
    bool preview = false;
    DcmdTrsRunInfo runInfo;
    std::vector<std::string> progress;
    std::map<UINT, UINT> timers;
    BOOL animating = FALSE;
};

// Receives WM_COMMAND as the main frame (single-server mode) or a view
// (multi-server mode) would, and hands it to a pane's translation factory.
class CommandSink : public CWnd {
public:
    CommandSink() { CWnd::Create(new QWidget); }
    ~CommandSink() override { DestroyWindow(); }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        const UINT id = UINT(wParam & 0xFFFF);
        received.push_back(id);
        if (route)
            route(id);
        return TRUE;
    }
    std::function<void(UINT)> route;
    std::vector<UINT> received;
};

class TestHost : public CcmdHost {
public:
    BOOL IsMultiServer() override { return multi; }
    CMDIChildWnd* GetActiveChildFrame() override { return active; }
    void PostCommand(UINT id) override
    {
        posted.push_back(id);
        if (mainWnd)
            mainWnd->PostMessage(WM_COMMAND, id, 0);
    }
    CmsgApi* GetMsgApi() override { return &msg; }
    CdataAppParam* GetAppParam() override { return appParam; }
    CcmdTrsMemory* InitTrm() override
    {
        if (onInitTrm)
            onInitTrm();
        return memory;
    }
    void ActivateFrame(CMDIChildWnd* frame) override { active = frame; }
    CengineAccessManage* GetEngineManage() override { return engineManage; }
    int CountBusyDocuments(int) override { return busyDocuments; }

    BOOL multi = FALSE;
    int busyDocuments = 0;
    CMDIChildWnd* active = nullptr;
    CWnd* mainWnd = nullptr;
    CdataAppParam* appParam = nullptr;
    CcmdTrsMemory* memory = nullptr;
    std::function<void()> onInitTrm;  // where the memory's start-up would show its messages
    CengineAccessManage* engineManage = nullptr;
    CmsgApi msg;
    std::vector<UINT> posted;
};

// Whether a message of that number was shown since the record was cleared.
inline bool shownMessage(int number)
{
    for (const auto& r : CmsgApi::Recorded())
        if (r.number == number)
            return true;
    return false;
}

// One EJ window with its pane on a model, the engine and the host installed.
class TrsWindowTest : public PaneTest {
protected:
    void SetUp() override
    {
        CmsgApi::SetInteractive(false);
        CcmdTrsState::DeleteAllStates();
        CcmdHost::Set(&host);
        PaneTest::SetUp();
        frame.engine = &engine;
        frame.edit = pane.get();
        host.active = &frame;
        host.mainWnd = &sink;
        sink.route = [this](UINT id) { real.Execute(id, nullptr); };
        real.Execute(TRS_CMD_INIT_STATE, nullptr);
        CmsgApi::ClearRecorded();
    }
    void TearDown() override
    {
        real.Execute(TRS_CMD_CLEAR_STATE, nullptr);
        PaneTest::TearDown();
        CcmdHost::Set(nullptr);
        CcmdTrsState::DeleteAllStates();
    }
    // Sentences "Sentence n is here." for n = 1..count.
    void sentences(int count)
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back({"Sentence " + std::to_string(i) + " is here.", ""});
        add(rows);
    }
    // The pane's run command as the menu sends it.
    void run(UINT id)
    {
        pane->m_nLastTrsCmd = int(id);
        real.Execute(id, nullptr);
    }
    // Completions as the engine would post them, one at a time, until the run ends.
    void completeAll(int limit = 1000)
    {
        for (int i = 0; i < limit && frame.runInfo.nKind != 0; ++i) {
            if (!frame.timers.empty())
                real.Execute(frame.m_nCompletionCmdId, nullptr);
            pumpFor(1);
        }
        pumpFor(5);
    }
    const char* state() { return (*CcmdTrsState::SlotOf(frame.m_nCompletionCmdId))->GetRuntimeClassName(); }
    // The pane fixture's shown() lists the numbers; this asks for one.
    bool shown(int number) const { return shownMessage(number); }

    TestHost host;
    ScriptedEngine engine;
    TestFrame frame;
    CommandSink sink;
    CcmdTrsFactory real;
};
