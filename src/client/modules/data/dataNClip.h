// Copy, cut and paste of the sentence-pair model through the clipboard: the
// text, and a private format with the side flag that tells which sides of
// the sentences were copied.
#pragma once

#include "platform/wintypes.h"

class CdataNBase;
class CdataNPane;

// Side flags of the private format.
enum : short {
    DATAN_CLIP_SOURCE = 0,
    DATAN_CLIP_TRANSLATION = 1,
    DATAN_CLIP_BOTH = 2,
    DATAN_CLIP_OUTSIDE = 3,  // on paste only: another program's text, cut into sentences
    DATAN_CLIP_CHARACTERS = -1,
};

class CdataNClip {
public:
    CdataNClip();
    virtual ~CdataNClip();
    CdataNClip(const CdataNClip&) = delete;
    CdataNClip& operator=(const CdataNClip&) = delete;

    int Init(CdataNBase* model);
    int CanPaste();
    int Copy();
    int Cut();
    // DATAN_CLIP_TOO_LARGE, the document untouched, for a text above PASTE_BYTES_LIMIT.
    int Paste(int sideFlag);

    // The largest clipboard text a paste takes, in CP932 bytes: a paste is one
    // undo step held in memory twice over, and past this size it is a file to
    // insert rather than a clipboard text.
    static constexpr int PASTE_BYTES_LIMIT = 4 * 1024 * 1024;
    static constexpr int DATAN_CLIP_TOO_LARGE = -4096;

    static constexpr const char* FORMAT_NAME = "TarvoKelmoClipFlag";
    UINT GetFormat() const { return m_nFormat; }

private:
    CdataNPane* workingPane() const;

    CdataNBase* m_pModel = nullptr;
    UINT m_nFormat = 0;
};
