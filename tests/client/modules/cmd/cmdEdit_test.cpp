// The restore dialog's copy of a read text: blanks shrunk, double-byte
// characters whole, single bytes of 0x80 and above dropped.
#include "client/modules/cmd/cmdEdit.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(CmdEdit, ReadTextCopyShrinksBlanksAndDropsHighSingleBytes)
{
    const std::pair<std::string, std::string> cases[] = {
        {" a  b", "a b"},
        {"\t\r\n  A pen.\r\n\r\nIt is “here”.", "A pen.\rIt is “here”."},
        {"\xA0\xB1 x\x80y", "xy"},                        // half-width kana and stray high bytes
        {"机の上\u3000 にペン", "机の上\u3000 にペン"},     // a full-width space is a character
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [read, shown] : cases) {
        const std::string in = read.find('\xA0') == 0 ? read : platform::utf8ToCp932(read);
        EXPECT_EQ(std::string(CcmdEdit::MakeReadTextCopy(in.c_str()).GetString()), platform::utf8ToCp932(shown))
            << read;
    }
}

}  // namespace
