// The keyboard customisation dialog and its key list: categories, commands
// and keys from the accelerator manager, edited on the dialog's own table.
#include "optAccelDlg.h"

#include "platform/codepage.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/resstring.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <cstdio>

namespace {

// The ids tie the parts together: CreateControls hands them out, GetDlgItem finds controls by
// them, and OnCommand receives them in the low word of wParam.
enum {
    IDC_CATEGORIES = 6317, IDC_COMMANDS = 6318, IDC_KEY = 6319, IDC_KEYS = 6320, IDC_ASSIGN = 6321,
    IDC_REMOVE = 6322, IDC_RESET = 6323, IDC_HOLDER = 6324, IDC_HOLDER_LABEL = 6325, IDC_DESCRIPTION = 6326,
    IDC_IMPORT = 6336, IDC_EXPORT = 6337, IDC_FRONT = 6376, IDC_LIST = 6377, IDC_NOTE = 6567,
    IDC_LIST_VIEW = 6378, IDC_LIST_LABEL = 6379, IDC_LIST_EXPORT = 6568,
};

// Pairs of label and pattern split by bars, with a double bar at the end. The text is UTF-8 here
// and goes through J before a file dialog gets it.
const char* const kAclFilter = "アクセラレータキーファイル (*.acl)|*.acl|すべてのファイル|*||";

// The virtual key of a key event; 0 for a key without one.
UINT virtualKeyOf(const QKeyEvent& e)
{
    const int key = e.key();
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    // Qt gives keypad digits the same key codes as the main row and marks them only by the
    // modifier, so this test must come before the plain digit test below. Num 3 gives 96 + 3 = 99,
    // while the main 3 gives 51.
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return 96 + static_cast<UINT>(key - Qt::Key_0);
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    // For letters and digits the Qt code equals the Windows virtual key, for example 65 for A, so
    // it passes through unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    // Both ranges are consecutive, so the offset carries over: F5 is 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + static_cast<UINT>(key - Qt::Key_F1);
    // These Qt codes have no arithmetic relation to the virtual keys. Keypad keys without a case
    // of their own above also arrive here, so both Enter keys become 13 and count as one
    // accelerator.
    switch (key) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Home: return 36;
    case Qt::Key_End: return 35;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    // Modifiers keep their own codes so that CaptureKey can show them while the user is still
    // holding them; it never accepts one as a complete key.
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    // CaptureKey refuses 0, so a key without a case here, such as the comma, cannot be assigned
    // through the field.
    default: return 0;
    }
}

// Converts only Ctrl, Alt and Shift; other Qt modifiers, the keypad mark among them, are dropped.
// CaptureKey adds the remaining accelerator flags.
BYTE modifierFlags(Qt::KeyboardModifiers mods)
{
    BYTE flags = 0;
    if (mods & Qt::ControlModifier)
        flags |= FCONTROL;
    if (mods & Qt::AltModifier)
        flags |= FALT;
    if (mods & Qt::ShiftModifier)
        flags |= FSHIFT;
    return flags;
}

// Every key the field receives is the user's key to capture; only Tab moves on.
class KeyFilter : public QObject {
public:
    // The QObject parent deletes the filter. The field is remembered by handle and looked up again
    // for each key press, so no pointer to the wrapper object is kept.
    KeyFilter(QObject* parent, HWND owner) : QObject(parent), m_owner(owner) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Both directions of Tab stay with the dialog's focus navigation; otherwise the keyboard
        // could not leave the field. The price is that Tab cannot be captured here.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        // Qt sends this event before it triggers a shortcut. Accepting it makes Qt deliver the
        // combination as an ordinary key press, so a key that is already a shortcut can still be
        // captured.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress)
            if (auto* field = dynamic_cast<CoptAccelKeyEdit*>(CWnd::FromHandle(m_owner)))
                field->KeyPressed(virtualKeyOf(*key), modifierFlags(key->modifiers()));
        // Releases are swallowed as well as presses, so the line edit never types a character
        // itself and its text comes only from the capture code.
        return true;
    }

private:
    HWND m_owner;
};

}  // namespace

// ---- key field

BOOL CoptAccelKeyEdit::CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CEdit::CreateControl(dwStyle, lpszText, rect, pParentWnd, nID))
        return FALSE;
    // The widget and m_hWnd exist only after the base call has succeeded. The context menu is
    // turned off because its edit commands could change the text without a captured key behind it.
    if (QWidget* w = widget()) {
        w->installEventFilter(new KeyFilter(w, m_hWnd));
        w->setContextMenuPolicy(Qt::NoContextMenu);
    }
    return TRUE;
}

void CoptAccelKeyEdit::ResetKey()
{
    m_bCaptured = FALSE;
    m_byFlags = 0;
    m_wVk = 0;
    SetWindowText("");
}

// 0 can stand for "no key" because a captured key always carries FVIRTKEY. Ctrl+F5, for instance,
// has flags 0x0B and virtual key 0x74, packed as 0x0B0074.
DWORD CoptAccelKeyEdit::GetKey() const
{
    return m_bCaptured ? OptPackKey(m_byFlags, m_wVk) : 0;
}

// Works in stages: forget the old key, show the modifiers, refuse incomplete keys, ask the parent,
// then store the key. Since m_bCaptured is cleared first, a return of FALSE at any stage leaves
// GetKey at 0, with only the modifier text in the field.
BOOL CoptAccelKeyEdit::CaptureKey(UINT vk, BYTE modifiers)
{
    m_bCaptured = FALSE;
    const BYTE flags = static_cast<BYTE>(FVIRTKEY | FNOINVERT | (modifiers & (FSHIFT | FCONTROL | FALT)));
    CString text = GetAccelText(vk, flags, TRUE);
    if (!text.IsEmpty())
        text += " + ";
    SetWindowText(text);
    // 16 to 18 are Shift, Ctrl and Alt, and 160 to 165 their left and right variants. A modifier
    // alone or an unmapped key ends here without a question to the parent.
    if (vk == 0 || (vk >= 16 && vk <= 18) || (vk >= 160 && vk <= 165))
        return FALSE;
    CWnd* parent = GetParent();
    const DWORD key = OptPackKey(flags, static_cast<WORD>(vk));
    // Code 32 asks whether the key may be used, and 0 means yes. SendMessage returns only when the
    // parent has answered, so the members below are written for an accepted key only.
    if (!parent || parent->SendMessage(WM_ACCELKEYEDIT_NOTIFY, 32, static_cast<LPARAM>(key)) != 0)
        return FALSE;
    SetWindowText(GetAccelText(vk, flags, FALSE));
    m_byFlags = flags;
    m_wVk = static_cast<WORD>(vk);
    m_bCaptured = TRUE;
    return TRUE;
}

// Code 16 reports the outcome after the question CaptureKey may have asked with code 32. It is
// sent for failed captures too, with 0, so that the dialog disables Assign and hides the holder of
// the previous key.
void CoptAccelKeyEdit::KeyPressed(UINT vk, BYTE modifiers)
{
    const BOOL captured = CaptureKey(vk, modifiers);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_ACCELKEYEDIT_NOTIFY, 16, captured ? static_cast<LPARAM>(GetKey()) : 0);
}

// ---- the dialog

CoptAccelDlg::CoptAccelDlg(CWnd* parent) : CDialog(IDD_OPT_ACCEL, parent) {}

CoptAccelDlg::~CoptAccelDlg() = default;

// These four look the control up on each call. The cast gives null both for a missing control and
// for one of another class.
CListBox* CoptAccelDlg::Categories() const { return dynamic_cast<CListBox*>(GetDlgItem(IDC_CATEGORIES)); }
CListBox* CoptAccelDlg::Commands() const { return dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS)); }
CListBox* CoptAccelDlg::Keys() const { return dynamic_cast<CListBox*>(GetDlgItem(IDC_KEYS)); }
CoptAccelKeyEdit* CoptAccelDlg::KeyField() const { return dynamic_cast<CoptAccelKeyEdit*>(GetDlgItem(IDC_KEY)); }

void CoptAccelDlg::CreateControls()
{
    // RECT wants edges, so the two helpers turn position and width into right and bottom. Labels
    // that are never looked up share the id 0xffff; those the dialog shows or hides get their own.
    auto label = [&](const char* utf8, int x, int y, int w, int id = 0xffff) {
        return AddControl<CStatic>(id, WS_VISIBLE, J(utf8).c_str(), RECT{x, y, x + w, y + 20});
    };
    auto button = [&](int id, const char* utf8, int x, int y, int w = 110) {
        return AddControl<CButton>(id, WS_VISIBLE | WS_TABSTOP, J(utf8).c_str(), RECT{x, y, x + w, y + 26});
    };
    label("分類(&C):", 10, 10, 200);
    AddControl<CListBox>(IDC_CATEGORIES, WS_VISIBLE | WS_TABSTOP, nullptr, RECT{10, 32, 200, 300});
    label("コマンド(&O):", 210, 10, 300);
    AddControl<CListBox>(IDC_COMMANDS, WS_VISIBLE | WS_TABSTOP, nullptr, RECT{210, 32, 510, 300});
    label("説明:", 10, 308, 60);
    AddControl<CStatic>(IDC_DESCRIPTION, WS_VISIBLE, nullptr, RECT{70, 308, 510, 346});
    label("現在のキー(&U):", 520, 10, 200);
    AddControl<CListBox>(IDC_KEYS, WS_VISIBLE | WS_TABSTOP, nullptr, RECT{520, 32, 720, 170});
    label("※先頭のキーがメニューに表示されます。", 520, 174, 300, IDC_NOTE);
    label("割り当てるキー(&N):", 520, 202, 200);
    AddControl<CoptAccelKeyEdit>(IDC_KEY, WS_VISIBLE | WS_TABSTOP, nullptr, RECT{520, 224, 720, 248});
    label("現在の割り当て:", 520, 254, 200, IDC_HOLDER_LABEL);
    AddControl<CStatic>(IDC_HOLDER, WS_VISIBLE, nullptr, RECT{520, 274, 840, 312});
    button(IDC_ASSIGN, "割り当て(&A)", 730, 32);
    button(IDC_REMOVE, "削除(&R)", 730, 64);
    button(IDC_FRONT, "先頭へ(&T)", 730, 96);
    button(IDC_RESET, "リセット(&S)", 730, 144);
    button(IDC_LIST, "一覧(&L)...", 10, 360);
    button(IDC_IMPORT, "インポート(&I)...", 130, 360, 130);
    button(IDC_EXPORT, "エクスポート(&E)...", 270, 360, 130);
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", RECT{640, 360, 730, 386});
    button(IDCANCEL, "キャンセル", 740, 360, 100);
    // Leaves a margin of 10 beyond the outermost controls: the right edge at 840 and the bottom
    // edge at 386.
    if (QWidget* w = widget())
        w->resize(850, 396);
}

BOOL CoptAccelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("アクセラレータキーの設定").c_str());
    // The holder text can be a long category and command name or the two-line message of
    // GetOutsideMenuText, so the label has to wrap.
    if (auto* holder = dynamic_cast<CStatic*>(GetDlgItem(IDC_HOLDER)))
        if (auto* label = qobject_cast<QLabel*>(holder->widget()))
            label->setWordWrap(true);
    // The user's table is copied, so edits stay in m_data. The catalogue and the defaults are only
    // pointed to, which means the manager must outlive the dialog. Without a manager the lists
    // stay empty.
    if (m_pMgr) {
        m_pMenu = &m_pMgr->GetMenuData();
        m_pDefault = &m_pMgr->GetDefaultData();
        m_data.Copy(m_pMgr->GetUserData());
    }
    RefreshAll();
    return TRUE;
}

// Needed whenever the whole of m_data is replaced, because the rows of the key list hold pointers
// to its entries. FillCategories rebuilds the command and key lists along with its own.
void CoptAccelDlg::RefreshAll()
{
    FillCategories(m_pMenu);
    if (CoptAccelKeyEdit* field = KeyField())
        field->ResetKey();
    ShowAssignment(0);
}

void CoptAccelDlg::FillCategories(const CoptAccelMenuData* menu)
{
    CListBox* list = Categories();
    if (!list)
        return;
    list->ResetContent();
    for (int i = 0; menu && i < menu->GetCount(); ++i) {
        const int row = list->AddString(menu->GetAt(i)->GetName());
        list->SetItemDataPtr(row, menu->GetAt(i));
    }
    list->SetCurSel(list->GetCount() > 0 ? 0 : -1);
    // Selecting a row from code sends no LBN_SELCHANGE, so the handler is called directly. It
    // starts the chain from categories to commands to description and keys, and it also runs for
    // an empty list, which clears the lists below.
    OnCategoryChanged();
}

void CoptAccelDlg::OnCategoryChanged()
{
    CListBox* list = Categories();
    const int sel = list ? list->GetCurSel() : -1;
    FillCommands(sel >= 0 ? static_cast<const CoptAccelMenuParam*>(list->GetItemDataPtr(sel)) : nullptr);
}

void CoptAccelDlg::FillCommands(const CoptAccelMenuParam* category)
{
    CListBox* list = Commands();
    if (!list)
        return;
    list->ResetContent();
    for (int i = 0; category && i < category->GetCount(); ++i) {
        const int row = list->AddString(category->GetAt(i)->GetName());
        // The row carries the catalogue element itself, so a selected row leads back to its
        // command without comparing names.
        list->SetItemDataPtr(row, category->GetAt(i));
    }
    list->SetCurSel(list->GetCount() > 0 ? 0 : -1);
    OnCommandChanged();
}

void CoptAccelDlg::OnCommandChanged()
{
    CListBox* list = Commands();
    const int sel = list ? list->GetCurSel() : -1;
    const auto* element = sel >= 0 ? static_cast<const CoptAccelMenuElement*>(list->GetItemDataPtr(sel)) : nullptr;
    ShowDescription(element);
    // FindCmd rather than FindOrAddCmd, so that browsing the commands adds no empty entries to the
    // table. A null entry simply empties the key list.
    FillKeys(element ? m_data.FindCmd(element->GetCmd()) : nullptr);
}

// Row i must show key i of the entry: Remove, MoveToFront and Assign use the row number as the key
// index. The list therefore has to keep the order of the keys.
void CoptAccelDlg::FillKeys(CoptAccelParam* entry)
{
    CListBox* list = Keys();
    if (!list)
        return;
    list->ResetContent();
    for (int i = 0; entry && i < entry->GetCount(); ++i) {
        const int row = list->AddString(GetKeyText(entry->GetAt(i)));
        list->SetItemDataPtr(row, entry);
    }
    list->SetCurSel(list->GetCount() > 0 ? 0 : -1);
    UpdateKeyButtons();
}

void CoptAccelDlg::ShowDescription(const CoptAccelMenuElement* element)
{
    CString text;
    if (element)
        if (const char* resource = FindResourceString(element->GetCmd()))
            text = resource;
    // Only the part before the first line break, and then before the first tab, is shown: "Open a
    // file\nOpen" becomes "Open a file". A separator at position 0 does not cut, as that would
    // leave nothing.
    if (const int lf = text.Find('\n'); lf > 0)
        text = text.Left(lf);
    if (const int tab = text.Find('\t'); tab > 0)
        text = text.Left(tab);
    if (CWnd* item = GetDlgItem(IDC_DESCRIPTION))
        item->SetWindowText(text);
}

void CoptAccelDlg::UpdateKeyButtons()
{
    CListBox* list = Keys();
    const int sel = list ? list->GetCurSel() : -1;
    if (CWnd* remove = GetDlgItem(IDC_REMOVE))
        remove->EnableWindow(sel >= 0);
    // Row 0 is already the key the menus show, so moving to the front needs a selection above 0.
    if (CWnd* front = GetDlgItem(IDC_FRONT))
        front->EnableWindow(sel > 0);
}

CString CoptAccelDlg::GetOutsideMenuText(UINT cmd)
{
    CString text;
    text.Format(J("メニューに属していないコマンド\nコマンドID = %d").c_str(), static_cast<int>(cmd));
    return text;
}

CString CoptAccelDlg::GetKeyText(DWORD key)
{
    return GetAccelText(OptKeyVk(key), OptKeyFlags(key), FALSE);
}

// A command that sits in several menus is named by its first place in menu order. One the
// catalogue lacks, as a key file may contain, gets the text with its id.
CString CoptAccelDlg::holderName(UINT cmd)
{
    const std::vector<CString> names = m_pMenu ? m_pMenu->GetDisplayNames(cmd) : std::vector<CString>();
    return names.empty() ? GetOutsideMenuText(cmd) : names.front();
}

// With key 0 this clears the display: Assign is disabled and the holder hidden. A key that already
// has a holder still enables Assign, since Assign itself asks before taking it over.
void CoptAccelDlg::ShowAssignment(DWORD key)
{
    CWnd* holder = GetDlgItem(IDC_HOLDER);
    CWnd* label = GetDlgItem(IDC_HOLDER_LABEL);
    if (CWnd* assign = GetDlgItem(IDC_ASSIGN))
        assign->EnableWindow(key != 0);
    const CoptAccelParam* entry = key ? m_data.FindKey(key) : nullptr;
    if (holder)
        holder->SetWindowText(entry ? holderName(entry->GetCmd()).GetString() : "");
    for (CWnd* item : {holder, label})
        if (item)
            item->ShowWindow(entry ? SW_SHOW : SW_HIDE);
}

// Null means either no selected command or, without create, a command that has no entry yet.
CoptAccelParam* CoptAccelDlg::selectedEntry(BOOL create)
{
    CListBox* list = Commands();
    const int sel = list ? list->GetCurSel() : -1;
    const auto* element = sel >= 0 ? static_cast<const CoptAccelMenuElement*>(list->GetItemDataPtr(sel)) : nullptr;
    if (!element)
        return nullptr;
    return create ? m_data.FindOrAddCmd(element->GetCmd()) : m_data.FindCmd(element->GetCmd());
}

void CoptAccelDlg::Assign()
{
    CoptAccelKeyEdit* field = KeyField();
    const DWORD key = field ? field->GetKey() : 0;
    CListBox* commands = Commands();
    const auto* element = commands && commands->GetCurSel() >= 0
                              ? static_cast<const CoptAccelMenuElement*>(commands->GetItemDataPtr(commands->GetCurSel()))
                              : nullptr;
    if (!m_pMenu || !key || !element)
        return;
    CoptAccelParam* holder = m_data.FindKey(key);
    // The question comes up only if another command holds the key. Answering No returns before
    // anything has changed, and the captured key stays in the field.
    if (holder && holder->GetCmd() != element->GetCmd()) {
        CString text;
        text.Format(J("指定されたキーは、すでに次のコマンドに割り当てられています。\n\n%s\n\n割り当てますか?").c_str(),
                    holderName(holder->GetCmd()).GetString());
        if (MessageBoxA(m_hWnd, text, J("キー割り当て").c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
        // Takes the key from every entry, repeating within each until it is no longer found, so
        // that adding it below keeps the rule of one command per key. Entries that lose their last
        // key stay in the table.
        for (int i = 0; i < m_data.GetCount(); ++i) {
            CoptAccelParam* entry = m_data.GetAt(i);
            int index = -1;
            while (entry && entry->FindKey(key, &index))
                entry->RemoveAt(index);
        }
    }
    CoptAccelParam* entry = m_data.FindOrAddCmd(element->GetCmd());
    CListBox* keys = Keys();
    int index = -1;
    // If the command already has the key, its row is just selected. A new key goes to the end, so
    // the key shown in the menu changes only when the command had none.
    if (entry->FindKey(key, &index)) {
        keys->SetCurSel(index);
    } else {
        entry->Add(key);
        const int row = keys->AddString(GetKeyText(key));
        keys->SetItemDataPtr(row, entry);
        keys->SetCurSel(row);
    }
    UpdateKeyButtons();
    field->ResetKey();
    ShowAssignment(0);
}

void CoptAccelDlg::Remove()
{
    CListBox* keys = Keys();
    const int sel = keys ? keys->GetCurSel() : -1;
    CoptAccelParam* entry = selectedEntry(FALSE);
    if (sel < 0 || !entry)
        return;
    if (sel < entry->GetCount())
        entry->RemoveAt(sel);
    keys->DeleteString(sel);
    // The selection stays on the same row number, now the following key, or falls back to the last
    // row. Removing row 1 of 3 selects row 1; removing row 2 of 3 also selects row 1; removing the
    // only row gives -1.
    keys->SetCurSel(sel < keys->GetCount() ? sel : keys->GetCount() - 1);
    UpdateKeyButtons();
    // The key waiting in the field may be the one just removed, in which case its holder must
    // disappear.
    ShowAssignment(KeyField() ? KeyField()->GetKey() : 0);
}

void CoptAccelDlg::MoveToFront()
{
    CListBox* keys = Keys();
    const int sel = keys ? keys->GetCurSel() : -1;
    CoptAccelParam* entry = selectedEntry(FALSE);
    if (sel <= 0 || !entry || sel >= entry->GetCount())
        return;
    // The key is read before RemoveAt shifts the others. With keys A, B, C and row 2 selected, the
    // order becomes C, A, B. The list repeats the same move, and the new row needs its entry
    // pointer set again.
    const DWORD key = entry->GetAt(sel);
    entry->RemoveAt(sel);
    entry->InsertAt(0, key);
    keys->DeleteString(sel);
    keys->InsertString(0, GetKeyText(key));
    keys->SetItemDataPtr(0, entry);
    keys->SetCurSel(0);
    UpdateKeyButtons();
}

void CoptAccelDlg::Reset()
{
    if (MessageBoxA(m_hWnd, J("アクセラレータキーの設定を初期状態へリセットします。\nよろしいですか?").c_str(),
                    J("アクセラレータキーの設定のリセット").c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Changes the dialog's own table only; the manager's user table is not touched here.
    if (m_pDefault)
        m_data.Copy(*m_pDefault);
    RefreshAll();
}

void CoptAccelDlg::Import()
{
    const std::string title = J("アクセラレータキーファイルのインポート");
    CFileDialog dialog(TRUE, nullptr, "*.acl", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       J(kAclFilter).c_str(), this);
    dialog.m_ofn.strTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    if (MessageBoxA(m_hWnd,
                    J("指定ファイルから読み込んだ内容を設定します。現在の設定内容は変更されます。\nよろしいですか?").c_str(),
                    title.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Reads into a separate table, so a file that cannot be read leaves the current assignments as
    // they were.
    CoptAccelData read;
    if (!m_pMgr || !m_pMgr->ReadAccelFile(dialog.GetPathName(), &read)) {
        MessageBoxA(m_hWnd, J("アクセラレータキーファイルを読み込めません。").c_str(), title.c_str(),
                    MB_OK | MB_ICONSTOP);
        return;
    }
    m_data.Copy(read);
    RefreshAll();
}

void CoptAccelDlg::Export()
{
    const std::string title = J("アクセラレータキーファイルのエクスポート");
    CFileDialog dialog(FALSE, "acl", "*.acl", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       J(kAclFilter).c_str(), this);
    dialog.m_ofn.strTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    // Writes the table as edited in the dialog, including changes the manager has not received.
    if (!m_pMgr || !m_pMgr->WriteAccelFile(dialog.GetPathName(), &m_data))
        MessageBoxA(m_hWnd, J("アクセラレータキーファイルを書き込めません。").c_str(), title.c_str(),
                    MB_OK | MB_ICONSTOP);
}

void CoptAccelDlg::ShowList()
{
    CoptAccelListDlg list(this);
    // The list dialog gets pointers, not copies. They stay valid because it runs modally within
    // this call.
    list.SetListData(&m_data, m_pMenu);
    list.DoModal();
}

BOOL CoptAccelDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == LBN_SELCHANGE && id == IDC_CATEGORIES) {
        OnCategoryChanged();
        return TRUE;
    }
    if (code == LBN_SELCHANGE && id == IDC_COMMANDS) {
        OnCommandChanged();
        return TRUE;
    }
    if (code == LBN_SELCHANGE && id == IDC_KEYS) {
        UpdateKeyButtons();
        return TRUE;
    }
    // Buttons are dispatched by id here; OK, Cancel and everything else unhandled go on to the
    // base class.
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_ASSIGN: Assign(); return TRUE;
        case IDC_REMOVE: Remove(); return TRUE;
        case IDC_FRONT: MoveToFront(); return TRUE;
        case IDC_RESET: Reset(); return TRUE;
        case IDC_IMPORT: Import(); return TRUE;
        case IDC_EXPORT: Export(); return TRUE;
        case IDC_LIST: ShowList(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CoptAccelDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_ACCELKEYEDIT_NOTIFY) {
        // Code 16 is the report from KeyPressed and needs no answer. Any other code is taken as
        // the question from CaptureKey, answered through pResult with 0 for allowed and -1 for
        // refused. Without a manager every key is refused.
        if (wParam == 16) {
            ShowAssignment(static_cast<DWORD>(lParam));
            *pResult = 0;
        } else {
            *pResult = m_pMgr && m_pMgr->IsAllowedKey(static_cast<DWORD>(lParam)) ? 0 : -1;
        }
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- the list

CoptAccelListDlg::CoptAccelListDlg(CWnd* parent) : CDialog(IDD_OPT_ACCEL_LIST, parent) {}

CoptAccelListDlg::~CoptAccelListDlg() = default;

// Must be called before DoModal, because OnInitDialog builds the rows from these pointers.
void CoptAccelListDlg::SetListData(const CoptAccelData* table, const CoptAccelMenuData* menu)
{
    m_pTable = table;
    m_pMenu = menu;
}

// One row for each pairing of menu place and key: a command found in two categories with two keys
// gives four rows. Commands without keys give none, and neither do keys whose command is missing
// from the catalogue.
void CoptAccelListDlg::BuildRows()
{
    m_rows.clear();
    for (int c = 0; m_pMenu && m_pTable && c < m_pMenu->GetCount(); ++c) {
        const CoptAccelMenuParam* category = m_pMenu->GetAt(c);
        for (int e = 0; e < category->GetCount(); ++e) {
            const CoptAccelMenuElement* element = category->GetAt(e);
            const CoptAccelParam* entry = m_pTable->FindCmd(element->GetCmd());
            for (int k = 0; entry && k < entry->GetCount(); ++k)
                m_rows.push_back(Row{GetAccelText(OptKeyVk(entry->GetAt(k)), OptKeyFlags(entry->GetAt(k)), FALSE),
                                     category->GetName(), element->GetName(), element});
        }
    }
}

BOOL CoptAccelListDlg::WriteList(LPCSTR path, BOOL header, BOOL csv)
{
    FILE* file = path ? platform::openFile(path, "wb") : nullptr;
    if (!file)
        return FALSE;
    // Fills up to the column width, so a text of 12 characters in a column of 30 gets 18 spaces. A
    // text that is as long as the column or longer still gets one space, which keeps it apart from
    // the next.
    auto pad = [](const CString& text, int width) {
        CString out = text;
        if (out.GetLength() >= width)
            return out + " ";
        while (out.GetLength() < width)
            out += " ";
        return out;
    };
    auto line = [&](const CString& a, const CString& b, const CString& c) {
        const CString text = csv ? a + "," + b + "," + c : pad(a, 30) + pad(b, 20) + c;
        return std::fputs((text + "\r\n").GetString(), file) >= 0;
    };
    bool ok = true;
    if (header)
        ok = line(J("アクセラレータキー").c_str(), J("分類").c_str(), J("コマンド").c_str());
    for (const Row& row : m_rows)
        ok = ok && line(row.key, row.category, row.command);
    // fclose comes first in the condition so that the file is closed even after a failed line. Its
    // own result counts as well, because buffered data may fail to reach the disk only at this
    // point.
    return std::fclose(file) == 0 && ok;
}

void CoptAccelListDlg::CreateControls()
{
    AddControl<CStatic>(IDC_LIST_LABEL, WS_VISIBLE, J("アクセラレーターキーの一覧(&L):").c_str(), RECT{10, 10, 400, 30});
    auto* table = new QTableWidget(widget());
    // The table is a plain Qt widget without a control id; OnInitDialog finds it by this name.
    table->setObjectName("accelList");
    table->setGeometry(10, 32, 600, 360);
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({platform::fromCp932(J("アクセラレータキー")), platform::fromCp932(J("分類")),
                                      platform::fromCp932(J("コマンド"))});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    AddControl<CButton>(IDC_LIST_EXPORT, WS_VISIBLE | WS_TABSTOP, J("テキスト出力(&W)...").c_str(),
                        RECT{10, 402, 180, 428});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("閉じる").c_str(),
                        RECT{520, 402, 610, 428});
    widget()->resize(620, 438);
}

BOOL CoptAccelListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("アクセラレータキーの一覧").c_str());
    BuildRows();
    if (auto* table = widget()->findChild<QTableWidget*>("accelList")) {
        // The row count has to be set before the items, since setItem needs an existing row. The
        // table takes ownership of the items.
        table->setRowCount(static_cast<int>(m_rows.size()));
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const int r = static_cast<int>(i);
            table->setItem(r, 0, new QTableWidgetItem(platform::fromCp932(m_rows[i].key.GetString())));
            table->setItem(r, 1, new QTableWidgetItem(platform::fromCp932(m_rows[i].category.GetString())));
            table->setItem(r, 2, new QTableWidgetItem(platform::fromCp932(m_rows[i].command.GetString())));
        }
        // Percentages of the visible width: 600 gives 168 and 102, and the stretched last column
        // takes the remaining 330.
        const int width = table->viewport()->width();
        table->setColumnWidth(0, width * 28 / 100);
        table->setColumnWidth(1, width * 17 / 100);
        table->horizontalHeader()->setStretchLastSection(true);
    }
    return TRUE;
}

BOOL CoptAccelListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_LIST_EXPORT && HIWORD(wParam) == BN_CLICKED) {
        exportList();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CoptAccelListDlg::exportList()
{
    const std::string title = J("アクセラレータキーの一覧のテキスト出力");
    CFileDialog dialog(FALSE, ".txt", "*.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       J("テキストファイル (*.txt)|*.txt|CSVファイル(カンマ区切り) (*.csv)|*.csv|すべてのファイル|*||").c_str(),
                       this);
    dialog.m_ofn.strTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    // The extension of the chosen name decides the format, not the selected filter, and case is
    // ignored: "keys.CSV" is written with commas, any other extension in padded columns.
    const BOOL csv = dialog.GetFileExt().CompareNoCase("csv") == 0;
    if (!WriteList(dialog.GetPathName(), TRUE, csv))
        MessageBoxA(m_hWnd, J("アクセラレータキーの一覧を書き込めません。").c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}
