// Character classes from a "charattr.def" that datakit writes, read through the
// game's labelled-file reader; the attribute switches and their word.
#include "world/weapons/charattr.h"

#include <cstring>

#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/text/crc.h"
#include "terrain_fx/sky/sky.h"
#include "tools/datakit/charattr_writer.h"
#include "world/weapons/tests/weapons_fixture.h"

namespace {

// Starts each test with every attribute switch on and both auxiliary heaps ready. A test writes
// its classes with write() and must then call charattr_Load() itself.
class CharAttrs : public weapontest::Weapons {
protected:
    void SetUp() override
    {
        Weapons::SetUp();
        // The labelled-file reader works in the auxiliary heaps that start-up makes.
        ASSERT_EQ(mem_InitAux1(), 0);
        ASSERT_EQ(mem_InitAux2(), 0);
        // A set bit in this word means switched off, so 0 turns on the 14 switches it carries. The
        // loop after it also covers those the word leaves out, such as 2.
        options_Unpack(0);
        for (int32_t a = 0; a < CHARATTR_SWITCHES; ++a)
            charattr_SetAttribEnabled(a, 1);
    }
    void TearDown() override
    {
        // The switches are global and outlive the test, so one left off would carry over to
        // whatever runs next.
        for (int32_t a = 0; a < CHARATTR_SWITCHES; ++a)
            charattr_SetAttribEnabled(a, 1);
        Weapons::TearDown();
    }
    void write(const std::vector<DkCharClass>& classes) { dir.write("charattr.def", dkcharattr_Build(classes)); }
    // Each class shows something different: the first sets values and abilities in mixed case plus
    // a name that is no ability, the second leaves nearly everything at its default, and the third
    // has abilities only.
    static std::vector<DkCharClass> three()
    {
        DkCharClass a;
        a.strength = 1.5f;
        a.runSpeed = 1.25f;
        a.reloadMute = 0.5f;
        a.jungleCammo = 3;
        a.desertCammo = 4;
        a.arcticCammo = 5;
        a.preferredWeapons = {7, 8, 9, 10, 11};
        a.attributes = {"autolob", "MEDIC", "Unknown"};
        DkCharClass b;
        b.stealth = 2.0f;
        b.preferredWeapons = {2};
        DkCharClass c;
        c.attributes = {"WaterGirl"};
        return {a, b, c};
    }
};

TEST_F(CharAttrs, three_sections_load_three_classes_and_class_9_is_class_1)
{
    write(three());
    ASSERT_EQ(charattr_Load(), 1);
    float v = 0;
    struct Case {
        int32_t cls, attribute;
        float want;
    };
    // Attributes 1 to 13 are floats, 14 to 16 the three camouflage numbers and 17 to 21 the five
    // preferred weapons, all read back as floats. Class 2 names one weapon, so its second,
    // attribute 18, reads 0.
    for (const Case& c : {Case{1, 1, 1.5f}, Case{1, 6, 1.25f}, Case{1, 13, 0.5f}, Case{1, 14, 3.0f}, Case{1, 15, 4.0f},
                          Case{1, 16, 5.0f}, Case{1, 17, 7.0f}, Case{1, 21, 11.0f}, Case{2, 2, 2.0f}, Case{2, 17, 2.0f},
                          Case{2, 18, 0.0f}, Case{9, 14, 3.0f}}) {
        ASSERT_EQ(charattr_GetValue(c.cls, c.attribute, &v), 1) << c.cls << "/" << c.attribute;
        EXPECT_FLOAT_EQ(v, c.want) << c.cls << "/" << c.attribute;
    }
    EXPECT_EQ(charattr_GetValue(4, 1, &v), 0) << "no fourth section";
    // Readable values run from 1 to 21. Number 0 stands for the abilities, which are asked for
    // through charattr_HasAttribute.
    EXPECT_EQ(charattr_GetValue(1, 0, &v), 0);
    EXPECT_EQ(charattr_GetValue(1, 22, &v), 0);
    EXPECT_EQ(charattr_HasAttribute(1, CHARATTR_AUTOLOB), 1);
    EXPECT_EQ(charattr_HasAttribute(1, CHARATTR_MEDIC), 1);
    EXPECT_EQ(charattr_HasAttribute(1, CHARATTR_AUTOSCOPE), 0);
    // The exact word shows that "Unknown" set no bit.
    EXPECT_EQ(charattr_Get(1)->abilities, CHARATTR_AUTOLOB | CHARATTR_MEDIC);
    EXPECT_EQ(charattr_HasAttribute(3, CHARATTR_WATERGIRL), 1);
    EXPECT_EQ(charattr_HasAttribute(4, ~0u), 0);
}

TEST_F(CharAttrs, a_missing_file_leaves_every_class_invalid)
{
    write(three());
    ASSERT_EQ(charattr_Load(), 1);
    // Loading once before removing the file shows that the failed load also drops the classes that
    // were already there.
    std::remove("charattr.def");
    EXPECT_EQ(charattr_Load(), 0);
    float v = 0;
    EXPECT_EQ(charattr_GetValue(1, 1, &v), 0);
    EXPECT_EQ(charattr_Checksum(1, 0), 0u);
    EXPECT_TRUE(logged("Server ERROR! Could not load charattr definitions."));
}

TEST_F(CharAttrs, switches_turn_attributes_off_for_every_class)
{
    write(three());
    ASSERT_EQ(charattr_Load(), 1);
    float v = 0;
    // The return value is the previous setting: 1 here as the switch was on, 0 two lines on as it
    // was off. The stored camouflage is untouched, so it can be read again once the switch is
    // back.
    EXPECT_EQ(charattr_SetAttribEnabled(14, 0), 1);
    EXPECT_EQ(charattr_GetValue(1, 14, &v), 0);
    EXPECT_EQ(charattr_SetAttribEnabled(14, 1), 0);
    EXPECT_EQ(charattr_GetValue(1, 14, &v), 1);
    // Switch 0 governs all abilities at once, so even a mask of every bit finds none.
    charattr_SetAttribEnabled(0, 0);
    EXPECT_EQ(charattr_Attrib0Enabled(), 0);
    for (int32_t c = 1; c <= 8; ++c)
        EXPECT_EQ(charattr_HasAttribute(c, ~0u), 0) << c;
    charattr_SetAttribEnabled(9, 0);
    EXPECT_EQ(charattr_RecoilMuteEnabled(), 0);
}

TEST_F(CharAttrs, set_value_stores_floats_and_abilities)
{
    write(three());
    ASSERT_EQ(charattr_Load(), 1);
    // The abilities are stored, as the whole number 17, yet the call returns 0. Only the float
    // attributes report 1, so a 0 does not prove that nothing changed.
    EXPECT_EQ(charattr_SetValue(2, 0, 17.0f), 0);
    EXPECT_EQ(charattr_Get(2)->abilities, 17u);
    EXPECT_EQ(charattr_SetValue(2, 9, 0.75f), 1);
    float v = 0;
    ASSERT_EQ(charattr_GetValue(2, 9, &v), 1);
    EXPECT_FLOAT_EQ(v, 0.75f);
    EXPECT_EQ(charattr_SetValue(2, 14, 1.0f), 0) << "camouflage cannot be set";
    EXPECT_EQ(charattr_SetValue(5, 1, 1.0f), 0) << "no such class";
    // An attribute that is switched off refuses writes as well as reads.
    charattr_SetAttribEnabled(9, 0);
    EXPECT_EQ(charattr_SetValue(2, 9, 0.1f), 0);
}

TEST_F(CharAttrs, the_switch_word_packs_the_14_travelling_switches)
{
    // Bit n of the word carries these attribute numbers.
    const int32_t bits[14] = {6, 0, 10, 9, 11, 13, 1, 17, 18, 19, 20, 21, 3, 4};
    for (int32_t b = 0; b < 14; ++b) {
        // Clears the bit of the previous round, so the word must equal exactly one bit. For b = 2,
        // attribute 10 is switched off and the word is 4.
        options_Unpack(0);
        charattr_SetAttribEnabled(bits[b], 0);
        EXPECT_EQ(options_Pack(), 1u << b) << bits[b];
    }
    options_Unpack(0);
    charattr_SetAttribEnabled(2, 0); // a switch that does not travel
    EXPECT_EQ(options_Pack(), 0u);
    // The two alternating patterns cover all 14 bits between them, 0x3FFF sets them all, and
    // 0x2001 sets the lowest and the highest.
    for (uint32_t w : {0u, 1u, 0x2AAAu, 0x1555u, 0x3FFFu, 0x2001u}) {
        options_Unpack(static_cast<uint16_t>(w));
        EXPECT_EQ(options_Pack(), w);
    }
}

TEST_F(CharAttrs, the_check_value_is_the_crc_of_the_160_byte_record)
{
    write(three());
    ASSERT_EQ(charattr_Load(), 1);
    // The record written out by hand: valid, class number, 13 floats, abilities, cammo, weapons, then zeros.
    uint8_t want[160] = {};
    // Places a 32-bit word at index i; 160 bytes hold 40 of them. The float variant copies the
    // bits unchanged, because converting the value would give different bytes.
    auto put = [&](int i, uint32_t v) { std::memcpy(want + 4 * i, &v, 4); };
    auto putf = [&](int i, float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        put(i, u);
    };
    put(0, 1);
    put(1, 2);
    const float floats[13] = {1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The floats fill words 2 to 14, so attribute n sits in word n + 1. Stealth, attribute 2, is
    // the 2.0 in word 3.
    for (int i = 0; i < 13; ++i)
        putf(2 + i, floats[i]);
    // Words 15 to 18, abilities and camouflage, stay 0 for this class. The first preferred weapon
    // follows in word 19.
    put(19, 2);
    // The second argument is combined with the CRC by exclusive or, so passing 0 gives the plain
    // CRC.
    EXPECT_EQ(charattr_Checksum(2, 0x1234), crc_Block(want, 160) ^ 0x1234u);
    // Reading values wraps class 9 to record 1, but the checksum also compares the class number
    // and gives 0 on a mismatch.
    EXPECT_EQ(charattr_Checksum(10, 0), 0u) << "record 2, but its class number is 2";
}

TEST_F(CharAttrs, the_sample_classes_give_the_bodies_the_sample_items_have)
{
    write(dkcharattr_Sample());
    ASSERT_EQ(charattr_Load(), 1);
    float body = 0;
    ASSERT_EQ(charattr_GetValue(1, 14, &body), 1);
    EXPECT_EQ(static_cast<int32_t>(body), 5000);
    EXPECT_EQ(charattr_HasAttribute(2, CHARATTR_MEDIC), 1);
    EXPECT_EQ(charattr_HasAttribute(3, CHARATTR_AUTOLOB), 1);
}

// Automatic lob aiming over open water 10 units up: the straight aim ray of
// ammunition 0 ends on the water, the lobbed grenades land there too. The
// shooter stands 2 units above the water at the origin, heading along x.
class LobAim : public CharAttrs {
protected:
    void SetUp() override
    {
        CharAttrs::SetUp();
        math_InitSinTable(); // as the game's start-up does
        DkCharClass lobber;
        lobber.attributes = {"AutoLob"};
        DkCharClass plain;
        write({lobber, plain});
        ASSERT_EQ(charattr_Load(), 1);
        // 10 units an update straight; the grenade half a unit an update, no drag, 620 updates of life.
        loadAmmo({"ammo AIMRAY", "velocity 620", "max_age 2", "end", "ammo GRENADE", "flag fgrenade", "velocity 31",
                  "max_age 10", "drag 1", "end", "ammo BULLET", "velocity 31", "max_age 10", "drag 1", "end"});
        // The numbers matter: 0 is the aim ray, 1 the grenade and 2 the bullet, which differs from
        // the grenade only in the missing flag.
        ASSERT_EQ(ammodef_Count(), 3);
        sky_WaterLevel = 10 * 65536;
        shooter = dcb{};
        shooter.charClass = 1;
        shooter.pos.pos = {0, 0, 12 * 65536};
        def = WeaponDef{};
        def.roundType = 1;
        state = WeaponState{};
        // The aim code reaches the round through shooter.weapon, then state.def, then roundType.
        // All three objects are fixture members, so the pointers stay valid for the whole test.
        state.def = &def;
        shooter.weapon = &state;
    }
    void TearDown() override
    {
        sky_WaterLevel = 0;
        CharAttrs::TearDown();
    }
    // The pitch whose straight line from the shooter meets the water d units ahead.
    static BinAngle downTo(double height, double d)
    {
        const double degrees = -std::atan2(height, d) * 180.0 / M_PI;
        // A downward pitch is negative. Going through int32_t makes it wrap into the upper half of
        // the unsigned circle, the form the game stores. For 40 units the angle is about -2.86
        // degrees.
        return static_cast<BinAngle>(static_cast<int32_t>(std::lround(degrees * 11930464.7)));
    }
    // Where a grenade thrown at a pitch comes down on the water, flown apart from the game:
    // half a unit an update, 167/65536 of a unit per update less climb each update.
    static double landing(BinAngle pitch)
    {
        // Reads the angle as signed, so that downward pitches stay negative; 2^31 is half a
        // circle.
        const double a = static_cast<int32_t>(pitch) * M_PI / 2147483648.0;
        double x = 0.0, z = 2.0, vx = 0.5 * std::cos(a), vz = 0.5 * std::sin(a);
        // At most 620 steps, the grenade's life of 10 seconds. The result is the x after the first
        // step at or below the water, so it can overshoot by up to half a unit. A level throw
        // takes 41 steps and gives 20.5.
        for (int i = 0; i < 620 && z > 0.0; ++i) {
            x += vx;
            z += vz;
            vz -= 167.0 / 65536.0;
        }
        return x;
    }
    dcb shooter{};
    WeaponDef def{};
    WeaponState state{};
};

TEST_F(LobAim, a_grenade_is_lobbed_onto_the_point_the_shooter_looks_at)
{
    shooter.pos.ang[1] = downTo(2.0, 40.0);
    BinAngle pitch = 0;
    ASSERT_EQ(charattr_AutoLobAim(&shooter, &pitch), 1);
    // 0x20000000 is 45 degrees. A steep throw could also come down 40 units away, so this asks for
    // the flat one of the two.
    EXPECT_LT(static_cast<int32_t>(pitch), 0x20000000) << "a throw, not straight up";
    // Compared as signed numbers, since the aim line points down and would be huge as an unsigned
    // value.
    EXPECT_GT(static_cast<int32_t>(pitch), static_cast<int32_t>(shooter.pos.ang[1])) << "raised above the aim line";
    EXPECT_NEAR(landing(pitch), 40.0, 2.0);
    // Flown at -2.86 degrees the grenade meets the water after 32 steps, about 16 units out,
    // within the 8 to 20 allowed.
    EXPECT_NEAR(landing(shooter.pos.ang[1]), 14.0, 6.0) << "thrown along the aim line it falls short";
}

TEST_F(LobAim, the_pitch_stays_the_shooters_where_the_aim_does_not_apply)
{
    struct Case {
        const char* what;
        int32_t charClass, roundType;
        double distance;
        bool switchedOff;
    } cases[] = {
        {"a point 20 units away", 1, 1, 20.0, false},
        {"a class without AutoLob", 2, 1, 40.0, false},
        {"a round that is no grenade", 1, 2, 40.0, false},
        {"abilities switched off", 1, 1, 40.0, true},
    };
    // Each case departs in one point from the setup that lobs above, so a refusal can come only
    // from that point.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shooter.charClass = c.charClass;
        def.roundType = c.roundType;
        shooter.pos.ang[1] = downTo(2.0, c.distance);
        charattr_SetAttribEnabled(0, c.switchedOff ? 0 : 1);
        // Starts at a value unlike the shooter's pitch, so the comparison shows that the pitch is
        // written even when 0 is returned.
        BinAngle pitch = 0;
        EXPECT_EQ(charattr_AutoLobAim(&shooter, &pitch), 0);
        EXPECT_EQ(pitch, shooter.pos.ang[1]);
    }
    // Nothing ahead to land on: the aim ray never touches, the pitch stays.
    charattr_SetAttribEnabled(0, 1);
    shooter.charClass = 1;
    def.roundType = 1;
    // 11.25 degrees upwards, a 32nd of the circle.
    shooter.pos.ang[1] = 0x08000000; // looking up
    BinAngle pitch = 0;
    EXPECT_EQ(charattr_AutoLobAim(&shooter, &pitch), 0);
    EXPECT_EQ(pitch, 0x08000000u);
}

} // namespace
