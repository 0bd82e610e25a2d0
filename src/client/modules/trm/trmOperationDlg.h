// The translation-memory variant of the file-operation dialog, which the
// memory library opens for one of its databases: before the file moves or
// goes, every workbench closes its memories; a copied or moved database is
// given the name and comment of the page.
#pragma once

#include "fileOperationDlg.h"

class CtrmAccessManage;

class CtrmOperationFilePage : public CfileOperationFilePage {
public:
    // closed: set to 1 once the databases were closed.
    CtrmOperationFilePage(const char* path, const char* name, const char* comment, int* closed);

protected:
    const char* nameLabel() const override { return "名称(&N)："; }
    const char* infoTitle() const override { return "翻訳メモリ情報"; }
    long BeforeTransfer() override { return closeDatabases(); }
    long BeforeDelete() override { return closeDatabases(); }
    long AfterTransfer() override;
    BOOL ConfirmMove() override;
    BOOL ConfirmDelete() override;

private:
    long closeDatabases();
    int* m_pClosed;
};

class CtrmOperationStartSharedPage : public CfileOperationStartSharedPage {
public:
    CtrmOperationStartSharedPage(const char* path, const char* name, const char* comment)
        : CfileOperationStartSharedPage(path, name), m_strComment(comment ? comment : "")
    {
    }

protected:
    long AfterCopy() override;

private:
    CString m_strComment;
};

class CtrmOperationDlg : public CfileOperationBaseDlg {
public:
    CtrmOperationDlg(CWnd* parent, const char* path, const char* name, const char* comment, int* closed);

    int GetItemType() const override { return SHARED_ITEM_TMDB; }
    UINT TitleTextId() const override { return 38001; }
    const char* TitleText() const override { return "翻訳メモリ操作"; }

    // The workbench's memory, which the pages close and name databases
    // through; set by the memory's start.
    static void SetManager(CtrmAccessManage* manager);
    static CtrmAccessManage* Manager();
};
