// The application settings the pane reads: hover look-up, fonts, colours,
// editor display switches and the dictionary colours of the window's list.
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "editNSettings.h"
#include "veltoEdit.h"

// Without settings the hover look-up counts as off.
int CveltoEdit::MouseOverSetting() { return m_pAppParam ? m_pAppParam->m_nMouseOver : 0; }

// The colour loop below uses one index for both lists, so the counts must agree.
static_assert(int(EDITN_COLOR_COUNT) == int(APPCOLOR_COUNT));

// Fills the caller's structure afresh. The application settings are copied in any case; the
// dictionary colours need a document as well.
void EditNReadSettings(const CdataAppParam& param, CWnd* frame, DeditNSettings* out)
{
    out->japanese = param.m_font.m_lfJapanese;
    out->european = param.m_font.m_lfEuropean;
    out->condenseLines = param.m_font.m_nCondenseLines;
    for (int i = 0; i < APPCOLOR_COUNT; ++i)
        out->colors[i] = param.m_font.m_color[i];
    out->textRendering = param.m_nTextRenderingType;
    const DdataAppParamEditor& e = param.m_editor;
    const int editor[5] = {e.m_nDispAttr, e.m_nDispNum, e.m_nZeroFormat, e.m_nRuledLine, e.m_nDispBookmark};
    for (int i = 0; i < 5; ++i)
        out->editor[i] = editor[i];
    // Emptied before the document is looked up, so a reused structure keeps no colours of an
    // earlier window when there is no document.
    out->dicts.clear();
    // A null frame means the current child window.
    CdataDocParam* doc = param.GetDocParam(frame ? frame : param.GetCurrentChildFrame());
    if (!doc)
        return;
    const CengineAccessDataDictList& list = doc->m_dictInfo.m_dictList;
    for (int i = 0; i < list.GetCount(); ++i)
        if (const CengineAccessDataDict* d = list.GetAt(i))
            out->dicts.push_back({d->GetID(), d->GetColor()});
}
