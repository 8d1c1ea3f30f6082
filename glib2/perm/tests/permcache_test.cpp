// The permutation cache: sharing, explicit descriptions and the full cache.
#include "glib2/perm/permcache.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the cache through a device that accepts everything and merely counts applies and
// validations. Since a build validates and a hit does not, the validation count tells whether an
// attach built something, and the apply count shows that a hit still reaches the device. The
// fixture starts each test with an empty cache and a new builder.
struct Counts {
    int applies = 0, validates = 0;
};

class PermCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 1024 descriptions of 41 words each come to more than 160 KB, so the cache lives on
        // the heap rather than in the fixture itself.
        cache = std::make_unique<GPermCache>();
        ghw_PermCacheClear(cache.get());
        GPermDevice d{};
        d.ctx = &counts;
        d.apply = [](void* c, const GStageDesc*) { static_cast<Counts*>(c)->applies++; };
        d.validate = [](void* c, uint32_t* p) -> int32_t {
            static_cast<Counts*>(c)->validates++;
            *p = 1;
            return 0;
        };
        ghw_PermInitBuilder(&b, &d);
    }
    std::unique_ptr<GPermCache> cache;
    GPermBuilder b;
    Counts counts;
};

GStageDesc explicitDesc(uint32_t seed)
{
    GStageDesc d{};
    // The seed goes into word 1, so different seeds give descriptions that differ in one word.
    d.w[0] = 1;
    d.w[1] = seed;
    return d;
}

} // namespace

TEST_F(PermCache, equal_keys_share_one_entry_and_build_once)
{
    // The mask keeps bits 0-13, the part that forms the key: 0x20600 and 0x100600 both come out as
    // 0x600.
    GPermEntry* a = ghw_PermAttachS(cache.get(), &b, 0x20600 & 0x3FFF);
    int builtWith = counts.validates;
    GPermEntry* c = ghw_PermAttachS(cache.get(), &b, 0x100600 & 0x3FFF);
    EXPECT_EQ(a, c);
    EXPECT_EQ(cache->count, 1u);
    EXPECT_EQ(counts.validates, builtWith);
    EXPECT_EQ(a->key, 0x600u);
    EXPECT_EQ(a->flags2, 0u);
}

TEST_F(PermCache, a_hit_is_applied_at_once)
{
    ghw_PermAttachS(cache.get(), &b, 0x231);
    int before = counts.applies;
    ghw_PermAttachS(cache.get(), &b, 0x231);
    // Exactly one more apply: a hit sends its stored description and tries no candidates.
    EXPECT_EQ(counts.applies, before + 1);
}

TEST_F(PermCache, two_texture_entries_differ_by_flags2_and_are_not_one_texture_hits)
{
    GPermEntry* d0 = ghw_PermAttachD(cache.get(), &b, 0x651, 0);
    GPermEntry* d7 = ghw_PermAttachD(cache.get(), &b, 0x651, 7);
    ASSERT_NE(d0, nullptr);
    ASSERT_NE(d7, nullptr);
    EXPECT_NE(d0, d7);
    EXPECT_EQ(ghw_PermAttachD(cache.get(), &b, 0x651, 7), d7);
    // The key matches, but both entries hold two stages or more, and the one-texture lookup wants
    // exactly one.
    EXPECT_EQ(ghw_PermCacheFindS(cache.get(), 0x651), nullptr);
    EXPECT_EQ(cache->count, 2u);
}

TEST_F(PermCache, explicit_description_equal_word_for_word_reuses_its_entry)
{
    GStageDesc d = explicitDesc(5);
    GPermEntry* a = ghw_PermAttachDesc(cache.get(), &b, &d);
    GStageDesc same = explicitDesc(5);
    EXPECT_EQ(ghw_PermAttachDesc(cache.get(), &b, &same), a);
    GStageDesc word40 = explicitDesc(5);
    // Word 40 is the last of the 41, so this shows that the comparison reaches the end of the
    // array.
    word40.w[40] = 1;
    GPermEntry* other = ghw_PermAttachDesc(cache.get(), &b, &word40);
    EXPECT_NE(other, a);
    EXPECT_EQ(a->key, GPERM_KEY_EXPLICIT);
    EXPECT_EQ(counts.validates, 0); // explicit descriptions are not validated
    EXPECT_EQ(ghw_PermAttachDesc(cache.get(), &b, nullptr), nullptr);
}

TEST_F(PermCache, the_1025th_distinct_setup_is_not_cached)
{
    for (uint32_t i = 0; i < GPERM_CACHE_SIZE; i++) {
        GStageDesc d = explicitDesc(i);
        ASSERT_NE(ghw_PermAttachDesc(cache.get(), &b, &d), nullptr) << i;
    }
    EXPECT_EQ(cache->count, GPERM_CACHE_SIZE);
    GStageDesc more = explicitDesc(5000);
    EXPECT_EQ(ghw_PermAttachDesc(cache.get(), &b, &more), nullptr);
    EXPECT_EQ(ghw_PermAttachS(cache.get(), &b, 0x231), nullptr);
    EXPECT_EQ(counts.validates, 0); // a full cache builds nothing
    // an existing set-up is still found
    GStageDesc old = explicitDesc(7);
    // The lookup runs before the room check, so hits go on working in a full cache.
    EXPECT_NE(ghw_PermAttachDesc(cache.get(), &b, &old), nullptr);
    ghw_PermCacheClear(cache.get());
    EXPECT_EQ(cache->count, 0u);
}
