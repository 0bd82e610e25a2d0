// The bilingual assignment's per-sentence records (source, translation and the
// engine's equivalences in wide-character ranges), the ruby HTML of a sentence,
// the result texts, the sentence limit, the decoding of the engine's
// information and the result and message pages.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CengineAccessBase;
struct DdataAppParamRubi;

// One equivalence: nSrc source ranges, then nTrs translation ranges, at most
// ten in all (the engine's 44-byte record).
struct DassignTranEquiv {
    uint16_t nSrc = 0;
    uint16_t nTrs = 0;
    struct Range {
        uint16_t start = 0, length = 0;
    } range[10];
};
static_assert(sizeof(DassignTranEquiv) == 44);

// Result codes of the assignment.
enum : int {
    ASSIGN_OK = 0,
    ASSIGN_ERR_EMPTY = -1,
    ASSIGN_ERR_PHRASE = -2,
    ASSIGN_ERR_NO_SELECTION = -3,
    ASSIGN_ERR_TRANSLATE = -4,
    ASSIGN_ERR_RESULT = -5,
    ASSIGN_ERR_INFO = -6,
    ASSIGN_ERR_ANIMATION = -7,
    ASSIGN_ERR_SHOW = -8,
    ASSIGN_ERR_ANIMATION_FILE = -9,
    ASSIGN_ERR_RESULT_FILE = -10,
    ASSIGN_ERR_STOPPED = -11,
    ASSIGN_ERR_BUSY = -12,
    ASSIGN_ERR_ENGINE = -13,
    ASSIGN_ERR_OTHER = -14,
};

// Ruby alignment of the TRANSRUBI settings.
enum : int { ASSIGN_ALIGN_LEFT = 0, ASSIGN_ALIGN_CENTER = 1, ASSIGN_ALIGN_RIGHT = 2, ASSIGN_ALIGN_DISTRIBUTE = 3 };

class CassignTranEquivInfo {
public:
    std::u16string m_strSource;
    std::u16string m_strTranslation;
    // By the start of the first source range; one record per start.
    std::map<uint16_t, DassignTranEquiv> m_equivs;

    // Keeps the first record of each first source start; FALSE for a record
    // without source or translation ranges, or one with more than ten.
    BOOL AddEquiv(const DassignTranEquiv& equiv);
    // The sentence as "<DIV>...</DIV>" with each equivalent's translation as
    // ruby over its source; every text is escaped. FALSE for an empty sentence.
    BOOL AppendRubyHtml(std::u16string& out, int alignment) const;
};

// "<", ">", "&" and the quotes as entities.
std::u16string escapeHtml(const std::u16string& text);
std::string escapeHtml(const std::string& text);
// "<" and ">" only.
CString escapeHtmlBrackets(const CString& text);

// The text of a result code; empty for a code without one.
CString assignTranResultText(int code);

// The message that refuses a selection of first..last under the largest
// number of sentences (above 100 counts as 100); empty when it is allowed.
CString assignTranLimitMessage(int first, int last, int maxSentNum);

// A byte range of a CP932 text as a range of its wide characters; FALSE when
// the range does not lie within the text.
BOOL assignTranWideRange(const std::string& text, int start, int length, uint16_t* wideStart, uint16_t* wideLength);

// The engine information decoded into the table the builders read: EJ by the
// EJ decoder, JE by the expansion of the packed list. Every offset, count and
// range is checked against the decoded bytes; FALSE for a table that does not
// hold together (nothing of it is then used).
class CassignTranDecoded {
public:
    BOOL Decode(const void* info, int length, BOOL ej);

    struct Element {
        int16_t value[7];
    };
    std::string m_source, m_translation;  // CP932
    std::vector<Element> m_elements;
    std::vector<DassignTranEquiv::Range> m_ranges;
};

// The sentence's record from the decoded table: the equivalents asked of the
// engine byte by byte (request 14), else those of the table's elements. FALSE
// when neither gives a record.
BOOL assignTranBuildFromEquivs(CengineAccessBase* engine, const CassignTranDecoded& decoded,
                               CassignTranEquivInfo* info);
BOOL assignTranBuildFromTranslateInfo(const CassignTranDecoded& decoded, BOOL ej, CassignTranEquivInfo* info);

// The HTML pages (CP932): the result page of the sentences with the style
// sheet of the settings, and the message page with one text.
std::string assignTranStyleSheet(const DdataAppParamRubi& rubi);
std::string assignTranResultPage(const std::vector<CassignTranEquivInfo>& infos, const DdataAppParamRubi& rubi);
std::string assignTranMessagePage(const CString& text);

// The templates of the two pages (resources 812 and 813): a first "%s" and,
// in the result page, a second.
const char* assignTranResultTemplate();
const char* assignTranMessageTemplate();
