// The model's clipboard operations. The copied text is built first and the
// clipboard block is sized from what was built, so that the size and the
// bytes always agree.
#include "dataNClip.h"

#include "dataNBase.h"
#include "dataNSent.h"
#include "platform/clipboard.h"
#include "utilSjis.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int PASTE_CHARACTERS_LIMIT = 1024;

}  // namespace

// Registering the same name again yields the same format number, also in another process, so a
// copy made in one running instance carries its side flag into another.
CdataNClip::CdataNClip() : m_nFormat(RegisterClipboardFormatA(FORMAT_NAME)) {}

CdataNClip::~CdataNClip() { m_pModel = nullptr; }

int CdataNClip::Init(CdataNBase* model)
{
    if (!model)
        return -1;
    m_pModel = model;
    return 0;
}

// The selection and caret are those of the pane the user works in: of the
// two panes on one model, the lower one (the model's owner is the upper) is
// the one a new window shows.
CdataNPane* CdataNClip::workingPane() const
{
    if (!m_pModel)
        return nullptr;
    return m_pModel->GetLeadingPane() ? m_pModel->GetLeadingPane() : m_pModel->GetPane();
}

int CdataNClip::CanPaste()
{
    CdataNPane* pane = workingPane();
    if (!pane)
        return 0;
    const int type = pane->GetSelectionType();
    // Line selections are refused only in address mode 1, range selections in each mode. The
    // clipboard is not opened for the answer, so Paste still has to open it.
    if ((pane->GetAddressMode() == 1 && (type & DATAN_SEL_LINES)) || (type & DATAN_SEL_RANGE))
        return 0;
    return IsClipboardFormatAvailable(CF_TEXT) ? 1 : 0;
}

// Returns 0 also when the selected text is empty, leaving the clipboard as it was; -1 when the
// selection cannot be copied or the clipboard refuses it, and -1000 when the memory block fails.
// Cut deletes only after a result that is not negative.
int CdataNClip::Copy()
{
    CdataNPane* pane = workingPane();
    if (!pane)
        return -1;
    int sKey, sPos, sSide, eKey, ePos, eSide;
    pane->GetSelection(&sKey, &sPos, &sSide, &eKey, &ePos, &eSide);
    const int type = pane->GetSelectionType();
    const int mode = pane->GetAddressMode();
    if (type == 0 || (type & DATAN_SEL_RANGE) || eKey < sKey)
        return -1;

    std::string text;
    short flag;
    if ((type & DATAN_SEL_LINES) && mode == 1) {
        const bool source = type & DATAN_SEL_SOURCE, translation = type & DATAN_SEL_TRANSLATION;
        flag = source && translation ? DATAN_CLIP_BOTH : source ? DATAN_CLIP_SOURCE : DATAN_CLIP_TRANSLATION;
        // Each side as the pane shows it: hidden blanks left out, a shown
        // blank or inner line break as one space, so each side stays one line.
        for (int k = sKey; k <= eKey; ++k)
            for (int side = 0; side < 2; ++side)
                if (side ? translation : source) {
                    const char* t = m_pModel->GetText(k, side, 1);
                    std::vector<char> shown(std::strlen(t ? t : "") + 1, '\0');
                    if (m_pModel->GetPlainText(k, side, shown.data(), int(shown.size()), 1) >= 0)
                        text += shown.data();
                    // Added even when a side has no text, so the line pattern holds: sentences 3
                    // to 4 with both sides give four lines, source and translation in turn.
                    text += "\r\n";
                }
    } else {
        if (sKey != eKey || sSide != eSide || sPos > ePos)
            return -1;
        const char* t = m_pModel->GetText(sKey, sSide, mode);
        const std::string whole = t ? t : "";
        // The pane's positions count the characters it shows; the bytes are
        // the ones the delete of a cut takes for the same positions.
        int from = sPos, to = ePos;
        const WORD* attrs = m_pModel->GetAttrs(sKey, sSide, mode);
        if (mode == 1 && attrs) {
            from = datan::visibleToByte(whole.c_str(), attrs, int(whole.size()), sPos, 3, nullptr);
            to = datan::visibleToByte(whole.c_str(), attrs, int(whole.size()), ePos, 1, nullptr);
        }
        from = std::clamp(from, 0, int(whole.size()));
        // The lower bound is from, so the length cannot be negative: with 10 bytes, from 4 and to
        // 2, to becomes 4 and the text is empty.
        to = std::clamp(to, from, int(whole.size()));
        text = whole.substr(size_t(from), size_t(to - from));
        flag = DATAN_CLIP_CHARACTERS;
    }
    if (text.empty())
        return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    char* p = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!p)
        return -1000;
    SetWaitCursor(1);
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(block);

    int rc = 0;
    if (!OpenClipboard(pane->GetClipboardOwner())) {
        GlobalFree(block);
        rc = -1;
    } else {
        // Also drops an earlier private flag block, which would otherwise describe a different
        // text.
        EmptyClipboard();
        // A block the clipboard accepts belongs to the system and must not be freed here; a
        // refused one still has to be.
        if (!SetClipboardData(CF_TEXT, block)) {
            GlobalFree(block);
            rc = -1;
        } else {
            HGLOBAL flagBlock = GlobalAlloc(GMEM_MOVEABLE, sizeof flag);
            if (auto* w = static_cast<short*>(GlobalLock(flagBlock)))
                *w = flag;
            GlobalUnlock(flagBlock);
            // The text is already on the clipboard at this point, but -1 keeps Cut from deleting
            // it from the document.
            if (!SetClipboardData(m_nFormat, flagBlock)) {
                GlobalFree(flagBlock);
                rc = -1;
            }
        }
        CloseClipboard();
    }
    SetWaitCursor(-1);
    return rc;
}

int CdataNClip::Cut()
{
    CdataNPane* pane = workingPane();
    if (!pane)
        return -1;
    m_pModel->CommitCurrent();
    m_pModel->ClearUndo();
    int rc = Copy();
    if (rc < 0)
        return rc;
    int sKey, sPos, sSide, eKey, ePos, eSide;
    if (!pane->GetSelection(&sKey, &sPos, &sSide, &eKey, &ePos, &eSide)
        || (pane->GetSelectionType() & DATAN_SEL_RANGE))
        return -1;
    return m_pModel->DeleteSelection(sKey, sPos, sSide, eKey, ePos, eSide, pane->GetAddressMode());
}

int CdataNClip::Paste(int sideFlag)
{
    CdataNPane* pane = workingPane();
    if (!pane || CanPaste() != 1)
        return -1;
    // Refused before the selection goes, so that nothing is lost.
    if (!OpenClipboard(pane->GetClipboardOwner()))
        return -1;
    HANDLE offered = GetClipboardData(CF_TEXT);
    // GlobalSize measures the block, which can be larger than the text in it. One byte is allowed
    // for the terminator: 4194305 bytes pass, 4194306 are refused.
    const bool tooLarge = offered && GlobalSize(offered) > SIZE_T(PASTE_BYTES_LIMIT) + 1;
    CloseClipboard();
    if (tooLarge)
        return DATAN_CLIP_TOO_LARGE;
    m_pModel->CommitCurrent();
    m_pModel->ClearUndo();
    const int mode = pane->GetAddressMode();
    int sKey, sPos, sSide, eKey, ePos, eSide;
    if (pane->GetSelection(&sKey, &sPos, &sSide, &eKey, &ePos, &eSide)) {
        const int rc = m_pModel->DeleteSelection(sKey, sPos, sSide, eKey, ePos, eSide, mode);
        if (rc < 0)
            return rc;
    }
    int key, pos;
    short length, side;
    // Read only now, because deleting the selection can move the caret.
    pane->GetCaretPos(&key, &pos, &length, &side);

    // The clipboard was closed during the deletion, so it is opened again and the handle is
    // fetched anew; the earlier one may no longer be valid.
    if (!OpenClipboard(pane->GetClipboardOwner()))
        return -1;
    std::vector<char> text;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        const SIZE_T n = GlobalSize(data);
        const char* bytes = static_cast<const char*>(GlobalLock(data));
        if (n < 1 || !bytes) {
            CloseClipboard();
            return -1;
        }
        const int size = int(strnlen(bytes, n));
        // The buffer gives NormalizeText eight bytes for each input byte and one more, 81 for 10,
        // and is then cut to the length it returns.
        text.assign(size_t(8) * size_t(size) + 1, '\0');
        const bool english = m_pModel->IsEJ() && side == 0;
        text.resize(size_t(NormalizeText(text.data(), bytes, size, english, FALSE)));
        GlobalUnlock(data);
    }
    short flag = DATAN_CLIP_SOURCE;
    if (sideFlag) {
        HANDLE f = GetClipboardData(m_nFormat);
        const short* word = f && GlobalSize(f) >= sizeof(short) ? static_cast<const short*>(GlobalLock(f)) : nullptr;
        // The private flag wins when its block holds at least a short. Otherwise 300 bytes go in
        // as characters on side 1 but as DATAN_CLIP_OUTSIDE on side 0, and 1025 bytes as
        // DATAN_CLIP_OUTSIDE on either. With sideFlag 0 none of this is asked and the flag stays
        // DATAN_CLIP_SOURCE.
        if (word)
            flag = *word;
        else
            flag = text.size() <= PASTE_CHARACTERS_LIMIT && side == 1 ? DATAN_CLIP_CHARACTERS : DATAN_CLIP_OUTSIDE;
    }
    CloseClipboard();
    if (text.empty())
        return -1;
    // The terminator is added for the call but not counted in the length passed. Insertion starts
    // behind the caret's extent: position 5 with length 2 gives 7.
    text.push_back('\0');
    return m_pModel->InsertPastedText(key, pos + length, side, text.data(), int(text.size()) - 1, flag, mode, 0);
}
