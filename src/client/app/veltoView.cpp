#include "veltoView.h"

#include "veltoApp.h"

void CveltoViewHtml::NavigateWithKeyword(LPCSTR address, LPCSTR keyword, UINT codePage)
{
    m_strAddress = address ? address : "";
    if (keyword && *keyword)
        m_strAddress += EncodeUrlKeyword(keyword, codePage);
}
