// What the file dialogs offer from the script list: the listed scripts of
// the dialog's kind (input scripts on open and insert, output scripts on
// save as) and the listed script that applies a chosen filter file. The
// caller reads the list; the dialogs only show it.
#pragma once

#include "platform/cstring.h"

#include <vector>

struct DfileScriptChoice {
    CString name;
    CString path;
};

struct DfileScriptOffer {
    std::vector<DfileScriptChoice> scripts;
    // Empty when the list has no filter script.
    CString filterScript;

    // "適用しない" and then the scripts' names, as the script combo lists them.
    std::vector<CString> ComboItems() const;
    // The path of the combo's entry (empty for "適用しない" or out of range).
    CString PathAt(int comboIndex) const;
};
