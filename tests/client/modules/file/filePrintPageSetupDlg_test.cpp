// The page set-up driven through its controls: an unchanged OK is a Cancel,
// the margin check against the printer's page, the code menus and their
// insertion, the print-type radios and the sentence-number box.
#include "filePrintPageSetupDlg.h"

#include "dataAppParam.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/desktop.h"
#include "platform/print.h"
#include "dialogShot.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds the print settings the dialog edits and the helpers that press its controls. Tests compare
// app.m_print before and after a run, and the record of messages also steers run(), so a test that
// runs the dialog again after a message has to clear the record first.
class PageSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        CmsgApi::SetInteractive(false);
        CmsgApi::ClearRecorded();
        // Fixed starting texts, independent of the defaults that the reset button brings back.
        app.m_print.m_strHeader = "&T||&d";
        app.m_print.m_strFooter = "||Page: &p/&P";
    }
    void TearDown() override { platform::setModalHandler({}); }

    // Runs the dialog with `drive`, then OK; a message shown keeps it open,
    // and Cancel closes it then.
    INT_PTR run(std::function<void(CDialog&)> drive)
    {
        // The handler borrows `drive`, which lives as long as this call; DoModal below is where it
        // is used.
        platform::setModalHandler([&](CDialog& d) {
            drive(d);
            click(d, IDOK);
            // Looks at everything recorded since the last clear, not just at this OK. Without the
            // Cancel, a refused OK would leave DoModal waiting.
            if (!CmsgApi::Recorded().empty())
                click(d, IDCANCEL);
        });
        CfilePrintPageSetupDlg dlg(&app);
        return dlg.DoModal();
    }
    static void click(CDialog& d, UINT id) { SendMessageA(GetDlgItem(d.m_hWnd, id), BM_CLICK, 0, 0); }
    static void setText(CDialog& d, UINT id, const char* text) { SetWindowTextA(GetDlgItem(d.m_hWnd, id), text); }

    CdataAppParam app;
};

}  // namespace

TEST_F(PageSetup, OkWithNothingChangedIsACancelAndStoresNothing)
{
    // A copy, not a reference, so that it keeps the old values whatever the dialog stores.
    const DdataAppParamPrint before = app.m_print;
    // run() clicks Cancel only after a message. As none is recorded, this IDCANCEL is the dialog's
    // own answer to OK.
    EXPECT_EQ(run([](CDialog& d) { saveDialogShot(d, "page-setup"); }), IDCANCEL);
    EXPECT_EQ(app.m_print.m_nType, before.m_nType);
    EXPECT_EQ(app.m_print.m_strHeader, before.m_strHeader);
    EXPECT_TRUE(CmsgApi::Recorded().empty());
}

TEST_F(PageSetup, SourceOnlyGreysTheNumberBoxAndIsStoredWithItsCheckState)
{
    bool greyed = false;
    EXPECT_EQ(run([&](CDialog& d) {
                  // Comes before the source radio, because that one greys the box and a greyed box
                  // takes no clicks.
                  click(d, IDC_PSET_SENTNUM);  // on -> off
                  click(d, IDC_PSET_SOURCE);
                  greyed = !d.GetDlgItem(IDC_PSET_SENTNUM)->IsWindowEnabled();
                  setText(d, IDC_PSET_FOOTER, J("‘脚注’|中央|右").c_str());
              }),
              IDOK);
    EXPECT_TRUE(greyed);
    EXPECT_EQ(app.m_print.m_nType, 0);
    // The unchecked state is stored although the box was greyed at the time of OK.
    EXPECT_EQ(app.m_print.m_nSentNum, 0);
    EXPECT_EQ(std::string(app.m_print.m_strFooter.GetString()), J("‘脚注’|中央|右"));
}

TEST_F(PageSetup, MarginsTooLargeForThePageShow40702AndChangeNothing)
{
    const struct {
        UINT first, second;
        UINT focused;
    } cases[] = {{IDC_PSET_LEFT, IDC_PSET_RIGHT, IDC_PSET_LEFT}, {IDC_PSET_TOP, IDC_PSET_BOTTOM, IDC_PSET_TOP}};
    for (const auto& c : cases) {
        // Needed for each pair: the message of the first one would otherwise be taken for a
        // message of the second.
        CmsgApi::ClearRecorded();
        const DdataAppParamPrint before = app.m_print;
        UINT focus = 0;
        const INT_PTR result = run([&](CDialog& d) {
            // Together 300 mm, more than either side of an A4 sheet (210 by 297 mm), so the same
            // numbers serve for the horizontal and the vertical pair.
            setText(d, c.first, "150");
            setText(d, c.second, "150");
            // Pressed here as well as in run(), so that the focus can be read while the dialog is
            // still open. The message may thus be recorded more than once, and the checks look at
            // the first.
            click(d, IDOK);
            // The focus has to return to the first box of the failing pair; 0 stands for anywhere
            // else.
            focus = CWnd::GetFocus() == d.GetDlgItem(c.focused) ? c.focused : 0;
        });
        EXPECT_EQ(result, IDCANCEL) << c.first;
        ASSERT_FALSE(CmsgApi::Recorded().empty()) << c.first;
        EXPECT_EQ(CmsgApi::Recorded().front().number, MSG_PRINT_MARGIN);
        EXPECT_EQ(CmsgApi::Recorded().front().style, MSGSTYLE_BOX_WARN);
        EXPECT_EQ(focus, c.focused);
        EXPECT_EQ(app.m_print.m_nMarginLeft, before.m_nMarginLeft);
        EXPECT_EQ(app.m_print.m_nMarginTop, before.m_nMarginTop);
    }
}

TEST_F(PageSetup, AcceptedMarginsAreStoredInMillimetresAndInPrinterDots)
{
    EXPECT_EQ(run([](CDialog& d) {
                  setText(d, IDC_PSET_LEFT, "25");
                  setText(d, IDC_PSET_TOP, "20");
              }),
              IDOK);
    int dpiX = 0, dpiY = 0, w = 0, h = 0;
    // The resolution is asked of the printer, so the expected dots hold for whichever page it
    // reports.
    ASSERT_TRUE(platform::printerPage(dpiX, dpiY, w, h));
    EXPECT_EQ(app.m_print.m_nMarginLeft, 25);
    // An inch is 25.4 mm, so dots are mm * dpi / 25.4, with both sides scaled by ten to stay in
    // integers. MulDiv rounds to the nearest: at 600 dpi, 25 * 6000 / 254 = 590.55 gives 591.
    EXPECT_EQ(app.m_print.m_nDevLeft, MulDiv(25, dpiX * 10, 254));
    EXPECT_EQ(app.m_print.m_nDevTop, MulDiv(20, dpiY * 10, 254));
}

TEST_F(PageSetup, AMarginThatIsNoNumberIsRefusedAndTheDialogStays)
{
    const int before = app.m_print.m_nMarginBottom;
    // "12a" starts with digits, so a conversion that stops at the first other character would
    // yield 12; the whole text has to be a number.
    EXPECT_EQ(run([](CDialog& d) { setText(d, IDC_PSET_BOTTOM, "12a"); }), IDCANCEL);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(app.m_print.m_nMarginBottom, before);
}

TEST_F(PageSetup, ACodeCommandReplacesTheSelectionOfItsBox)
{
    std::string header, footer;
    // The result is not checked, because the texts are read inside the handler, before run()
    // presses OK.
    run([&](CDialog& d) {
        HWND edit = GetDlgItem(d.m_hWnd, IDC_PSET_HEADER);
        SetWindowTextA(edit, "Page X of all");
        // Selects from position 5 up to but not including 6, which is the "X"; the text around it
        // must survive.
        SendMessageA(edit, EM_SETSEL, 5, 6);
        SendMessageA(d.m_hWnd, WM_COMMAND, ID_PSET_HEADER_CODE_FIRST + 3, 0);  // "&p"
        // 0 to -1 selects the whole footer, so the inserted code is all that remains.
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_PSET_FOOTER), EM_SETSEL, 0, -1);
        SendMessageA(d.m_hWnd, WM_COMMAND, ID_PSET_FOOTER_CODE_FIRST + 13, 0);  // "|"
        char text[64] = {};
        GetWindowTextA(edit, text, sizeof text);
        header = text;
        GetWindowTextA(GetDlgItem(d.m_hWnd, IDC_PSET_FOOTER), text, sizeof text);
        footer = text;
    });
    EXPECT_EQ(header, "Page &p of all");
    EXPECT_EQ(footer, "|");
}

TEST(PageSetupMenu, Menu846HoldsTheFourteenCodesOfEachPopupWithItsSeparators)
{
    CMenu menu;
    ASSERT_TRUE(CfilePrintPageSetupDlg::LoadCodeMenu(menu));
    for (int popup = 0; popup < 2; ++popup) {
        CMenu* sub = menu.GetSubMenu(popup);
        ASSERT_NE(sub, nullptr);
        // Fourteen codes and three separators.
        ASSERT_EQ(sub->GetMenuItemCount(), 17u);
        std::vector<UINT> ids;
        for (int i = 0; i < 17; ++i)
            ids.push_back(sub->GetMenuItemID(i));
        const UINT first = popup ? ID_PSET_FOOTER_CODE_FIRST : ID_PSET_HEADER_CODE_FIRST;
        std::vector<UINT> expected;
        for (UINT i = 0; i < 14; ++i) {
            expected.push_back(first + i);
            // Separators follow the fifth, ninth and thirteenth code, giving groups of 5, 4, 4 and
            // 1. GetMenuItemID reports a separator as 0.
            if (i == 4 || i == 8 || i == 12)
                expected.push_back(0);
        }
        EXPECT_EQ(ids, expected);
    }
    // The order is the contract: a code's position here is its offset from the first command ID,
    // and header and footer commands with the same offset give the same code.
    const char* codes[] = {"&T", "&f", "&F", "&p", "&P", "&d", "&D", "&m", "&M", "&u", "&U", "&v", "&V", "|"};
    for (UINT i = 0; i < 14; ++i) {
        EXPECT_EQ(std::string(CfilePrintPageSetupDlg::CodeOfCommand(ID_PSET_HEADER_CODE_FIRST + i).GetString()), codes[i]);
        EXPECT_EQ(std::string(CfilePrintPageSetupDlg::CodeOfCommand(ID_PSET_FOOTER_CODE_FIRST + i).GetString()), codes[i]);
    }
}

TEST(PageSetupFonts, NoVerticalWritingFaceIsOffered)
{
    const std::vector<CString> faces = platform::japaneseFontFaces();
    // Checked first, because the loop below would pass on an empty list without testing a face.
    EXPECT_FALSE(faces.empty());
    for (const CString& face : faces)
        EXPECT_NE(face.GetString()[0], '@') << face.GetString();
}

TEST(PrintDialog, HidesSelectionAndPrintToFileAndCancelsWithoutAnAnswer)
{
    platform::clearPrintDialogs();
    // FALSE asks for the print dialog itself and not the printer set-up. No answer is queued, so
    // it cancels, but the flags it was shown with are still recorded.
    CPrintDialog dlg(FALSE, PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const std::vector<DWORD> shown = platform::recordedPrintDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0] & PD_NOSELECTION);
    EXPECT_TRUE(shown[0] & PD_HIDEPRINTTOFILE);
}

TEST_F(PageSetup, APrinterSetUpAloneIsAChangeAndResetShowsTheDefaults)
{
    // No field is touched, so an OK that is not turned into a Cancel shows that the printer set-up
    // counts as a change by itself.
    EXPECT_EQ(run([](CDialog& d) { click(d, IDC_PSET_PRINTER); }), IDOK);
    std::string header;
    run([&](CDialog& d) {
        // Typed first, so that the reset has a differing text to replace.
        setText(d, IDC_PSET_HEADER, J("“見出し”").c_str());
        click(d, IDC_PSET_RESET);
        char text[64] = {};
        GetWindowTextA(GetDlgItem(d.m_hWnd, IDC_PSET_HEADER), text, sizeof text);
        header = text;
    });
    DdataAppParamPrint defaults;
    app.ReadPrintDefault(&defaults);
    // Compared with freshly read defaults, not with the header from SetUp: reset must not merely
    // restore what the dialog opened with.
    EXPECT_EQ(header, defaults.m_strHeader.GetString());
}
