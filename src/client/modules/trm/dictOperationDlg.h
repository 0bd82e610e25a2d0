// The user-dictionary variant of the file-operation dialog, which the
// dictionary page opens for one of its user dictionaries: before the file
// moves, goes or is copied every workbench lets its user dictionaries go, and
// a transferred dictionary is given the name of the page.
#pragma once

#include "fileOperationDlg.h"

class CdictOperationFilePage : public CfileOperationFilePage {
public:
    // ej: nonzero for an English-to-Japanese dictionary.
    CdictOperationFilePage(int ej, const char* path, const char* name);

protected:
    BOOL OnInitDialog() override;
    const char* nameLabel() const override { return "辞書名(&N)："; }
    long BeforeTransfer() override { return closeDictionaries(); }
    long BeforeDelete() override { return closeDictionaries(); }
    long AfterTransfer() override;
    BOOL ConfirmMove() override;
    BOOL ConfirmDelete() override;

private:
    int type() const { return m_bEJ ? 0 : 1; }
    long closeDictionaries();
    int m_bEJ;
};

class CdictOperationDlg : public CfileOperationBaseDlg {
public:
    // path: the dictionary's file (its shared file when it is shared); the
    // dictionary group is the page's working copy, which the operations leave.
    CdictOperationDlg(CWnd* parent, int ej, const char* path, const char* name, void* dictData = nullptr);

    int GetItemType() const override { return m_bEJ ? 0 : 1; }
    UINT TitleTextId() const override { return 38000; }
    const char* TitleText() const override { return "辞書操作"; }

private:
    int m_bEJ;
};
