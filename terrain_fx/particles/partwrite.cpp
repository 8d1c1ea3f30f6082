// The canonical text of each definition, as the reader reads it back.
#include <cstdint>
#include <cstdio>
#include <string>

#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"

namespace {

// The leading space parts the words from the table name before them. Bits 0, or anything above 3,
// add nothing.
const char* suffix(uint32_t bits)
{
    switch (bits) {
    case 1:
        return " invert";
    case 2:
        return " reverse";
    case 3:
        return " invert reverse";
    default:
        return "";
    }
}

// The position in the list is the blend number. A number above 6 is written as blend, matching
// CreateTexture, which treats it as mode 0.
const char* blendName(uint32_t blend)
{
    static const char* const kNames[7] = {"blend", "additive", "premult", "bump", "mod", "mod2x", "bumpadd"};
    return blend < 7 ? kNames[blend] : "blend";
}

// Bits without a row in the table are dropped. Two names a and b give " a b ": with no comma
// between them the section reader takes the whole list as one value and trims the outer spaces.
std::string namesOf(uint32_t bits, const PartName* table, size_t rows)
{
    std::string text = " ";
    for (size_t i = 0; i < rows; ++i)
        if (bits & table[i].bit)
            text += std::string(table[i].name) + " ";
    return text;
}

// Keys count from 1 while i counts from 0, and the top byte of the colour is not written. 0xFF8040
// at i 0 becomes color1 = 255, 128, 64, which Section::GetColor packs into the same number again.
void color(PartOut& out, const char* prefix, int i, uint32_t c)
{
    out.Printf("%scolor%d\t= %d, %d, %d;\n", prefix, i + 1, int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255));
}

void function(PartOut& out, const char* prefix, const char* key, const FunctionSlot& own, const FunctionSlot& named)
{
    if (named.name[0])
        out.Printf("%s%s\t= %s%s;\n", prefix, key, own.name, suffix(own.bits));
}

} // namespace

// Writes the keys in a fixed order and returns 1 in every case. Real numbers keep three decimals,
// so 0.12345 is read back as 0.123 and a definition does not survive the round trip exactly. A
// value has to stay on the line of its key, because the section reader cuts it at the first
// newline.
int part_WriteParticleDef(const ParticleDef& def, PartOut& out)
{
    const ParticleData& d = def.data;
    out.Printf("\n[particledef]\n{\n");
    out.Printf("id\t= %s;\n", d.name);
    // The child, flags and move lines are left out when there is nothing to say, whereas the plain
    // numbers further down are written even when they are 0.
    if (d.hasChild)
        out.Printf("child_id\t= %s;\n", d.childName);
    // The number passed is how many rows of the name table are searched, here 27 and for the moves
    // 5. A row added beyond it would not be written until the number is raised.
    if (d.flags)
        out.Printf("flags\t= %s;\n", namesOf(d.flags, part_FlagNames, 27).c_str());
    if (d.move)
        out.Printf("move\t= %s;\n", namesOf(d.move, part_MoveNames, 5).c_str());
    out.Printf("lod\t= %5.3f;\n", double(d.lod));
    out.Printf("\n");

    out.Printf("\temit_dur\t= %5.3f;\n", double(d.emitDur));
    out.Printf("\temit_dur_adj\t= %5.3f;\n", double(d.emitDurAdj));
    out.Printf("\temit_rate\t= %5.3f;\n", double(d.emitRate));
    out.Printf("\temit_rate_adj\t= %5.3f;\n", double(d.emitRateAdj));
    // The same slot serves as both test and text, so a function without a name leaves no line.
    function(out, "\t", "emit_rate_func", d.emitRateFunc, d.emitRateFunc);
    out.Printf("\temit_delay\t= %5.3f;\n", double(d.emitDelay));
    out.Printf("\temit_burst\t= %d;\n", d.emitBurst);
    out.Printf("\temit_maxoverride\t= %d;\n", d.maxOverride);
    out.Printf("\ty_offset\t= %5.3f;\n", double(d.yOffset));
    out.Printf("\tz_offset\t= %5.3f;\n", double(d.zOffset));
    out.Printf("\temit_shape\t= %d;\n", d.emitShape);
    out.Printf("\temit_shape_size\t= %5.3f, %5.3f, %5.3f;\n", double(d.shapeSize[0]), double(d.shapeSize[1]),
               double(d.shapeSize[2]));
    out.Printf("\temit_shape_size_skip\t= %5.3f, %5.3f, %5.3f;\n", double(d.shapeSizeSkip[0]),
               double(d.shapeSizeSkip[1]), double(d.shapeSizeSkip[2]));
    out.Printf("\n");

    out.Printf("\tage\t= %5.3f;\n", double(d.age));
    out.Printf("\tage_adj\t= %5.3f;\n", double(d.ageAdj));
    out.Printf("\talpha\t= %5.3f;\n", double(d.alpha));
    for (int i = 0; i < 4; ++i)
        color(out, "\t", i, d.color[i]);
    out.Printf("\tbump_scale\t= %5.3f;\n", double(d.bumpScale));
    out.Printf("\tscale\t= %5.3f;\n", double(d.scale));
    out.Printf("\tscale_adj\t= %5.3f;\n", double(d.scaleAdj));
    function(out, "\t", "scale_func", d.scaleFunc, d.scaleFunc);
    function(out, "\t", "alpha_func", d.alphaFunc, d.alphaFunc);
    function(out, "\t", "red_func", d.redFunc, d.redFunc);
    function(out, "\t", "green_func", d.greenFunc, d.greenFunc);
    function(out, "\t", "blue_func", d.blueFunc, d.blueFunc);
    out.Printf("\n");

    out.Printf("\torientation\t= %5.3f, %5.3f, %5.3f;\n", double(d.orientation[0]), double(d.orientation[1]),
               double(d.orientation[2]));
    out.Printf("\torientationadj\t= %5.3f, %5.3f, %5.3f;\n", double(d.orientationAdj[0]), double(d.orientationAdj[1]),
               double(d.orientationAdj[2]));
    out.Printf("\tyaw_rot\t= %5.3f;\n", double(d.yawRot));
    out.Printf("\tyaw_rot_adj\t= %5.3f;\n", double(d.yawRotAdj));
    out.Printf("\tpitch_rot\t= %5.3f;\n", double(d.pitchRot));
    out.Printf("\tpitch_rot_adj\t= %5.3f;\n", double(d.pitchRotAdj));
    out.Printf("\troll_rot\t= %5.3f;\n", double(d.rollRot));
    out.Printf("\troll_rot_adj\t= %5.3f;\n", double(d.rollRotAdj));
    out.Printf("\tspeed\t= %5.3f;\n", double(d.speed));
    out.Printf("\tspeed_adj\t= %5.3f;\n", double(d.speedAdj));
    out.Printf("\telastic\t= %5.3f;\n", double(d.elastic));
    out.Printf("\tgravity\t= %5.3f;\n", double(d.gravity));
    out.Printf("\tgravity_mask\t= %5.3f, %5.3f, %5.3f;\n", double(d.gravityMask[0]), double(d.gravityMask[1]),
               double(d.gravityMask[2]));
    out.Printf("\tdrag\t= %5.3f;\n", double(d.drag));
    out.Printf("\tspread\t= %5.3f;\n", double(d.spread));
    out.Printf("\tspread_skip\t= %5.3f;\n", double(d.spreadSkip));
    out.Printf("\torbitalspeed\t= %5.3f;\n", double(d.orbitalSpeed));
    out.Printf("\torbitalspeed_adj\t= %5.3f;\n", double(d.orbitalSpeedAdj));
    out.Printf("\torbital_axis\t= %5.3f, %5.3f, %5.3f;\n", double(d.orbitalAxis[0]), double(d.orbitalAxis[1]),
               double(d.orbitalAxis[2]));

    // The second test keeps the index inside the array even if graphicCount is larger. Keys count
    // from 1: graphics[0] is written as graphic1, and its settings carry the prefix g1_.
    for (int n = 1; n <= d.graphicCount && n <= kPartGraphics; ++n) {
        const GraphicEntry& g = d.graphics[n - 1];
        // File and blend name share one statement; the comma makes them two separate values on
        // reading.
        out.Printf("\tgraphic%d =\t%s, %s;\n", n, g.file, blendName(g.blend));
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "\tg%d_", n);
        out.Printf("%sflip_frames\t= %d;\n", prefix, g.flipFrames);
        out.Printf("%sflip_rate\t= %d;\n", prefix, g.flipRate);
        for (int i = 0; i < 4; ++i)
            color(out, prefix, i, g.color[i]);
        out.Printf("%sscale\t= %5.3f;\n", prefix, double(g.scale));
        out.Printf("%sscale_adj\t= %5.3f;\n", prefix, double(g.scaleAdj));
        function(out, prefix, "scale_func", g.scaleFunc, d.scaleFunc);
        function(out, prefix, "alpha_func", g.alphaFunc, d.alphaFunc);
        function(out, prefix, "red_func", g.redFunc, d.redFunc);
        function(out, prefix, "green_func", g.greenFunc, d.greenFunc);
        function(out, prefix, "blue_func", g.blueFunc, d.blueFunc);
    }
    // Sounds count from 0, unlike graphics and colours. An empty slot is skipped without
    // renumbering the rest, so with slot 0 empty the first line can be collide_sound1.
    for (int i = 0; i < kPartSounds; ++i)
        if (d.collideSound[i][0])
            out.Printf("collide_sound%d\t= %s;\n", i, d.collideSound[i]);
    out.Printf("\n}\n");
    return 1;
}

int ParticleDef::Write(PartOut& out) const { return part_WriteParticleDef(*this, out); }

// An effect without particle definitions writes its id alone. Otherwise all names go into one
// statement: two called a and b give pdefs = a, b; on a single line.
int EffectDef::Write(PartOut& out) const
{
    out.Printf("\n[effectdef]\n{\n");
    out.Printf("\tid = %s;\n", name);
    if (count == 0) {
        out.Printf("\n}\n");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const char* n = names[i];
        // Once the effect is linked, the names are taken from the definitions themselves. A
        // position without a node in defs falls back to the stored name.
        if (linked)
            if (PtrListNode* node = defs.GetNth(i))
                n = static_cast<const ParticleDef*>(node->item)->GetName();
        if (i == 0)
            out.Printf("\tpdefs = ");
        out.Printf("%s", n);
        out.Printf(i + 1 == count ? ";\n" : ", ");
    }
    out.Printf("\n}\n");
    return 1;
}

int TableDef::Write(PartOut& out) const
{
    // A derived table writes nothing and still reports success, since FindTable can make it again
    // from the plain table.
    if (bits)
        return 1;
    out.Printf("\n[tabledef]\n{\n");
    out.Printf("\tid = %s;\n", name);
    // 32 lines of eight entries cover 256 values: tl1 holds entries 0 to 7, tl2 holds 8 to 15 and
    // tl32 holds 248 to 255.
    for (int r = 1; r <= 32; ++r) {
        char key[16];
        std::snprintf(key, sizeof key, "tl%d", r);
        out.Printf("\t%s = ", key);
        for (int i = 0; i < 8; ++i)
            out.Printf(i ? ", %u" : "%u", unsigned(table[8 * (r - 1) + i]));
        out.Printf(";\n");
    }
    out.Printf("\n}\n");
    return 1;
}
