// Comparison of two sentence lists record by record, for the tests of the
// bulk and direct roads into the stores.
#pragma once

#include "dataNSentList.h"

#include <gtest/gtest.h>

#include <cstring>

// Every store's records, byte for byte, and every row's fields agree.
inline void expectSameRows(CdataNSentList& a, CdataNSentList& b)
{
    ASSERT_EQ(a.GetRowCount(), b.GetRowCount());
    EXPECT_EQ(a.GetNumbered(), b.GetNumbered());
    static const int unit[CdataNSentList::STORE_COUNT] = {1, 1, 2, 2, 1, 2, 2};
    for (int s = 0; s < CdataNSentList::STORE_COUNT; ++s) {
        CdataNElement& x = *a.GetStore(s);
        CdataNElement& y = *b.GetStore(s);
        ASSERT_EQ(x.GetCount(), a.GetRowCount()) << s;
        ASSERT_EQ(y.GetCount(), a.GetRowCount()) << s;
        for (int r = 1; r <= x.GetCount(); ++r) {
            ASSERT_EQ(x.GetLength(r), y.GetLength(r)) << s << " " << r;
            EXPECT_EQ(std::memcmp(x.At(r), y.At(r), size_t(x.GetLength(r)) * unit[s]), 0) << s << " " << r;
        }
    }
    for (int r = 1; r <= a.GetRowCount(); ++r) {
        const DdataNRow& x = *a.GetHeader()->Row(r);
        const DdataNRow& y = *b.GetHeader()->Row(r);
        EXPECT_EQ(x.flags, y.flags) << r;
        EXPECT_EQ(x.kind, y.kind) << r;
        EXPECT_EQ(x.infoOffset, y.infoOffset) << r;
        EXPECT_EQ(x.mask, y.mask) << r;
        EXPECT_EQ(a.GetHeader()->GetNumber(r), b.GetHeader()->GetNumber(r)) << r;
    }
}
