// ユーザー辞書ブラウザ in the running workbench: the browser library is loaded
// from the program's folder, shows the entries of the window's user
// dictionaries, and writes an edit back so that the engine uses it; a damaged
// dictionary is left out untouched, and a library that cannot be loaded is
// reported.
#include "workbenchRun.h"
#include "documentText.h"

#include "client/modules/cmd/cmdTdic.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "libs/vadivaduzu/vadApi.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>

#include <dlfcn.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// The library setting, as DefaultSettings.ini would give it.
struct AppParamAccess : CdataAppParam {
    static constexpr CString CdataAppParam::*kBrowser = &AppParamAccess::m_strVadIvaduzuDll;
};

TEST(DictBrowserPath, TheLibraryComesFromTheProgramsFolderOrAnAbsolutePath)
{
    struct Case {
        const char* setting;
        const char* folder;
        std::string expected;  // empty: refused
    };
    const std::string bin = platform::toOsPath("\\opt\\quillon\\bin\\");
    const Case cases[] = {
        {".\\VadIvaduzu.dll", "\\opt\\quillon\\bin\\", bin + "libVadIvaduzu.so"},
        {"VadIvaduzu.dll", "\\opt\\quillon\\bin\\", bin + "libVadIvaduzu.so"},
        {"plugins\\VadIvaduzu.dll", "\\opt\\quillon\\bin", bin + "plugins/libVadIvaduzu.so"},
        {"\\srv\\tools\\Browser.dll", "\\opt\\quillon\\bin\\", platform::toOsPath("\\srv\\tools\\") + "libBrowser.so"},
        {"/srv/tools/libBrowser.so", "\\opt\\quillon\\bin\\", "/srv/tools/libBrowser.so"},
        // Out of the program's folder by a relative path: refused.
        {"..\\..\\tmp\\VadIvaduzu.dll", "\\opt\\quillon\\bin\\", ""},
        {".\\x\\..\\VadIvaduzu.dll", "\\opt\\quillon\\bin\\", ""},
        {"", "\\opt\\quillon\\bin\\", ""},
        // No program folder: never the search path or the current folder.
        {".\\VadIvaduzu.dll", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CcmdTdic::BrowserLibraryPath(c.setting, c.folder), c.expected) << c.setting;
}

class WorkbenchDictBrowser : public WorkbenchRun {
protected:
    WorkbenchDictBrowser() : WorkbenchRun(writeEdictFixture, "QuillonDictBrowser") {}

    void SetUp() override
    {
        WorkbenchRun::SetUp();
        // Held open by the test, so that the browser the command loads is this
        // one and sees the step set here.
        m_lib = dlopen(QUILLON_STAGE_DIR "/bin/libVadIvaduzu.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_lib, nullptr) << dlerror();
        m_setStep = reinterpret_cast<PFN_VadIvaduzuSetStep>(dlsym(m_lib, "VadIvaduzuSetStep"));
        ASSERT_NE(m_setStep, nullptr);
    }
    void TearDown() override
    {
        if (m_setStep)
            m_setStep(nullptr, nullptr);
        if (m_lib)
            dlclose(m_lib);
    }

    // What the browser does when it opens (it is not shown: nobody could answer it).
    void onBrowser(std::function<void(QDialog&)> step)
    {
        m_step = std::move(step);
        m_setStep(
            [](void* dialog, void* context) {
                (*static_cast<std::function<void(QDialog&)>*>(context))(*static_cast<QDialog*>(dialog));
            },
            &m_step);
    }

    // A new EJ window with the line translated; its view.
    CveltoView* translated(const std::string& line)
    {
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        EXPECT_NE(main, nullptr);
        if (!main || !app.CreateDocument(0, nullptr, TRUE))
            return nullptr;
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        return frame ? retranslate(frame->GetPairView(), line).second : nullptr;
    }

    // The line translated afresh in the view's window: its translation (UTF-8) and the view.
    std::pair<std::string, CveltoView*> retranslate(CveltoView* view, const std::string& line)
    {
        if (!view)
            return {std::string(), nullptr};
        CdataNBase* model = view->GetEdit()->GetModel();
        EXPECT_EQ(importLines(model, work + "/one.txt", line + "\r\n"), 1);
        view->GetEdit()->Redraw(1, 1, -1, 6);
        EXPECT_TRUE(runToEnd(view, 60000));
        return {platform::cp932ToUtf8(model->GetText(1, 1, 1)), view};
    }

    // A user dictionary of the window (kind 2 writable, 3 read-only) with the
    // bytes given; the engine takes the window's list afresh.
    std::string addDictionary(const std::string& file, const std::string& name, int kind, const std::string& bytes)
    {
        const std::string path = work + "/" + file;
        std::ofstream(path, std::ios::binary) << bytes;
        CMDIChildWnd* frame = app.GetActiveChildFrame();
        CdataDocParam* param = app.m_pAppParam->GetDocParam(frame);
        EXPECT_NE(param, nullptr);
        if (!param)
            return path;
        if (kind == 2)
            for (int i = 0; i < param->m_dictInfo.m_dictList.GetCount(); ++i)
                if (param->m_dictInfo.m_dictList.GetAt(i)->GetKind() == 2)
                    param->m_dictInfo.m_dictList.GetAt(i)->SetKind(3);
        CengineAccessDataDict d;
        d.SetPathName(path.c_str());
        d.SetDictName(J(name.c_str()).c_str());
        d.SetKind(kind);
        d.SetID(11 + param->m_dictInfo.m_dictList.GetCount());
        d.SetUsed(TRUE);
        param->m_dictInfo.m_dictList.Insert(0, d);
        app.m_pAppParam->CloseUserDictAll(0);
        app.m_pAppParam->ReopenUserDictAll(0, -1);
        param->ApplyToEngine(dynamic_cast<CveltoChildFrame*>(frame)->GetEngineAccess(), nullptr);
        return path;
    }

    static std::string fileBytes(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << f.rdbuf();
        return bytes.str();
    }

    // The user opens the menu bar's menu holding the command and chooses it:
    // false when no shown and enabled item has the id.
    bool choose(UINT id)
    {
        for (QMenu* menu : main->mainWindow()->menuBar()->findChildren<QMenu*>()) {
            emit menu->aboutToShow();
            for (QAction* a : menu->actions())
                if (!a->menu() && a->data().toUInt() == id) {
                    if (!a->isEnabled() || !a->isVisible())
                        return false;
                    a->trigger();
                    pumpUntil([] { return false; }, 50);
                    return true;
                }
        }
        return false;
    }

    static std::vector<std::string> rows(QDialog& d)
    {
        std::vector<std::string> out;
        auto* table = d.findChild<QTableWidget*>(QStringLiteral("entries"));
        for (int r = 0; table && r < table->rowCount(); ++r)
            out.push_back(
                (table->item(r, 0)->text() + u'|' + table->item(r, 1)->text() + u'|' + table->item(r, 2)->text())
                    .toStdString());
        return out;
    }
    static void selectRow(QDialog& d, const QString& headword)
    {
        auto* table = d.findChild<QTableWidget*>(QStringLiteral("entries"));
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == headword)
                table->selectRow(r);
    }
    static void click(QDialog& d, const char* name) { d.findChild<QPushButton*>(QString::fromLatin1(name))->click(); }

    static std::string boxes()
    {
        std::string all;
        for (const auto& b : platform::recordedBoxes())
            all += platform::cp932ToUtf8(b.text) + " | ";
        for (const DmsgRecord& r : CmsgApi::Recorded())
            all += std::to_string(r.number) + ":" + platform::cp932ToUtf8(r.text.GetString()) + " | ";
        return all;
    }

    CveltoMainFrame* main = nullptr;

private:
    void* m_lib = nullptr;
    PFN_VadIvaduzuSetStep m_setStep = nullptr;
    std::function<void(QDialog&)> m_step;
};

// 辞書 > ユーザー辞書ブラウザ: an entry deleted and one changed are written to
// the file in one go, and the next translation no longer finds the deleted
// word; a damaged dictionary beside it is reported, left out and not written.
TEST_F(WorkbenchDictBrowser, AnEntryDeletedInTheBrowserLeavesTheFileAndTheEngine)
{
    CveltoView* view = translated("A cat eats a quill.");
    ASSERT_NE(view, nullptr);
    const std::string head = "QUILLON-USERDICT 1\t" + J("私の“用語”");
    const std::string file = addDictionary("mine.udc", "私の“用語”", 2,
                                           head + "\nquill\t1\t" + J("羽根ペン“古”") + "\nrun\t2\t" + J("走る") + "\n");
    const std::string damaged =
        addDictionary("cut.udc", "切れた辞書", 3, "QUILLON-USERDICT 1\nnib\t1\t" + J("ペン先") + "\n");
    EXPECT_NE(retranslate(view, "A cat eats a quill.").first.find("羽根ペン“古”"), std::string::npos);
    // Cut inside a double-byte character while the window has it.
    const std::string cut = "QUILLON-USERDICT 1\nnib\t1\t\x83";
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << cut;

    std::vector<std::string> shown, dictionaries;
    bool ran = false;
    onBrowser([&](QDialog& d) {
        ran = true;
        auto* dicts = d.findChild<QComboBox*>(QStringLiteral("dictionaries"));
        for (int i = 0; dicts && i < dicts->count(); ++i)
            dictionaries.push_back(dicts->itemText(i).toStdString());
        shown = rows(d);
        selectRow(d, QStringLiteral("quill"));
        click(d, "remove");
        selectRow(d, QStringLiteral("run"));
        d.findChild<QLineEdit*>(QStringLiteral("translation"))->setText(QStringLiteral("駆ける　速く"));
        click(d, "change");
        click(d, "save");
        if (const char* hold = std::getenv("QUILLON_SHOW_MS")) {
            selectRow(d, QStringLiteral("run"));
            d.show();
            pumpUntil([] { return false; }, std::atoi(hold));
        }
    });
    platform::clearRecordedBoxes();
    CmsgApi::ClearRecorded();
    ASSERT_TRUE(choose(36168));
    ASSERT_TRUE(ran);
    // The window's own user dictionary has no file yet: listed, empty.
    EXPECT_EQ(dictionaries, (std::vector<std::string>{"私の“用語”", "ユーザー辞書"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"quill|名詞|羽根ペン“古”", "run|動詞|走る"}));
    EXPECT_NE(boxes().find("辞書ファイルが壊れています。(2 行目)"), std::string::npos) << boxes();
    EXPECT_EQ(fileBytes(damaged), cut);
    EXPECT_EQ(platform::cp932ToUtf8(fileBytes(file)), "QUILLON-USERDICT 1\t私の“用語”\nrun\t2\t駆ける　速く\n");
    const std::string after = retranslate(view, "A cat eats a quill.").first;
    EXPECT_EQ(after.find("羽根ペン"), std::string::npos) << after;
    closeWithoutSaving(main);
}

// A browser library that is not in the program's folder gives 514 and the
// window's dictionaries are open again.
TEST_F(WorkbenchDictBrowser, AMissingLibraryIsReported)
{
    CveltoView* view = translated("A cat eats a quill.");
    ASSERT_NE(view, nullptr);
    addDictionary("mine.udc", "私の“用語”", 2, "QUILLON-USERDICT 1\nquill\t1\t" + J("羽根ペン") + "\n");
    bool ran = false;
    onBrowser([&](QDialog&) { ran = true; });
    for (const char* setting : {".\\NoSuchBrowser.dll", "..\\bin\\VadIvaduzu.dll"}) {
        app.m_pAppParam->*AppParamAccess::kBrowser = setting;
        CmsgApi::ClearRecorded();
        ASSERT_TRUE(choose(36168));
        ASSERT_EQ(CmsgApi::Recorded().size(), 1u) << setting;
        EXPECT_EQ(CmsgApi::Recorded()[0].style, 514);
        EXPECT_EQ(platform::cp932ToUtf8(CmsgApi::Recorded()[0].text.GetString()),
                  "辞書ブラウザDLLのロードに失敗しました。");
    }
    EXPECT_FALSE(ran);
    EXPECT_NE(retranslate(view, "A cat eats a quill.").first.find("羽根ペン"), std::string::npos);
    closeWithoutSaving(main);
}

}  // namespace
