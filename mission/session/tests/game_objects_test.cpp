// The mission-start passes over the pools: item bindings, display names and
// map-marker kinds, building zones, settling, snap points, train links and
// looping effects, on objects placed straight into their pool slots.
#include "ai/heli/farp.h"
#include "mission/session/game_objects.h"

#include "world/anim/animmap.h"

#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gamerun.h"
#include "foundation/platform/standin.h"
#include "foundation/text/text.h"
#include "mission/session/game.h"
#include "render/models/model.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partmgr.h"
#include "testsupport/mission.h"
#include "testsupport/models.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/strtab.h"

#include <cstring>
#include <string>

namespace {

// Runs the mission-start passes on hand-placed objects and compares the results with values worked
// out by hand. The GamePasses fixture writes item definitions, texts and small models to files and
// loads the definitions and texts into the game's globals; put() then fills pool slots with
// objects of those items. A test places its objects, calls one pass such as game_SettleObjects(),
// and reads the outcome from the same slots or from a table such as game_ZoneFlags. Simulation
// ownership and the zone flags are global too, so SetUp() and TearDown() restore them between
// tests. put() takes whole units while stored positions are 16.16 fixed point, hence the factor U.
constexpr int32_t U = 65536;

// The ids in the definition text are 100000 above the ids the tests use: "id 103501" is the
// building placed with put(2, 1, 3501).
std::vector<DkItem> passItems()
{
    std::vector<DkItem> items = worldtest::testItems();
    items.push_back({"SNDB", {"id 103500", "type building", "attrib: S&D", "graphic zones"}});
    items.push_back({"SNDV", {"id 102900", "type vehicle", "attrib: S&D"}});
    items.push_back({"OBJA", {"id 106026", "type object"}});
    items.push_back({"LONGNAME", {"id 106092", "type object"}});
    items.push_back({"ZONES", {"id 103501", "type building", "graphic zones"}});
    items.push_back({"MANYZONES", {"id 103502", "type building", "graphic manyzones"}});
    items.push_back({"PAD", {"id 103503", "type decoration", "graphic pad"}});
    items.push_back({"CART", {"id 102901", "type vehicle", "graphic pad"}});
    items.push_back({"SNAPPER", {"id 104200", "type object", "attrib: Snap"}});
    items.push_back({"CAR", {"id 102902", "type vehicle", "attrib: Train"}});
    // SMOKE matches two points of the smoky model, "smoke" and "SMOKE", while NOZZLE of the next
    // item matches none, which gives the effects test both its cases.
    items.push_back({"FIRE", {"id 102903", "type vehicle", "graphic smoky", "particlefx fire SMOKE"}});
    items.push_back({"NOPOINT", {"id 102904", "type vehicle", "graphic smoky", "particlefx fire NOZZLE"}});
    items.push_back({"PICKUP", {"id 102905", "type vehicle", "attrib: Powerup", "particlefx glow"}});
    items.push_back({"WALKER", {"id 101500", "type person", "hp 40", "mana 7", "anim_def walker"}});
    return items;
}

// A model whose collision pieces hold volumes of the given kinds, each
// volume's flag byte being its running number from 1.
Dk3diModel withVolumes(const std::vector<std::vector<uint32_t>>& pieces)
{
    // Volumes go into one flat list and a node keeps just its count, so they must be appended in
    // piece order for the counts to divide the list correctly.
    Dk3diModel m = testmodel_Triangle();
    uint32_t flag = 1;
    for (const std::vector<uint32_t>& kinds : pieces) {
        Dk3diCollisionNode n;
        n.volumes = int32_t(kinds.size());
        m.collision.nodes.push_back(n);
        for (uint32_t k : kinds) {
            Dk3diVolume v;
            v.kind = k;
            // The number advances for plain volumes too and does not restart at a new piece: {8,
            // 8}, {1}, {1, 8} get 1, 2, then 3, then 4, 5, so the three zones carry 1, 2 and 5.
            v.value = flag++;
            m.collision.volumes.push_back(v);
        }
    }
    return m;
}

class GamePasses : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        math_InitSinTable();
        // Empties the item table so that the definitions from passItems() are the ones in force;
        // the assertion stops a test whose items did not load.
        items_Free();
        dir.write("items.def", dkitems_Build(passItems(), 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        dir.write("game.bin",
                  dkstr_Build({{"Overlays",
                                {{"REVUDIZ71", "Red Target"},
                                 {"REVUDIZ72", "Blue Target"},
                                 {"REVUDIZ20", "Red Flag"},
                                 {"REVUDIZ23", "Objective A"},
                                 {"REVUDIZ69", "A name much longer than fifteen"}}}}));
        // The fixture owns this table and frees it in TearDown().
        game_TextTable = text_LoadTable("game.bin", TEXT_ID_STARTUP);
        ASSERT_NE(game_TextTable, nullptr);
        model_Init(0);
        // Piece 0: two zones; piece 1: none; piece 2: one zone after a plain volume.
        write("zones.3di", withVolumes({{8, 8}, {1}, {1, 8}}));
        // 20 zones in the first piece and one in the second make 21, more than the 16 handles a
        // building keeps.
        write("manyzones.3di", withVolumes({std::vector<uint32_t>(20, 8), {8}}));
        Dk3diModel pad = withVolumes({{8}});
        // One entry 4 units along x serves as the snap point. The pad also has a zone volume, so a
        // decoration that uses it shows that the item type, not the model alone, decides about
        // zones.
        pad.collision.entries = {{uint32_t(4 * U), 0, 0}};
        write("pad.3di", pad);
        Dk3diModel smoky = testmodel_Triangle();
        for (const char* name : {"smoke", "other", "SMOKE"}) {
            Dk3diPoint p;
            p.name = name;
            smoky.points.push_back(p);
        }
        write("smoky.3di", smoky);
        items_ResetPerMission();
        // The zone tests also expect zeros around the bytes they set, so bytes left by an earlier
        // test would make them fail.
        std::memset(game_ZoneFlags, 0, sizeof game_ZoneFlags);
        standin_Clear();
    }
    void TearDown() override
    {
        // Two tests switch to the client's role; without this reset the tests after them would run
        // as a client as well.
        net_OwnsSimulation = 1;
        // Item definitions point at models, so the items are reset while the model system is still
        // up.
        items_ResetPerMission();
        model_Shutdown();
        mem_FreeMem(game_TextTable);
        game_TextTable = nullptr;
        World::TearDown();
    }
    void write(const char* name, const Dk3diModel& m) { dir.write(name, dk3di_Build(m)); }
    // An object of the item in that pool slot, bound as the binding pass leaves it.
    dcb* put(int32_t pool, int32_t slot, int32_t id, int32_t x = 0, int32_t y = 0, int32_t z = 0)
    {
        // Whatever the slot held is overwritten. Slots below it may stay empty, and the pool's
        // count only grows to the highest slot used plus one: slots 1 and 3 alone give a count of
        // 4.
        dcb* o = &dcb_Pools.pool[pool][slot];
        *o = templ(id, x, y, z);
        dcb_EnableItemType(int32_t(o->item));
        // Read after the type is enabled, so the object gets the model its definition holds from
        // then on.
        o->model = o->itemDef ? o->itemDef->model : nullptr;
        if (dcb_Pools.count[pool] <= slot)
            dcb_Pools.count[pool] = slot + 1;
        return o;
    }
    static int32_t count(const char* name)
    {
        int32_t n = 0;
        for (uint32_t i = 0; i < standin_Count(); ++i)
            n += std::strcmp(standin_Get(i).name, name) == 0;
        return n;
    }
    static int32_t valueOf(const char* name)
    {
        for (uint32_t i = 0; i < standin_Count(); ++i)
            if (std::strcmp(standin_Get(i).name, name) == 0)
                return standin_Get(i).value;
        return -1;
    }
};

TEST_F(GamePasses, a_client_kills_a_dead_person_it_was_sent_once_and_clears_its_flags)
{
    dcb* man = put(0, 4, 1000);
    // Without a definition, the later check on itemDef proves that the pass looked it up from the
    // item type.
    man->itemDef = nullptr;
    man->flags = DCB_DEAD | DCB_HUSK;
    dcb* peer = put(0, 5, 1000);
    // A network player is the exception: its dead flag must outlast the pass.
    peer->flags = DCB_NETPLAYER | DCB_DEAD;
    net_OwnsSimulation = 0;
    game_BindItemTypes();
    EXPECT_EQ(man->hp, 0);
    EXPECT_EQ(man->flags & (DCB_DEAD | DCB_HUSK), 0u);
    EXPECT_EQ(man->itemDef, items_Get(items_FindById(1000)));
    EXPECT_EQ(peer->flags & DCB_DEAD, DCB_DEAD);
}

TEST_F(GamePasses, the_owner_binds_objects_to_their_definitions_and_kills_nobody)
{
    dcb* truck = put(1, 0, 2000);
    // A value unlike the definition's 200, so the check shows that binding sets hit points afresh.
    truck->hp = 1;
    dcb* walker = put(0, 0, 1500);
    walker->flags = DCB_DEAD;
    // Must come before the binding pass, which adds the person's animation map; the fixture does
    // not start this system, so the test also frees it.
    animmap_Init();
    game_BindItemTypes();
    EXPECT_EQ(truck->hp, 200);
    EXPECT_EQ(truck->isNew, 1);
    EXPECT_EQ(walker->mana, 7);
    EXPECT_EQ(walker->isNew, 1);
    EXPECT_NE(walker->hp, 0); // not killed
    // The person's animation map is read (here missing, so the fail-safe clip
    // stands in) and the person bound to it; the truck has none.
    EXPECT_EQ(animmap_MapCount(), 1);
    ASSERT_NE(walker->anim, nullptr);
    EXPECT_EQ(walker->anim->object, walker);
    EXPECT_EQ(truck->anim, nullptr);
    animmap_FreeAll();
    // The fixed item types come with the rearming pad.
    EXPECT_EQ(farp_PadItem(), items_FindById(4356));
}

TEST_F(GamePasses, names_and_map_marker_kinds_follow_the_item)
{
    dcb* bldg = put(2, 0, 3500);
    bldg->team = 2;
    dcb* veh = put(1, 0, 2900);
    veh->team = 1;
    dcb* gold = put(1, 1, 2900);
    gold->team = 3;
    // A name already present is kept, yet the object still gets marker kind 4: name and marker are
    // decided separately.
    std::strcpy(gold->name, "kept");
    dcb* flag = put(1, 2, 4091);
    dcb* obj = put(3, 0, 6026);
    dcb* marked = put(3, 1, 6026);
    // A marker kind set beforehand wins over the 3 this item would otherwise get.
    marked->mapMarker = 9;
    dcb* longName = put(3, 2, 6092);
    game_NameObjects();
    EXPECT_EQ(bldg->mapMarker, 6);
    EXPECT_STREQ(bldg->name, "Blue Target");
    EXPECT_EQ(veh->mapMarker, 4);
    EXPECT_STREQ(veh->name, "Red Target");
    EXPECT_EQ(gold->mapMarker, 4);
    EXPECT_STREQ(gold->name, "kept");
    EXPECT_EQ(flag->mapMarker, 0);
    EXPECT_STREQ(flag->name, "Red Flag");
    EXPECT_EQ(obj->mapMarker, 3);
    EXPECT_STREQ(obj->name, "Objective A");
    EXPECT_EQ(marked->mapMarker, 9);
    // The text is cut to its first 15 characters.
    EXPECT_STREQ(longName->name, "A name much lon");
}

TEST_F(GamePasses, building_zones_number_from_1_with_index_piece_and_counter)
{
    put(2, 0, 3503); // a decoration with collision volumes has no zones
    put(2, 1, 3501);
    dcb* third = put(2, 3, 3501);
    game_RegisterBuildingZones();
    dcb* first = &dcb_Pools.pool[2][1];
    // A handle holds the building's slot from bit 20, the collision piece from bit 12 and the
    // running zone number below. Slot 1, piece 2, zone 3 gives 1048576 + 8192 + 3 = 1056771. The
    // decoration in slot 0 uses up no number.
    EXPECT_EQ(dcb_ZoneSlot(first, 0), (1u << 20) + 1);
    EXPECT_EQ(dcb_ZoneSlot(first, 1), (1u << 20) + 2);
    EXPECT_EQ(dcb_ZoneSlot(first, 2), (1u << 20) + (2u << 12) + 3);
    // Numbers start at 1, so 0 can mean that no zone is there.
    EXPECT_EQ(dcb_ZoneSlot(first, 3), 0u);
    // The second building goes on counting: piece 2's zone is number 6.
    EXPECT_EQ(dcb_ZoneSlot(third, 2), (3u << 20) + (2u << 12) + 6);
    // Flag bytes are the volumes' own: 1, 2 and 5 of each model (the fourth volume is plain).
    const uint8_t want[8] = {0, 1, 2, 5, 1, 2, 5, 0};
    // Byte 0 belongs to no zone, and byte 7 lies past the sixth and last one.
    EXPECT_EQ(std::memcmp(game_ZoneFlags, want, sizeof want), 0);
}

TEST_F(GamePasses, a_building_keeps_16_zone_handles_and_no_flags_past_them)
{
    dcb* b = put(2, 0, 3502);
    game_RegisterBuildingZones();
    // Slot 0 and piece 0 add nothing to the handle, leaving the bare zone number.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(dcb_ZoneSlot(b, i), uint32_t(i + 1)) << i;
    for (int32_t z = 1; z <= 16; ++z)
        EXPECT_EQ(game_ZoneFlags[z], z) << z;
    EXPECT_EQ(game_ZoneFlags[17], 0);
    EXPECT_EQ(game_ZoneFlags[18], 0);
}

struct SnapCase {
    const char* name;
    int32_t x;  // where the snapping object starts, units
    int32_t at; // where it ends
};
class Snap : public GamePasses, public ::testing::WithParamInterface<SnapCase> {};

// The pad at x 100 turned half round puts its point (4, 0, 0) at x 96.
TEST_P(Snap, moves_to_the_nearest_point_within_16_units)
{
    dcb* pad = put(2, 0, 3503, 100, 0, 0);
    // Half of the 32-bit range of an angle is half a turn.
    pad->pos.ang[0] = 0x80000000u;
    dcb* s = put(1, 0, 4200, GetParam().x, 0, 0);
    game_SettleObjects();
    // The limit itself is excluded: from 81 the point is 15 units away and the object moves to 96,
    // from 80 it is 16 away and the object stays.
    EXPECT_EQ(s->pos.pos.x, GetParam().at * U);
    EXPECT_EQ(s->pos.pos.y, 0);
}
INSTANTIATE_TEST_SUITE_P(Points, Snap,
                         ::testing::Values(SnapCase{"six_units_away", 90, 96}, SnapCase{"fifteen_units_away", 81, 96},
                                           SnapCase{"sixteen_units_away", 80, 80},
                                           SnapCase{"seventeen_units_away", 79, 79}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GamePasses, at_the_same_distance_the_earlier_object_of_pool_2_wins)
{
    // Both points lie 10 units from the origin, at -14 + 4 and 6 + 4. The result of +10 shows that
    // pool 2 takes precedence over pool 1 in a tie.
    put(1, 0, 2901, -14, 0, 0); // its point at x -10
    put(2, 5, 3503, 6, 0, 0);   // its point at x 10
    dcb* s = put(3, 0, 4200, 0, 0, 0);
    game_SettleObjects();
    EXPECT_EQ(s->pos.pos.x, 10 * U);
}

TEST_F(GamePasses, persons_are_raised_a_unit_and_high_ones_flagged)
{
    dcb* high = put(0, 0, 1001);
    // Starts at 99.5, below 100, and ends at 100.5 after the added unit, with flag 0x20 expected.
    high->pos.pos.z = 99 * U + U / 2;
    dcb* low = put(0, 1, 1001, 0, 0, 10);
    // Starts zeroed, so a pending position of 11 units must have been copied by the pass, and
    // after the person was raised.
    Aidata ai{};
    low->aidata = &ai;
    dcb* truck = put(1, 0, 2000, 0, 0, 7);
    Aidata truckAi{};
    truck->aidata = &truckAi;
    game_SettleObjects();
    EXPECT_EQ(high->pos.pos.z, 100 * U + U / 2);
    EXPECT_EQ(high->flags & 0x20, 0x20u);
    EXPECT_EQ(low->pos.pos.z, 11 * U);
    EXPECT_EQ(low->flags & 0x20, 0u);
    EXPECT_EQ(ai.pendingPos.z, 11 * U);
    // A vehicle's pending position is filled in too, but without the extra unit.
    EXPECT_EQ(truckAi.pendingPos.z, 7 * U);
}

TEST_F(GamePasses, only_the_owner_of_the_simulation_settles)
{
    dcb* man = put(0, 0, 1001, 0, 0, 10);
    net_OwnsSimulation = 0;
    game_SettleObjects();
    EXPECT_EQ(man->pos.pos.z, 10 * U);
}

TEST_F(GamePasses, three_train_cars_link_the_two_others)
{
    dcb* car[3] = {put(1, 0, 2902), put(1, 1, 2902), put(1, 2, 2902)};
    game_SettleObjects();
    // An object index is 256 times the pool plus the slot. A car skips itself and takes the others
    // in slot order, so the middle one links to 256 and 258.
    const uint32_t a = 256, b = 257, c = 258; // object indices of pool 1's first slots
    EXPECT_EQ(dcb_TrainLink(car[0], 0), b);
    EXPECT_EQ(dcb_TrainLink(car[0], 1), c);
    EXPECT_EQ(dcb_TrainLink(car[1], 0), a);
    EXPECT_EQ(dcb_TrainLink(car[1], 1), c);
    EXPECT_EQ(dcb_TrainLink(car[2], 0), a);
    EXPECT_EQ(dcb_TrainLink(car[2], 1), b);
}

TEST_F(GamePasses, a_train_car_counts_any_used_object_and_keeps_the_last_as_second_link)
{
    dcb* car = put(1, 1, 2902);
    // These are plain trucks in slots 0, 4 and 6. The first link takes 256; of the later two, 260
    // gives way to 262.
    put(1, 0, 2000);
    put(1, 4, 2000);
    put(1, 6, 2000);
    game_SettleObjects();
    EXPECT_EQ(dcb_TrainLink(car, 0), 256u);
    EXPECT_EQ(dcb_TrainLink(car, 1), 262u);
}

TEST_F(GamePasses, effects_start_at_each_matching_point_else_at_the_object)
{
    put(1, 0, 2903, 5, 6, 7); // two points named "smoke" in any case
    put(2, 0, 2904);          // no point of its name
    put(1, 1, 2905);          // a powerup's effect is its own
    put(1, 2, 2000);          // no effect
    // Restarts the particle system so that effects from elsewhere cannot enter the counts below.
    part_Shutdown();
    part_Disabled = 0;
    part_Init(0);
    // The powerup's "glow" is defined as well, so its missing effect cannot be blamed on an
    // unknown name.
    const std::string defs = "[particledef]{ id = flame; emit_dur = 100; } [effectdef]{ id = fire; pdefs = flame; }"
                             "[effectdef]{ id = glow; pdefs = flame; }";
    part_Manager->LoadMemory(defs.data(), uint32_t(defs.size()), "t.ptl");
    part_Manager->ResolveAll();
    game_StartObjectEffects();
    // The live effects by owner: one at each "smoke" point, one at the object without one, none for the powerup.
    int32_t owned[3] = {};
    // The owner index k stands for pool 1 slot 0, pool 2 slot 0 and pool 1 slot 1. The truck has
    // no counter of its own; the total of 3 = 2 + 1 + 0 rules out an effect for it.
    for (int32_t i = 0; i < part_Manager->LiveEffectCount(); ++i)
        for (int32_t k = 0; k < 3; ++k)
            owned[k] += part_Manager->LiveEffectAt(i)->owner == &dcb_Pools.pool[k == 1 ? 2 : 1][k == 2 ? 1 : 0];
    EXPECT_EQ(part_Manager->LiveEffectCount(), 3);
    EXPECT_EQ(owned[0], 2);
    EXPECT_EQ(owned[1], 1);
    EXPECT_EQ(owned[2], 0);
    EXPECT_EQ(dcb_Pools.pool[1][1].effect, nullptr);
    part_Shutdown();
}

} // namespace
