// The properties of a saved document and of a new one, as the page shows them.
#include "filePropertyDlg.h"

#include "platform/literal.h"
#include "platform/msgbox.h"
#include "dialogShot.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

// TextsOf is called without opening a dialog. The detail carries no size or dates, so those texts
// must come from the file on disk, which has to exist first.
TEST(FileProperty, ASavedDocumentShowsItsNamePlaceKindSizeDatesAndSentences)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const std::string path = folder + "report.trf";
    // The stream is a temporary that closes at the end of this statement, so all 1234 bytes are on
    // disk before TextsOf looks at the file.
    std::ofstream(path, std::ios::binary) << std::string(1234, 'x');
    DdataDocFileDetail detail;
    detail.m_wFileType = 6;
    detail.m_strOriginalFile = path.c_str();
    detail.m_strTitle = "report";
    detail.m_nSentenceCount = 42;
    const CfilePropertyDlg::Texts t = CfilePropertyDlg::TextsOf(detail);
    EXPECT_EQ(std::string(t.name.GetString()), "report(report.trf)");
    EXPECT_EQ(std::string(t.type.GetString()), J("翻訳ファイル"));
    // The place is the path up to and including its last slash, so it equals folder with its
    // trailing slash.
    EXPECT_EQ(std::string(t.place.GetString()), folder);
    EXPECT_EQ(std::string(t.size.GetString()), J("1234 バイト"));
    EXPECT_FALSE(t.modified.IsEmpty());
    EXPECT_FALSE(t.accessed.IsEmpty());
    EXPECT_EQ(t.sentences, 42);
}

// With no original file set, the file-based texts stay empty and the name falls back to the word
// for new.
TEST(FileProperty, ANewDocumentShowsNewAndItsSentenceCountOnly)
{
    DdataDocFileDetail detail;
    detail.m_nSentenceCount = 3;
    const CfilePropertyDlg::Texts t = CfilePropertyDlg::TextsOf(detail);
    EXPECT_EQ(std::string(t.name.GetString()), J("新規"));
    EXPECT_TRUE(t.type.IsEmpty());
    EXPECT_TRUE(t.place.IsEmpty());
    EXPECT_TRUE(t.size.IsEmpty());
    EXPECT_EQ(t.sentences, 3);
    std::string details;
    // DoModal runs this handler in place of a user; the click on OK at its end is what lets
    // DoModal return.
    platform::setModalHandler([&](CDialog& d) {
        char text[128] = {};
        GetWindowTextA(GetDlgItem(d.m_hWnd, IDC_PROP_DETAILS), text, sizeof text);
        details = text;
        saveDialogShot(d, "properties-new");
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    CfilePropertyDlg dlg(detail);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The handler holds a reference to the local details, so it must be gone before this test
    // returns.
    platform::setModalHandler({});
    EXPECT_NE(details.find(J("文数")), std::string::npos);
    EXPECT_NE(details.find("3"), std::string::npos);
}

// A code without a name of its own, such as 99, gets the same text as code 0.
TEST(FileProperty, KindNamesFollowTheKindCodes)
{
    const struct {
        int kind;
        const char* name;
    } cases[] = {{0, "不明"}, {1, "対訳テキストファイル"}, {2, "テキストファイル"}, {3, "ＨＴＭＬファイル"},
                 {11, "ＰＤＦファイル"}, {13, "訳文テキストファイル（ＣＳＶ）"}, {14, "ワークファイル"}, {99, "不明"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CfilePropertyDlg::KindName(c.kind).GetString()), J(c.name)) << c.kind;
}
