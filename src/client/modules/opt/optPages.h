// The pages of the options sheet ("環境設定") and of the translation-settings
// sheet ("翻訳設定"), one per option group.
#pragma once

#include "optColorButton.h"
#include "optOptionPage.h"

#include <vector>

// EJ translation modes (dialog 745).
class CoptModePage : public CoptGroupPage<CoptModeData> {
public:
    CoptModePage();
    void ShowData() override;
    void StoreData() override;

protected:
    void CreateControls() override;
    BOOL OnKillActive() override;
};

// JE translation modes with the number choice (dialog 750).
class CoptModeJEPage : public CoptOptionPage {
public:
    CoptModeJEPage();
    void SetData(CoptInfoData* info, CoptModeJEData* defaults, CoptModeJEData* current,
                 CoptPartJEData* partDefaults, CoptPartJEData* partCurrent);
    void LoadCurrent() override;
    void ReloadCurrent() override;
    void FlushCurrent() override;
    void SaveCurrent() override;
    void ResetDefault() override;
    void ShowData() override;
    void StoreData() override;
    virtual void FillLists();
    virtual void EnableSubjectBoxes(int subject);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CoptModeJEData m_copy;
    CoptPartJEData m_partCopy;
    CoptModeJEData* m_pDefault = nullptr;
    CoptModeJEData* m_pCurrent = nullptr;
    CoptPartJEData* m_pPartDefault = nullptr;
    CoptPartJEData* m_pPartCurrent = nullptr;
};

// English checking (dialog 746).
class CoptSpellPage : public CoptGroupPage<CoptSpellData> {
public:
    CoptSpellPage();
    void ShowData() override;
    void StoreData() override;
    virtual void EnableLevels(int kind);

protected:
    void CreateControls() override;
    BOOL OnKillActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Fonts and colours (dialog 747).
class CoptFontPage : public CoptGroupPage<CoptFontData> {
public:
    CoptFontPage();
    void ShowData() override;
    void StoreData() override;
    // The size box's sizes for the two faces' sizes: the shorter list, the
    // Japanese one on a tie.
    static const std::vector<int>& PickSizes(const std::vector<int>& japanese, const std::vector<int>& european);
    // The face names the machine offers: Japanese ones (0) or Western ones (1).
    static std::vector<CString> FaceNames(int list);
    // The sizes of a face in points: the standard ones for a scalable face.
    static std::vector<int> FaceSizes(const char* face);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void refreshSizes(int typed);
    void updateSamples(int size);
    CoptColorButton* m_pColor[OPTCOLOR_COUNT] = {};
    CoptSamplePreview* m_pSample[2] = {};
};

// Editor switches (dialog 756).
class CoptEditorPage : public CoptGroupPage<CoptEditorData> {
public:
    CoptEditorPage();
    void ShowData() override;
    void StoreData() override;

protected:
    void CreateControls() override;
};

// System-wide settings (dialog 755).
class CoptSystemPage : public CoptGroupPage<CoptSystemData> {
public:
    CoptSystemPage();
    void ShowData() override;
    void StoreData() override;

protected:
    void CreateControls() override;
    BOOL OnKillActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    BOOL m_bMoved = FALSE;
    int m_nAccepted = 0;
};

// Settings file and reset-all (dialog 748).
class CoptOtherPage : public CoptGroupPage<CoptOtherData> {
public:
    CoptOtherPage();
    void ShowData() override {}
    void StoreData() override {}
    // The file the last import or export used.
    const CString& GetSettingsFile() const { return m_copy.m_strSettingsFile; }
    virtual void Import();
    virtual void Export();
    virtual void ResetAll();

protected:
    void CreateControls() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The whole-number check of the pages' edits and boxes: 1 valid (value set),
// 0 empty, -1 not digits, -2 out of range.
int OptCheckNumber(const char* text, int low, int high, int* value);
// Shows the check's message for -1 or -2; the caller keeps the page.
void OptShowNumberError(int result, int low, int high);
