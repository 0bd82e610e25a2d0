// The file-operation dialog of a shared-file item (a user dictionary or a
// translation memory): its first tab copies, moves or deletes the item's
// file, its second starts sharing it in a team folder or, for an item that is
// shared, changes its administrators or stops sharing it. The dictionary and
// memory variants add what they close before files move and how they name a
// transferred item.
#pragma once

#include "platform/commonctrls.h"
#include "platform/propsheet.h"
#include "trmCallbacks.h"
#include "trmSharedFiles.h"

#include <memory>
#include <string>
#include <vector>

#define IDD_FILE_OPERATION 828
#define IDD_FILEOP_FILE_PAGE 829
#define IDD_FILEOP_START_SHARED_PAGE 830
#define IDD_FILEOP_EDIT_SHARED_PAGE 831
#define IDD_FILEOP_ADD_ADMIN 833
#define IDC_FILEOP_LOCATION 6665
#define IDC_FILEOP_PROGRESS 6666
// File page.
#define IDC_FILEOP_COPY 6539
#define IDC_FILEOP_MOVE 6540
#define IDC_FILEOP_DELETE 6541
#define IDC_FILEOP_NAME 6542
#define IDC_FILEOP_DEST_GROUP 6543
#define IDC_FILEOP_DEST_FOLDER 6544
#define IDC_FILEOP_DEST_BROWSE 6545
#define IDC_FILEOP_NAME_LABEL 6546
#define IDC_FILEOP_COMMENT_LABEL 6547
#define IDC_FILEOP_COMMENT 6548
#define IDC_FILEOP_INFO_GROUP 6554
#define IDC_FILEOP_KIND_GROUP 6581
#define IDC_FILEOP_NOTE 6612
// Start-sharing page.
#define IDC_FILEOP_SHARE_GROUP 6584
#define IDC_FILEOP_SHARE_LABEL 6585
#define IDC_FILEOP_SHARE_FOLDER 6586
#define IDC_FILEOP_SHARE_BROWSE 6587
#define IDC_FILEOP_BECOME_ADMIN 6588
// Edit-sharing page.
#define IDC_FILEOP_CHANGE_ADMINS 6589
#define IDC_FILEOP_STOP_SHARING 6590
#define IDC_FILEOP_ADMIN_GROUP 6591
#define IDC_FILEOP_ADMIN_ADD 6593
#define IDC_FILEOP_ADMIN_DELETE 6594
#define IDC_FILEOP_ADMIN_LIST 6596
#define IDC_FILEOP_ADMIN_SELF 6611
#define IDC_FILEOP_ADMIN_NOTE 6613
#define IDC_FILEOP_ADMIN_NOTE2 6614
// Add-administrator dialog.
#define IDC_FILEOP_ADMIN_KEY 6616

// The program's own codes of these dialogs.
enum : long { FILEOP_REFUSED = -1, FILEOP_NO_DOWNLOAD_FOLDER = -7986, FILEOP_NO_MANAGER = -9999 };

class CfileOperationBaseDlg;

// One tab of the dialog.
class CfileOperationPage : public CPropertyPage {
public:
    CfileOperationPage(UINT id, const char* caption, const char* itemPath, const char* itemName);

    CfileOperationBaseDlg* Owner() const;
    // 0 done (the dialog closes), FILEOP_REFUSED after a refusal or a
    // message, or the code of a failure.
    virtual long Execute() { return 0; }
    virtual void RefreshRunButton() {}
    virtual void LoadSettings() {}
    virtual void SaveSettings() {}
    virtual void InitControls() {}
    void ShowSuccessMessage(int kind);
    void ShowErrorMessage(int kind, long code);

    CString m_strItemPath, m_strItemName;
    CString m_strDestPath, m_strDownloadPath;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int itemType() const;
    void enableRun(BOOL enable);
    CString text(UINT id) const;
    // The location line every page shows at its top.
    void addLocation();
};

// The first tab: copy, move or delete the item's file, with progress.
class CfileOperationFilePage : public CfileOperationPage {
public:
    CfileOperationFilePage(const char* itemPath, const char* name, const char* comment);

    long Execute() override;
    void RefreshRunButton() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void InitControls() override;
    long ExecuteTransfer(int move);
    long ExecuteDelete();
    int Operation() const;
    // The progress the last operation showed: (done, total) per step.
    const std::vector<std::pair<int, int>>& ProgressSteps() const { return m_progress; }

    CString m_strDestFolder, m_strName, m_strComment;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual const char* nameLabel() const;
    virtual const char* infoTitle() const;
    // Before the item's file is touched, and after it was transferred or
    // deleted: 0 goes on, any other code stops and undoes the operation.
    virtual long BeforeTransfer() { return 0; }
    virtual long AfterTransfer() { return 0; }
    virtual long BeforeDelete() { return 0; }
    virtual long AfterDelete() { return 0; }
    // Asked before a move and a delete; FALSE stops it.
    virtual BOOL ConfirmMove() { return TRUE; }
    virtual BOOL ConfirmDelete() { return TRUE; }
    int m_nMove = 0;

private:
    void enableFields();
    long run(int op, const std::vector<std::pair<std::string, std::string>>& pairs, int kind);
    CProgressCtrl m_bar;
    std::vector<std::pair<int, int>> m_progress;
};

// The second tab of an item that is not shared: copy it into a team folder,
// the user its administrator when asked, and register the shared item with
// the user's own file as its download copy.
class CfileOperationStartSharedPage : public CfileOperationPage {
public:
    CfileOperationStartSharedPage(const char* itemPath, const char* name);

    long Execute() override;
    void RefreshRunButton() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void InitControls() override;

    CString m_strShareFolder;
    int m_bBecomeAdmin = 1;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // After the copy, with the shared file in m_strDestPath: 0 goes on.
    virtual long AfterCopy() { return 0; }
};

// The second tab of a shared item: its administrators changed, or sharing
// stopped (the files in the team folder stay; the download copy becomes the
// item).
class CfileOperationEditSharedPage : public CfileOperationPage {
public:
    enum { MAY_CHANGE = 1, ADMIN_FILE_HELD = 2, READ_FAILED = 4 };
    explicit CfileOperationEditSharedPage(const char* itemPath);

    long Execute() override;
    void RefreshRunButton() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void InitControls() override;
    long ChangeAdmins();
    long StopSharing();
    void RefreshControls();
    void BecomeAdmin();
    void AddAdmin();
    void DeleteAdmin();
    CListCtrl& List() { return m_list; }

    std::vector<std::string> m_stored, m_edited;
    int m_nState = 0;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void fillList();
    CListCtrl m_list;
};

// "管理者の追加": the key of the user to add.
class CfileOperationAddAdminDlg : public CDialog {
public:
    CfileOperationAddAdminDlg() : CDialog(IDD_FILEOP_ADD_ADMIN) {}
    CString m_strKey;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
};

// The dialog: its title names the item, its run button ("実行") runs the
// shown tab, and closing leaves the result record for the caller.
class CfileOperationBaseDlg : public CPropertySheet {
public:
    CfileOperationBaseDlg(CWnd* parent, const char* itemPath, const char* itemName);
    ~CfileOperationBaseDlg() override;

    virtual int GetItemType() const { return -1; }
    virtual UINT TitleTextId() const { return 0; }
    virtual const char* TitleText() const { return ""; }

    CString m_strItemPath, m_strItemName;
    DfileOperationResult m_result;
    // The user's own folders, where no item may be shared; the application
    // gives them once.
    static std::vector<std::string>& OwnFolders();
    // The folder the download copies of items moved into a team folder go to.
    static std::string DownloadFolder(int type);
    // A team folder: any folder outside the user's home folder.
    static bool IsNetworkFolder(const std::string& folder);

protected:
    // Adds the file page and, by whether the item is shared, a sharing page.
    void addPages(CfileOperationFilePage* file, CfileOperationPage* share);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::vector<std::unique_ptr<CfileOperationPage>> m_pages;
};

void ResetFileOperationResult(DfileOperationResult& result);
