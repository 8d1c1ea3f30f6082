/*
 * Checks the ChaCha20 stream, the sealed box made with a key and a nonce, and the wiping of
 * memory. The fixture seals one short text before each of its tests, so those tests start from a
 * valid box and either open it as it is or alter one input and expect the open to fail.
 */
#include "platform/secretbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(ChaCha20Stream, block_one_matches_the_published_vector)
{
    uint8_t key[32], nonce[12] = {0, 0, 0, 9, 0, 0, 0, 0x4a, 0, 0, 0, 0}, data[64] = {};
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<uint8_t>(i);
    // The data is all zeros, so the XOR leaves the bare key stream in it; the 1 is the block
    // counter to start from.
    ASSERT_EQ(plat_ChaCha20Xor(data, sizeof data, nonce, 1, key), 0);
    const uint8_t want[16] = {0x10, 0xf1, 0xe7, 0xe4, 0xd1, 0x3b, 0x59, 0x15,
                              0x50, 0x0f, 0xdd, 0x1f, 0xa3, 0x20, 0x71, 0xc4};
    EXPECT_EQ(std::memcmp(data, want, 16), 0);
}

class Secretbox : public ::testing::Test {
protected:
    uint8_t key[PLAT_SECRETBOX_KEY_SIZE];
    uint8_t nonce[PLAT_SECRETBOX_NONCE_SIZE];
    const uint8_t text[6] = {'s', 'e', 's', 'a', 'm', 'e'};
    uint8_t box[sizeof text + PLAT_SECRETBOX_MAC_SIZE];
    void SetUp() override
    {
        for (uint32_t i = 0; i < sizeof key; ++i)
            key[i] = static_cast<uint8_t>(i * 7 + 1);
        for (uint32_t i = 0; i < sizeof nonce; ++i)
            nonce[i] = static_cast<uint8_t>(200 - i);
        ASSERT_EQ(plat_SecretboxSeal(box, text, sizeof text, nonce, key), 0);
    }
};

TEST_F(Secretbox, a_sealed_text_opens_under_its_key_and_nonce)
{
    // The comparison skips the authenticator at the front of the box, after which the encrypted
    // text begins.
    EXPECT_NE(std::memcmp(box + PLAT_SECRETBOX_MAC_SIZE, text, sizeof text), 0);
    uint8_t out[sizeof text] = {};
    ASSERT_EQ(plat_SecretboxOpen(out, box, sizeof box, nonce, key), 0);
    EXPECT_EQ(std::memcmp(out, text, sizeof text), 0);
}

TEST_F(Secretbox, a_changed_box_another_key_or_nonce_and_a_short_box_are_refused)
{
    uint8_t out[sizeof text];
    // Each pass flips one bit in a fresh copy, so authenticator bytes and text bytes are both
    // covered.
    for (uint32_t i = 0; i < sizeof box; ++i) {
        uint8_t changed[sizeof box];
        std::memcpy(changed, box, sizeof box);
        changed[i] ^= 0x01;
        EXPECT_EQ(plat_SecretboxOpen(out, changed, sizeof changed, nonce, key), -1) << "byte " << i;
    }
    uint8_t otherKey[sizeof key];
    std::memcpy(otherKey, key, sizeof key);
    otherKey[31] ^= 0x80;
    EXPECT_EQ(plat_SecretboxOpen(out, box, sizeof box, nonce, otherKey), -1);
    uint8_t otherNonce[sizeof nonce];
    std::memcpy(otherNonce, nonce, sizeof nonce);
    otherNonce[0] ^= 0x01;
    EXPECT_EQ(plat_SecretboxOpen(out, box, sizeof box, otherNonce, key), -1);
    // One byte less than an authenticator, so the length alone must be enough to refuse it.
    EXPECT_EQ(plat_SecretboxOpen(out, box, PLAT_SECRETBOX_MAC_SIZE - 1, nonce, key), -1);
}

TEST(Wipe, clears_the_bytes)
{
    std::vector<uint8_t> v(40, 0xAB);
    plat_Wipe(v.data(), 40);
    EXPECT_EQ(v, std::vector<uint8_t>(40, 0));
}

} // namespace
