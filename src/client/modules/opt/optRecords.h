// The option groups: one plain record per page of the options and
// translation-settings sheets. The option data manager keeps a defaults copy
// and a current copy of each.
#pragma once

#include "dataBookmarkCategory.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <memory>
#include <vector>

// Colours are stored as "%d,%d,%d" (red, green, blue); other text reads as 0.
CString FormatOptColor(COLORREF color);
COLORREF ParseOptColor(const char* text);

// The font every record starts from: the screen's default face and height.
LOGFONT OptSystemFont();

struct CoptInfoData {
    virtual ~CoptInfoData() = default;
    CString m_strUserDirPath;
    CString m_strUserPath;
    int m_nKind = 2;  // 0 EJ, 1 JE, 2 no pair window
    int m_nMode = -1; // 0 options, 1 translation settings
};

struct CoptSystemData {
    virtual ~CoptSystemData() = default;
    int m_nBackupInterval = 0;
    BOOL m_bResetLayout = 0;
    int m_nNewWindowType = 0;
    int m_nTmPrepare = 0;
    BOOL m_bDownloadOnBoot = 1;
    BOOL m_bDownloadOnBootConfirm = 1;
};

// The search engines of the web page: four parallel lists.
class CoptWebData {
public:
    virtual void CopyFrom(const CoptWebData& source);
    virtual void Clear();
    ~CoptWebData() = default;

    // Inserts at index while the lists are below the capacity; 0 when full.
    BOOL AddEngine(int index, const char* title, const char* site, const char* keyword, BYTE encode);
    void RemoveEngine(int index);
    // Throw std::invalid_argument for an index outside the lists.
    void ModifyEngine(int index, const char* site, const char* keyword, BYTE encode);
    void MoveEngine(int index, BOOL up);
    // list: 0 titles, 1 sites, 2 keyword addresses.
    BOOL HasEntry(int list, const char* text) const;
    int GetEngineCount() const { return static_cast<int>(m_astrEngineName.size()); }

    int m_nEngineIndex = -1;
    int m_nEngineMax = 0;
    std::vector<CString> m_astrEngineName;
    std::vector<CString> m_astrEngineSite;
    std::vector<CString> m_astrEngineKeyword;
    std::vector<BYTE> m_abyEngineEncode;
    int m_bHistoryWebPage = 1;
    int m_bHistoryKeyword = 1;
    int m_nCharSize = -1;
    CString m_strStyleEJ;
    CString m_strStyleJE;
    std::vector<CString> m_astrStyleName[2];
    int m_bFixedWindow = 1;
};

struct CoptOtherData {
    virtual ~CoptOtherData() = default;
    CString m_strSettingsFile;
};

struct CoptEditorData {
    virtual ~CoptEditorData() = default;
    BOOL m_bMouseOver = 0;
    BOOL m_bDispAttr = 0;
    BOOL m_bDispNum = 0;
    BOOL m_bZeroFormat = 0;
    BOOL m_bRuledLine = 0;
    BOOL m_bDispBookmark = 0;
};

// The seventeen colours in the order of the COLOR keys of the parameters.
enum {
    OPTCOLOR_PHRASE1, OPTCOLOR_PHRASE2, OPTCOLOR_PHRASE3, OPTCOLOR_PHRASE4, OPTCOLOR_HTML, OPTCOLOR_EDITED,
    OPTCOLOR_EXACT, OPTCOLOR_PATTERN, OPTCOLOR_FUZZY, OPTCOLOR_MACHINE, OPTCOLOR_NOTRANSLATE, OPTCOLOR_LEARNING,
    OPTCOLOR_AUTOSELECT, OPTCOLOR_BACK1, OPTCOLOR_BACK2, OPTCOLOR_SPECIAL, OPTCOLOR_DEFINED, OPTCOLOR_COUNT
};

struct CoptFontData {
    CoptFontData();
    virtual ~CoptFontData() = default;
    LOGFONT m_lfJapanese;
    LOGFONT m_lfEuropean;
    int m_nPointSize = 0;
    BOOL m_bCondenseLines = 1;
    COLORREF m_crColor[OPTCOLOR_COUNT] = {};
};

struct CoptSpellData {
    virtual ~CoptSpellData() = default;
    int m_nSpellCheck = 0;
    int m_nSyntaxLevel = 0;
};

struct CoptModeData {
    virtual ~CoptModeData() = default;
    int m_bUp = 0;
    int m_bLong = 0;
    int m_bMeirei = 0;
    int m_bDesumasu = 0;
    int m_nNakaguro = 0;
    int m_bProperNoun = 0;
    int m_bCompound = 0;
    int m_bApostropheS = 0;
    int m_bTmExact = 0;
    int m_bTmPattern = 0;
    int m_bTmNear = 0;
    int m_bTmMachine = 0;
    int m_bTmUseInTran = 0;
};

struct CoptModeJEData {
    virtual ~CoptModeJEData() = default;
    int m_nSubject = 0;
    int m_nSubjectIndex = 0;
    CString m_strSubject;
    int m_nSubjectSub = 0;
    int m_nObject = 0;
    int m_nObjectIndex = 0;
    CString m_strObject;
    BOOL m_bNotShort = 0;
    int m_nAspect = 0;
    int m_bTmExact = 0;
    int m_bTmPattern = 0;
    int m_bTmNear = 0;
    int m_bTmMachine = 0;
    int m_bTmUseInTran = 0;
    int m_nUnknownWord = 0;
    int m_nArticle = 0;
};

// The EJ translation choices: the 45 headword rows of the six groups, in
// group order (auxiliaries, conjunctions, prepositions, articles and
// pronouns, katakana, other).
enum { OPT_PART_ROWS = 45 };
struct CoptPartData {
    virtual ~CoptPartData() = default;
    CString m_astrPart[OPT_PART_ROWS];
};

struct CoptPartJEData {
    virtual ~CoptPartJEData() = default;
    CString m_astrPart;
};

struct CoptAssignTranSetupData {
    CoptAssignTranSetupData();
    virtual ~CoptAssignTranSetupData() = default;
    LOGFONT m_lfSource;
    int m_nSourceSize = 0;
    COLORREF m_crSource = 0;
    LOGFONT m_lfRuby;
    int m_nRubySize = 0;
    COLORREF m_crRuby = 0;
    int m_nRubyPos = 0;
};

struct CoptBookmarkData {
    virtual ~CoptBookmarkData() = default;
    std::vector<DdataBookmarkCategory> m_categories;
};

// One dictionary as the dictionary page sees it.
struct CoptDictParam {
    virtual void Clear();
    // The kind's label, wrapped as "【%s】" when bracketed.
    virtual void GetKindName(CString* out, BOOL bracketed) const;
    virtual ~CoptDictParam() = default;
    int m_nKind = 0;
    CString m_strName;
    CString m_strPath;  // without extension
    BOOL m_bUsed = 0;
    COLORREF m_crColor = 0;
    int m_nID = 0;
    BOOL m_bYougo = 0;
    int m_nKeyID = 0;
};

// Dictionary kinds as the page offers them.
enum {
    OPTDICT_BASIC = 1,
    OPTDICT_USER_WRITE = 2,
    OPTDICT_USER_READ = 3,
    OPTDICT_FIELD = 4,
    OPTDICT_OLD_USER = 6,
    OPTDICT_SHARED_USER = 7,
};
// The active list holds at most this many, the basic dictionary included.
constexpr int OPTDICT_ACTIVE_MAX = 11;

// The dictionaries of a window: every one known (`m_params`), and by position
// those not in use and those in use, in priority order.
struct CoptDictData {
    CoptDictData() = default;
    CoptDictData(const CoptDictData& other) { CopyFrom(other); }
    CoptDictData& operator=(const CoptDictData& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    virtual void Clear();
    virtual void CopyFrom(const CoptDictData& source);
    // As CopyFrom, but only the window's default user dictionary stays
    // writable and every colour is 0.
    virtual void CopyForReset(const CoptDictData& source, const char* defaultUserDict);
    // Brings this record's set of dictionaries into line with `other`,
    // keeping this arrangement: new ones are appended unused, gone ones
    // (but the default user dictionary) are removed.
    virtual void Merge(const CoptDictData& other, const char* defaultUserDict);
    virtual void RemoveAllParams();
    virtual CoptDictParam* AddParam(int kind, const char* name, const char* path, BOOL used, COLORREF color, int id,
                                    BOOL yougo);
    virtual ~CoptDictData() { RemoveAllParams(); }
    // The position of the dictionary of that path (case ignored); -1 none.
    int FindPath(const char* path) const;
    // Removes a parameter and renumbers both index lists.
    void RemoveParamAt(int position);

    std::vector<std::unique_ptr<CoptDictParam>> m_params;
    std::vector<int> m_anAvailable;
    std::vector<int> m_anActive;
    BOOL m_bUseLearning = 0;
    BOOL m_bLearningReadOnly = 0;
    CString m_strLearningPath;
};

// The subject and object pronouns a JE index 1 to 7 (8) selects.
extern const char* const kOptSubjects[7];
extern const char* const kOptObjects[8];
// The JE number words of the choice list, in list order.
extern const char* const kOptNumberWords[4];

// The conversions between the JE subject keys (Syugo s, ShugoRyaku r) and the
// record's two subject fields.
void OptSubjectFromKeys(int syugo, int ryaku, int* subject, int* subjectSub);
void OptSubjectToKeys(int subject, int subjectSub, int* syugo, int* ryaku);
// Siteiru 1 to 3 against the aspect 0 to 2.
int OptAspectFromKey(int siteiru);
int OptAspectToKey(int aspect);
// The spell fields: a value outside its range becomes 0.
int OptSpellCheckValue(int value);
int OptSyntaxLevelValue(int value);
