// Qt Print Support under the layer: the application's printer, the print
// dialog's answers and flags, and Qt's own dialog texts in the user's language.
#include "platform/print.h"

#include "platform/app.h"
#include "platform/msgbox.h"

#include <QCoreApplication>
#include <QPrinter>
#include <gtest/gtest.h>

TEST(QtTranslations, AJapaneseDesktopGetsQtsDialogTextsInJapanese)
{
    ASSERT_TRUE(platform::installQtTranslations("ja_JP"));
    const struct {
        const char* context;
        const char* source;
        const char* japanese;
    } cases[] = {
        {"QFileDialog", "File &name:", "ファイル名"},
        {"QPlatformTheme", "Cancel", "キャンセル"},
        {"QPrintDialog", "Print", "印刷"},
    };
    // Looks for the Japanese word inside the translation, so a shortcut letter or a colon around
    // it does not matter.
    for (const auto& c : cases)
        EXPECT_NE(QCoreApplication::translate(c.context, c.source).toStdString().find(c.japanese), std::string::npos)
            << c.source << " -> " << QCoreApplication::translate(c.context, c.source).toStdString();
    // A language Qt has no texts for falls back to Qt's English.
    EXPECT_FALSE(platform::installQtTranslations("xx_XX"));
    // The failed call must also take away the Japanese texts installed above, or this would still
    // read キャンセル.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
}

TEST(PrintDialog, AnAnswerSetsThePdfFileAndThePageRange)
{
    platform::clearPrintDialogs();
    // Queued before DoModal, which takes its answer from here: accepted, with pages 2 to 3, inside
    // the limits of 1 and 9 set below.
    platform::queuePrintAnswer({true, "/tmp/quillon-print-answer.pdf", "", 2, 3});
    CPrintDialog dlg(FALSE);
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = 9;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.PrintRange());
    EXPECT_EQ(dlg.GetFromPage(), 2);
    EXPECT_EQ(dlg.GetToPage(), 3);
    // The answer must reach the application's shared printer as well as the dialog object.
    QPrinter& printer = platform::applicationPrinter();
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName().toStdString(), "/tmp/quillon-print-answer.pdf");
    int dpiX = 0, dpiY = 0, w = 0, h = 0;
    // Fills its four arguments. The page size is checked against lower bounds only, so the exact
    // paper does not matter.
    ASSERT_TRUE(platform::printerPage(dpiX, dpiY, w, h));
    EXPECT_EQ(dpiX, 300);
    EXPECT_GT(w, 150);
    EXPECT_GT(h, 250);
    // The same dialog object is run again: the false in this answer must give IDCANCEL even though
    // the first run was accepted.
    platform::queuePrintAnswer({false, "", "", 0, 0});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    platform::clearPrintDialogs();
}
