// English word forms the JE engine writes: verb inflection, negation in its
// long and short form, numbers as the translation rule asks, and katakana and
// hiragana in Hepburn romanisation for unknown words.
#pragma once

#include <string>

namespace jeeg {

enum class VerbForm { Base, Third, Past, Participle, Ing };

// The form of a verb gloss; of a phrase ("look at") the first word changes.
std::string inflect(const std::string& gloss, VerbForm form);
// "is" + "not": "is not", or "isn't" when short; "can" + "not" gives "cannot" / "can't".
std::string negate(const std::string& auxiliary, bool shortForm);
// "a" or "an" for the word that follows.
std::string indefiniteArticle(const std::string& word);

enum class NumberStyle { Auto, Legal, Digit, SpellOut };
NumberStyle numberStyle(const std::string& value);
// A number read from CP932 digits (half- or full-width, or kanji numerals up to
// 9999); false when the text is not one.
bool readNumber(const std::string& cp932, long* value);
std::string writeNumber(long value, NumberStyle style);

// Romanisation of a CP932 kana text; empty when it holds anything but kana.
std::string romanise(const std::string& cp932);

}  // namespace jeeg
