// The workbench started offscreen on a private bus with the staged servers and
// a small EDICT, for tests that translate in its windows as a user does.
#pragma once

#include "client/modules/cmd/cmdTrsState.h"
#include "msgApi.h"
#include "platform/msgbox.h"
#include "platform/resstring.h"
#include "servers/single/testBus.h"
#include "testPump.h"
#include "veltoApp.h"
#include "veltoChildFrm.h"
#include "veltoEdit.h"
#include "veltoMainFrm.h"
#include "veltoMultiDocTemplate.h"
#include "veltoResources.h"
#include "veltoView.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

class WorkbenchRun : public ::testing::Test {
protected:
    // writeDict makes the EDICT the engines read; instance names the
    // workbench's instance so that tests running side by side do not meet.
    WorkbenchRun(void (*writeDict)(const std::string&), std::string instance)
        : m_writeDict(writeDict), m_instance(std::move(instance))
    {
    }

    void SetUp() override
    {
        platform::setInteractive(false);
        CmsgApi::SetInteractive(false);
        ASSERT_TRUE(m_bus.ok());
        work = m_dir.path().toStdString();
        m_writeDict(work + "/edict");
        setenv("QUILLON_EDICT", (work + "/edict").c_str(), 1);
    }

    // Starts the application from programFolder, in multi-server mode when asked.
    CveltoMainFrame* startIn(const std::string& programFolder, BOOL multiServer)
    {
        app.m_EngineAccess.SetMultiServer(multiServer);
        SetResourceString(IDS_INSTANCE_NAME, (m_instance + std::to_string(getpid())).c_str());
        std::string folder = programFolder;
        std::replace(folder.begin(), folder.end(), '/', '\\');
        app.SetProgramFolder(folder.c_str());
        if (!app.InitInstance())
            return nullptr;
        auto* main = app.GetMainFrame();
        if (main)
            main->mainWindow()->show();
        return main;
    }

    // The pair view of a new document window of the direction (0 EJ, 1 JE),
    // made active in the started workbench; null when it cannot be made.
    CveltoView* newPairView(int direction)
    {
        if (!app.CreateDocument(direction, nullptr, TRUE))
            return nullptr;
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        return frame ? frame->GetPairView() : nullptr;
    }

    // Whether the view's translation run ends within ms.
    static bool runEnds(CveltoView* view, int ms)
    {
        CveltoEdit* pane = view->GetEdit();
        return pumpUntil([&] { return view->m_runInfo.nKind == 0 && !pane->IsTranslating(); }, ms);
    }
    // The view's translate-all command, sent as the menu sends it; whether the
    // run ended within ms.
    static bool runToEnd(CveltoView* view, int ms)
    {
        view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
        return runEnds(view, ms);
    }

    // Closes the workbench as the user does after answering "no" to every
    // save question: the tests' documents are scratch ones.
    void closeWithoutSaving(CveltoMainFrame* main)
    {
        for (CveltoMultiDocTemplate* tmpl : app.m_pDocTemplate) {
            if (!tmpl)
                continue;
            POSITION pos = tmpl->GetFirstDocPosition();
            while (pos)
                tmpl->GetNextDoc(pos)->SetModifiedFlag(FALSE);
        }
        main->SendMessage(WM_CLOSE);
        app.ExitInstance();
    }

private:
    void (*m_writeDict)(const std::string&);
    std::string m_instance;

protected:
    PrivateBus m_bus;
    QTemporaryDir m_dir;
    std::string work;
    CveltoApp app;
};
