#include "cmdAttr.h"

#include "attrPhraseCollectDlg.h"
#include "cmdPane.h"

namespace {

constexpr UINT kFirstAdd = 36061, kLastAdd = 36069;
constexpr UINT kFirstChange = 36071, kLastChange = 36079;
constexpr UINT kDelete = 36080;
constexpr UINT kCollect = 36199;

// One row per phrase kind: the add id, the change id and the engine's type
// in an EJ and a JE window. The JE engine has no postpositive adjective,
// prepositional phrase or clause; its type 0 is what such a command sets there
// (the JE menus do not offer them).
struct Kind {
    UINT add, change;
    int ej, je;
};
constexpr Kind kKinds[] = {
    {36061, 36072, 5, 5},  // automatic
    {36062, 36071, 4, 12}, // do not translate
    {36063, 36073, 6, 8},  // noun phrase
    {36064, 36074, 7, 10}, // adjective phrase
    {36065, 36075, 8, 0},  // postpositive adjective phrase
    {36066, 36076, 9, 11}, // adverb phrase
    {36067, 36077, 10, 0}, // prepositional phrase
    {36068, 36078, 11, 9}, // verb phrase
    {36069, 36079, 12, 0}, // clause
};

}  // namespace

BOOL CcmdAttr::HasCommand(UINT nID)
{
    return (nID >= kFirstAdd && nID <= kLastAdd) || (nID >= kFirstChange && nID <= kLastChange) || nID == kDelete ||
           nID == kCollect;
}

int CcmdAttr::PhraseType(UINT nID, int kind)
{
    for (const Kind& k : kKinds)
        if (k.add == nID || k.change == nID)
            return kind == 0 ? k.ej : k.je;
    return -1;
}

void CcmdAttr::Execute(UINT nID, void*)
{
    if (!HasCommand(nID))
        return;
    CcmdPane* pane = GetActiveEdit();
    if (!pane)
        return;
    // The kind is read on every call: one command object serves windows of
    // both directions.
    if (nID == kCollect) {
        CattrPhraseCollectDlg dialog(pane->GetDocument(), pane, pane->GetCommandFrame());
        dialog.DoModal();
        return;
    }
    const int type = PhraseType(nID, GetTranKind());
    if (nID == kDelete)
        pane->DeletePhrase();
    else if (nID <= kLastAdd)
        pane->AddPhrase(type);
    else
        pane->SetPhraseType(type);
}
