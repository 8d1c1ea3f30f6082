/*
 * Checks the text form of 16-byte ids and their zero and equality tests, in which a null id counts
 * as all zeros.
 */
#include "tools/faultcast/session/guid.h"

#include <gtest/gtest.h>

namespace {

TEST(Guid, the_text_form_reads_the_first_three_numbers_little_endian)
{
    const uint8_t id[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                            0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xFF};
    char text[GUID_TEXT];
    guid_Format(id, text, sizeof text);
    EXPECT_STREQ(text, "03020100-0504-0706-0809-0A0B0C0D0EFF");
    // Nine bytes hold eight characters and the terminator, so the text stops after its first
    // group.
    char cut[9];
    guid_Format(id, cut, sizeof cut);
    EXPECT_STREQ(cut, "03020100");
}

TEST(Guid, zero_and_equal)
{
    const uint8_t zero[16] = {};
    uint8_t one[16] = {};
    one[15] = 1;
    EXPECT_EQ(guid_IsZero(zero), 1);
    EXPECT_EQ(guid_IsZero(nullptr), 1);
    EXPECT_EQ(guid_IsZero(one), 0);
    EXPECT_EQ(guid_Equal(zero, nullptr), 1);
    EXPECT_EQ(guid_Equal(one, one), 1);
    EXPECT_EQ(guid_Equal(one, zero), 0);
}

} // namespace
