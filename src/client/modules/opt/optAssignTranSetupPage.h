// The options' bilingual-assignment page ("訳振り"): fonts and colours of the
// source text and of the translation shown over it, and where it stands.
#pragma once

#include "optColorButton.h"
#include "optOptionPage.h"

class CoptAssignTranSetupPage : public CoptGroupPage<CoptAssignTranSetupData> {
public:
    CoptAssignTranSetupPage();
    void ShowData() override;
    void StoreData() override;
    // "face, Npt", "face" for size 0, "不明" for a blank face.
    static CString DescribeFont(const LOGFONT& font, int size);
    // The points of a font height at the screen's resolution, halves away
    // from zero.
    static int PointsOfHeight(LONG height);
    // Opens the font dialog on the source (0) or the ruby (1) font.
    virtual BOOL ChooseFont(int which);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CoptColorButton* m_pSourceColor = nullptr;
    CoptColorButton* m_pRubyColor = nullptr;
};
