// The term look-up's answers read back: the entries of the guessed
// equivalents (request 33) and of the sentence search (request 34), and the
// terms they make together, as the equivalents pane lists them and the term
// commands use them.
#pragma once

#include "cmdEquiv.h"
#include "cmdPane.h"

#include <string>
#include <utility>
#include <vector>

class CengineAccessDataDictList;
class CengineAccessParam;

// "word TAB part of speech TAB translation", runs of TABs as one.
std::vector<std::string> CmdTermTokens(const char* text);
// Whether two 52-byte entries stand on the same source ranges (at least one).
bool CmdTermSameSource(const BYTE* a, const BYTE* b);
// The place record of an entry.
DeditNHighlight CmdTermBlock(const BYTE* entry);
// The two-character dictionary code of an entry as the list's id.
int CmdTermDictID(const BYTE* entry);

// One term per found headword and translation, in the order the search
// found them, each with the guessed places of all its occurrences.
std::vector<DyougoDicSearchElement> CmdTermResults(const CengineAccessParam& guess, const CengineAccessParam& search);
// The pane's term marks from the guessed equivalents: kind 1 for an entry
// of a term list of the document, else 0.
std::vector<DeditNTerm> CmdTermMarks(const CengineAccessParam& guess, CengineAccessDataDictList& dicts);
// The translation ranges a replacement by the term writes over, highest
// start first: each block's first translation range with the ranges that
// follow it without a gap; a range with a negative start or no length ends
// the run, and a range already listed is listed once.
std::vector<std::pair<int, int>> CmdTermReplaceRanges(const std::vector<DeditNHighlight>& blocks);
