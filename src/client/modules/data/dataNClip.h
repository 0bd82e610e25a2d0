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
    int Paste(int sideFlag);

    static constexpr const char* FORMAT_NAME = "TarvoKelmoClipFlag";
    UINT GetFormat() const { return m_nFormat; }

private:
    CdataNPane* workingPane() const;

    CdataNBase* m_pModel = nullptr;
    UINT m_nFormat = 0;
};
