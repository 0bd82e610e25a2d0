// The text exports of the sentence-pair model: one side as running text, and
// every pair as marker blocks or CSV.
#include "dataNIo.h"

#include "dataNBase.h"
#include "dataNExport.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/files.h"
#include "platform/window.h"
#include "utilSjis.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Closes the stream and reports the export: failCode when anything written
// was lost (a failure the caller must see, not only a message), else 0.
int closeExport(FILE* fp, bool ok, CmsgApi* m, const char* path, int failCode)
{
    ok = std::fflush(fp) == 0 && !std::ferror(fp) && ok;
    ok = std::fclose(fp) == 0 && ok;
    SetWaitCursor(-1);
    if (m)
        ok ? m->Display(MSGSTYLE_STATUS, DATAN_MSG_EXPORTED)
           : m->Display(MSGSTYLE_BOX_WARN, DATAN_MSG_WRITE_FAILED, platform::userPath(path).c_str());
    return ok ? 0 : failCode;
}

}  // namespace

FILE* CdataNIo::openExport(const char* path, const char* mode)
{
    FILE* fp = path && *path ? platform::openFile(path, mode) : nullptr;
    if (!fp)
        if (CmsgApi* m = msg())
            m->Display(MSGSTYLE_BOX_WARN, DATAN_MSG_OPEN_FAILED);
    return fp;
}

int CdataNIo::ExportSideText(const char* path, int side, int firstRow, int lastRow)
{
    if (!m_pModel)
        return DATAN_ERR_ARG;
    CmsgApi* m = msg();
    // Bytes: the line ends are those of the text read.
    FILE* fp = openExport(path, "wb");
    if (!fp)
        return DATAN_ERR_WIO_OPEN;
    const int rows = m_pModel->GetRowCount();
    if (firstRow < 1)
        firstRow = 1;
    if (lastRow > rows || lastRow < 0)
        lastRow = rows;
    SetWaitCursor(1);
    bool ok = true;
    char last = 0;
    for (int row = firstRow; row <= lastRow && ok; ++row) {
        const char* text = m_pModel->GetText(row, side, 0);
        if (!text)
            text = "";
        if (side == 0 && *text && !startsWithSpace(text))
            ok = std::fputs(sourceGap(last), fp) >= 0;
        if (ok && *text)
            ok = std::fputs(WithLineEnds(text, WritesCrlf()).c_str(), fp) >= 0;
        const size_t n = std::strlen(text);
        last = n ? text[n - 1] : 0;
        if ((row - firstRow + 1) % 10 == 0 && m) {
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_EXPORT_PROGRESS, row - firstRow + 1, lastRow - row);
            platform::keepAlive();
        }
    }
    return closeExport(fp, ok, m, path, -1);
}

int CdataNIo::ExportPairs(const char* path, int firstSentence, int lastSentence, int csv)
{
    if (!m_pModel || !pane())
        return DATAN_ERR_ARG;
    CmsgApi* m = msg();
    // Bytes: the line ends are those of the text read.
    FILE* fp = openExport(path, "wb");
    if (!fp)
        return DATAN_ERR_WIO_OPEN;
    SetWaitCursor(1);
    const int count = m_pModel->GetSentenceCount();
    if (firstSentence < 1)
        firstSentence = 1;
    if (lastSentence > count || lastSentence < 0)
        lastSentence = count;
    bool ok = true;
    for (int n = firstSentence; n <= lastSentence && ok; ++n) {
        const int flags = m_pModel->GetFlags(n, 1);
        const char* mark = flags >= 0 && (flags & 0x0F00) == 0x0100 ? "M" : "H";
        const char* src = m_pModel->GetText(n, 0, 1);
        const char* trn = m_pModel->GetText(n, 1, 1);
        std::string line;
        if (csv) {
            if (src)
                line += QuoteCsvField(src);
            line += ',';
            if (trn)
                line += QuoteCsvField(trn);
            line += ",\"" + std::string(mark) + "\"\n";
        } else {
            // A block holds each side on one line: the side as the pane shows
            // it (an inner line break is a space there), so that it reads back
            // as the same pair.
            const auto shown = [&](int side, const char* text) {
                std::vector<char> out(std::strlen(text ? text : "") + 1, '\0');
                return m_pModel->GetPlainText(n, side, out.data(), int(out.size()), 1) >= 0 ? std::string(out.data())
                                                                                           : std::string();
            };
            line = std::string("--/") + mark + "\n" + shown(0, src) + "\n" + shown(1, trn) + "\n";
        }
        ok = std::fputs(WithLineEnds(std::move(line), WritesCrlf()).c_str(), fp) >= 0;
        if ((n - firstSentence + 1) % 10 == 0 && m) {
            m->Display(MSGSTYLE_STATUS, DATAN_MSG_EXPORT_PROGRESS, n - firstSentence + 1, lastSentence - n);
            platform::keepAlive();
        }
    }
    return closeExport(fp, ok, m, path, DATAN_ERR_WIO_WRITE);
}
