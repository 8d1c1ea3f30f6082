#include "world/objects/tests/world_fixture.h"

#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/text.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/strtab.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

using namespace worldtest;

namespace {

// Reads one block of lines into a fresh table and gives its record.
struct Block : World {
    ItemDef* read(const std::vector<std::string>& lines)
    {
        dir.write("one.def", dkitems_Build({{"X", {}}, {"TEST", lines}}, 0));
        items_Load("one.def", 0);
        return items_Get(1);
    }
};

struct KeywordCase {
    const char* what;
    std::vector<std::string> lines;
    std::function<void(const ItemDef*)> check;
};

class Keywords : public Block, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(Keywords, are_stored_as_the_table_says)
{
    const ItemDef* d = read(GetParam().lines);
    ASSERT_NE(d, nullptr);
    GetParam().check(d);
}

const KeywordCase kKeywordCases[] = {
    {"id_is_100000_below_the_value", {"id 104091"}, [](const ItemDef* d) { EXPECT_EQ(d->id, 4091); }},
    {"husk_swap_as_fraction", {"husk_swap_at 75"}, [](const ItemDef* d) { EXPECT_FLOAT_EQ(d->huskSwap, 0.75f); }},
    {"husk_swap_as_time", {"husk_swap_at_sec 2", "husk_swap_at 75"},
     [](const ItemDef* d) {
         EXPECT_FLOAT_EQ(d->huskSwapTime, 124.0f);
         EXPECT_FLOAT_EQ(d->huskSwap, 4650.0f);
     }},
    {"num_doors_kept_to_30", {"num_doors 40"}, [](const ItemDef* d) { EXPECT_EQ(d->kind[0], 30); }},
    {"negative_num_doors_stores_0", {"num_doors -4"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->kind[0], 0);
         EXPECT_TRUE(d->attrib & ATTR_DOOR);
     }},
    {"first_door_0_stores_0", {"first_door 0"}, [](const ItemDef* d) { EXPECT_EQ(d->kind[1], 0); }},
    {"door_type_words_set_bits_from_1", {"door_type 0 1 1"},
     [](const ItemDef* d) { EXPECT_EQ(item_DoorTypeMask(d), 0xCu); }},
    {"door_dir_the_same_way", {"door_dir 1"}, [](const ItemDef* d) { EXPECT_EQ(item_DoorDirMask(d), 0x2u); }},
    {"deathtime_0_is_558", {"deathtime 0"}, [](const ItemDef* d) { EXPECT_EQ(item_KindWord(d, 1), 558); }},
    {"deathtime_2_is_186", {"deathtime 2"}, [](const ItemDef* d) { EXPECT_EQ(item_KindWord(d, 1), 186); }},
    {"sixth_deathfx_ignored",
     {"deathfx a1 b 10", "deathfx a2 b 20", "deathfx a3 b 30", "deathfx a4 b 40", "deathfx a5 b 50", "deathfx a6 b 60"},
     [](const ItemDef* d) {
         EXPECT_STREQ(d->deathFx[4].name, "a5");
         EXPECT_FLOAT_EQ(d->deathFx[4].fraction, 0.5f);
         for (const ItemDeathFx& fx : d->deathFx)
             EXPECT_STRNE(fx.name, "a6");
     }},
    {"armor_one_value_in_both", {"armor 50"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->armour1, 50);
         EXPECT_EQ(d->armour2, 50);
     }},
    {"armor_two_values", {"armor 50 20"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->armour1, 50);
         EXPECT_EQ(d->armour2, 20);
     }},
    {"open_rate_0_is_instant", {"open_rate 0"}, [](const ItemDef* d) { EXPECT_EQ(item_OpenRate(d), 65536); }},
    {"open_rate_1_second", {"open_rate 1"}, [](const ItemDef* d) { EXPECT_EQ(item_OpenRate(d), 65536 / 62); }},
    {"max_angle_90_degrees", {"max_angle 90"}, [](const ItemDef* d) { EXPECT_EQ(item_MaxAngle(d), 1073741823u); }},
    {"long_texts_cut_and_terminated",
     {"graphic abcdefghijklmnopqrstuvwxyz", "sid ABCDEFGHIJ", "ai_function organicX1"},
     [](const ItemDef* d) {
         EXPECT_STREQ(d->graphic, "abcdefghijklmno");
         EXPECT_STREQ(d->sid, "ABCDEFG");
         EXPECT_STREQ(d->classTag, "organic");
     }},
    {"attrib_words_any_case", {"attrib: aidata SPAWNPOINT bogus Easy"},
     [](const ItemDef* d) { EXPECT_EQ(d->attrib, ATTR_AIDATA | ATTR_SPAWNPOINT | ATTR_EASY); }},
    {"attrib_door_gives_one_door_and_parent_a_byte", {"attrib: Door Parent"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->kind[0], 1);
         EXPECT_EQ(d->parent, 1);
         EXPECT_EQ(d->attrib, ATTR_DOOR);
     }},
    {"type_words", {"type foliage"}, [](const ItemDef* d) { EXPECT_EQ(d->type, ITEM_DECORATION); }},
    {"unknown_type_leaves_it", {"type spaceship"}, [](const ItemDef* d) { EXPECT_EQ(d->type, 0u); }},
    {"foliage_debris_kind", {"foliagedebris palmdeb"}, [](const ItemDef* d) { EXPECT_EQ(d->foliageDebris, 2u); }},
    {"addeweap_hardpoint_and_id", {"addeweap HP_GUN 102600", "addeweap HP_TWO 102601"},
     [](const ItemDef* d) {
         EXPECT_STREQ(d->eweapPoint[0], "HP_GUN");
         EXPECT_EQ(d->eweapItem[1], 2601);
     }},
    {"seconds_become_updates", {"destroy_timing 1 2 0.5", "basetime 3", "addtime 1"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->destroyTiming[0], 62);
         EXPECT_EQ(d->destroyTiming[2], 31);
         EXPECT_EQ(item_KindWord(d, 0), 186);
         EXPECT_EQ(item_KindWord(d, 1), 62);
     }},
    {"person_sounds_and_ai_names", {"SSAudio6 yell", "ammo_marker3 smoke", "launchups_rocket whoosh"},
     [](const ItemDef* d) {
         EXPECT_STREQ(d->personSound[12], "yell");
         EXPECT_STREQ(d->aiAmmo[1], "smoke");
         EXPECT_STREQ(d->aiLaunch[1], "whoosh");
     }},
    {"unknown_keyword_skips_only_its_line", {"hp 10", "frobnicate 3", "mana 7"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->hp, 10);
         EXPECT_EQ(d->mana, 7);
     }},
    {"huge_numbers_stay_in_range", {"id 99999999999", "scale 1e30", "open_rate 1e-30"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->id, INT32_MAX - 100000);
         EXPECT_EQ(d->scale, INT32_MAX);
     }},
};

INSTANTIATE_TEST_SUITE_P(Items, Keywords, ::testing::ValuesIn(kKeywordCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Block, unknown_keyword_is_written_to_the_error_log)
{
    errlog_Enable(1);
    read({"frobnicate 3"});
    errlog_Enable(0);
    std::ifstream log(dir.path / "_errlog.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("one.def(5): unknown keyword"), std::string::npos) << text.str();
}

TEST_F(World, scrambled_and_plain_files_read_alike)
{
    for (uint32_t seed : {0u, SWA_DEF_SEED}) {
        dir.write("items.def", dkitems_Build(testItems(), seed));
        ASSERT_EQ(items_Load("items.def", seed), 1);
        EXPECT_EQ(items_Count, static_cast<int32_t>(testItems().size())) << seed;
        EXPECT_EQ(items_FindById(2000), 3) << seed;
    }
}

TEST_F(World, nsi_files_come_first_when_loose_files_are_preferred)
{
    std::string nsi = "begin EXTRA\nid 109000\ntype vehicle\nend\n";
    dir.write("extra.nsi", std::vector<uint8_t>(nsi.begin(), nsi.end()));
    items_Load("items.def", 0);
    EXPECT_EQ(items_FindById(9000), 0);
    uint32_t before = file_SetLooseFirst(1);
    items_Load("items.def", 0);
    file_SetLooseFirst(before);
    EXPECT_EQ(items_FindById(9000), 0); // the first record of all: index 0
    EXPECT_EQ(items_Table[0].id, 9000);
    EXPECT_EQ(items_Count, static_cast<int32_t>(testItems().size()) + 1);
    EXPECT_EQ(items_FindById(2000), 4);
}

TEST_F(World, lookups_by_id_and_name)
{
    EXPECT_EQ(items_FindById(3000), 4);
    EXPECT_EQ(items_FindById(77777), 0);
    EXPECT_EQ(items_FindByName("building"), 4);
    EXPECT_EQ(items_FindByName("nothing"), -1);
}

TEST_F(World, lines_outside_blocks_are_ignored)
{
    dir.write("outside.def", dkdef_Build(dkdef_Lines({"end", "hp 5", "begin A", "id 100007", "end", "id 100009"}), 0));
    items_Load("outside.def", 0);
    ASSERT_EQ(items_Count, 1);
    EXPECT_EQ(items_Table[0].id, 7);
}

TEST_F(World, table_grows_past_its_first_capacity)
{
    std::vector<DkItem> many;
    for (int i = 0; i < 1020; ++i)
        many.push_back({"I" + std::to_string(i), {"id " + std::to_string(100000 + i)}});
    dir.write("many.def", dkitems_Build(many, 0));
    items_Load("many.def", 0);
    EXPECT_EQ(items_Count, 1020);
    EXPECT_EQ(items_Capacity, 1050);
    EXPECT_EQ(items_FindById(1019), 1019);
}

TEST_F(World, display_names_come_from_the_string_table_and_are_cut)
{
    std::vector<DkStrGroup> groups = {
        {"Item Names", {{"STR_ITM2000", "Jeep"}, {"STR_ITM3000", std::string(50, 'B')}}}};
    std::vector<uint8_t> bytes = dkstr_Build(groups);
    ASSERT_EQ(text_CheckTable(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    items_LoadNames(reinterpret_cast<const TextTable*>(bytes.data()));
    EXPECT_STREQ(items_Get(3)->name, "Jeep");
    EXPECT_EQ(std::strlen(items_Get(4)->name), 31u);
    EXPECT_STREQ(items_Get(1)->name, "PERSON");
}

TEST_F(World, binding_an_object_copies_from_its_item)
{
    dcb o{};
    EXPECT_EQ(items_BindObject(&o), -1);
    o.item = static_cast<uint32_t>(items_Count);
    EXPECT_EQ(items_BindObject(&o), -1);
    o.item = 3;
    ASSERT_EQ(items_BindObject(&o), 0);
    EXPECT_EQ(o.itemDef, items_Get(3));
    EXPECT_EQ(o.hp, 200);
    EXPECT_EQ(o.isNew, 1);
    EXPECT_EQ(o.update, items_Get(3)->update);
}

TEST_F(World, door_table_hands_out_38400_entries)
{
    for (int i = 0; i < DOOR_TABLE_SIZE; ++i)
        ASSERT_EQ(items_AllocDoorSlot(), i);
    EXPECT_EQ(items_AllocDoorSlot(), -1);
    world_Reset();
    EXPECT_EQ(items_AllocDoorSlot(), 0);
}

TEST_F(World, enabling_an_illegal_index_is_harmless)
{
    dcb_EnableItemType(-1);
    dcb_EnableItemType(items_Count);
    dcb_EnableExtraItems();
    EXPECT_EQ(items_Extra[0], 0);
}

} // namespace
