/*
 * Builds the script combo's rows and maps a chosen row back to its script's path, row 0 meaning no
 * script.
 */
#include "fileScriptOffer.h"

#include "platform/literal.h"

std::vector<CString> DfileScriptOffer::ComboItems() const
{
    std::vector<CString> items{J("適用しない").c_str()};
    for (const DfileScriptChoice& s : scripts)
        items.push_back(s.name);
    return items;
}

CString DfileScriptOffer::PathAt(int comboIndex) const
{
    if (comboIndex < 1 || comboIndex > int(scripts.size()))
        return CString();
    return scripts[size_t(comboIndex - 1)].path;
}
