// What the document parameters tell the engine about dictionaries: the
// working list with its repair and retry, closing the user dictionaries,
// checking and adding dictionaries, refreshing the available list, renaming.
#include "dataDocParam.h"

#include "dataAppParam.h"
#include "dataAppParamLocal.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/files.h"

using namespace appparam;

namespace {

CengineAccessDataDict makeDict(const char* path, const CString& name, int kind, int id)
{
    CengineAccessDataDict d;
    d.SetPathName(path);
    d.SetDictName(name);
    d.SetKind(kind);
    d.SetID(id);
    d.SetUsed(TRUE);
    return d;
}

// Touches every entry with this path that is still DICTKIND_USER, so one already lowered keeps its
// kind. A null list is accepted because the available list may be absent.
void setKindByPath(CengineAccessDataDictList* list, const CString& path, int kind)
{
    if (!list)
        return;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetAt(i)->GetPathName() == path && list->GetAt(i)->GetKind() == DICTKIND_USER)
            list->GetAt(i)->SetKind(kind);
}

// The entry of the list that the server's record `sent` stands for: the list
// the server gets leaves out the entries of kinds it takes no record of, so its
// record numbers are not the list's positions. -1 when no entry is that record.
int entryOfServerRecord(const CengineAccessDataDictList& list, int sent, int direction)
{
    // Each entry is put alone in a list and converted; an empty result means it gets no record
    // number. With entries A, B and C where B converts to nothing, record 0 is A and record 1 is
    // C, so sent = 1 returns position 2.
    for (int i = 0, record = 0; i < list.GetCount(); ++i) {
        CengineAccessDataDictList one;
        one.Add(*list.GetAt(i));
        if (one.ToServerList(direction).empty())
            continue;
        if (record++ == sent)
            return i;
    }
    return -1;
}

// The parameter is given the address of the caller's list, so the list has to outlive the request.
BOOL sendList(CengineAccessBase* engine, const CengineAccessDataDictList& list)
{
    CengineAccessParam param;
    param.SetDictList(&list);
    return engine->Request(eRequestTypeSetDictList, &param);
}

}  // namespace

// Sends a working copy of the dictionary list and, on each refusal that names an entry, repairs
// that entry and sends again. Returns 1 once a list is taken and, if defword is set, the defined
// words went through as well. The bits of report only choose which message boxes appear; repairs
// are made and saved whatever they are.
int CdataDocParam::ApplyDictToEngine(CengineAccessBase* engine, int readOnly, int defword, int report)
{
    if (!engine)
        return 0;
    DdataDocParamDictInfo& info = m_dictInfo;
    const BOOL learnUsed = info.IsLearnDicUsed();
    BOOL learnReadOnly = info.m_nLearnDicReadOnly != 0;
    // A copy, because the read-only lowering below and the entries put in front belong to this
    // call alone. Real repairs are written to info separately.
    CengineAccessDataDictList work = info.m_dictList;
    if (readOnly) {
        learnReadOnly = TRUE;
        // Runs from the end so that RemoveAt does not shift entries still to be visited.
        for (int i = work.GetCount() - 1; i >= 0; --i) {
            const int kind = work.GetAt(i)->GetKind();
            if (readOnly == DICTAPPLY_WITHOUT_USER && (kind == DICTKIND_USER || kind == DICTKIND_USER_READONLY))
                work.RemoveAt(i);
            else if (kind == DICTKIND_USER)
                work.GetAt(i)->SetKind(DICTKIND_USER_READONLY);
        }
    }
    const CString learnName = J("学習辞書");
    if (learnUsed) {
        // The learning dictionary first goes alone in its writable kind, even when the full list
        // will carry it as read-only. The reply is not examined: only the reply to the full list
        // leads to a repair.
        CengineAccessDataDictList alone;
        alone.Add(makeDict(info.m_strLearnDic, learnName, DICTKIND_LEARN, DICTID_LEARN));
        sendList(engine, alone);
        work.Insert(0, learnReadOnly ? makeDict(info.m_strLearnDic, learnName, DICTKIND_LEARN_READONLY,
                                                DICTID_LEARN_READONLY)
                                     : makeDict(info.m_strLearnDic, learnName, DICTKIND_LEARN, DICTID_LEARN));
    }
    // Inserted after the learning dictionary and also at position 0, so the order sent is defined
    // words, learning dictionary, then the document's own list.
    if (m_pFrame && m_pFrame->HasDefwordMgr() && m_pFrame->IsDefwordEnabled())
        work.Insert(0, makeDict("", J("定義語"), DICTKIND_DEFWORD, DICTID_DEFWORD));

    CString repairs;
    int repaired = 0;
    // Every repair removes an entry or lowers its kind, so the engine can
    // refuse a list only so often before it takes one or the basic
    // dictionary fails; the bound keeps a misbehaving engine from looping.
    for (int round = 0; round <= 2 * work.GetCount() + 2; ++round) {
        // The defined words follow only after a list has been accepted. If they are refused the
        // call ends with 0, even though the dictionaries themselves were taken.
        if (sendList(engine, work)) {
            if (defword && m_pFrame && m_pFrame->HasDefwordMgr() && !m_pFrame->SetDefwordsToEngine()) {
                if (report & DICTREPORT_DEFWORD)
                    msg()->Display(MSGSTYLE_BOX_WARN, m_pFrame->IsDefwordEnabled() ? 40406 : 40405);
                return 0;
            }
            // Repairs are saved only now, when the engine has accepted the repaired list. They go
            // to the store used for a null source and, if there is a style path, to that style
            // too, so the next load does not meet the same refusal.
            if (repaired) {
                const CString text = J("次の辞書に異常がありました。再設定します。\n\n") + repairs;
                if (report & repaired)
                    msg()->Display(Services()->GetActiveDocWnd(), MSGSTYLE_BOX_ERROR, "%s", text.GetString());
                const CString style = GetStylePath();
                WriteMode(nullptr);
                WriteDictSettings(nullptr, 0);
                if (!style.IsEmpty()) {
                    WriteMode(style);
                    WriteDictSettings(style, 0);
                }
                Services()->SetupTdicPane(engine, m_pAppParam->GetPathBlock(), &m_dictInfo);
            }
            return 1;
        }
        // Dictionary codes count downwards from ENGINE_RC_DICT_FIRST, so the distance from it is
        // the record number: FIRST - 2 means record 2. That record is then mapped back to a
        // position in work, which can be higher where entries were left out.
        const int code = engine->GetResultCode();
        const int index = code <= ENGINE_RC_DICT_FIRST && code >= ENGINE_RC_DICT_LAST
                              ? entryOfServerRecord(work, ENGINE_RC_DICT_FIRST - code, m_nKind)
                              : -1;
        CengineAccessDataDict* failed = index >= 0 ? work.GetAt(index) : nullptr;
        // A code outside the range, or one that names no entry of the list
        // sent, is the server's own failure.
        if (!failed) {
            // Codes that IsServerError recognises get no box here.
            if ((report & DICTREPORT_SERVER) && !msg()->IsServerError(code))
                msg()->Display(MSGSTYLE_BOX_WARN, J("辞書設定時のサーバーエラー(ErrCode=%d)").c_str(), code);
            return 0;
        }
        // Path and name are copied first because the branches below may remove the entry that
        // failed points to.
        const CString path = failed->GetPathName();
        const CString name = failed->GetDictName();
        CString line;
        switch (failed->GetKind()) {
        case DICTKIND_LEARN:
        case DICTKIND_LEARN_READONLY:
            // The learning dictionary has two stages. Refused as writable, it becomes read-only
            // and is tried again; refused as read-only, it is dropped and its use switched off.
            // When the caller asked for read-only, learnReadOnly is already TRUE, so the first
            // refusal drops it.
            if (learnReadOnly || failed->GetKind() == DICTKIND_LEARN_READONLY) {
                line.Format(J("・%s(%s)が開けません。\n").c_str(), learnName.GetString(), path.GetString());
                info.m_nUseLearnDic = 0;
                work.RemoveAt(index);
                repaired |= DICTREPORT_LEARN_DROPPED;
            } else {
                info.m_nLearnDicReadOnly = 1;
                learnReadOnly = TRUE;
                line.Format(J("・%s(%s)が書き込みモードで開けません。\n").c_str(), learnName.GetString(),
                            path.GetString());
                failed->SetKind(DICTKIND_LEARN_READONLY);
                failed->SetID(DICTID_LEARN_READONLY);
                repaired |= DICTREPORT_LEARN_READONLY;
            }
            break;
        // There is no fallback for the basic dictionary, so the call gives up, and repairs made in
        // earlier rounds are not written to the stores.
        case DICTKIND_BASIC:
            if (report & DICTREPORT_BASIC)
                msg()->Display(MSGSTYLE_BOX_WARN, 40400);
            return 0;
        case DICTKIND_USER: {
            // The stored path has no extension, so it is added for the file lookup. A missing file
            // yields INVALID_FILE_ATTRIBUTES, which has all bits set and would pass for read-only
            // without the first test.
            const DWORD attr = GetFileAttributesA((path + userDictExt()).GetString());
            const BOOL locked = attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY);
            line.Format(J(locked ? "・%s(%s)が読み取り専用です。\n" : "・%s(%s)が開けません。\n").c_str(),
                        name.GetString(), path.GetString());
            // The file attribute decides only the wording and the report bit. Either way the entry
            // becomes read-only in the working, document and available lists. If the engine
            // refuses it again, its kind now leads to the default branch, which removes it.
            repaired |= locked ? DICTREPORT_USER_READONLY : DICTREPORT_USER_FAILED;
            failed->SetKind(DICTKIND_USER_READONLY);
            setKindByPath(&info.m_dictList, path, DICTKIND_USER_READONLY);
            setKindByPath(info.m_pAvailList, path, DICTKIND_USER_READONLY);
            break;
        }
        default: {
            line.Format(J("・%s(%s)が開けません。\n").c_str(), name.GetString(), path.GetString());
            const int kind = failed->GetKind();
            work.RemoveAt(index);
            // Entries without a path (the defined words) exist only in the working list.
            if (kind != DICTKIND_DEFWORD && !path.IsEmpty()) {
                const int at = info.m_dictList.Find(path);
                if (at >= 0)
                    info.m_dictList.RemoveAt(at);
            }
            repaired |= DICTREPORT_OTHER_REMOVED;
            break;
        }
        }
        repairs += line;
    }
    if (report & DICTREPORT_SERVER)
        msg()->Display(MSGSTYLE_BOX_WARN, J("辞書設定時のサーバーエラー(ErrCode=%d)").c_str(),
                       engine->GetResultCode());
    return 0;
}

// Does nothing unless the document has an engine and its window is still registered with the
// application parameters. The defined words are not sent again, as defword is 0.
int CdataDocParam::CloseUserDict()
{
    CengineAccessBase* engine = m_pFrame ? m_pFrame->GetEngineAccess() : nullptr;
    if (!engine || !m_pAppParam->FindChildFrame(this))
        return 0;
    // Only the list sent leaves the user dictionaries out: a repair on the way
    // saves the window's whole list, which still holds them.
    return ApplyDictToEngine(engine, DICTAPPLY_WITHOUT_USER, 0, DICTREPORT_ALL);
}

// Returns -1 both without an engine and when the request fails, so callers must test for it before
// treating the result as a kind.
int CdataDocParam::GetEngineDictKind(CengineAccessBase* engine, const char* path)
{
    if (!engine)
        return -1;
    CengineAccessParam param;
    CengineAccessDataDict d;
    d.SetPathName(path);
    param.SetDictionaryData(d);
    if (!engine->Request(eRequestTypeGetDictKind, &param))
        return -1;
    return param.GetDictionaryData().GetKind();
}

// Without an engine the file title serves as the name and the call succeeds. A failed request
// leaves *name untouched, while an empty description overwrites it and still returns FALSE.
BOOL CdataDocParam::GetEngineDictName(CengineAccessBase* engine, const char* path, CString* name)
{
    if (!engine) {
        *name = fileTitleOfPath(CString(path ? path : ""));
        return TRUE;
    }
    CengineAccessParam param;
    CengineAccessDataDict d;
    d.SetPathName(path);
    param.SetDictionaryData(d);
    if (!engine->Request(eRequestTypeGetDictDesc, &param))
        return FALSE;
    *name = param.GetDictionaryData().GetDictName();
    return !name->IsEmpty();
}

// Asks the engine what the file is and completes the entry from the answer. On 0 the entry is
// unchanged; on 1 it has a name and an assigned ID. The kinds refused here each show their own
// message, but a failed query returns silently.
int CdataDocParam::CheckDict(CengineAccessBase* engine, CengineAccessDataDict* entry)
{
    if (!engine || !entry)
        return 0;
    const int kind = GetEngineDictKind(engine, entry->GetPathName());
    const CString file = fileTitleOfPath(entry->GetPathName());
    switch (kind) {
    case -1: return 0;
    case DICTKIND_NONE: msg()->Display(MSGSTYLE_BOX_ERROR, 40412); return 0;
    case DICTKIND_BASIC: msg()->Display(MSGSTYLE_BOX_ERROR, 40756); return 0;
    case DICTKIND_REFUSED: msg()->Display(MSGSTYLE_BOX_ERROR, 40757); return 0;
    case DICTKIND_NO_DESC: {
        // Works on a copy so that a declined name or a failed write leaves the caller's entry as
        // it was. The user is asked only if the entry has no name yet. The kind is not updated in
        // this branch.
        CengineAccessDataDict named = *entry;
        if (named.GetDictName().IsEmpty()) {
            CString name;
            if (!Services()->AskDictName(file, &name))
                return 0;
            named.SetDictName(name);
        }
        CengineAccessParam param;
        param.SetDictionaryData(named);
        if (!engine->Request(eRequestTypeSetDictDesc, &param)) {
            msg()->Display(MSGSTYLE_BOX_WARN, 40751);
            return 0;
        }
        *entry = named;
        entry->AssignDictID(dictIDs());
        return 1;
    }
    default: {
        entry->SetKind(kind);
        CString name;
        // The engine's own description wins; the file title stands in when it has none.
        entry->SetDictName(GetEngineDictName(engine, entry->GetPathName(), &name) ? name : file);
        entry->AssignDictID(dictIDs());
        return 1;
    }
    }
}

void CdataDocParam::AddUserDict(CengineAccessBase* engine)
{
    // The new dictionary goes in as read-only if IsWriteUserDic already holds for the list,
    // otherwise as writable.
    const int kind = m_dictInfo.m_dictList.IsWriteUserDic() ? DICTKIND_USER_READONLY : DICTKIND_USER;
    CengineAccessDataDict d = makeDict(m_dictInfo.m_strUserDic, J("ユーザー辞書"), kind, 0);
    d.SetColor(RGB(0, 0, 0));
    if (!CheckDict(engine, &d))
        return;
    // CheckDict may have replaced the kind with the engine's answer, so the one chosen above is
    // put back.
    d.SetKind(kind);
    // Over the limit, the dictionary is still offered in the available list but not made active.
    // m_bAddUserDict is cleared in both cases, and stays set if the check failed.
    if (!m_dictInfo.m_dictList.IsOverLimit())
        m_dictInfo.m_dictList.Insert(0, d);
    if (m_dictInfo.m_pAvailList)
        m_dictInfo.m_pAvailList->Insert(0, d);
    m_dictInfo.m_bAddUserDict = 0;
}

// Adds to the available list only; the active list is not changed. A writable user dictionary is
// lowered to read-only in the caller's entry too.
int CdataDocParam::AddDict(CengineAccessBase* engine, CengineAccessDataDict* entry)
{
    if (!CheckDict(engine, entry))
        return 0;
    if (entry->GetKind() == DICTKIND_USER)
        entry->SetKind(DICTKIND_USER_READONLY);
    if (m_dictInfo.m_pAvailList)
        m_dictInfo.m_pAvailList->Add(*entry);
    return 1;
}

void CdataDocParam::RefreshAvailableDicts(CengineAccessBase* engine)
{
    CengineAccessDataDictList* avail = m_dictInfo.m_pAvailList;
    for (int i = 0; avail && i < avail->GetCount(); ++i) {
        CengineAccessDataDict d = *avail->GetAt(i);
        // System entries are not queried. For the others a failed query (-1) keeps the old kind,
        // and an entry that had no description but is now reported as a read-only user dictionary
        // becomes a system one.
        if (d.GetKind() != DICTKIND_SYSTEM) {
            const int kind = GetEngineDictKind(engine, d.GetPathName());
            if (kind >= 0)
                d.SetKind(d.GetKind() == DICTKIND_NO_DESC && kind == DICTKIND_USER_READONLY ? DICTKIND_SYSTEM : kind);
        }
        CString name;
        // Tests the kind just updated, so an entry that has this moment become a system dictionary
        // keeps its name, as field dictionaries do.
        if (d.GetKind() != DICTKIND_FIELD && d.GetKind() != DICTKIND_SYSTEM
            && GetEngineDictName(engine, d.GetPathName(), &name))
            d.SetDictName(name);
        avail->ReplaceAt(i, d);
    }
    m_dictInfo.m_bAvailChecked = 1;
}

// Finds the dictionary by its old path in the active and available lists, and returns 0 if neither
// holds it. The lists change only after the description has been written, so they do not show a
// name the file lacks.
int CdataDocParam::RenameDict(const CengineAccessDataDict& oldEntry, const CengineAccessDataDict& newEntry)
{
    CengineAccessDataDictList& active = m_dictInfo.m_dictList;
    CengineAccessDataDictList* avail = m_dictInfo.m_pAvailList;
    const CString path = oldEntry.GetPathName();
    const int inActive = active.Find(path);
    const int inAvail = avail ? avail->Find(path) : -1;
    if (inActive < 0 && inAvail < 0)
        return 0;
    // The description lives in the dictionary file: the window's engine writes it
    // (as for a new dictionary's name), or the shared-file service does. Without
    // either nothing is written, and the rename is reported as failed rather than
    // done.
    CengineAccessBase* engine = m_pFrame ? m_pFrame->GetEngineAccess() : nullptr;
    BOOL written = FALSE;
    if (engine) {
        CengineAccessDataDict described = newEntry;
        // The description must go to the existing file, so the old path replaces whatever path
        // newEntry carries.
        described.SetPathName(path);
        CengineAccessParam param;
        param.SetDictionaryData(described);
        written = engine->Request(eRequestTypeSetDictDesc, &param);
    } else {
        // The service reports success as 0, the reverse of the engine request.
        written = Services()->RenameDictDesc(m_nKind, path, newEntry.GetDictName()) == 0;
    }
    if (!written) {
        msg()->Display(MSGSTYLE_BOX_WARN, 40751);
        return 0;
    }
    if (inActive >= 0)
        active.ReplaceAt(inActive, newEntry);
    if (inAvail >= 0)
        avail->ReplaceAt(inAvail, newEntry);
    return 1;
}
