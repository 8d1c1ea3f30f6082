#include "testsupport/mission.h"

#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/text.h"
#include "terrain_fx/effects/debris.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/strtab.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace worldtest;

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
}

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
    {"husk_swap_as_time",
     {"husk_swap_at_sec 2", "husk_swap_at 75"},
     [](const ItemDef* d) {
         EXPECT_FLOAT_EQ(d->huskSwapTime, 124.0f);
         EXPECT_FLOAT_EQ(d->huskSwap, 4650.0f);
     }},
    {"num_doors_kept_to_30", {"num_doors 40"}, [](const ItemDef* d) { EXPECT_EQ(d->kind[0], 30); }},
    {"negative_num_doors_stores_0",
     {"num_doors -4"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->kind[0], 0);
         EXPECT_TRUE(d->attrib & ATTR_DOOR);
     }},
    {"first_door_0_stores_0", {"first_door 0"}, [](const ItemDef* d) { EXPECT_EQ(d->kind[1], 0); }},
    {"door_type_words_set_bits_from_1",
     {"door_type 0 1 1"},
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
    {"armor_one_value_in_both",
     {"armor 50"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->armour1, 50);
         EXPECT_EQ(d->armour2, 50);
     }},
    {"armor_two_values",
     {"armor 50 20"},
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
         EXPECT_EQ(std::string(d->sid, sizeof d->sid), "ABCDEFGH"); // the short id keeps all 8
         EXPECT_STREQ(d->classTag, "organic");
     }},
    {"attrib_words_any_case",
     {"attrib: aidata SPAWNPOINT bogus Easy"},
     [](const ItemDef* d) { EXPECT_EQ(d->attrib, ATTR_AIDATA | ATTR_SPAWNPOINT | ATTR_EASY); }},
    {"attrib_door_gives_one_door_and_parent_a_byte",
     {"attrib: Door Parent"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->kind[0], 1);
         EXPECT_EQ(d->parent, 1);
         EXPECT_EQ(d->attrib, ATTR_DOOR);
     }},
    {"type_words", {"type foliage"}, [](const ItemDef* d) { EXPECT_EQ(d->type, ITEM_DECORATION); }},
    {"unknown_type_leaves_it", {"type spaceship"}, [](const ItemDef* d) { EXPECT_EQ(d->type, 0u); }},
    {"foliage_debris_kind",
     {"foliagedebris palmdeb"},
     [](const ItemDef* d) { EXPECT_STREQ(items_FoliageDebrisEffect(d), "Effect_pover_palm"); }},
    {"foliage_debris_last_kind",
     {"foliagedebris MRSHDEB"},
     [](const ItemDef* d) { EXPECT_STREQ(items_FoliageDebrisEffect(d), "Effect_pover_mrsh"); }},
    {"addeweap_hardpoint_and_id",
     {"addeweap HP_GUN 102600", "addeweap HP_TWO 102601"},
     [](const ItemDef* d) {
         EXPECT_STREQ(d->eweapPoint[0], "HP_GUN");
         EXPECT_EQ(d->eweapItem[1], 2601);
     }},
    {"seconds_become_updates",
     {"destroy_timing 1 2 0.5", "basetime 3", "addtime 1"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->destroyTiming[0], 62);
         EXPECT_EQ(d->destroyTiming[2], 31);
         EXPECT_EQ(item_KindWord(d, 0), 186);
         EXPECT_EQ(item_KindWord(d, 1), 62);
     }},
    {"person_sounds_and_ai_names",
     {"SSAudio6 yell", "ammo_marker3 smoke", "launchups_rocket whoosh"},
     [](const ItemDef* d) {
         EXPECT_STREQ(d->personSound[12], "yell");
         EXPECT_STREQ(d->aiAmmo[1], "smoke");
         EXPECT_STREQ(d->aiLaunch[1], "whoosh");
     }},
    {"unknown_keyword_skips_only_its_line",
     {"hp 10", "frobnicate 3", "mana 7"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->hp, 10);
         EXPECT_EQ(d->mana, 7);
     }},
    {"default_aip_sets_aidata_only",
     {"default_aip soldier.aip"},
     [](const ItemDef* d) { EXPECT_EQ(d->attrib, ATTR_AIDATA); }},
    {"unit_type_byte", {"unit_type 7"}, [](const ItemDef* d) { EXPECT_EQ(d->unitType, 7); }},
    {"rotor_parts_fill_bytes_0_1_4_5",
     {"rotor_parts 1 2 -3 4"},
     [](const ItemDef* d) {
         const uint8_t want[8] = {1, 2, 0, 0, 0xFD, 4, 0, 0};
         EXPECT_EQ(std::memcmp(d->kind, want, 8), 0);
     }},
    {"aux_parts_fill_bytes_6_7_2_3",
     {"aux_parts 5 6 7 8"},
     [](const ItemDef* d) {
         const uint8_t want[8] = {0, 0, 7, 8, 0, 0, 5, 6};
         EXPECT_EQ(std::memcmp(d->kind, want, 8), 0);
     }},
    {"husk_sub_parts_count", {"husk_sub_parts 5"}, [](const ItemDef* d) { EXPECT_EQ(d->huskParts, 5); }},
    {"husk_sub_part_types_by_number",
     {"husk_sub_part_types 2_WHEEL nounderscore 17_WHEEL 0_WHEEL 3_NOSUCH"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->huskPartTypes[1], debris_FindPartType("WHEEL"));
         EXPECT_NE(d->huskPartTypes[1], 0);
         EXPECT_EQ(d->huskPartTypes[2], 0); // unknown names take row 0
         EXPECT_EQ(d->huskPartTypes[0], 0);
         EXPECT_EQ(d->huskPartTypes[15], 0);
     }},
    {"shadow_texture_and_four_values",
     {"shadow shd01 8.5 4 -1 0.25"},
     [](const ItemDef* d) {
         EXPECT_STREQ(d->shadowTex, "shd01");
         EXPECT_FLOAT_EQ(d->shadow[0], 8.5f);
         EXPECT_FLOAT_EQ(d->shadow[1], 4.0f);
         EXPECT_FLOAT_EQ(d->shadow[2], -1.0f);
         EXPECT_FLOAT_EQ(d->shadow[3], 0.25f);
     }},
    {"render_function_is_a_four_character_code",
     {"render_function org0"},
     [](const ItemDef* d) { EXPECT_EQ(std::memcmp(d->poseCode, "org0", 4), 0); }},
    {"powerupdef_names_the_kind_and_sets_powerup",
     {"powerupdef PUP_HEALTH_LARGE_ONE"},
     [](const ItemDef* d) {
         EXPECT_STREQ(reinterpret_cast<const char*>(d->kind), "PUP_HEALTH_LARGE_ON");
         EXPECT_EQ(d->attrib, ATTR_POWERUP);
     }},
    {"scale_is_fixed_point", {"scale 1.5"}, [](const ItemDef* d) { EXPECT_EQ(d->scale, 98304); }},
    {"person_kind_words",
     {"phrase_set 4", "clipsize 30"},
     [](const ItemDef* d) {
         EXPECT_EQ(item_KindWord(d, 0), 4);
         EXPECT_EQ(item_KindWord(d, 2), 30);
     }},
    {"sixteen_bit_values",
     {"hp 30000", "score 25", "mana 40", "reverb 3", "music -2", "heatsig 60", "radarsig 15"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->hp, 30000);
         EXPECT_EQ(d->score, 25);
         EXPECT_EQ(d->mana, 40);
         EXPECT_EQ(d->reverb, 3);
         EXPECT_EQ(d->music, -2);
         EXPECT_EQ(d->heatSig, 60);
         EXPECT_EQ(d->radarSig, 15);
     }},
    {"eighth_soundloop_ignored",
     {"soundloop l1", "soundloop l2", "soundloop l3", "soundloop l4", "soundloop l5", "soundloop l6", "soundloop l7",
      "soundloop l8"},
     [](const ItemDef* d) {
         EXPECT_STREQ(d->loopSound[0], "l1");
         EXPECT_STREQ(d->loopSound[6], "l7");
     }},
    {"fifth_addeweap_ignored",
     {"addeweap H1 102601", "addeweap H2 102602", "addeweap H3 102603", "addeweap H4 102604", "addeweap H5 102605"},
     [](const ItemDef* d) {
         EXPECT_STREQ(d->eweapPoint[3], "H4");
         EXPECT_EQ(d->eweapItem[3], 2604);
         for (const auto& point : d->eweapPoint)
             EXPECT_STRNE(point, "H5");
     }},
    {"particlefx_takes_two_names",
     {"particlefx Effect_Fire01 Effect_Smoke01"},
     [](const ItemDef* d) {
         EXPECT_STREQ(d->particleFx, "Effect_Fire01");
         EXPECT_STREQ(d->particleFx2, "Effect_Smoke01");
     }},
    {"deathfx_fills_one_entry",
     {"deathfx Effect_Burn Effect_Smoke 25"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->deathFx[0].used, 1);
         EXPECT_STREQ(d->deathFx[0].name, "Effect_Burn");
         EXPECT_STREQ(d->deathFx[0].name2, "Effect_Smoke");
         EXPECT_FLOAT_EQ(d->deathFx[0].fraction, 0.25f);
         EXPECT_EQ(d->deathFx[1].used, 0);
     }},
    {"ignored_keywords_keep_the_block",
     {"random_size 3", "max_attack_dist 10", "max_engagement_dist 20", "min_engagement_dist 1", "fire_timer 2", "hp 9"},
     [](const ItemDef* d) { EXPECT_EQ(d->hp, 9); }},
    {"foliage_debris_unknown_kind_stores_nothing",
     {"foliagedebris oakdeb"},
     [](const ItemDef* d) { EXPECT_EQ(items_FoliageDebrisEffect(d), nullptr); }},
    {"keywords_in_any_case",
     {"HP 12", "Type Vehicle", "ATTRIB: good"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->hp, 12);
         EXPECT_EQ(d->type, ITEM_VEHICLE);
         EXPECT_EQ(d->attrib, ATTR_GOOD);
     }},
    {"missing_values_read_as_empty_words",
     {"hp", "graphic", "armor"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->hp, 0);
         EXPECT_STREQ(d->graphic, "");
         EXPECT_EQ(d->armour2, 0);
     }},
    {"huge_numbers_stay_in_range",
     {"id 99999999999", "scale 1e30", "open_rate 1e-30"},
     [](const ItemDef* d) {
         EXPECT_EQ(d->id, INT32_MAX - 100000);
         EXPECT_EQ(d->scale, INT32_MAX);
     }},
};

INSTANTIATE_TEST_SUITE_P(Items, Keywords, ::testing::ValuesIn(kKeywordCases),
                         [](const auto& info) { return std::string(info.param.what); });

struct AttribCase {
    const char* word;
    uint32_t bit;
};

class AttribWords : public Block, public ::testing::WithParamInterface<AttribCase> {};

TEST_P(AttribWords, set_their_bit_in_any_case)
{
    for (const std::string& word : {std::string(GetParam().word), upper(GetParam().word)}) {
        const ItemDef* d = read({"attrib: " + word});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->attrib, GetParam().bit) << word;
    }
}

const AttribCase kAttribCases[] = {
    {"Good", 0x1},
    {"Evil", 0x2},
    {"Aidata", 0x4},
    {"fo", 0x8},
    {"Movecb", 0x10},
    {"Powerup", 0x20},
    {"Flesh", 0x40},
    {"NoAK", 0x80},
    {"NoTool", 0x100},
    {"Snap", 0x200},
    {"PFoil", 0x400},
    {"Train", 0x800},
    {"S&D", 0x1000},
    {"NoCTool", 0x2000},
    {"4Team", 0x4000},
    {"EWeap", 0x8000},
    {"PlayerControl", 0x10000},
    {"Door", 0x20000},
    {"NoTarget", 0x40000},
    {"Landable", 0x80000},
    {"Reflect", 0x100000},
    {"Missile", 0x200000},
    {"NoShadow", 0x400000},
    {"Tire", 0x800000},
    {"Easy", 0x1000000},
    {"Armory", 0x2000000},
    {"LeaveCorpse", 0x4000000},
    {"NoDismember", 0x8000000},
    {"SpawnPoint", 0x10000000},
};

INSTANTIATE_TEST_SUITE_P(Items, AttribWords, ::testing::ValuesIn(kAttribCases), [](const auto& info) {
    std::string name = info.param.word;
    for (char& c : name)
        if (c == '&')
            c = '_';
    return name;
});

// Every text keyword but the short id: the second word, cut to the field and terminated.
struct TextKeywordCase {
    const char* keyword;
    size_t size;
    std::function<const char*(const ItemDef*)> field;
};

class TextKeywords : public Block, public ::testing::WithParamInterface<TextKeywordCase> {};

TEST_P(TextKeywords, copy_the_word_cut_to_the_field)
{
    const std::string word = "W123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (size_t length : {size_t(3), GetParam().size - 1, GetParam().size, word.size()}) {
        const ItemDef* d = read({std::string(GetParam().keyword) + " " + word.substr(0, length)});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::string(GetParam().field(d)), word.substr(0, std::min(length, GetParam().size - 1))) << length;
    }
}

// The short id holds 8 characters, terminated only when shorter.
TEST_F(Block, the_short_id_keeps_eight_characters)
{
    const struct {
        const char* word;
        const char* want; // 8 bytes as stored
    } rows[] = {
        {"TK1", "TK1\0\0\0\0\0"}, {"ABCDEFG", "ABCDEFG\0"}, {"ABCDEFGH", "ABCDEFGH"}, {"ABCDEFGHIJ", "ABCDEFGH"}};
    for (const auto& row : rows) {
        const ItemDef* d = read({std::string("sid ") + row.word});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::string(d->sid, sizeof d->sid), std::string(row.want, 8)) << row.word;
    }
}

#define TEXT_ROW(keyword, field)                                                                                       \
    TextKeywordCase                                                                                                    \
    {                                                                                                                  \
        keyword, sizeof(ItemDef::field), [](const ItemDef* d) { return d->field; }                                     \
    }
const TextKeywordCase kTextKeywordCases[] = {
    TEXT_ROW("graphic", graphic),
    TEXT_ROW("textid", textId),
    TEXT_ROW("husk", husk),
    TEXT_ROW("ups_pfx", launchFx),
    TEXT_ROW("shadow", shadowTex),
    TEXT_ROW("huskshadow", huskShadow),
    TEXT_ROW("anim_def", animDef),
    TEXT_ROW("virtualdisplay", virtualDisplay),
    TEXT_ROW("ai_function", classTag),
    TEXT_ROW("move_function", funcName),
    TEXT_ROW("input_function", inputName),
    TEXT_ROW("interrupt_sound_id", interruptSound),
    TEXT_ROW("interrupt_sound_id2", interruptSound2),
    TEXT_ROW("particlefx", particleFx),
    TEXT_ROW("particledeath", particleDeath),
    TEXT_ROW("particlefinale", particleFinale),
    TEXT_ROW("particlefire", particleFire),
    TEXT_ROW("particleother", particleOther),
    TEXT_ROW("particlespawn", particleSpawn),
    TEXT_ROW("sounddeath", soundDeath),
    TEXT_ROW("primary_weapon", primaryWeapon),
    TEXT_ROW("soundloop", loopSound[0]),
    TEXT_ROW("addeweap", eweapPoint[0]),
    TEXT_ROW("deathfx", deathFx[0].name),
    TEXT_ROW("ammo_closeattack", aiAmmo[0]),
    TEXT_ROW("ammo_marker3", aiAmmo[1]),
    TEXT_ROW("ammo_easyrocket", aiAmmo[2]),
    TEXT_ROW("ammo_advancedrocket", aiAmmo[3]),
    TEXT_ROW("launchups_closeattack", aiLaunch[0]),
    TEXT_ROW("launchups_rocket", aiLaunch[1]),
    TEXT_ROW("launchups_marker3", aiLaunch[2]),
    TEXT_ROW("SSFallDead", personSound[0]),
    TEXT_ROW("SSFallAlive", personSound[1]),
    TEXT_ROW("SSLFootGND", personSound[2]),
    TEXT_ROW("SSRFootGND", personSound[3]),
    TEXT_ROW("SSLFootOBJ", personSound[4]),
    TEXT_ROW("SSRFootOBJ", personSound[5]),
    TEXT_ROW("SSFootWater", personSound[6]),
    TEXT_ROW("SSAudio1", personSound[7]),
    TEXT_ROW("SSAudio2", personSound[8]),
    TEXT_ROW("SSAudio3", personSound[9]),
    TEXT_ROW("SSAudio4", personSound[10]),
    TEXT_ROW("SSAudio5", personSound[11]),
    TEXT_ROW("SSAudio6", personSound[12]),
};
#undef TEXT_ROW

INSTANTIATE_TEST_SUITE_P(Items, TextKeywords, ::testing::ValuesIn(kTextKeywordCases),
                         [](const auto& info) { return std::string(info.param.keyword); });

TEST_F(Block, begin_keeps_30_characters_of_the_name)
{
    dir.write("one.def", dkitems_Build({{std::string(40, 'N'), {}}, {"", {"hp 3"}}}, 0));
    items_Load("one.def", 0);
    ASSERT_EQ(items_Count, 2);
    EXPECT_EQ(std::string(items_Get(0)->name), std::string(30, 'N'));
    EXPECT_STREQ(items_Get(1)->name, "");
    EXPECT_EQ(items_Get(1)->hp, 3);
}

TEST_F(Block, unknown_keyword_is_written_to_the_error_log)
{
    errlog_Enable(1);
    read({"frobnicate 3"});
    errlog_Enable(0);
    std::ifstream log(dir.path / "_errlog.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("one.def(5): frobnicate"), std::string::npos) << text.str();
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

// What start-up says of a bad "items.def": each fault its own line, and the game goes on.
struct ItemsFault {
    const char* what;
    std::function<void(const TempDir&)> make; // writes the file, or nothing for a missing one
    const char* said;
    int32_t items; // records read
};

class ItemsFileFault : public World, public ::testing::WithParamInterface<ItemsFault> {};

TEST_P(ItemsFileFault, is_told_on_the_error_stream_and_start_up_goes_on)
{
    std::filesystem::remove(dir.path / "items.def");
    GetParam().make(dir);
    testing::internal::CaptureStderr();
    EXPECT_EQ(items_Load("items.def", 0), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
    EXPECT_EQ(items_Count, GetParam().items);
}

const ItemsFault kItemsFaults[] = {
    {"missing", [](const TempDir&) {}, "items_Load(): items.def not found: the game has no item types", 0},
    {"no_item_in_it",
     [](const TempDir& d) {
         d.write("items.def", dkdef_Build(dkdef_Lines({"id 100007", "hp 5"}), 0));
     },
     "items_Load(): items.def is damaged: it holds no item type", 0},
    {"scrambled_under_another_seed",
     [](const TempDir& d) {
         d.write("items.def", dkitems_Build({{"A", {"id 100007"}}}, 0x1234567u));
     },
     "items_Load(): items.def is damaged: it holds no item type", 0},
    {"lines_not_understood",
     [](const TempDir& d) {
         d.write("items.def", dkitems_Build({{"A", {"id 100007", "frobnicate 1", "hp 5", "wibble"}}}, 0));
     },
     "items_Load(): items.def is damaged: 2 lines not understood, the first at line 4 (\"frobnicate\")", 1},
};

INSTANTIATE_TEST_SUITE_P(Start, ItemsFileFault, ::testing::ValuesIn(kItemsFaults),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(World, a_bad_items_file_is_told_in_the_error_log_too)
{
    std::filesystem::remove(dir.path / "items.def");
    errlog_Enable(1);
    testing::internal::CaptureStderr();
    items_Load("items.def", 0);
    testing::internal::GetCapturedStderr();
    errlog_Enable(0);
    std::stringstream text;
    text << std::ifstream(dir.path / "_errlog.txt").rdbuf();
    EXPECT_NE(text.str().find("items_Load(): items.def not found"), std::string::npos) << text.str();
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
    std::vector<DkStrGroup> groups = {{"Item Names", {{"STR_ITM2000", "Jeep"}, {"STR_ITM3000", std::string(50, 'B')}}}};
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

TEST(HelicopterName, talvek_and_talvek2_match_without_case)
{
    EXPECT_EQ(items_IsHelicopterName("TALVEK"), 1);
    EXPECT_EQ(items_IsHelicopterName("Talvek2"), 1);
    EXPECT_EQ(items_IsHelicopterName("talvek3"), 0);
    EXPECT_EQ(items_IsHelicopterName("talve"), 0);
    EXPECT_EQ(items_IsHelicopterName(nullptr), 0);
}

} // namespace
