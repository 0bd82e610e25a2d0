// The views of the three templates: the web view's keyword search.
#include "veltoView.h"

#include "veltoApp.h"

void CveltoViewHtml::NavigateWithKeyword(LPCSTR address, LPCSTR keyword, UINT codePage)
{
    m_strAddress = address ? address : "";
    if (keyword && *keyword)
        m_strAddress += EncodeUrlKeyword(keyword, codePage);
}
