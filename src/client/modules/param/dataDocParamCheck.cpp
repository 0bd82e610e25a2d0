// The check of a document file's settings after it opened: the style it named
// and the dictionaries it named that were not found.
#include "dataDocParam.h"
#include "dataAppParam.h"

#include "libs/mrmsg/msgApi.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

namespace {

// Settles which style a freshly opened document uses and, where the user has to decide, what
// happens to dictionaries that were not found. The direction's recorded style name selects one of
// three paths: no name, a style at hand, or an unknown style that the user may register through
// the settings sheet. Each path ends with a style name, which the main frame's style box then
// shows.
constexpr int kAllStyleKinds = STYLEKIND_NONE | STYLEKIND_SYSTEM | STYLEKIND_USER;

}  // namespace

void CdataDocParam::CheckLoadedSettings()
{
    CdataStyleInfoList& styles = m_pAppParam->GetStyleList();
    const CString recorded = m_pAppParam->GetStyleName(m_nKind);
    CString missing;
    for (const CString& line : m_arrMissingDicts)
        missing += line;
    // The style is the document's and the direction's current one.
    auto useStyle = [this](const CString& name) {
        // Both places must agree: GetStylePath uses the document's name, while the next lookup of
        // the direction's style asks the application parameters.
        SetStyleName(name);
        m_pAppParam->SetStyleName(m_nKind, name);
    };
    CString style;
    if (recorded.IsEmpty()) {
        style = NoStyleName();
        useStyle(style);
        const CString file = styles.GetStylePath(style, m_nKind, 0);
        if (!m_arrMissingDicts.empty()) {
            CmsgApi* api = msg();
            api->Display(MSGSTYLE_QUESTION_CANCEL, "%s",
                         (J("次の辞書が利用可能ではありません。追加設定を行いますか？\n\n") + missing.str()).c_str());
            if (api->GetResultCode() == MSGRESULT_YES) {
                std::unique_ptr<CdataSettingsSheet> sheet = Services()->CreateSettingsSheet(this, 1, 0, 1, style);
                if (sheet && sheet->SetupPages()) {
                    // The sheet is saved however it was closed, unlike the registration below,
                    // which requires IDOK.
                    sheet->DoModal();
                    sheet->Save(file);
                }
            } else {
                // No and Cancel both rebuild the list: emptied first, then filled with defaults,
                // then overlaid with the stored settings.
                m_dictInfo.m_dictList.Clear();
                ReadDictDefaults(nullptr, m_pFrame ? m_pFrame->GetEngineAccess() : nullptr);
                ReadDictSettings(nullptr, nullptr, 0);
            }
        }
        WriteSettings(file, 1, nullptr);
    } else if (styles.Find(recorded, m_nKind, kAllStyleKinds)) {
        // The direction already carries this name, so only the style box needs it.
        style = recorded;
    } else {
        CmsgApi* api = msg();
        api->Display(MSGSTYLE_QUESTION_CANCEL,
                     J("指定されたファイルに含むスタイル(%s)が現在利用可能ではありません。\r\n新規スタイルとして登録しますか？\r\n")
                         .c_str(),
                     recorded.GetString());
        // Stays FALSE after a refusal, a missing or cancelled sheet, or an invalid name; all of
        // these end in the fallback below.
        BOOL registered = FALSE;
        if (api->GetResultCode() == MSGRESULT_YES) {
            if (!m_arrMissingDicts.empty())
                api->Display(MSGSTYLE_BOX_ERROR, "%s",
                             (J("また次の辞書についても利用可能ではありません。必要であれば追加して下さい。\n\n") +
                              missing.str())
                                 .c_str());
            std::unique_ptr<CdataSettingsSheet> sheet =
                Services()->CreateSettingsSheet(this, m_arrMissingDicts.empty() ? 0 : 1, 0, 0, recorded);
            if (sheet && sheet->SetupPages() && sheet->DoModal() == IDOK) {
                // The name becomes a file in the style folder: one that would
                // lead out of it is not registered.
                const CString name = sheet->GetStyleName();
                if (CdataStyleInfoList::IsValidName(name)) {
                    // The sheet may return a name that already exists; it is then not added twice,
                    // and its file receives the save.
                    if (!styles.Find(name, m_nKind, kAllStyleKinds))
                        styles.Add(name, m_nKind, STYLEKIND_USER);
                    // The path is looked up after Add, so that a new style is already in the list.
                    sheet->Save(styles.GetStylePath(name, m_nKind, kAllStyleKinds));
                    style = name;
                    useStyle(style);
                    registered = TRUE;
                }
            }
        }
        if (!registered) {
            style = NoStyleName();
            api->Display(MSGSTYLE_BOX_ERROR, J("%s に設定されました。").c_str(), style.GetString());
            useStyle(style);
            WriteSettings(styles.GetStylePath(style, m_nKind, 0), 1, nullptr);
        }
    }
    Services()->ShowStyle(m_nKind, style);
}
