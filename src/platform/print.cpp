// The application's printer and the print and printer set-up dialogs on Qt
// Print Support, with the queue that stands in for a user in tests.
#include "platform/print.h"

#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// Keeps one printer for the whole program and runs the print and set-up dialogs on it, so a choice
// made in a dialog also shapes the measures that later layouts read. Without a user, DoModal takes
// its answer from a queue and applies it to the same printer. The queue, the recorded flags and
// the name of a missing printer share one mutex, which is held only briefly and not while a dialog
// is open; the printer itself is outside that lock.
struct State {
    std::mutex mutex;
    std::deque<PrintAnswer> answers;
    std::vector<DWORD> records;
    // A printer chosen by name that the desktop does not have.
    std::string missingPrinter;
};

State& state()
{
    static State s;
    return s;
}

std::optional<PrintAnswer> takeAnswer()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().answers.empty())
        return std::nullopt;
    PrintAnswer a = state().answers.front();
    state().answers.pop_front();
    return a;
}

QWidget* widgetOf(CWnd* wnd) { return wnd ? platformWidgetOf(wnd->GetSafeHwnd()) : nullptr; }

// Without a printer the job goes to a PDF file, at a printer's resolution
// rather than Qt's 1200 dots per inch, so that the page measures like paper.
void usePdf(QPrinter& printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
}

}  // namespace

QPrinter& applicationPrinter()
{
    // Made on first use and not deleted here, so no static destructor runs for it after Qt has
    // shut down.
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        if (!hasSystemPrinter())
            usePdf(*p);
        p->setPageSize(QPageSize(QPageSize::A4));
        return p;
    }();
    return *printer;
}

bool hasSystemPrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool printerPage(int& dpiX, int& dpiY, int& widthMm, int& heightMm)
{
    QPrinter& printer = applicationPrinter();
    {
        // A printer that was asked for by name but does not exist makes the measures fail, even
        // though the QPrinter object may still be valid.
        std::lock_guard<std::mutex> lock(state().mutex);
        if (!state().missingPrinter.empty())
            return false;
    }
    if (!printer.isValid())
        return false;
    dpiX = dpiY = printer.resolution();
    const QRectF area = printer.pageRect(QPrinter::Millimeter);
    // Fractions are cut off, so 203.7 mm is reported as 203. An area under 1 mm gives 0 and thus
    // false, with the outputs already written.
    widthMm = static_cast<int>(area.width());
    heightMm = static_cast<int>(area.height());
    return widthMm > 0 && heightMm > 0;
}

std::vector<CString> japaneseFontFaces()
{
    std::vector<CString> faces;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
        if (family.startsWith('@'))
            continue;
        const std::string name = toCp932(family);
        bool known = false;
        for (const CString& f : faces)
            known = known || name == f.GetString();
        // Names are compared as CP932 bytes, after conversion, so two families that convert to the
        // same bytes give one entry, at the place of the first.
        if (!known)
            faces.emplace_back(name.c_str());
    }
    return faces;
}

void queuePrintAnswer(const PrintAnswer& answer)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().answers.push_back(answer);
}

std::vector<DWORD> recordedPrintDialogs()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().records;
}

void clearPrintDialogs()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    // The missing printer's name is kept; the next accepted answer in DoModal replaces it.
    state().answers.clear();
    state().records.clear();
}

}  // namespace platform

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : m_bPrintSetupOnly(bPrintSetupOnly), m_pParentWnd(pParentWnd)
{
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
}

CString CPrintDialog::GetDeviceName() const
{
    QPrinter& printer = platform::applicationPrinter();
    // For PDF output the file name stands in for the device name, and it is empty while no file
    // has been set.
    const QString name = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
    return CString(platform::toCp932(name).c_str());
}

INT_PTR CPrintDialog::DoModal()
{
    QPrinter& printer = platform::applicationPrinter();
    {
        std::lock_guard<std::mutex> lock(platform::state().mutex);
        // Recorded before the flags are changed below, so the record shows what the caller asked
        // for, in both modes.
        platform::state().records.push_back(m_pd.Flags);
    }
    // Cleared so that after the call these bits tell this dialog's result, not the caller's preset
    // or an earlier run.
    m_pd.Flags &= ~static_cast<DWORD>(PD_PAGENUMS | PD_SELECTION);
    if (!platform::isInteractive()) {
        const std::optional<platform::PrintAnswer> a = platform::takeAnswer();
        // An empty queue counts as Cancel, so an unexpected dialog does not start a job.
        if (!a || !a->ok)
            return IDCANCEL;
        {
            const QString name = QString::fromStdString(a->printerName);
            const bool missing = !name.isEmpty() && !QPrinterInfo::availablePrinterNames().contains(name);
            std::lock_guard<std::mutex> lock(platform::state().mutex);
            // An answer without a printer name also clears a name left by an earlier one.
            platform::state().missingPrinter = missing ? a->printerName : std::string();
        }
        if (!a->printerName.empty()) {
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(QString::fromStdString(a->printerName));
        }
        // Comes after the printer name, so an answer with both ends up writing the PDF file.
        if (!a->outputFile.empty()) {
            platform::usePdf(printer);
            printer.setOutputFileName(QString::fromStdString(a->outputFile));
        }
        // 0, 0 means all pages and removes a range left by an earlier job. Both ends must be
        // positive to set a new one: 2 and 4 print pages 2 to 4, while 3 and 0 print everything.
        printer.setFromTo(0, 0);
        if (a->fromPage > 0 && a->toPage > 0) {
            m_pd.Flags |= PD_PAGENUMS;
            m_pd.nFromPage = static_cast<WORD>(a->fromPage);
            m_pd.nToPage = static_cast<WORD>(a->toPage);
            printer.setFromTo(a->fromPage, a->toPage);
        }
        return IDOK;
    }
    QWidget* parent = platform::widgetOf(m_pParentWnd);
    if (m_bPrintSetupOnly) {
        QPageSetupDialog setup(&printer, parent);
        return setup.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    QPrintDialog dlg(&printer, parent);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, !(m_pd.Flags & PD_NOSELECTION));
    // Without a printer the PDF file is the only way out, so it stays.
    dlg.setOption(QAbstractPrintDialog::PrintToFile,
                  !(m_pd.Flags & PD_HIDEPRINTTOFILE) || !platform::hasSystemPrinter());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, !(m_pd.Flags & PD_NOPAGENUMS));
    if (m_pd.nMaxPage >= m_pd.nMinPage && m_pd.nMinPage > 0)
        dlg.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
    // The preset range has to reach the printer before exec, so that the dialog can open with it.
    if (m_pd.nFromPage > 0 && m_pd.nToPage >= m_pd.nFromPage)
        printer.setFromTo(m_pd.nFromPage, m_pd.nToPage);
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    if (dlg.printRange() == QAbstractPrintDialog::PageRange) {
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = static_cast<WORD>(dlg.fromPage());
        m_pd.nToPage = static_cast<WORD>(dlg.toPage());
    } else {
        // Drops the preset from above when the user chose something other than a page range; the
        // shared printer would otherwise carry it into the job.
        printer.setFromTo(0, 0);
    }
    m_pd.nCopies = static_cast<WORD>(printer.copyCount());
    return IDOK;
}
