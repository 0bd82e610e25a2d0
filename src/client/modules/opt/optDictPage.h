// The dictionary page ("辞書") of the translation-settings sheet: which
// dictionaries the window uses and in which order, which user dictionary
// learns, which serve as term lists, and the learning dictionary.
#pragma once

#include "optColorButton.h"
#include "optOptionPage.h"
#include "platform/commonctrls.h"

struct CoptDictPropData;

class CoptDictList : public CListCtrl {};

class CoptDictPage : public CoptOptionPage {
public:
    CoptDictPage();
    void SetData(CoptInfoData* info, CoptDictData* defaults, CoptDictData* current, const char* defaultUserDict,
                 const char* userExt, const char* learningExt);
    void SetActiveSelect(int row) { m_nActiveSelect = row; }

    void ReloadCurrent() override;
    void FlushCurrent() override;
    void SaveCurrent() override;
    void LoadCurrent() override;
    void ResetDefault() override;
    void ShowData() override;
    void StoreData() override;
    virtual void EnableLearning(BOOL enable);
    virtual void UpdateActiveButtons();
    virtual void UpdateAvailableButtons();
    // Cancel: the current copy takes over the dictionaries met meanwhile.
    virtual void ApplyData();

    // The button actions, each on the selected row of its list.
    virtual void AddSelected();
    virtual void RemoveSelected();
    virtual void MoveSelected(BOOL up);
    virtual void ToggleWrite();
    virtual void ToggleYougo();
    virtual void RegisterFile(const char* path);
    // A new user dictionary through the new-dictionary box, the sheet creating
    // its file; it joins the available list.
    virtual void CreateNew();
    // The properties sheet of the selected dictionary of the active or the
    // available list, with its counts from the sheet for a user dictionary.
    virtual void ShowProperties(BOOL active);
    // The record that sheet shows for a row.
    BOOL FillProperties(BOOL active, CoptDictPropData* data);
    // Renames the selected user dictionary of the active or the available
    // list through the name box, the sheet carrying out the rename.
    virtual void RenameSelected(BOOL active);
    // The file and sharing operations on the selected user dictionary of the
    // active or the available list; the lists follow what was done.
    virtual void OperateSelected(BOOL active);
    // The sharing state of a dictionary: -1 not shared, else 0 read only,
    // 1 writable, 2 not reachable, 3 shared file gone.
    int ShareState(const CoptDictParam& param) const;
    // The learning path check of leaving the page: TRUE when it passes (the
    // box then holds the completed path).
    virtual BOOL CheckLearningPath();

    const CoptDictData& GetCopy() const { return m_dictData; }
    CoptDictList* ActiveList() const { return m_pActive; }
    CoptDictList* AvailableList() const { return m_pAvailable; }
    // The parameter of a row of a list; null outside it.
    CoptDictParam* RowParam(CoptDictList* list, int row) const;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void fillList(CoptDictList* list, const std::vector<int>& positions, BOOL active);
    void refreshRow(CoptDictList* list, int row, BOOL active);
    void insertRow(CoptDictList* list, int row, int position, BOOL active);
    int selected(CoptDictList* list) const;
    void select(CoptDictList* list, int row);
    BOOL fileReadOnly(const CoptDictParam& param) const;
    void browseLearning();
    void chooseFile();
    // A dictionary the engine now knows, as the last available row, selected.
    void appendAvailable(CoptDictParam made);
    int dictType() const;
    // A free download copy in the user's folder for a shared dictionary.
    CString downloadCopy(const CString& netPath) const;
    void removeEntry(CoptDictList* list, int row);
    // Registers the dictionary at path with the engine and lists it at row
    // (-1 last); FALSE when the engine refused it.
    BOOL registerEntry(CoptDictList* list, int row, const CString& path, const CString& name, int kind);

    CoptDictData* m_pDefault = nullptr;
    CoptDictData* m_pCurrent = nullptr;
    CoptDictData m_dictData;
    BOOL m_bDirty = FALSE;
    int m_nActiveSelect = 0;
    CString m_strDefaultUserDict;
    CString m_strUserExt;
    CString m_strLearningExt;
    CoptColorButton* m_pColorAvail = nullptr;
    CoptColorButton* m_pColorActive = nullptr;
    CoptDictList* m_pActive = nullptr;
    CoptDictList* m_pAvailable = nullptr;
};
