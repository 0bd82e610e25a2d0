// The constant tables. Japanese texts are written as CP932 bytes; the
// comment beside each gives the text.
#include "utilConst.h"

// Defines the texts and name lists that other units pick by index. In the tables by direction,
// entry 0 is EJ and entry 1 JE, so parallel tables must keep that order. Japanese text is spelled
// out in byte escapes, which keeps it CP932 whatever encoding the source is read in.
const CString pairFileExt[2] = {".edh", ".jdh"};
const CString userDictExt[2] = {".udc", ".jdc"};
// Ends in a backslash, so a name can follow directly; learnDictFolder and userDictFolder do not,
// and need a separator.
const CString directionFolder[2] = {"ej\\", "je\\"};
// Lists the same patterns as pairFileFilter, with spaces instead of semicolons; change both
// together.
const CString pairFilePatterns[2] = {"*.edh *.eph *.emh", "*.jdh *.jph *.jmh"};
const CString pairFileFilter[2] = {"*.edh;*.eph;*.emh", "*.jdh;*.jph;*.jmh"};
const CString learnDictFolder[2] = {
    "ej\\\x8aw\x8fK",  // ej\学習
    "je\\\x8aw\x8fK",  // je\学習
};
const CString userDictFolder[2] = {"ej\\user", "je\\user"};
const CString dictListFile[2] = {"ej\\dic\\DicLstEJ.ini", "je\\dic\\DicLstJE.ini"};

// A literal is split where a hex digit follows an escape: "\x83C" would be read as one number. The
// backslash pair after \x83 is the second byte of ソ, not a path separator. Captions and patterns
// alternate between bars, and a double bar ends the list.
const CString dictSourceFilters[2] = {
    // 英日辞書ソースファイル (*.opt)|*.opt|全てのファイル (*.*)|*.*||
    "\x89p\x93\xfa\x8e\xab\x8f\x91\x83\\\x81[\x83X\x83t\x83@\x83" "C\x83\x8b (*.opt)|*.opt|"
    "\x91S\x82\xc4\x82\xcc\x83t\x83@\x83" "C\x83\x8b (*.*)|*.*||",
    // 日英辞書ソースファイル (*.dic)|*.dic|全てのファイル (*.*)|*.*||
    "\x93\xfa\x89p\x8e\xab\x8f\x91\x83\\\x81[\x83X\x83t\x83@\x83" "C\x83\x8b (*.dic)|*.dic|"
    "\x91S\x82\xc4\x82\xcc\x83t\x83@\x83" "C\x83\x8b (*.*)|*.*||",
};

const CString styleFileExt = ".ini";
const CString defaultStyleName = "#default#";
const CString noStyleName = "<\x83X\x83^\x83" "C\x83\x8b\x82\xc8\x82\xb5>";  // <スタイルなし>

const CString ejGroupNames[6] = {"AUX", "CONJ", "PREP", "ARTPRO", "KATA", "ETC"};
const CString jeGroupNames[1] = {"ETC"};

// "\x81\x63" is the ellipsis of code page 932.
const CString jeVerbForms[4] = {
    "Be \x81\x63/Take \x81\x63",
    "Am \x81\x63/Take \x81\x63",
    "Are \x81\x63/Take \x81\x63",
    "Is \x81\x63/Takes \x81\x63",
};

// The EJ row is full: 17 names and the empty end mark. Another name needs a larger second
// dimension here and in the header, or readers lose their end mark. The JE row has 8 names, and
// its remaining entries are empty.
const CString partOfSpeechNames[2][18] = {
    {
        "\x96\xbc\x8e\x8c",                  // 名詞
        "\x8e\xa9\x93\xae\x8e\x8c",          // 自動詞
        "\x91\xbc\x93\xae\x8e\x8c",          // 他動詞
        "\x93\xae\x8e\x8c(\x8c\xb4\x8c`)",   // 動詞(原形)
        "\x93\xae\x8e\x8c",                  // 動詞
        "\x93\xae\x96\xbc\x8e\x8c",          // 動名詞
        "\x89\xdf\x8b\x8e\x95\xaa\x8e\x8c",  // 過去分詞
        "\x8c\xbb\x8d\xdd\x95\xaa\x8e\x8c",  // 現在分詞
        "\x8c`\x97" "e\x8e\x8c",             // 形容詞
        "\x95\x9b\x8e\x8c",                  // 副詞
        "\x95\x9b\x8e\x8c\x8b\xe5",          // 副詞句
        "\x91O\x92u\x8e\x8c\x8b\xe5",        // 前置詞句
        "\x8f]\x91\xae\x90\xda\x91\xb1\x8e\x8c",  // 従属接続詞
        "\x91O\x92u\x8e\x8c",                // 前置詞
        "\x92P\x88\xca",                     // 単位
        "\x8c\xc5\x97L\x96\xbc\x8e\x8c",     // 固有名詞
        "\x95s\x92\xe8",                     // 不定
        "",
    },
    {
        "\x96\xbc\x8e\x8c",                  // 名詞
        "\x93\xae\x8e\x8c",                  // 動詞
        "\x8c`\x97" "e\x8e\x8c",             // 形容詞
        "\x8c`\x97" "e\x93\xae\x8e\x8c",     // 形容動詞
        "\x95\x9b\x8e\x8c",                  // 副詞
        "\x8ai\x8f\x95\x8e\x8c",             // 格助詞
        "\x98" "A\x91\xcc\x8f\x95\x8e\x8c",  // 連体助詞
        "\x95s\x92\xe8",                     // 不定
        "",
    },
};

// The letters A and F after the splits are second bytes of ア and 宇.
const CString fontSampleTexts[2] = {
    "Aa\x82\xa0\x82\x9f\x83" "A\x83@\x88\x9f\x89" "F",  // Aaあぁアァ亜宇
    "AaBbYyZz",
};

const CString keywordEncodings[4] = {"UTF-8", "SJIS", "EUC", "JIS"};
