// An "items.def" typed by hand, CR LF line by line, with a line of each kind
// of keyword: the reader must give exactly the values the format fixes, and
// the datakit writer must give the same bytes for the same content.
#include "testsupport/mission.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace worldtest;

namespace {

// Written as the writer lays a file out: a remark line, blocks with their
// lines indented by two blanks, every line ended by CR LF.
const char kHandText[] = "; item types\r\n"
                         "begin TANK\r\n"
                         "  id 101234\r\n"
                         "  sid TK1\r\n"
                         "  TYPE vehicle\r\n"
                         "  attrib: Aidata fo bogus S&D noshadow Parent\r\n"
                         "  graphic tank01\r\n"
                         "  husk tank01xa\r\n"
                         "  destroy_timing 1 0.5 2\r\n"
                         "  rotor_parts 1 -2 3 4\r\n"
                         "  aux_parts 5 6 -7 8\r\n"
                         "  husk_swap_at 75\r\n"
                         "  scale 1.5\r\n"
                         "  armor 50 20\r\n"
                         "  Hp 300\r\n"
                         "  mana 7\r\n"
                         "  score 250\r\n"
                         "  heatsig 40\r\n"
                         "  radarsig 21\r\n"
                         "  reverb 3\r\n"
                         "  music 2\r\n"
                         "  unit_type 5\r\n"
                         "  shadow shad01 1.5 2 3 4\r\n"
                         "  deathfx fire smoke 25\r\n"
                         "  soundloop engine1\r\n"
                         "  soundloop engine2\r\n"
                         "  addeweap HP_GUN 102600\r\n"
                         "  render_function veh0\r\n"
                         "  ai_function cveh\r\n"
                         "  move_function mveh\r\n"
                         "  foliagedebris palmdeb\r\n"
                         "  particlefx spark glow\r\n"
                         "  SSAudio3 shout\r\n"
                         "  ammo_easyrocket rk1\r\n"
                         "  launchups_marker3 lm3\r\n"
                         "  max_engagement_dist 99\r\n"
                         "end\r\n"
                         "begin HOUSE\r\n"
                         "  id 103500\r\n"
                         "  type building\r\n"
                         "  num_doors 40\r\n"
                         "  first_door 0\r\n"
                         "  door_type 0 1 1\r\n"
                         "  door_dir 1\r\n"
                         "  open_rate 2\r\n"
                         "  max_angle 90\r\n"
                         "end\r\n"
                         "begin GRUNT\r\n"
                         "  id 101500\r\n"
                         "  type person\r\n"
                         "  phrase_set 7\r\n"
                         "  deathtime 0\r\n"
                         "  clipsize 30\r\n"
                         "  husk_swap_at_sec 2\r\n"
                         "  husk_swap_at 75\r\n"
                         "  armor 50\r\n"
                         "end\r\n"
                         "begin MEDKIT\r\n"
                         "  id 104400\r\n"
                         "  type powerup\r\n"
                         "  powerupdef medkit\r\n"
                         "end\r\n"
                         "begin CLOCK\r\n"
                         "  id 104401\r\n"
                         "  basetime 2\r\n"
                         "  addtime 0.5\r\n"
                         "end\r\n";

std::vector<DkItem> handItems()
{
    return {
        {"TANK",
         {"id 101234",
          "sid TK1",
          "TYPE vehicle",
          "attrib: Aidata fo bogus S&D noshadow Parent",
          "graphic tank01",
          "husk tank01xa",
          "destroy_timing 1 0.5 2",
          "rotor_parts 1 -2 3 4",
          "aux_parts 5 6 -7 8",
          "husk_swap_at 75",
          "scale 1.5",
          "armor 50 20",
          "Hp 300",
          "mana 7",
          "score 250",
          "heatsig 40",
          "radarsig 21",
          "reverb 3",
          "music 2",
          "unit_type 5",
          "shadow shad01 1.5 2 3 4",
          "deathfx fire smoke 25",
          "soundloop engine1",
          "soundloop engine2",
          "addeweap HP_GUN 102600",
          "render_function veh0",
          "ai_function cveh",
          "move_function mveh",
          "foliagedebris palmdeb",
          "particlefx spark glow",
          "SSAudio3 shout",
          "ammo_easyrocket rk1",
          "launchups_marker3 lm3",
          "max_engagement_dist 99"}},
        {"HOUSE",
         {"id 103500", "type building", "num_doors 40", "first_door 0", "door_type 0 1 1", "door_dir 1", "open_rate 2",
          "max_angle 90"}},
        {"GRUNT",
         {"id 101500", "type person", "phrase_set 7", "deathtime 0", "clipsize 30", "husk_swap_at_sec 2",
          "husk_swap_at 75", "armor 50"}},
        {"MEDKIT", {"id 104400", "type powerup", "powerupdef medkit"}},
        {"CLOCK", {"id 104401", "basetime 2", "addtime 0.5"}},
    };
}

struct ItemsDefBytes : World {
    void SetUp() override
    {
        World::SetUp();
        dir.write("hand.def", std::string(kHandText));
        ASSERT_EQ(items_Load("hand.def", 0), 1);
    }
    const ItemDef* item(const char* name) { return items_Get(items_FindByName(name)); }
};

TEST_F(ItemsDefBytes, blocks_become_records_in_file_order)
{
    ASSERT_EQ(items_Count, 5);
    EXPECT_STREQ(items_Table[0].name, "TANK");
    EXPECT_STREQ(items_Table[4].name, "CLOCK");
    EXPECT_EQ(items_FindById(1234), 0); // index 0: the first record is never an object's
    EXPECT_EQ(items_FindById(3500), 1);
}

TEST_F(ItemsDefBytes, each_keyword_stores_its_field)
{
    const ItemDef* t = item("TANK");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, 1234);
    EXPECT_STREQ(t->sid, "TK1");
    EXPECT_EQ(t->type, ITEM_VEHICLE);
    EXPECT_EQ(t->attrib, 0x4u | 0x8u | 0x1000u | 0x400000u);
    EXPECT_EQ(t->parent, 1);
    EXPECT_STREQ(t->graphic, "tank01");
    EXPECT_STREQ(t->husk, "tank01xa");
    EXPECT_EQ(t->destroyTiming[0], 62);
    EXPECT_EQ(t->destroyTiming[1], 31);
    EXPECT_EQ(t->destroyTiming[2], 124);
    const uint8_t kind[8] = {1, 0xFE, 0xF9, 8, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(t->kind, kind, 8), 0);
    EXPECT_FLOAT_EQ(t->huskSwap, 0.75f);
    EXPECT_EQ(t->scale, 98304);
    EXPECT_EQ(t->armour1, 50);
    EXPECT_EQ(t->armour2, 20);
    EXPECT_EQ(t->hp, 300);
    EXPECT_EQ(t->mana, 7);
    EXPECT_EQ(t->score, 250);
    EXPECT_EQ(t->heatSig, 40);
    EXPECT_EQ(t->radarSig, 21);
    EXPECT_EQ(t->reverb, 3);
    EXPECT_EQ(t->music, 2);
    EXPECT_EQ(t->unitType, 5);
    EXPECT_STREQ(t->shadowTex, "shad01");
    EXPECT_FLOAT_EQ(t->shadow[0], 1.5f);
    EXPECT_FLOAT_EQ(t->shadow[3], 4.0f);
    EXPECT_EQ(t->deathFx[0].used, 1);
    EXPECT_STREQ(t->deathFx[0].name, "fire");
    EXPECT_STREQ(t->deathFx[0].name2, "smoke");
    EXPECT_FLOAT_EQ(t->deathFx[0].fraction, 0.25f);
    EXPECT_EQ(t->deathFx[1].used, 0);
    EXPECT_STREQ(t->loopSound[0], "engine1");
    EXPECT_STREQ(t->loopSound[1], "engine2");
    EXPECT_STREQ(t->eweapPoint[0], "HP_GUN");
    EXPECT_EQ(t->eweapItem[0], 2600);
    EXPECT_EQ(std::memcmp(t->poseCode, "veh0", 4), 0);
    EXPECT_STREQ(t->classTag, "cveh");
    EXPECT_STREQ(t->funcName, "mveh");
    EXPECT_STREQ(items_FoliageDebrisEffect(t), "Effect_pover_palm");
    EXPECT_STREQ(t->particleFx, "spark");
    EXPECT_STREQ(t->particleFx2, "glow");
    EXPECT_STREQ(t->personSound[9], "shout");
    EXPECT_STREQ(t->aiAmmo[2], "rk1");
    EXPECT_STREQ(t->aiLaunch[2], "lm3");
}

TEST_F(ItemsDefBytes, kind_blocks_hold_door_person_powerup_and_timer_words)
{
    const ItemDef* h = item("HOUSE");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->type, ITEM_BUILDING);
    EXPECT_EQ(h->kind[0], 30);
    EXPECT_EQ(h->kind[1], 0);
    EXPECT_EQ(h->attrib, ATTR_DOOR);
    EXPECT_EQ(item_DoorTypeMask(h), 0xCu);
    EXPECT_EQ(item_DoorDirMask(h), 0x2u);
    EXPECT_EQ(item_OpenRate(h), 65536 / 124);
    EXPECT_EQ(item_MaxAngle(h), 1073741823u);

    const ItemDef* g = item("GRUNT");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type, ITEM_PERSON);
    EXPECT_EQ(item_KindWord(g, 0), 7);
    EXPECT_EQ(item_KindWord(g, 1), 558);
    EXPECT_EQ(item_KindWord(g, 2), 30);
    EXPECT_FLOAT_EQ(g->huskSwapTime, 124.0f);
    EXPECT_FLOAT_EQ(g->huskSwap, 4650.0f);
    EXPECT_EQ(g->armour1, 50);
    EXPECT_EQ(g->armour2, 50);

    const ItemDef* m = item("MEDKIT");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, ITEM_OBJECT);
    EXPECT_EQ(m->attrib, ATTR_POWERUP);
    EXPECT_STREQ(reinterpret_cast<const char*>(m->kind), "medkit");

    const ItemDef* c = item("CLOCK");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, ITEM_NONE);
    EXPECT_EQ(item_KindWord(c, 0), 124);
    EXPECT_EQ(item_KindWord(c, 1), 31);
}

TEST_F(ItemsDefBytes, writer_gives_the_hand_made_bytes)
{
    EXPECT_EQ(dkitems_Text(handItems()), std::string(kHandText));
    std::vector<uint8_t> plain = dkitems_Build(handItems(), 0);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), std::string(kHandText));
}

} // namespace

namespace {

// The sample data set's item file uses only keywords the reader knows: an
// unknown one would end the reading of the file.
TEST_F(World, sample_items_use_only_known_keywords)
{
    dir.write("sample.def", dkitems_Build(dkitems_Sample(), 0));
    std::vector<uint8_t> before = dir.read("_errlog.txt");
    ASSERT_EQ(items_Load("sample.def", 0), 1);
    std::vector<uint8_t> after = dir.read("_errlog.txt");
    std::string added(after.begin() + static_cast<std::ptrdiff_t>(std::min(before.size(), after.size())), after.end());
    EXPECT_EQ(added.find("sample.def"), std::string::npos) << added;
    EXPECT_EQ(items_Count, static_cast<int32_t>(dkitems_Sample().size()));
}

} // namespace
