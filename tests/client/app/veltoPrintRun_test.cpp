// Printing in the running workbench: a pair window printed through the print
// command to a PDF file read back with poppler, a page turned to PNG, the
// preview window with its pages and its page set-up, and a printer that is
// not there. QUILLON_PRINT_SHOTS names a folder for the PNG pages.
#include "veltoApp.h"

#include "dataAppParam.h"
#include "msgApi.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/preview.h"
#include "platform/print.h"
#include "privateBus.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "veltoMainFrm.h"
#include "veltoPrint.h"
#include "veltoResources.h"
#include "veltoView.h"

#include "client/modules/data/dataNBase.h"
#include "client/modules/edit/veltoEdit.h"
#include "client/modules/file/filePrintPageSetupDlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace {

// Runs the workbench inside the test process, sends it print, preview and page set-up commands,
// and checks the PDF files that result with poppler's command-line tools. The fixture opens a text
// of English sentences and types the translations into the model; a second print job then lays the
// same document out, and its page table is what the PDF and the preview are compared with. A
// command runs its dialogs before SendMessage returns, so each queued answer or handler has to be
// in place before the command is sent. Those answers and handlers belong to the process, not to a
// test, which is why the fixture clears them.
std::string normalised(std::string text)
{
    // poppler gives a no-break space back as a plain one.
    for (size_t at = text.find("\xc2\xa0"); at != std::string::npos; at = text.find("\xc2\xa0"))
        text.replace(at, 2, " ");
    return text;
}

// The page counts from 1 and is given as both first and last page, so the text is that of one
// page; "-" sends it to standard output. If the tool is missing or the file cannot be read, the
// result is empty and a search for a sentence fails.
std::string pdfPageText(const std::string& pdf, int page)
{
    QProcess p;
    p.start("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page),
                          QString::fromStdString(pdf), "-"});
    p.waitForFinished(30000);
    return normalised(p.readAllStandardOutput().toStdString());
}

// Gives 0 when pdfinfo prints no "Pages:" line, as for a file that was never written, so a test
// for at least one page also proves that the file is there.
int pdfPageCount(const std::string& pdf)
{
    QProcess p;
    p.start("pdfinfo", {QString::fromStdString(pdf)});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// The sentence pairs of the fixture: English sentences with curly quotes,
// Japanese translations in kana (poppler gives some kanji back as the
// radicals that share their glyphs, and the digits of Qt's CJK subsets not
// at all, so the texts compared have neither).
std::vector<std::pair<std::string, std::string>> fixture(int count)
{
    const char* words[] = {"amber", "birch", "cedar", "delta", "ember", "fjord", "grove", "harbor", "island", "juniper"};
    const char* kana[] = {"あかい", "いしの", "うみべ", "えきまえ", "おとの", "かぜの", "きりの", "くもの", "けむり", "こえの"};
    std::vector<std::pair<std::string, std::string>> pairs;
    // The last digit of i picks the first word and its tens digit the quoted one: i = 23 gives
    // "Delta met “cedar” here." That makes 100 different pairs; from i = 100 on they repeat, and
    // finding a sentence on a page would no longer tell which one it was.
    for (int i = 0; i < count; ++i) {
        std::string first = words[i % 10];
        first[0] = static_cast<char>(first[0] - 'a' + 'A');
        // Short enough for one line of a column.
        pairs.emplace_back(first + " met \xe2\x80\x9c" + words[(i / 10) % 10] + "\xe2\x80\x9d here.",
                           std::string(kana[i % 10]) + "「" + kana[(i / 10) % 10] + "」にあう。");
    }
    return pairs;
}

// Lets a print job made by the test read the sentences straight from the open document's model, so
// both layouts work on the same text. The model is borrowed and has to outlive this object.
class ModelText : public CveltoPrintText {
public:
    explicit ModelText(CdataNBase* model) : m_model(model) {}
    int GetSentenceCount() override { return m_model->GetSentenceCount(); }
    std::string GetSentence(int s, int side) override
    {
        // Zeroed and one byte longer than the 1024 passed below, so the text still ends in a null
        // when all 1024 bytes are filled.
        char buffer[1025] = {};
        m_model->GetPlainText(s, side, buffer, 1024, 1);
        return buffer;
    }
    // Treats each sentence as a paragraph of its own: the sentence number stays where it is, which
    // tells the caller that the paragraph ended there, and the last sentence allowed is not
    // needed.
    std::string GetParagraph(int side, int* sentence, int) override { return GetSentence(*sentence, side); }
    bool IsSourceEnglish() override { return true; }

private:
    CdataNBase* m_model;
};

// The folder is declared before the application, so it is destroyed after it and the files stay in
// place while the workbench still lives.
class WorkbenchPrint : public ::testing::Test {
protected:
    // A failed ASSERT here leaves the method at once and skips the test body, but TearDown still
    // runs; the pointers therefore start as null and are filled in step by step.
    void SetUp() override
    {
        ASSERT_TRUE(PrivateBus::process().ok());
        platform::setInteractive(false);
        CmsgApi::SetInteractive(false);
        // Messages and print dialogs are recorded for the whole process; without clearing them, a
        // test that expects exactly one dialog would count those of the test before.
        CmsgApi::ClearRecorded();
        platform::clearPrintDialogs();
        // The process number in the name keeps two test programs running at the same time from
        // sharing an instance name.
        SetResourceString(IDS_INSTANCE_NAME, ("QuillonPrint" + std::to_string(getpid())).c_str());
        std::string folder = QUILLON_STAGE_DIR "/bin/";
        std::replace(folder.begin(), folder.end(), '/', '\\');
        app.SetProgramFolder(folder.c_str());
        ASSERT_TRUE(app.InitInstance());
        main = dynamic_cast<CveltoMainFrame*>(app.m_pMainWnd);
        ASSERT_NE(main, nullptr);
        main->mainWindow()->show();
        work = dir.path().toStdString();
        // A text opened as File > Open opens it, its translations typed in.
        const std::string text = work + "/lines.txt";
        {
            // The stream lives in a block of its own, so that it is closed and its bytes are on
            // disk before the document is opened from the file.
            std::ofstream out(text, std::ios::binary);
            for (const auto& pair : fixture(kSentences))
                out << platform::utf8ToCp932(pair.first) << "\r\n";
        }
        // Opening the text may bring up dialogs; this handler ends each with OK, and it is removed
        // right after so that it cannot answer a dialog of the test itself.
        platform::setModalHandler([](CDialog& dlg) { dlg.EndDialog(IDOK); });
        doc = dynamic_cast<CveltoDoc*>(app.OpenDocumentFile(text.c_str()));
        platform::setModalHandler({});
        ASSERT_NE(doc, nullptr);
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        view = frame->GetPairView();
        ASSERT_NE(view, nullptr);
        model = view->GetEdit()->GetModel();
        // One line has to become one sentence, or the numbers below would put translations beside
        // the wrong sources.
        ASSERT_EQ(model->GetSentenceCount(), kSentences);
        const auto pairs = fixture(kSentences);
        // Sentences count from 1 and the vector from 0: sentence 1 takes pairs[0]. Side 1 is the
        // translation.
        for (int s = 1; s <= kSentences; ++s)
            model->SetText(s, 1, platform::utf8ToCp932(pairs[static_cast<size_t>(s - 1)].second).c_str(), 1, 0);
    }
    // The handlers go first: they may hold references to local variables of the test body, which
    // has already returned, and closing the window could still open a dialog.
    void TearDown() override
    {
        platform::setPreviewHandler({});
        platform::setModalHandler({});
        // Typing in the translations changed the document; dropping the flag lets the window close
        // without a question about saving.
        if (doc)
            doc->SetModifiedFlag(FALSE);
        if (main)
            main->SendMessage(WM_CLOSE);
        app.ExitInstance();
    }

    // The page table the print job builds on a printer page like the
    // application's.
    std::vector<std::vector<int>> expectedPages()
    {
        // Only the resolution and the page layout are taken over. The application's printer itself
        // is not drawn on, so its output file stays as the test left it.
        QPrinter& shared = platform::applicationPrinter();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(shared.resolution());
        printer.setPageLayout(shared.pageLayout());
        printer.setOutputFileName(QString::fromStdString(work + "/scratch.pdf"));
        // The printer is fully set up before this painter starts on it, because Qt does not let
        // the output file or the resolution change while a printer is active.
        QPainter painter(&printer);
        CDC dc(&painter);
        ModelText text(model);
        CdataAppParam* param = app.m_pAppParam;
        CveltoPrintJob job(param->m_print, param->m_font.m_lfJapanese, param->m_font.m_lfEuropean);
        // The font heights are in screen pixels, so the job needs the screen's dots per inch to
        // scale them to the printer's.
        const int screen = platform::screenLogPixelsY();
        std::vector<std::vector<int>> pages;
        if (!job.Layout(&dc, &text, screen, screen, doc->GetTitle(), doc->GetPathName()))
            return pages;
        for (const DveltoPrintPage& page : job.GetPages()) {
            pages.emplace_back();
            // A sentence's number stands only on the line where it starts; continued lines carry
            // -1. So a sentence is listed once, under the page it begins on.
            for (const DveltoPrintLine& line : page.lines)
                if (line.nSentence > 0)
                    pages.back().push_back(line.nSentence);
        }
        return pages;
    }

    // A side of a sentence as the document holds it (the import made its
    // quotes plain), in UTF-8.
    std::string sideText(int sentence, int side)
    {
        char buffer[1025] = {};
        model->GetPlainText(sentence, side, buffer, 1024, 1);
        std::string text = platform::cp932ToUtf8(buffer);
        // The model's text can end in a line break, which would never be found within a printed
        // line.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

    // As many as the fixture can make without repeating a pair, and enough for the three pages the
    // preview test asks for.
    static constexpr int kSentences = 100;
    QTemporaryDir dir;
    std::string work;
    CveltoApp app;
    // These four point at objects the workbench owns; they are not deleted here.
    CveltoMainFrame* main = nullptr;
    CveltoDoc* doc = nullptr;
    CveltoView* view = nullptr;
    CdataNBase* model = nullptr;
};

}  // namespace

TEST_F(WorkbenchPrint, PrintToPdfHoldsEverySentencePairOnThePagesOfTheLayout)
{
    const char* shotFolder = std::getenv("QUILLON_PRINT_SHOTS");
    const std::string pdf = std::string(shotFolder ? shotFolder : work.c_str()) + "/printed.pdf";
    // The answer holds accepted or not, the PDF file, a printer name, and the first and last page;
    // 0 and 0 print the whole document.
    platform::queuePrintAnswer({true, pdf, "", 0, 0});
    view->SendMessage(WM_COMMAND, 57607, 0);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
    // The dialog offered neither a selection nor printing to a file.
    const std::vector<DWORD> shown = platform::recordedPrintDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0] & PD_NOSELECTION);
    EXPECT_TRUE(shown[0] & PD_HIDEPRINTTOFILE);

    const std::vector<std::vector<int>> pages = expectedPages();
    ASSERT_GE(pages.size(), 2u);
    ASSERT_EQ(pdfPageCount(pdf), static_cast<int>(pages.size()));
    int seen = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        // The table counts pages from 0 and poppler from 1, so entry 0 is compared with page 1.
        const std::string text = pdfPageText(pdf, static_cast<int>(p + 1));
        for (int s : pages[p]) {
            for (int side = 0; side < 2; ++side)
                EXPECT_NE(text.find(sideText(s, side)), std::string::npos)
                    << "page " << p + 1 << " sentence " << s << " side " << side << ": " << sideText(s, side);
            ++seen;
        }
        // The built-in footer.
        EXPECT_NE(text.find("Page: "), std::string::npos) << p + 1;
        // The header's left part: the document's name.
        EXPECT_NE(text.find("lines"), std::string::npos) << p + 1;
    }
    // The checks above only look for what the layout lists; this count shows that the layout
    // itself left no sentence out.
    EXPECT_EQ(seen, kSentences);
    // The first page as an image, for the eye.
    const char* shots = std::getenv("QUILLON_PRINT_SHOTS");
    const std::string png = std::string(shots ? shots : work.c_str()) + "/printed-page1";
    QProcess ppm;
    // With -singlefile the tool adds just ".png" to the name given, without a page number, which
    // is why the check below looks for exactly that file.
    ppm.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", QString::fromStdString(pdf),
                           QString::fromStdString(png)});
    ASSERT_TRUE(ppm.waitForFinished(30000));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(png + ".png")));
}

TEST_F(WorkbenchPrint, APageRangePrintsThosePagesOnly)
{
    const std::string pdf = work + "/range.pdf";
    // First and last page are both 2, so the file holds one page: the document's second is the
    // PDF's first.
    platform::queuePrintAnswer({true, pdf, "", 2, 2});
    view->SendMessage(WM_COMMAND, 57607, 0);
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const std::vector<std::vector<int>> pages = expectedPages();
    ASSERT_GE(pages.size(), 2u);
    const std::string text = pdfPageText(pdf, 1);
    EXPECT_NE(text.find(sideText(pages[1].front(), 0)), std::string::npos);
    // Sentence 1 belongs to page 1 and must be missing. The check before it has shown that the
    // page's text was really read, since an empty text would pass here too.
    EXPECT_EQ(text.find(sideText(1, 0)), std::string::npos);
}

TEST_F(WorkbenchPrint, APrinterThatIsNotThereIsSaidAndNothingChanges)
{
    platform::queuePrintAnswer({true, "", "Quillon-No-Such-Printer", 0, 0});
    view->SendMessage(WM_COMMAND, 57607, 0);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().style, MSGSTYLE_BOX_ERROR);
    // The failed job has to clear the flag as well, not only one that ran to its end.
    EXPECT_FALSE(view->m_bPrinting);
    // The page set-up cannot measure a page there: it stays open on OK.
    platform::setModalHandler([](CDialog& d) {
        SetWindowTextA(GetDlgItem(d.m_hWnd, IDC_PSET_LEFT), "12");
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
        // Cancel ends the dialog that OK left open and has to throw away the 12 typed into the
        // margin.
        SendMessageA(GetDlgItem(d.m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    const int left = app.m_pAppParam->m_print.m_nMarginLeft;
    view->SendMessage(WM_COMMAND, 57605, 0);
    EXPECT_EQ(app.m_pAppParam->m_print.m_nMarginLeft, left);
    // Back to a PDF file for the other tests of this process.
    platform::queuePrintAnswer({true, work + "/back.pdf", "", 0, 0});
    view->SendMessage(WM_COMMAND, 57607, 0);
}

TEST_F(WorkbenchPrint, PreviewOpensAtTheTopSentencesPageAndFollowsThePageSetup)
{
    const std::vector<std::vector<int>> pages = expectedPages();
    ASSERT_GE(pages.size(), 3u);
    // The pane scrolled to the third page's first sentence.
    view->GetEdit()->ScrollToSentence(pages[2].front());
    // The pane may not put the wanted sentence exactly at its top, so the top one is read back and
    // its page looked up in the table.
    const int top = view->GetEdit()->GetTopSentence();
    int topPage = 0;
    for (size_t p = 0; p < pages.size(); ++p)
        if (std::find(pages[p].begin(), pages[p].end(), top) != pages[p].end())
            topPage = static_cast<int>(p + 1);
    // A preview that simply opened at page 1 would pass if the top sentence were there; 0 would
    // mean that no page starts it.
    ASSERT_GT(topPage, 1);
    int shownPages = 0, current = 0, pagesAfterSetup = 0, last = 0;
    int paintedAtOpen = 0, paintedAfterNext = 0, afterNext = 0;
    bool disabledWhilePreviewing = false;
    using Preview = platform::CPreviewView;
    // Runs inside the preview command below; the values are gathered in locals and compared once
    // the command has returned.
    platform::setPreviewHandler([&](Preview& dlg) {
        shownPages = dlg.pageCount();
        current = dlg.currentPage();
        disabledWhilePreviewing = view->m_bPrinting;
        // Only the page in sight is drawn, when it shows; the next page when
        // it is turned to.
        dlg.show();
        // Painting comes as an event after the window is shown, so a few turns of the event loop
        // are needed before the painted pages can be counted.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        paintedAtOpen = dlg.paintedPages();
        if (const char* shots = std::getenv("QUILLON_PRINT_SHOTS"))
            dlg.grab().save(QString::fromStdString(std::string(shots) + "/preview.png"));
        dlg.button(Preview::IdNext)->click();
        dlg.repaint();
        afterNext = dlg.currentPage();
        paintedAfterNext = dlg.paintedPages();
        // The tool bar's page set-up is the workbench's: source text only.
        platform::setModalHandler([](CDialog& d) {
            SendMessageA(GetDlgItem(d.m_hWnd, IDC_PSET_SOURCE), BM_CLICK, 0, 0);
            SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
        });
        dlg.button(Preview::IdPageSetup)->click();
        platform::setModalHandler({});
        pagesAfterSetup = dlg.pageCount();
        last = dlg.currentPage();
    });
    view->SendMessage(WM_COMMAND, 57609, 0);
    EXPECT_EQ(shownPages, static_cast<int>(pages.size()));
    EXPECT_EQ(current, topPage);
    EXPECT_EQ(paintedAtOpen, 1);
    EXPECT_EQ(afterNext, topPage + 1);
    EXPECT_EQ(paintedAfterNext, 2);
    EXPECT_TRUE(disabledWhilePreviewing);
    EXPECT_FALSE(view->m_bPrinting);
    // Type 0 prints the source alone, so OK in the set-up dialog reached the application's own
    // settings and not just the preview.
    EXPECT_EQ(app.m_pAppParam->m_print.m_nType, 0);
    // One line a sentence and no gap between: fewer pages.
    EXPECT_GT(pagesAfterSetup, 0);
    EXPECT_LT(pagesAfterSetup, shownPages);
    // The next preview opens where this one was left.
    EXPECT_EQ(view->m_nPreviewPage, last);
}

TEST_F(WorkbenchPrint, AFileThatCannotBeWrittenIsSaidAndTheNextJobPrints)
{
    // The folders on this path do not exist, so the file cannot be created.
    platform::queuePrintAnswer({true, work + "/no/such/folder/out.pdf", "", 0, 0});
    view->SendMessage(WM_COMMAND, 57607, 0);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().style, MSGSTYLE_BOX_ERROR);
    EXPECT_FALSE(view->m_bPrinting);
    const std::string pdf = work + "/after.pdf";
    platform::queuePrintAnswer({true, pdf, "", 0, 0});
    view->SendMessage(WM_COMMAND, 57607, 0);
    EXPECT_GE(pdfPageCount(pdf), 1);
}

TEST_F(WorkbenchPrint, PropertiesOfTheOpenedTextShowItsFileKindAndSentences)
{
    std::string name, type, details;
    // The texts are copied out while the dialog is open, since its controls are gone when the
    // command returns. They are in Shift-JIS, like the literal the type is compared with.
    platform::setModalHandler([&](CDialog& d) {
        char text[512] = {};
        GetWindowTextA(GetDlgItem(d.m_hWnd, 6014), text, sizeof text);
        name = text;
        GetWindowTextA(GetDlgItem(d.m_hWnd, 6013), text, sizeof text);
        type = text;
        GetWindowTextA(GetDlgItem(d.m_hWnd, 6373), text, sizeof text);
        details = text;
        d.EndDialog(IDOK);
    });
    main->SendMessage(WM_COMMAND, 36001, 0);
    platform::setModalHandler({});
    EXPECT_NE(name.find("lines.txt"), std::string::npos) << name;
    EXPECT_EQ(type, J("テキストファイル"));
    EXPECT_NE(details.find(std::to_string(kSentences)), std::string::npos) << details;
}

TEST_F(WorkbenchPrint, TheNextPreviewOpensWithThePagesSideBySideAndTheZoomLeft)
{
    bool facing = false;
    int zoom = 0;
    // The first preview only changes the settings. They reach the view when it closes, and the
    // second preview reads them back from there.
    platform::setPreviewHandler([&](platform::CPreviewView& dlg) {
        dlg.button(platform::CPreviewView::IdNumPage)->click();
        dlg.setZoom(150);
        dlg.setCurrentPage(2);
    });
    view->SendMessage(WM_COMMAND, 57609, 0);
    EXPECT_EQ(view->m_nPreviewPages, 2);
    EXPECT_EQ(view->m_nPreviewZoom, 150);
    platform::setPreviewHandler([&](platform::CPreviewView& dlg) {
        facing = dlg.pagesShown() == 2;
        zoom = dlg.zoom();
    });
    view->SendMessage(WM_COMMAND, 57609, 0);
    EXPECT_TRUE(facing);
    EXPECT_EQ(zoom, 150);
}

TEST_F(WorkbenchPrint, ThePreviewsPrintButtonClosesItAndPrintsTheDocument)
{
    const std::vector<std::vector<int>> pages = expectedPages();
    const std::string pdf = work + "/from-preview.pdf";
    // Queued before the preview opens, because the print dialog follows within the same command,
    // with no chance to answer it in between.
    platform::queuePrintAnswer({true, pdf, "", 0, 0});
    bool open = false;
    platform::setPreviewHandler([&](platform::CPreviewView& dlg) {
        dlg.button(platform::CPreviewView::IdPrint)->click();
        open = dlg.isVisible();
        // Printing waits until the preview has ended.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    });
    view->SendMessage(WM_COMMAND, 57609, 0);
    EXPECT_FALSE(open);
    EXPECT_FALSE(view->m_bPrinting);
    EXPECT_EQ(pdfPageCount(pdf), static_cast<int>(pages.size()));
}
