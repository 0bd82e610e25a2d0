// Translated pages in the running workbench: fixture pages opened as HTML in an
// EJ window (English pages) or a JE window (a Japanese page), translated by the
// translate-all command through the staged engine server of the direction, and
// saved as HTML. The saved page must give back every tag of the
// source in its order, be valid in the charset it declares, and be read by an
// HTML parser whose elements close as they opened.
#include "veltoApp.h"

#include "client/modules/cmd/cmdTrsState.h"
#include "dataAppParam.h"
#include "dataNBase.h"
#include "msgApi.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "servers/single/testBus.h"
#include "testFiles.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "veltoEdit.h"
#include "veltoResources.h"
#include "veltoMultiDocTemplate.h"
#include "veltoView.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = QUILLON_SOURCE_DIR "/tests/data/html/";

// The words of the fixture pages, stored as EUC-JP like the real file.
void writePageDictionary(const std::string& path)
{
    const char* lines =
        "　？？？ /EDICT fixture/\n"
        "ペン /(n) pen/(P)/\n"
        "猫 [ねこ] /(n) cat/(P)/\n"
        "犬 [いぬ] /(n) dog/(P)/\n"
        "食べる [たべる] /(v1,vt) to eat/(P)/\n"
        "走る [はしる] /(v5r,vi) to run/(P)/\n"
        "本 [ほん] /(n) book/(P)/\n"
        "赤い [あかい] /(adj-i) red/(P)/\n"
        "目 [め] /(n) eye/(P)/\n"
        "読む [よむ] /(v5m,vt) to read/(P)/\n"
        "友達 [ともだち] /(n) friend/(P)/\n"
        "家 [いえ] /(n) home/(P)/\n"
        "魚 [さかな] /(n) fish/(P)/\n"
        "これ /(pn) this/this one/(P)/\n"
        "新しい [あたらしい] /(adj-i) new/(P)/\n"
        "車 [くるま] /(n) car/(P)/\n"
        "手紙 [てがみ] /(n) letter/(P)/\n"
        "書く [かく] /(v5k,vt) to write/(P)/\n";
    std::ofstream(path, std::ios::binary) << ejeg::cp932ToEuc(platform::utf8ToCp932(lines));
}

// The tags of a page in order, each as written, with the charset it declares
// left out (the saved page declares the charset it was written in).
std::vector<std::string> tagsOf(const std::string& page)
{
    static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
    static const QRegularExpression charset(QStringLiteral("(charset=[\"']?|encoding=[\"'])[A-Za-z0-9_\\-]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::vector<std::string> out;
    // Lines end as the saved page's text mode writes them.
    const QString text = QString::fromUtf8(page.data(), qsizetype(page.size())).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        QString t = it.next().captured(0);
        t.replace(charset, QStringLiteral("\\1*"));
        out.push_back(t.toStdString());
    }
    return out;
}

bool isShiftJis(const std::string& page)
{
    static const QRegularExpression declared(QStringLiteral("charset=[\"']?shift_jis"),
                                             QRegularExpression::CaseInsensitiveOption);
    return declared.match(QString::fromLatin1(page.substr(0, 4096).c_str())).hasMatch();
}

class HtmlTranslate : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists("/usr/share/sgml/html/dtd/4.01/loose.dtd"))
            GTEST_SKIP() << "sgml-data is not installed";
        platform::setInteractive(false);
        CmsgApi::SetInteractive(false);
        ASSERT_TRUE(m_bus.ok());
        work = m_dir.path().toStdString() + "/";
        writePageDictionary(work + "edict");
        setenv("QUILLON_EDICT", (work + "edict").c_str(), 1);
        SetResourceString(IDS_INSTANCE_NAME, ("QuillonHtml" + std::to_string(getpid())).c_str());
        std::string folder = QUILLON_STAGE_DIR "/bin/";
        std::replace(folder.begin(), folder.end(), '/', '\\');
        app.SetProgramFolder(folder.c_str());
        ASSERT_TRUE(app.InitInstance());
        started = true;
    }
    void TearDown() override
    {
        if (!started)
            return;
        for (CveltoMultiDocTemplate* tmpl : app.m_pDocTemplate) {
            if (!tmpl)
                continue;
            POSITION pos = tmpl->GetFirstDocPosition();
            while (pos)
                tmpl->GetNextDoc(pos)->SetModifiedFlag(FALSE);
        }
        if (app.m_pMainWnd)
            app.m_pMainWnd->SendMessage(WM_CLOSE);
        app.ExitInstance();
    }

    // The page opened in a new window of the direction (0 EJ, 1 JE) and
    // translated all; its document.
    CveltoDoc* openAndTranslate(const std::string& path, int direction = 0)
    {
        auto* doc = dynamic_cast<CveltoDoc*>(app.CreateDocument(direction, nullptr, TRUE));
        if (!doc)
            return nullptr;
        app.m_pAppParam->m_nCurFileKind = 0;
        app.m_pAppParam->m_nEightBitConv = 0;
        EXPECT_TRUE(doc->OnOpenDocument(path.c_str())) << path;
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        CveltoView* view = frame ? frame->GetPairView() : nullptr;
        if (!view)
            return nullptr;
        CveltoEdit* pane = view->GetEdit();
        pane->Redraw(1, 1, -1, 6);
        view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
        EXPECT_TRUE(pumpUntil([&] { return view->m_runInfo.nKind == 0 && !pane->IsTranslating(); }, 60000));
        return doc;
    }
    // The document saved as HTML; the saved bytes.
    std::string saveAsHtml(CveltoDoc* doc, const std::string& name)
    {
        app.m_pAppParam->m_nCurFileKind = 3;
        EXPECT_TRUE(doc->OnSaveDocument((work + name).c_str()));
        return fileBytes(work + name);
    }
    // The parser's verdict on a saved page: empty when sound.
    std::string parserComplaints(const std::string& name)
    {
        QProcess python;
        python.start("python3", {QString::fromStdString(kFixtures + "checkPage.py"), QString::fromStdString(work + name)});
        if (!python.waitForFinished(30000))
            return "python3 did not finish";
        const std::string said = python.readAllStandardOutput().toStdString() + python.readAllStandardError().toStdString();
        return python.exitCode() == 0 ? std::string() : said.empty() ? "exit code " + std::to_string(python.exitCode()) : said;
    }

    PrivateBus m_bus;
    QTemporaryDir m_dir;
    std::string work;
    CveltoApp app;
    bool started = false;

    // Translates the fixture page in a window of the direction, saves it as
    // HTML and checks its tags, its charset and its reading by a parser; the
    // saved page's text.
    std::string translateAndCheck(const char* name, int direction)
    {
        SCOPED_TRACE(name);
        const std::string source = fileBytes(kFixtures + name);
        CveltoDoc* doc = openAndTranslate(kFixtures + name, direction);
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return {};
        CdataNBase* model = doc->GetModel();
        int translated = 0;
        for (int s = 1; s <= model->GetSentenceCount(); ++s)
            translated += (model->GetFlags(s, 1) & 0x0101) == 0x0101;
        EXPECT_GT(translated, 0);

        const std::string out = std::string("out-") + name + ".html";
        const std::string saved = saveAsHtml(doc, out);
        EXPECT_FALSE(saved.empty());
        const std::string text = isShiftJis(saved) ? platform::cp932ToUtf8(saved) : saved;
        const std::string sourceText = isShiftJis(source) ? platform::cp932ToUtf8(source) : source;
        EXPECT_EQ(tagsOf(text), tagsOf(sourceText)) << text;
        EXPECT_EQ(parserComplaints(out), "") << text;
        return text;
    }
};

TEST_F(HtmlTranslate, TranslatedPagesKeepEveryTagInOrderAndReadAsSoundHtml)
{
    for (const char* name : {"manual.xhtml", "section.html", "memo.htm", "title.html"})
        translateAndCheck(name, 0);
}

// A Japanese page through the JE server: the tags come back around the
// English of the words they enclosed.
TEST_F(HtmlTranslate, AJapanesePageTranslatedToEnglishKeepsItsMarkup)
{
    const std::string text = translateAndCheck("neko.xhtml", 1);
    for (const char* english : {"The cat ate a <strong>fish</strong>.", "<em>The cat</em> <b>eats</b>", "<br/>The dog runs.",
                                "<a href=\"neko.html\"><img src=\"neko.png\" alt=\"猫\"/></a>This is", "<code>car</code></em>"})
        EXPECT_NE(text.find(english), std::string::npos) << english << "\n" << text;
}

// Saved before any sentence is translated, a page keeps its source text (the
// title included) where there is no translation, and the user is told so.
TEST_F(HtmlTranslate, AnUntranslatedPageSavesItsSourceTextAndSaysSo)
{
    auto* doc = dynamic_cast<CveltoDoc*>(app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    app.m_pAppParam->m_nCurFileKind = 0;
    ASSERT_TRUE(doc->OnOpenDocument((kFixtures + "section.html").c_str()));
    CmsgApi::ClearRecorded();
    const std::string saved = saveAsHtml(doc, "untranslated.html");
    for (const char* text : {"<title>Dogs and cats</title>", "<p>The dog eats the <b>red</b> book.", "The cat runs.</p>"})
        EXPECT_NE(saved.find(text), std::string::npos) << text << "\n" << saved;
    EXPECT_NE(saved.find("<meta charset=\"Shift_JIS\">"), std::string::npos) << saved;
    bool told = false;
    for (const auto& r : CmsgApi::Recorded())
        told = told || r.number == 40231;
    EXPECT_TRUE(told);
    EXPECT_EQ(parserComplaints("untranslated.html"), "");
}

}  // namespace
