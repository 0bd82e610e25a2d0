// The window's defined words: the pair-file block, the engine hand-over, the
// registration of one word and extraction after an open.
#include "defwordMgr.h"

#include "defwordAssign.h"
#include "defwordEditDlg.h"
#include "defwordExtract.h"
#include "defwordSetupDlg.h"

#include "client/modules/cmd/cmdHost.h"
#include "platform/collections.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "engineAccess.h"
#include "platform/docview.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "veltoEdit.h"

#include <atomic>

namespace {

// Ties a window's defined words to its document, the translation engine and the dialogs. m_list
// and m_nUse are the state: the pair-file block loads and saves them, SetToEngine sends them on,
// and RegisterWord changes them. Editor, model, document and direction are looked up from the
// frame on each call, so every user has to cope with a null. The processing flag below is shared
// by all managers in the process.
std::atomic<int> s_processing{0};

}  // namespace

// Decoding appends, so records already in m_list stay ahead of the loaded ones.
void CdefwordMgr::LoadData(const BYTE* data, int length) { DefwordDecodeBlock(data, length, &m_list, &m_nUse); }

std::vector<BYTE> CdefwordMgr::SaveData() const
{
    try {
        return DefwordEncodeBlock(m_list, m_nUse);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as an empty vector instead of an exception.
        return {};
    }
}

CveltoEdit* CdefwordMgr::GetEditor()
{
    if (!m_pFrame)
        return nullptr;
    return dynamic_cast<CveltoEdit*>(m_pFrame->GetActiveEdit());
}

CdataNBase* CdefwordMgr::GetModel()
{
    CveltoEdit* edit = GetEditor();
    return edit ? edit->GetModel() : nullptr;
}

int CdefwordMgr::GetDirection()
{
    CdataNBase* model = GetModel();
    if (model)
        return model->IsEJ() ? DEFWORD_EJ : DEFWORD_JE;
    // Without a model the frame's translation kind decides, 1 meaning JE; without a frame the
    // direction is EJ.
    return m_pFrame && m_pFrame->GetTranKind() == 1 ? DEFWORD_JE : DEFWORD_EJ;
}

CDocument* CdefwordMgr::GetDocument()
{
    CveltoEdit* edit = GetEditor();
    return edit && edit->m_pOwnerView ? edit->m_pOwnerView->GetDocument() : nullptr;
}

void CdefwordMgr::SetModified()
{
    if (CDocument* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
}

// Returns FALSE when a needed object is missing or the engine refuses a request. Records sent
// before a refusal are not taken back.
BOOL CdefwordMgr::SetToEngine()
{
    CengineAccessBase* engine = m_pFrame ? m_pFrame->GetEngineAccess() : nullptr;
    if (!m_pFrame || !GetEditor() || !GetModel() || !engine)
        return FALSE;
    CengineAccessParam param;
    // Sent before the use flag is looked at, so with the flag at 0 this is the only request and
    // the call still succeeds.
    param.SetAttributeModeTranSpec("", "-DEFINE", "", "");
    if (!engine->Request(eRequestTypeSetTranSpec, &param))
        return FALSE;
    if (!m_nUse)
        return TRUE;
    const int direction = GetDirection();
    for (int i = 0; i < m_list.GetCount(); ++i) {
        const CdataDefinedWordRecord* r = m_list.GetAt(i);
        // Extraction yields records without a translation; they stay in the list but are not sent.
        if (r->m_strHeadword.IsEmpty() || r->m_strTranslation.IsEmpty())
            continue;
        // The engine takes the meaning's classes separated by tabs.
        CString classes = DefwordMeaningCodeToSpec(r->m_strMeaningCode, direction);
        if (!classes.IsEmpty()) {
            classes.Replace(',', '\t');
            classes.Trim(" ");
        }
        // The one parameter object is reused, so the previous record's attributes are cleared
        // first.
        param.Clear();
        param.SetAttributeModeTranSpec(r->m_strHeadword, "DEFINE", classes, r->m_strTranslation);
        if (!engine->Request(eRequestTypeSetTranSpec, &param))
            return FALSE;
    }
    return TRUE;
}

void CdefwordMgr::ReapplyDictionaries()
{
    CengineAccessBase* engine = m_pFrame ? m_pFrame->GetEngineAccess() : nullptr;
    CveltoEdit* edit = GetEditor();
    CdataAppParam* app = edit ? edit->GetAppParam() : nullptr;
    if (!engine || !app)
        return;
    CdataDocParam* doc = app->GetDocParam(nullptr);
    if (!doc)
        return;
    // Both calls are made in turn, and neither happens unless the engine, the application
    // parameters and the document parameters are all found.
    doc->ApplyDictToEngine(engine, 0, 0, -1);
    doc->ApplyDictToEngine(engine, 1, 1, -1);
}

void CdefwordMgr::giveFocusBack()
{
    if (CveltoEdit* edit = GetEditor())
        if (edit->m_pOwnerView)
            edit->m_pOwnerView->SetFocus();
}

void CdefwordMgr::ShowSetupDlg()
{
    CdefwordSetupDlg dlg(this);
    dlg.DoModal();
    giveFocusBack();
}

void CdefwordMgr::RegisterWord(const CString& headword, const CString& translation)
{
    // Registering a word switches the defined words on; the old flag is kept so that cancelling
    // the dialog puts it back.
    const int oldUse = m_nUse;
    m_nUse = 1;
    CdefwordEditDlg dlg(0, GetDirection());
    dlg.m_strHeadword = headword;
    dlg.m_strTranslation = translation;
    if (dlg.DoModal() == IDOK) {
        CdataDefinedWordRecord record;
        dlg.GetRecord(&record);
        const int found = m_list.FindHeadword(record.m_strHeadword);
        if (found < 0) {
            // The limit applies only to a new headword: with 256 records an existing one can still
            // be overwritten.
            if (m_list.GetCount() < DEFWORD_LIMIT)
                m_list.AddCopy(record);
            else
                DefwordShowLimitMessage();
        } else if (DefwordAskOverwrite(record.m_strHeadword) == IDYES) {
            *m_list.GetAt(found) = record;
        }
        // Runs after every OK, even if the word was refused or the overwrite declined, since the
        // use flag may have changed from 0 to 1.
        SetModified();
        ReapplyDictionaries();
    } else {
        m_nUse = oldUse;
    }
    giveFocusBack();
}

// Chains extraction, translation assignment and the setup dialog, going on only when the step
// before returned 0. It works on a local list throughout, so stopping at any step leaves m_list as
// it was.
void CdefwordMgr::Extract()
{
    CdefwordExtractor extractor(GetModel());
    if (extractor.Extract() != 0) {
        AfxMessageBox(J("定義語の抽出処理が中断されました。").c_str(), MB_ICONWARNING);
        return;
    }
    if (extractor.m_results.GetSize() == 0) {
        AfxMessageBox(J("定義語は抽出されませんでした。").c_str(), MB_ICONINFORMATION);
        return;
    }
    CdataDefinedWordList list;
    DefwordAppendCandidates(&list, extractor.m_results, FALSE);
    const int direction = GetDirection();
    CdefwordAssignor assignor(list, direction);
    const int result = assignor.Run();
    if (result == 1) {
        AfxMessageBox(J("訳振り処理が中断されました。").c_str(), MB_ICONWARNING);
        return;
    }
    if (result != 0) {
        AfxMessageBox(J("訳振り中にエラーが発生しました。").c_str(), MB_ICONWARNING);
        return;
    }
    CdefwordSetupDlg dlg(this);
    // The dialog is built from this manager and then given the new words in place of its own list,
    // which has to happen before DoModal.
    dlg.m_nUse = 1;
    dlg.m_list.Copy(assignor.GetList());
    dlg.DoModal();
    giveFocusBack();
}

void CdefwordMgr::BeginProcess()
{
    // A plain flag and not a counter: after two begins, a single end already clears it.
    s_processing = 1;
}

void CdefwordMgr::EndProcess()
{
    s_processing = 0;
}

BOOL CdefwordMgr::IsProcessing() { return s_processing != 0; }
