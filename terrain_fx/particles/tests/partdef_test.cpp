// Particle definitions: reading ".ptl" sections, linking, cloning, and the
// writers' canonical text read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"
#include "tools/datakit/sample.h"

namespace {

// Serves as the manager's hook and gathers the text of each PEV_MESSAGE event. The pointer arg
// must be a vector of strings, which the resolving test supplies through hookArg. Copying into
// std::string means the text need not outlive the call. Other codes are ignored, and the answer is
// 1 for every code.
int noteMessages(ParticleManager*, int32_t code, void* object, void* arg)
{
    if (code == PEV_MESSAGE)
        static_cast<std::vector<std::string>*>(arg)->push_back(static_cast<const char*>(object));
    return 1;
}

// Accepts any combination, so whether a type registered with it is chosen rests on its masks and
// its place among the other types.
int extendedCheck(uint32_t, uint32_t, uint32_t) { return 1; }
// Accepts a stream only when bit 0x8 is set. Without this check the type would also match plain
// streams, since its mask 0x7FFEDFF covers everything 0x7FFEDF7 does and adds just 0x8.
int topAlignCheck(uint32_t flags, uint32_t, uint32_t) { return (flags & 0x8) != 0; }

// Each test gets its own manager, so definitions and shared graphic records never carry over from
// one test to the next. The usual path is load or def, then a lookup by name, then checks on the
// object found.
class PartDefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stock types' masks, as part_Init registers them after the default one.
        m.RegisterEmitterType(nullptr, extendedCheck, 0x7FFEDF7, 0x7, 0);
        m.RegisterEmitterType(nullptr, topAlignCheck, 0x7FFEDFF, 0x7, 0);
    }
    // Returns the count LoadMemory gives, which takes in sections of unknown kinds too: one effect
    // section followed by an empty [other] section counts as 2.
    int32_t load(const std::string& text, const char* name = "test.ptl")
    {
        return m.LoadMemory(text.data(), uint32_t(text.size()), name);
    }
    // The one particle definition of a body.
    ParticleDef* def(const std::string& body)
    {
        // Every body needs a fresh id, because a later definition with a used name is dropped and
        // the lookup would hand back the earlier one. The counter restarts with each test, so the
        // first id is p1, which the writers test relies on.
        std::string id = "p" + std::to_string(++made);
        load("[particledef]{ id = " + id + "; " + body + "}");
        // Gives null when the section made no definition, so callers assert on it before reading
        // any field.
        return m.FindParticleDef(id.c_str());
    }
    ParticleManager m;
    std::vector<std::string> messages;
    int made = 0;
};

TEST_F(PartDefs, defaults_of_an_empty_particle_section)
{
    ParticleDef* d = def("");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->data.move, 1u);
    EXPECT_EQ(d->data.flags, 0u);
    EXPECT_FLOAT_EQ(d->data.emitDur, 10.0f);
    EXPECT_FLOAT_EQ(d->data.emitRate, 2.0f);
    EXPECT_FLOAT_EQ(d->data.age, 3.0f);
    EXPECT_FLOAT_EQ(d->data.gravity, 50.0f);
    EXPECT_FLOAT_EQ(d->data.spread, 10.0f);
    // Index 1 is the y component, so the default orbit axis is y. The round trip test sets the z
    // axis to tell a value that was read from this default.
    EXPECT_FLOAT_EQ(d->data.orbitalAxis[1], 1.0f);
    EXPECT_EQ(d->data.color[2], 0xFFFFFFFFu);
    EXPECT_EQ(d->data.emitBurst, 1);
    EXPECT_EQ(d->data.graphicCount, 0);
    EXPECT_STREQ(d->GetSourceFile(), "test.ptl");
    EXPECT_STREQ(d->TypeName(), "ParticleDef");
}

// A section body and the three values expected after reading it. Keys the body leaves out keep
// their defaults: flags 0, move 1 and burst 1.
struct KeyCase {
    const char* body;
    uint32_t flags, move;
    int32_t burst;
};
class PartDefKeys : public PartDefs, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PartDefKeys, flags_move_and_burst_read_as_the_tables_say)
{
    ParticleDef* d = def(GetParam().body);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->data.flags, GetParam().flags) << GetParam().body;
    EXPECT_EQ(d->data.move, GetParam().move) << GetParam().body;
    EXPECT_EQ(d->data.emitBurst, GetParam().burst) << GetParam().body;
}
// Names in a list are combined as bits, and a list replaces the default instead of adding to it:
// ORBIT WANDER gives 0xC, not 0xD, and an empty move list gives 0. Bursts of 0 and -5 both end as
// 1, while 7 is kept.
INSTANTIATE_TEST_SUITE_P(Cases, PartDefKeys,
                         ::testing::Values(KeyCase{"flags = GLOBALWIND HAZE;", 0x600, 1, 1},
                                           KeyCase{"flags = FOCALWINDFORCEAGING;", 0x1800, 1, 1},
                                           KeyCase{"move = ;", 0, 0, 1}, KeyCase{"move = ORBIT WANDER;", 0, 0xC, 1},
                                           KeyCase{"emit_burst = 0;", 0, 1, 1}, KeyCase{"emit_burst = -5;", 0, 1, 1},
                                           KeyCase{"emit_burst = 7;", 0, 1, 7}));

TEST_F(PartDefs, graphics_take_their_blend_mode_and_the_particle_values)
{
    // The particle level sets a second colour and a scale that the graphics inherit, and the g2_
    // keys then override them for the second graphic only. The key numbers count from 1 and the
    // arrays from 0, so g2_scale lands in graphics[1].
    ParticleDef* d = def("color2 = 1, 2, 3; scale = 2.5; graphic1 = a.tga; graphic2 = b.tga, Additive;"
                         "graphic3 = c.tga, mod2x; graphic4 = d.tga, bumpadd; g2_scale = 4; g2_color1 = 9, 8, 7;"
                         "g3_flip_frames = 3; g4_flip_frames = 17; g4_flip_rate = 2;");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->data.graphicCount, 4);
    // No blend mode was written for this graphic, and the result is 0.
    EXPECT_EQ(d->data.graphics[0].blend, 0u);
    EXPECT_EQ(d->data.graphics[1].blend, 1u);
    EXPECT_EQ(d->data.graphics[2].blend, 5u);
    EXPECT_EQ(d->data.graphics[3].blend, 6u);
    // The blend word was written with a capital, so this also shows that the stored text is lower
    // case.
    EXPECT_STREQ(d->data.graphics[1].blendText, "additive");
    EXPECT_FLOAT_EQ(d->data.graphics[0].scale, 2.5f);
    EXPECT_FLOAT_EQ(d->data.graphics[1].scale, 4.0f);
    EXPECT_EQ(d->data.graphics[0].color[1], 0x00010203u);
    // Colours pack as red, green, blue from the high byte down: 9, 8, 7 becomes 0x00090807. The
    // next check shows that overriding one colour leaves the inherited second one alone.
    EXPECT_EQ(d->data.graphics[1].color[0], 0x00090807u);
    EXPECT_EQ(d->data.graphics[1].color[1], 0x00010203u);
    EXPECT_EQ(d->data.graphics[2].flipFrames, 3);
    // Only the frame count was given, so this is the default rate.
    EXPECT_EQ(d->data.graphics[2].flipRate, 8);
    EXPECT_EQ(d->data.graphics[3].flipFrames, 1); // past the 16 frame slots: refused
    // Three flip frames name three files.
    ASSERT_NE(d->data.graphics[2].frames[2], nullptr);
    // Numbers go before the extension and count from 1, so slot 0 holds c_01.tga and the slot
    // after the last frame stays null. A graphic with a single frame keeps its plain name, as
    // a.tga does below.
    EXPECT_STREQ(d->data.graphics[2].frames[0]->file, "c_01.tga");
    EXPECT_STREQ(d->data.graphics[2].frames[2]->file, "c_03.tga");
    EXPECT_EQ(d->data.graphics[2].frames[3], nullptr);
    EXPECT_STREQ(d->data.graphics[0].frames[0]->file, "a.tga");
}

TEST_F(PartDefs, flip_frame_names_past_nine_lose_the_leading_zero)
{
    // Eleven frames fit the 16 slots and cross from one digit to two: slot 8 is _09 and slot 9 is
    // _10. The mixed case of the name also comes out lower case.
    ParticleDef* d = def("graphic1 = Fire.TGA, blend; g1_flip_frames = 11;");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->data.graphics[0].frames[8]->file, "fire_09.tga");
    EXPECT_STREQ(d->data.graphics[0].frames[9]->file, "fire_10.tga");
    EXPECT_STREQ(d->data.graphics[0].frames[10]->file, "fire_11.tga");
}

TEST_F(PartDefs, graphic_records_are_shared_by_file_and_blend_mode)
{
    ParticleDef* a = def("graphic1 = smoke.tga, additive;");
    ParticleDef* b = def("graphic1 = SMOKE.tga, additive;");
    ParticleDef* c = def("graphic1 = smoke.tga, blend;");
    ASSERT_TRUE(a && b && c);
    // The two spellings differ only in case and must reach the same record, compared here by
    // pointer. With the blend version as a second record, three definitions leave two records in
    // the manager.
    EXPECT_EQ(a->data.graphics[0].frames[0], b->data.graphics[0].frames[0]);
    EXPECT_EQ(a->data.graphics[0].frames[0]->refCount, 2);
    EXPECT_NE(a->data.graphics[0].frames[0], c->data.graphics[0].frames[0]);
    EXPECT_EQ(m.graphics.GetCount(), 2);
}

TEST_F(PartDefs, tables_pack_rows_and_derived_tables_follow_their_modifiers)
{
    // Rows are packed end to end, not placed at fixed offsets: tl1 fills entries 0 to 2, so the
    // 255 of tl2 lands in entry 3 although a written row holds eight values.
    load("[tabledef]{ id = ramp; tl1 = 0, 32, 64; tl2 = 255; tl4 = 9; }");
    TableDef* t = m.FindTable("RAMP", 0);
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> want(256, 0);
    want[1] = 32, want[2] = 64, want[3] = 255; // row 3 is absent, so row 4 is not read
    EXPECT_EQ(std::vector<uint8_t>(t->table, t->table + 256), want);

    ParticleDef* d = def("alpha_func = ramp invert reverse;");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->data.alphaFunc.name, "ramp");
    // Invert is bit 1 and reverse is bit 2, so both together give 3. The same number is the second
    // argument of FindTable, where 0 asks for the plain table.
    EXPECT_EQ(d->data.alphaFunc.bits, 3u);
    EXPECT_EQ(d->Resolve(), 1);
    TableDef* derived = m.FindTable("ramp", 3);
    ASSERT_NE(derived, nullptr);
    // The plain ramp and its one derived form. The definition and the lookup must share that
    // derived table, which the pointer comparison below confirms.
    EXPECT_EQ(m.tableDefs.GetCount(), 2);
    EXPECT_EQ(d->data.alphaFunc.table, derived->table);
    // Reverse mirrors the index and invert subtracts from 255. Entry 252 reads source entry 3,
    // which is 255, and becomes 0; entry 254 reads 32 and becomes 223; entry 0 reads 0 and becomes
    // 255.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(derived->table[i], 255 - want[255 - i]) << i;
}

TEST_F(PartDefs, the_first_definition_of_a_name_wins)
{
    load("[particledef]{ id = dup; speed = 1; }", "a.ptl");
    // The names match without regard to case and across files. The effect is refused as well, so
    // particle and effect definitions share one set of names.
    load("[particledef]{ id = DUP; speed = 2; } [effectdef]{ id = dup; }", "b.ptl");
    ASSERT_EQ(m.particleDefs.GetCount(), 1);
    EXPECT_FLOAT_EQ(m.FindParticleDef("dup")->data.speed, 1.0f);
    EXPECT_EQ(m.effectDefs.GetCount(), 0);
}

TEST_F(PartDefs, an_effect_keeps_at_most_32_particle_names)
{
    // Builds n0 to n39, eight more than an effect holds. The surplus is dropped from the end, so
    // the last name kept is n31.
    std::string names;
    for (int i = 0; i < 40; ++i)
        names += (i ? ", n" : "n") + std::to_string(i);
    EXPECT_EQ(load("[effectdef]{ id = many; pdefs = " + names + "; } [other]{}"), 2);
    EffectDef* e = m.FindEffectDef("many");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 32);
    EXPECT_STREQ(e->names[31], "n31");
}

TEST_F(PartDefs, resolving_reports_what_is_missing)
{
    // The hook must be in place before ResolveAll, since the messages checked below are gathered
    // through it.
    m.hook = noteMessages;
    m.hookArg = &messages;
    load("[particledef]{ id = a; } [particledef]{ id = b; red_func = nosuch; }"
         "[effectdef]{ id = good; pdefs = a; } [effectdef]{ id = lacks; pdefs = a, zz; }"
         "[effectdef]{ id = badtable; pdefs = b; }");
    // One definition that cannot be linked is enough for 0, yet the rest are still linked, as the
    // good effect shows.
    EXPECT_EQ(m.ResolveAll(), 0);
    EXPECT_EQ(m.FindEffectDef("good")->IsValid(), 1);
    EXPECT_EQ(m.FindEffectDef("good")->defs.GetCount(), 1);
    EXPECT_EQ(m.FindEffectDef("lacks")->IsValid(), 0);
    // Linking an effect is all or nothing: its first stream exists, but the missing second one
    // leaves the list empty.
    EXPECT_EQ(m.FindEffectDef("lacks")->defs.GetCount(), 0);
    // The stream named here exists, but its own table does not, so the failure passes from the
    // particle definition up to the effect.
    EXPECT_EQ(m.FindEffectDef("badtable")->IsValid(), 0);
    EXPECT_EQ(m.FindParticleDef("b")->IsValid(), 0);
    // The search compares whole strings, so the wording of these messages is part of what is
    // tested.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "UNRESOLVED: EFFDEF lacks missing PARDEF zz"),
              messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "UNRESOLVED: missing TBLDEF nosuch"), messages.end());
}

TEST_F(PartDefs, a_child_chain_that_loops_is_refused)
{
    // Covers a loop of two, a definition that is its own child, a sound chain of two, and a child
    // that was never defined. A chain is valid only if it ends and every link in it exists.
    load("[particledef]{ id = x; child_id = y; } [particledef]{ id = y; child_id = x; }"
         "[particledef]{ id = self; child_id = self; } [particledef]{ id = top; child_id = leaf; }"
         "[particledef]{ id = leaf; } [particledef]{ id = orphan; child_id = gone; }");
    m.ResolveAll();
    EXPECT_EQ(m.FindParticleDef("x")->IsValid(), 0);
    EXPECT_EQ(m.FindParticleDef("self")->IsValid(), 0);
    EXPECT_EQ(m.FindParticleDef("top")->IsValid(), 1);
    EXPECT_EQ(m.FindParticleDef("top")->child, m.FindParticleDef("leaf"));
    EXPECT_EQ(m.FindParticleDef("orphan")->IsValid(), 0);
}

TEST_F(PartDefs, emitter_types_follow_the_flags)
{
    // The other two types were registered in SetUp. Flags 0x1 fit this mask and the 0x7FFEDF7 one,
    // so the next check also settles which type is preferred when several fit.
    m.RegisterEmitterType(nullptr, nullptr, 0x7B700F7, 0x3, 0); // the default type, registered last here
    const EmitterType* base = m.FindEmitterType(0x1, 0x1);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->flagsMask, 0x7B700F7u);
    // Bit 0x400 is absent from the default mask, so the search moves on to a type that covers it.
    // Bit 0x8 is likewise only in 0x7FFEDFF.
    EXPECT_EQ(m.FindEmitterType(0x400, 0x1)->flagsMask, 0x7FFEDF7u);
    EXPECT_EQ(m.FindEmitterType(0x8, 0x1)->flagsMask, 0x7FFEDFFu);
    // None of the three masks contains 0x200 or 0x1000, so there is no match and callers get null.
    EXPECT_EQ(m.FindEmitterType(0x200, 0x1), nullptr);
    EXPECT_EQ(m.FindEmitterType(0x1000, 0x1), nullptr);
}

TEST_F(PartDefs, clones_share_a_linked_effects_streams)
{
    load("[particledef]{ id = a; graphic1 = g.tga; } [effectdef]{ id = stockeffect; pdefs = a; }");
    // Linking comes before cloning, because the test expects the copy to be valid without a second
    // ResolveAll.
    m.ResolveAll();
    // Clone also enters the copy in the manager, where it is found under its new name whatever the
    // case. Its stream list points at the same ParticleDef, not at a copy.
    EffectDef* e = static_cast<EffectDef*>(m.FindEffectDef("stockeffect")->Clone("Other"));
    EXPECT_EQ(m.FindEffectDef("other"), e);
    EXPECT_EQ(e->IsValid(), 1);
    EXPECT_EQ(e->defs.GetNth(0)->item, m.FindParticleDef("a"));
    ParticleDef* p = static_cast<ParticleDef*>(m.FindParticleDef("a")->Clone("a2"));
    EXPECT_EQ(p->childLinked, 0u);
    // One reference from the original and one from its clone. The linked effects add none, as they
    // refer to the particle definition and not to its graphics.
    EXPECT_EQ(p->data.graphics[0].frames[0]->refCount, 2);
    TableDef* t = new TableDef(&m);
    t->SetName("t");
    t->table[5] = 7;
    // A table made by hand can be found only after it is in the list. Once appended it is not
    // deleted here, unlike the loose table in the read-back test.
    m.tableDefs.Append(t);
    TableDef* tc = static_cast<TableDef*>(t->Clone("t2"));
    EXPECT_EQ(tc->table[5], 7);
    EXPECT_EQ(m.FindTable("t2", 0), tc);
}

TEST_F(PartDefs, writers_print_the_canonical_lines)
{
    ParticleDef* d = def("flags = GLOBALWIND HAZE;");
    PartOut out;
    EXPECT_EQ(d->Write(out), 1);
    // Flags come out in the writer's own fixed order, not in the order they were read, so equal
    // definitions give equal text.
    EXPECT_NE(out.text.find("flags\t=  HAZE GLOBALWIND ;\n"), std::string::npos) << out.text;
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(out.text.rfind("\n[particledef]\n{\nid\t= p1;\n", 0), 0u);
    EXPECT_EQ(out.text.substr(out.text.size() - 3), "\n}\n");

    // Neither a nor b is defined and nothing is resolved, so the writer must work from the stored
    // names. An effect without names gets no pdefs line at all.
    load("[effectdef]{ id = two; pdefs = a, b; } [effectdef]{ id = none; }");
    PartOut e;
    m.FindEffectDef("two")->Write(e);
    EXPECT_EQ(e.text, "\n[effectdef]\n{\n\tid = two;\n\tpdefs = a, b;\n\n}\n");
    PartOut n;
    m.FindEffectDef("none")->Write(n);
    EXPECT_EQ(n.text, "\n[effectdef]\n{\n\tid = none;\n\n}\n");

    load("[tabledef]{ id = ramp; tl1 = 1, 2; }");
    PartOut derived;
    // Nothing earlier in this test asks for the reversed ramp, so the lookup itself has to supply
    // it. A derived table writes nothing, because it can be made again from the plain one.
    m.FindTable("ramp", 2)->Write(derived);
    EXPECT_EQ(derived.text, "");
    PartOut plain;
    m.FindTable("ramp", 0)->Write(plain);
    // The writer always prints 32 rows of eight, filling unset entries with 0. Complete rows
    // matter, since reading stops at the first row that is absent.
    EXPECT_EQ(plain.text.rfind("\n[tabledef]\n{\n\tid = ramp;\n\ttl1 = 1, 2, 0, 0, 0, 0, 0, 0;\n\ttl2 = 0, ", 0), 0u);
    EXPECT_NE(plain.text.find("\ttl32 = 0, 0, 0, 0, 0, 0, 0, 0;\n\n}\n"), std::string::npos);
}

TEST_F(PartDefs, a_written_table_reads_back_to_the_same_entries)
{
    TableDef* t = new TableDef(&m);
    t->SetName("curve");
    // Since 7 is odd, the 256 values are all different modulo 256, so a swapped or shifted entry
    // shows up. Entry 36 is 255 and entry 37 wraps to 6.
    for (int i = 0; i < 256; ++i)
        t->table[i] = uint8_t(i * 7 + 3);
    PartOut out;
    t->Write(out);
    // This table was never appended to the manager, so the test still owns it. The text in out
    // stands by itself, and the table found afterwards must come from reading it.
    delete t;
    load(out.text);
    TableDef* back = m.FindTable("curve", 0);
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(back->table[i], uint8_t(i * 7 + 3)) << i;
}

// Everything the writer carries comes back; move 0, colour alpha bytes,
// per-graphic alpha and functions of kinds the particle level lacks are lost.
TEST_F(PartDefs, a_written_particle_definition_reads_back_to_the_same_fields)
{
    // The values mostly differ from the defaults, so a key that the writer skipped would show. No
    // number has more than three decimals, because the writer keeps no more than that.
    ParticleDef* d = def("child_id = kid; flags = ONMYDEATH COLLIDEKILL AMBIENTCOLOR; move = GRAVITATE BUBBLE;"
                         "emit_dur = 1.25; emit_dur_adj = 0.5; emit_rate = 30; emit_rate_adj = 2;"
                         "emit_rate_func = rise reverse; emit_delay = 0.125; emit_burst = 4; emit_maxoverride = 90;"
                         "emit_shape = 2; emit_shape_size = 1, 2, 3; emit_shape_size_skip = 0.5, 0.25, 0.125;"
                         "y_offset = -1.5; z_offset = 2; age = 4.5; age_adj = 1; scale = 0.75; scale_adj = 0.25;"
                         "scale_func = grow; alpha = 0.5; alpha_func = fade invert; red_func = r; green_func = g;"
                         "blue_func = b invert reverse; color1 = 10, 20, 30; color4 = 255, 0, 128; bump_scale = 3;"
                         "spread = 45; spread_skip = 5; orientation = 1, 2, 3; orientationadj = 4, 5, 6;"
                         "yaw_rot = 10; yaw_rot_adj = 11; pitch_rot = 12; pitch_rot_adj = 13; roll_rot = 14;"
                         "roll_rot_adj = 15; speed = 20; speed_adj = 3; elastic = 40; gravity = -9.5;"
                         "gravity_mask = 1, 0, 1; drag = 12; orbitalspeed = 2; orbitalspeed_adj = 1;"
                         "orbital_axis = 0, 0, 1; collide_sound0 = hit; collide_sound7 = splash;"
                         "graphic1 = smoke.tga, additive; g1_flip_frames = 4; g1_flip_rate = 12; g1_scale = 2;"
                         "g1_scale_adj = 0.5; g1_alpha_func = other; g1_color2 = 1, 2, 3;"
                         "graphic2 = spark.tga, mod;");
    ASSERT_NE(d, nullptr);
    PartOut out;
    d->Write(out);
    // A second manager is essential: in the first one the name is taken, the text would be
    // dropped, and the lookup would return the original definition, which equals itself.
    ParticleManager again;
    again.LoadMemory(out.text.data(), uint32_t(out.text.size()), "again.ptl");
    ParticleDef* b = again.FindParticleDef(d->GetName());
    ASSERT_NE(b, nullptr) << out.text;
    const ParticleData &x = d->data, &y = b->data;
    EXPECT_STREQ(y.childName, "kid");
    // Set from the child_id key alone; nothing has been resolved in this manager and no kid
    // definition exists.
    EXPECT_EQ(y.hasChild, 1u);
    EXPECT_EQ(y.flags, 0x10u | 0x8000u | 0x4000000u);
    EXPECT_EQ(y.move, 0x12u);
    // The three arrays run in parallel and must list the fields in the same order. A new field
    // goes into the same place in all of them, since the loop takes its length from want.
    const float xs[] = {x.emitDur,     x.emitDurAdj, x.emitRate,     x.emitRateAdj,    x.emitDelay, x.yOffset,
                        x.zOffset,     x.age,        x.ageAdj,       x.scale,          x.scaleAdj,  x.alpha,
                        x.bumpScale,   x.spread,     x.spreadSkip,   x.yawRot,         x.yawRotAdj, x.pitchRot,
                        x.pitchRotAdj, x.rollRot,    x.rollRotAdj,   x.speed,          x.speedAdj,  x.elastic,
                        x.gravity,     x.drag,       x.orbitalSpeed, x.orbitalSpeedAdj};
    const float ys[] = {y.emitDur,     y.emitDurAdj, y.emitRate,     y.emitRateAdj,    y.emitDelay, y.yOffset,
                        y.zOffset,     y.age,        y.ageAdj,       y.scale,          y.scaleAdj,  y.alpha,
                        y.bumpScale,   y.spread,     y.spreadSkip,   y.yawRot,         y.yawRotAdj, y.pitchRot,
                        y.pitchRotAdj, y.rollRot,    y.rollRotAdj,   y.speed,          y.speedAdj,  y.elastic,
                        y.gravity,     y.drag,       y.orbitalSpeed, y.orbitalSpeedAdj};
    const float want[] = {1.25f, 0.5f, 30, 2,  0.125f, -1.5f, 2,  4.5f, 1, 0.75f, 0.25f, 0.5f, 3, 45,
                          5,     10,   11, 12, 13,     14,    15, 20,   3, 40,    -9.5f, 12,   2, 1};
    for (size_t i = 0; i < sizeof want / sizeof want[0]; ++i) {
        // Checking the first read as well separates the two stages: a miss here lies in reading
        // the original text, while a miss only on the next line lies in the round trip.
        EXPECT_FLOAT_EQ(xs[i], want[i]) << i;
        EXPECT_FLOAT_EQ(ys[i], want[i]) << i;
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(y.shapeSize[k], float(k + 1));
        EXPECT_FLOAT_EQ(y.orientation[k], float(k + 1));
        EXPECT_FLOAT_EQ(y.orientationAdj[k], float(k + 4));
        EXPECT_FLOAT_EQ(y.shapeSizeSkip[k], x.shapeSizeSkip[k]);
        EXPECT_FLOAT_EQ(y.gravityMask[k], k == 1 ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(y.orbitalAxis[k], k == 2 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(y.emitBurst, 4);
    EXPECT_EQ(y.maxOverride, 90);
    EXPECT_EQ(y.emitShape, 2);
    // 10, 20, 30 are 0x0A, 0x14, 0x1E in the red, green and blue bytes, and the top byte is 0.
    EXPECT_EQ(y.color[0], 0x000A141Eu);
    EXPECT_EQ(y.color[1], 0x00FFFFFFu); // a default colour loses its alpha byte
    EXPECT_EQ(y.color[3], 0x00FF0080u);
    const FunctionSlot* fx[] = {&y.emitRateFunc, &y.scaleFunc, &y.alphaFunc, &y.redFunc, &y.greenFunc, &y.blueFunc};
    const char* fnames[] = {"rise", "grow", "fade", "r", "g", "b"};
    // In the order of the names: rise is reversed (2), fade is inverted (1), b is both (3), and
    // the others are plain.
    const uint32_t fbits[] = {2, 0, 1, 0, 0, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(fx[i]->name, fnames[i]);
        EXPECT_EQ(fx[i]->bits, fbits[i]);
    }
    // Sound keys count from 0, unlike the colour and graphic keys, so collide_sound7 is index 7. A
    // slot that was not given reads as an empty string, not null.
    EXPECT_STREQ(y.collideSound[0], "hit");
    EXPECT_STREQ(y.collideSound[7], "splash");
    EXPECT_STREQ(y.collideSound[1], "");
    ASSERT_EQ(y.graphicCount, 2);
    const GraphicEntry &g = y.graphics[0], &h = y.graphics[1];
    // The entry keeps the plain name despite its four flip frames. Had the writer printed a
    // numbered frame name instead, reading it back would number it twice.
    EXPECT_STREQ(g.file, "smoke.tga");
    EXPECT_EQ(g.blend, 1u);
    EXPECT_EQ(g.flipFrames, 4);
    EXPECT_EQ(g.flipRate, 12);
    EXPECT_FLOAT_EQ(g.scale, 2.0f);
    EXPECT_FLOAT_EQ(g.scaleAdj, 0.5f);
    EXPECT_STREQ(g.alphaFunc.name, "other");
    EXPECT_EQ(g.color[1], 0x00010203u);
    // The graphic overrides only its second colour, so the first still comes from the particle
    // level. The scale of the second graphic, 0.75, is inherited in the same way.
    EXPECT_EQ(g.color[0], 0x000A141Eu);
    EXPECT_STREQ(h.file, "spark.tga");
    EXPECT_EQ(h.blend, 4u);
    EXPECT_FLOAT_EQ(h.scale, 0.75f);
}

TEST_F(PartDefs, the_writer_drops_move_0_and_digits_past_three)
{
    ParticleDef* d = def("move = ; speed = 1.23456;");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->data.move, 0u);
    PartOut out;
    d->Write(out);
    // With the line left out, the reader falls back to its default, which is why the value comes
    // back as 1 and not 0.
    EXPECT_EQ(out.text.find("move"), std::string::npos);
    ParticleManager again;
    again.LoadMemory(out.text.data(), uint32_t(out.text.size()), "again.ptl");
    ParticleDef* b = again.FindParticleDef(d->GetName());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data.move, 1u);
    // The text is rounded to three decimals, not cut: 1.23456 becomes 1.235, where cutting would
    // give 1.234.
    EXPECT_FLOAT_EQ(b->data.speed, 1.235f);
}

} // namespace

namespace {

// The sample set's effects all link, and every stream gets an emitter type.
TEST(PartSample, every_sample_effect_resolves)
{
    ParticleManager m;
    // Here the default type is registered first, the reverse of the order in the emitter type
    // test.
    m.RegisterEmitterType(nullptr, nullptr, 0x7B700F7, 0x3, 0);
    m.RegisterEmitterType(nullptr, extendedCheck, 0x7FFEDF7, 0x7, 0);
    const std::string text = sample_ParticleText();
    EXPECT_GT(m.LoadMemory(text.data(), uint32_t(text.size()), "effects.ptl"), 10);
    EXPECT_EQ(m.ResolveAll(), 1);
    ASSERT_NE(m.FindEffectDef("stockeffect"), nullptr);
    // The list ends in a sentinel node, not in null, so the loop must test that mark before it
    // uses item as a definition.
    for (PtrListNode* n = m.effectDefs.First(); !n->sentinel; n = n->next)
        EXPECT_EQ(static_cast<EffectDef*>(n->item)->IsValid(), 1) << static_cast<EffectDef*>(n->item)->GetName();
    // Particle definitions are walked on their own list, so one that no effect names is checked
    // too.
    for (PtrListNode* n = m.particleDefs.First(); !n->sentinel; n = n->next)
        EXPECT_EQ(static_cast<ParticleDef*>(n->item)->IsValid(), 1) << static_cast<ParticleDef*>(n->item)->GetName();
}

} // namespace
