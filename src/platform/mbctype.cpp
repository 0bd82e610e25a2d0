// Code page 932 ranges of the run-time's multibyte classification.
#include "platform/mbctype.h"

#include "platform/cstring.h"

// Classifies character codes by fixed code page 932 ranges. The lead and trail tests look at the
// low byte alone; the others compare the whole code, lead byte in the high half, so 0x82A0 counts
// as hiragana.
int _ismbblead(unsigned int c)
{
    return IsCp932LeadByte(static_cast<unsigned char>(c & 0xFF));
}

int _ismbbtrail(unsigned int c)
{
    return IsCp932TrailByte(static_cast<unsigned char>(c & 0xFF));
}

int _ismbbkana(unsigned int c)
{
    return c >= 0xA1 && c <= 0xDF;
}

int _ismbcsymbol(unsigned int c)
{
    // 0x7F is no trail byte in this code page, hence the gap at 0x817F.
    return c >= 0x8141 && c <= 0x81AC && c != 0x817F;
}

int _ismbckata(unsigned int c)
{
    if (c <= 0xFF)
        return _ismbbkana(c);
    return c >= 0x8340 && c <= 0x8396 && c != 0x837F;
}

int _ismbchira(unsigned int c)
{
    return c >= 0x829F && c <= 0x82F1;
}

int _ismbcl0(unsigned int c)
{
    return c >= 0x8140 && c <= 0x889E;
}

int _ismbcl1(unsigned int c)
{
    return c >= 0x889F && c <= 0x9872;
}

int _ismbcl2(unsigned int c)
{
    return c >= 0x989F && c <= 0xEAA4;
}

int _ismbcspace(unsigned int c)
{
    if (c <= 0xFF)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    return c == 0x8140;
}
