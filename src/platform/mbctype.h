// The C run-time's multibyte classification (_ismbc*, _ismbb*) for code page
// 932, the only code page the program runs in.
#pragma once

// As on Windows, the character tests look at the code's range only: they do
// not check that the second byte is a valid trail byte (_ismbbtrail does).
// Codes up to 0xFF are single bytes.
int _ismbblead(unsigned int c);
int _ismbbtrail(unsigned int c);
int _ismbbkana(unsigned int c);
int _ismbcsymbol(unsigned int c);
int _ismbckata(unsigned int c);
int _ismbchira(unsigned int c);
// JIS non-kanji, JIS level 1 and JIS level 2 kanji.
int _ismbcl0(unsigned int c);
int _ismbcl1(unsigned int c);
int _ismbcl2(unsigned int c);
// Single bytes: space and 0x09-0x0D; double bytes: the ideographic space.
int _ismbcspace(unsigned int c);
