// The phrase commands' types: the same command sets the EJ engine's type in an
// EJ window and the JE engine's in any other.
#include "client/modules/cmd/cmdAttr.h"

#include <gtest/gtest.h>

namespace {

struct TypeCase {
    UINT id;
    int kind;
    int type;
};

TEST(CmdAttr, EachCommandSetsTheTypeOfTheWindowsDirection)
{
    const TypeCase cases[] = {
        {36062, 0, 4},   {36062, 1, 12},  {36062, -1, 12},  // no window counts as JE
        {36061, 0, 5},   {36061, 1, 5},   {36063, 0, 6},   {36063, 1, 8},  {36064, 1, 10},
        {36065, 1, 0},   {36065, 0, 8},   {36067, 1, 0},   {36069, 1, 0},  {36066, 1, 11},
        {36068, 0, 11},  {36068, 1, 9},   {36071, 0, 4},   {36071, 1, 12}, {36072, 0, 5},
        {36079, 0, 12},  {36079, 1, 0},   {36078, 1, 9},   {36080, 0, -1}, {36070, 0, -1},
    };
    for (const TypeCase& c : cases)
        EXPECT_EQ(CcmdAttr::PhraseType(c.id, c.kind), c.type) << c.id << " kind " << c.kind;
}

TEST(CmdAttr, RunsThePhraseCommandsAndTheBatchDialog)
{
    for (UINT id : {36061u, 36069u, 36071u, 36079u, 36080u, 36199u})
        EXPECT_TRUE(CcmdAttr::HasCommand(id)) << id;
    for (UINT id : {36060u, 36070u, 36081u, 36198u})
        EXPECT_FALSE(CcmdAttr::HasCommand(id)) << id;
}

}  // namespace
