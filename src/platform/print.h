// Printing on Qt Print Support: the application's printer (the desktop's
// default printer, or a PDF file where there is none), the print dialog with
// its page range and flags (the preview window is preview.h). Without a user
// the print dialog takes its answers from a queue.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <functional>
#include <string>
#include <vector>

class CWnd;
class QPainter;
class QPrinter;

#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_HIDEPRINTTOFILE 0x00100000

struct PRINTDLG {
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 1;
};

namespace platform {

// The printer the application prints on, as MFC's application object keeps
// its printer settings: the desktop's default printer, else PDF output.
QPrinter& applicationPrinter();
// Whether the desktop has a printer at all (a PDF file stands in otherwise).
bool hasSystemPrinter();
// The page of the application's printer: dots per inch and its size in
// millimetres; false when it cannot print (a printer that is gone, or one
// chosen by a name the desktop does not have).
bool printerPage(int& dpiX, int& dpiY, int& widthMm, int& heightMm);

// The installed font families that write Japanese (CP932 names), each once;
// vertical-writing faces ("@...") are left out.
std::vector<CString> japaneseFontFaces();

// One answer of a print dialog nobody sees: ok false cancels; outputFile
// prints to that PDF file; printerName chooses a printer by name; fromPage
// and toPage (both non-zero) choose a page range.
struct PrintAnswer {
    bool ok = true;
    std::string outputFile;  // UTF-8
    std::string printerName;
    int fromPage = 0;
    int toPage = 0;
};
void queuePrintAnswer(const PrintAnswer& answer);
// The flags of the print dialogs shown so far (tests); cleared with the queue.
std::vector<DWORD> recordedPrintDialogs();
void clearPrintDialogs();

}  // namespace platform

// The system print dialog on the application's printer.
class CPrintDialog {
public:
    CPrintDialog(BOOL bPrintSetupOnly,
                 DWORD dwFlags = PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                 CWnd* pParentWnd = nullptr);
    virtual ~CPrintDialog() = default;
    // IDOK: the printer is set for the job (range, copies, output), IDCANCEL.
    virtual INT_PTR DoModal();
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    CString GetDeviceName() const;

    PRINTDLG m_pd;

protected:
    BOOL m_bPrintSetupOnly;
    CWnd* m_pParentWnd;
};
