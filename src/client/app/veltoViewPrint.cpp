// The pair view's printing and print preview: the print dialog, the layout of
// the whole document on the printer and the pages drawn for the printer or for
// the preview window.
#include "veltoView.h"

#include "veltoApp.h"
#include "veltoPreviewView.h"
#include "veltoPrint.h"

#include "client/modules/cmd/cmdFactory.h"
#include "client/modules/data/dataNBase.h"
#include "client/modules/file/filePrintDlg.h"
#include "dataAppParam.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/desktop.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/print.h"

#include <QPainter>
#include <QPrinter>
#include <cstdlib>
#include <cstring>

namespace {

// Lays out the whole document into a CveltoPrintJob, then draws its pages either straight to the
// printer or through callbacks that the preview window calls. PaneText stands between the layout
// and the edit pane and supplies sentences or paragraphs on request. m_bPrinting keeps printing
// and preview from starting while either is running. The job must exist and have been laid out
// before a page is drawn, and it is released before the flag is cleared.
CveltoApp* veltoApp() { return dynamic_cast<CveltoApp*>(AfxGetApp()); }

// The printed text read from the pane's model.
class PaneText : public CveltoPrintText {
public:
    // The pane is borrowed, not owned, and must outlive this object.
    PaneText(CveltoEdit* pane, int direction) : m_pane(pane), m_direction(direction) {}
    ~PaneText() override { std::free(m_buffer); }

    int GetSentenceCount() override
    {
        CdataNBase* model = m_pane->GetModel();
        return model ? model->GetSentenceCount() : 0;
    }
    std::string GetSentence(int sentence, int side) override
    {
        CdataNBase* model = m_pane->GetModel();
        // One byte longer than the size given to GetPlainText and filled with zeros, so the text
        // is terminated even when all 1024 bytes are used.
        char buffer[1025] = {};
        if (!model || model->GetPlainText(sentence, side, buffer, 1024, 1) < 0)
            return {};
        return std::string(buffer);
    }
    // The sentence number goes in and comes out, and it never moves back. For sentence 5 the pane
    // is given 4; if it answers 4 the caller keeps 5, if it answers 7 the caller gets 7. On
    // failure the number is unchanged.
    std::string GetParagraph(int side, int* sentence, int last) override
    {
        // The pane counts from the sentence before the paragraph.
        int s = *sentence - 1;
        if (m_pane->CollectSideText(side, &s, last, &m_buffer, &m_capacity) < 0 || !m_buffer)
            return {};
        *sentence = std::max(s, *sentence);
        return std::string(m_buffer);
    }
    bool IsSourceEnglish() override { return m_direction != 1; }

private:
    CveltoEdit* m_pane;
    int m_direction;
    // Passed by address to CollectSideText with its capacity and reused from call to call. The
    // destructor releases it with std::free, so it has to come from malloc or realloc.
    char* m_buffer = nullptr;
    int m_capacity = 0;
};

void showError(const char* text)
{
    CmsgApi msg(nullptr, "");
    // Passed as an argument, not as the format, so a percent sign in the text is shown as it is.
    msg.Display(MSGSTYLE_BOX_ERROR, "%s", text);
}

}  // namespace

void CveltoView::OnFilePrint()
{
    CveltoApp* app = veltoApp();
    CveltoEdit* pane = GetEdit();
    if (!app || !app->m_pAppParam || !pane || m_bPrinting)
        return;
    CdataAppParam* param = app->m_pAppParam;
    CfilePrintDlg dlg(this);
    // The page count is unknown until the layout has run, so the dialog gets an open range, which
    // is cut to the real pages below.
    dlg.SetPageRange(1, 0xFFFF, 1, 0xFFFF);
    if (dlg.DoModal() != IDOK)
        return;
    QPrinter& printer = platform::applicationPrinter();
    int dpiX = 0, dpiY = 0, widthMm = 0, heightMm = 0;
    // Checked before m_bPrinting is set, so this way out has nothing to undo.
    if (!platform::printerPage(dpiX, dpiY, widthMm, heightMm)) {
        showError(J("プリンタが見つかりません。プリンタの設定を確認してください。").c_str());
        return;
    }
    m_bPrinting = TRUE;
    m_pPrintJob = std::make_unique<CveltoPrintJob>(param->m_print, param->m_font.m_lfJapanese,
                                                   param->m_font.m_lfEuropean);
    PaneText text(pane, m_nDirection);
    {
        // The painter ends with this block, which finishes the output before the job is released.
        // The early return must reset the job and the flag itself.
        QPainter painter(&printer);
        if (!painter.isActive()) {
            printer.abort();
            m_pPrintJob.reset();
            m_bPrinting = FALSE;
            showError(J("印刷を開始できませんでした。プリンタの設定を確認してください。").c_str());
            return;
        }
        CDC dc(&painter);
        CDocument* doc = GetDocument();
        const int screen = platform::screenLogPixelsY();
        if (m_pPrintJob->Layout(&dc, &text, screen, screen, doc ? doc->GetTitle() : CString(),
                                doc ? doc->GetPathName() : CString())) {
            int from = 1, to = m_pPrintJob->GetPageCount();
            // With 12 pages, a chosen range of 10 to 40 prints pages 10 to 12.
            if (dlg.PrintRange()) {
                from = std::max(from, dlg.GetFromPage());
                to = std::min(to, dlg.GetToPage());
            }
            for (int page = from; page <= to; ++page) {
                // The printer starts with its first page open; a new page before that one would
                // feed a blank sheet.
                if (page > from)
                    printer.newPage();
                m_pPrintJob->PrintPage(&dc, page);
            }
        } else {
            // Nothing fits between the margins: no page is printed.
            printer.abort();
        }
    }
    m_pPrintJob.reset();
    m_bPrinting = FALSE;
}

void CveltoView::OnFilePrintPreview()
{
    CveltoApp* app = veltoApp();
    CveltoEdit* pane = GetEdit();
    if (!app || !app->m_pAppParam || !pane || m_bPrinting)
        return;
    CdataAppParam* param = app->m_pAppParam;
    const int startSentence = pane->GetTopSentence();
    PaneText text(pane, m_nDirection);
    CveltoPreviewView preview(this);
    // Points to a local object, so it is valid only while the preview runs and is cleared
    // afterwards.
    m_pPreviewView = &preview;
    m_bPrinting = TRUE;
    m_bPreview = TRUE;
    bool laidOut = false;
    // The page table is made once for each layout (the first, and after each
    // page set-up); the pages in sight are drawn from it.
    preview.layout = [&](QPainter& painter) {
        // A new job for each layout picks up the settings that a page set-up may have changed.
        m_pPrintJob = std::make_unique<CveltoPrintJob>(param->m_print, param->m_font.m_lfJapanese,
                                                       param->m_font.m_lfEuropean);
        // Only the first layout looks for the sentence at the top of the pane; later ones pass 0
        // and leave the page choice alone.
        m_pPrintJob->m_nStartSentence = laidOut ? 0 : startSentence;
        CDC dc(&painter);
        CDocument* doc = GetDocument();
        const int screen = platform::screenLogPixelsY();
        if (!m_pPrintJob->Layout(&dc, &text, screen, screen, doc ? doc->GetTitle() : CString(),
                                 doc ? doc->GetPathName() : CString()))
            return 0;
        // Two pages side by side at a zoom: the start page shows on the right.
        if (!laidOut && m_pPrintJob->GetStartPage() > 0)
            m_nPreviewPage = std::max(1, m_pPrintJob->GetStartPage() -
                                             (m_nPreviewPages == 2 && m_nPreviewZoom ? 1 : 0));
        // Set only after success, so a failed first layout leaves the start sentence in force for
        // the next one.
        laidOut = true;
        return m_pPrintJob->GetPageCount();
    };
    preview.paintPage = [&](QPainter& painter, int page) {
        CDC dc(&painter);
        m_pPrintJob->PrintPage(&dc, page);
    };
    preview.pageSetup = [this] { OnPreviewPageSetup(); };
    preview.firstPage = [this] { return m_nPreviewPage > 0 ? m_nPreviewPage : 1; };
    preview.setPagesShown(m_nPreviewPages == 2 ? 2 : 1);
    preview.setZoom(m_nPreviewZoom);
    preview.Run();
    // Read back while the preview still exists; the page count shown and the zoom are used again
    // by the next preview.
    m_nPreviewPage = preview.currentPage();
    m_nPreviewPages = preview.pagesShown();
    m_nPreviewZoom = preview.zoom();
    // Kept until the flags are cleared, because OnFilePrint returns at once while m_bPrinting is
    // set.
    const bool print = preview.printRequested();
    m_pPreviewView = nullptr;
    m_pPrintJob.reset();
    m_bPreview = FALSE;
    m_bPrinting = FALSE;
    QUILLON_TRACE(8, "CveltoView::OnEndPrintPreview() %s", J("プレビュー終了").c_str());
    // The tool bar's print button prints the document as the print command does.
    if (print)
        OnFilePrint();
}

void CveltoView::OnPreviewPageSetup()
{
    DcmdFileParam arg;
    CcmdFileFactory files;
    files.Execute(ID_CMD_FILE_PAGE_SETUP, &arg);
    // Another result leaves the present page table in use.
    if (arg.m_nResult == 1 && m_pPreviewView)
        m_pPreviewView->Refresh();
}
