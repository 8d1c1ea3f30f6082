/*
 * Flattens item records into keyword text and supplies a sample list of such records. Data runs
 * one way: the records become lines, dkdef_Lines makes the text of them, and dkdef_Build turns
 * text and seed into the file's bytes. The sample is plain data that passes through three helpers
 * before it is returned. Apart from the calls in dkitems_Sample, nothing here looks at what a
 * keyword means.
 */
#include "tools/datakit/items_writer.h"

#include "tools/datakit/dkaiveh.h"
#include "tools/datakit/sample.h"

#include "tools/datakit/deffile.h"

// Items keep the order of the list, and each gives two lines more than it holds. NO_ITEM with its
// two keywords becomes four: "begin NO_ITEM", "  id 100000", "  type marker" and "end". Names and
// keyword lines are copied as they are, so they must already be in the form the file needs. An
// empty list still gives the heading line.
std::string dkitems_Text(const std::vector<DkItem>& items)
{
    std::vector<std::string> lines;
    lines.push_back("; item types");
    for (const DkItem& item : items) {
        lines.push_back("begin " + item.name);
        // The indent is added here, so the strings in DkItem::lines carry none of their own.
        for (const std::string& l : item.lines)
            lines.push_back("  " + l);
        lines.push_back("end");
    }
    return dkdef_Lines(lines);
}

// The text does not depend on the seed, which comes into play only in dkdef_Build. Compare the
// result of dkitems_Text when checking content.
std::vector<uint8_t> dkitems_Build(const std::vector<DkItem>& items, uint32_t seed)
{
    return dkdef_Build(dkitems_Text(items), seed);
}

std::vector<DkItem> dkitems_Sample()
{
    // Some records depend on each other and must be changed together. JEEP's "addeweap GUNMOUNT
    // 102001" uses the id of JEEP_GUN. Lines that give a count agree with the lists beside them:
    // BUNKER has "num_doors 2" and two values each in door_type and door_dir, and JEEP has
    // "husk_sub_parts 2" and two part types. RIFLEMAN_BODY repeats PLAYER_BODY except for its id
    // and the two step sounds and death sound, which it leaves out.
    std::vector<DkItem> items = {
        {"NO_ITEM", {"id 100000", "type marker"}},
        {"PLAYER_BODY",
         {"id 104999", "type person", "graphic body01", "husk body01xa", "hp 100", "mana 50",
          "attrib: Aidata Flesh PlayerControl Good", "ai_function plyr", "move_function org2", "input_function troop",
          "render_function bone", "anim_def soldier1.adm", "heatsig 40", "radarsig 10", "deathtime 3", "clipsize 30",
          "SSLFootGND step_l", "SSRFootGND step_r", "sounddeath die01"}},
        {"SOLDIER",
         {"id 104200", "type person", "graphic soldier1", "hp 60", "attrib: Aidata Flesh Evil Easy", "ai_function org0",
          "move_function org0", "render_function bone", "anim_def soldier1.adm", "heatsig 40", "armor 10 5",
          "score 25"}},
        {"WAYPOINT", {"id 106005", "type marker", "attrib: NoTarget"}},
        {"ZONE", {"id 106006", "type marker", "attrib: NoTarget"}},
        {"NUMBERED", {"id 106013", "type marker", "attrib: NoTarget"}},
        {"START_MARK_A", {"id 107037", "type marker", "graphic mark_a"}},
        {"START_MARK_B", {"id 107038", "type marker", "graphic mark_b"}},
        {"BUNKER",
         {"id 103000", "type building", "graphic bunker1", "husk bunker1h", "hp 500", "attrib: Door SpawnPoint",
          "num_doors 2", "first_door 1", "door_type 1 0", "door_dir 0 1", "open_rate 1.5", "max_angle 90",
          "ai_function bldg", "move_function door", "shadow bunkshd 8.0 8.0 0.0 0.0", "reverb 3", "music 2",
          "particlefx ChimneySmoke"}},
        {"JEEP",
         {"id 102000", "type vehicle", "graphic jeep01", "husk jeep01h", "hp 200", "attrib: Aidata Tire",
          "ai_function cveh", "move_function cveh", "default_aip jeep", "scale 1.0", "destroy_timing 2 4 6", "soundloop jeep_idle",
          "particledeath Effect_expl_small", "particlefire fire01", "deathfx fire01 smoke01 50", "unit_type 1",
          "husk_sub_parts 2", "husk_sub_part_types 1_CHUNK_M 2_CHUNK_M", "sounddeath EXPLO_VEHCL_LG", "addeweap GUNMOUNT 102001"}},
        {"JEEP_GUN",
         {"id 102001", "type object", "graphic jeepgun", "hp 50", "attrib: EWeap", "ai_function ewep",
          "move_function ewep", "primary_weapon WPN_M60MOUNT"}},
        {"FLAG_RED", {"id 104091", "type object", "graphic flag_r", "hp 1", "attrib: Movecb", "ai_function flag"}},
        {"FLAG_BLUE", {"id 104093", "type object", "graphic flag_b", "hp 1", "attrib: Movecb", "ai_function flag"}},
        {"FLAG_BALL", {"id 104095", "type object", "graphic flag_n", "hp 1", "attrib: Movecb", "ai_function flag"}},
        // Powerups, bound by name to the blocks of "powerup.def".
        {"MEDKIT", {"id 108001", "type object", "graphic medkit", "attrib: Movecb", "powerupdef MEDKIT"}},
        {"AMMOBOX", {"id 108002", "type object", "graphic ammobox", "attrib: Movecb", "powerupdef AMMOBOX"}},
        // The bodies of the character classes (start item 4999 + class).
        {"RIFLEMAN_BODY",
         {"id 105000", "type person", "graphic body01", "husk body01xa", "hp 100", "mana 50",
          "attrib: Aidata Flesh PlayerControl Good", "ai_function plyr", "move_function org2", "input_function troop",
          "render_function bone", "anim_def soldier1.adm", "heatsig 40", "radarsig 10", "deathtime 3", "clipsize 30"}},

        // Weapon crates lying in the sample mission; "powerup.def" says what each holds.
        {"RIFLE_CRATE", {"id 104600", "type powerup", "graphic crate01", "attrib: Movecb", "powerupdef RIFLE"}},
        {"PISTOL_CRATE", {"id 104601", "type powerup", "graphic crate01", "attrib: Movecb", "powerupdef PISTOL"}},
        {"GRENADE_CRATE", {"id 104602", "type powerup", "graphic crate01", "attrib: Movecb", "powerupdef GRENADES"}},
        {"LAUNCHER_CRATE", {"id 104603", "type powerup", "graphic crate01", "attrib: Movecb", "powerupdef LAUNCHER"}},
        {"MARKSMAN_CRATE", {"id 104604", "type powerup", "graphic crate01", "attrib: Movecb", "powerupdef MARKSMAN"}},
        // A town house whose window pane breaks (its model carries the point GLASS).
        {"HOUSE", {"id 103001", "type building", "graphic eurhr2", "hp 500", "ai_function bldg"}},
        // The player's attack helicopter, flown through the "pilot" controls.
        {"talvek",
         {"id 102900", "type vehicle", "graphic talvek", "hp 640", "attrib: Aidata PlayerControl Good",
          "ai_function tlvk", "move_function tlvk", "render_function tlvk", "input_function pilot", "heatsig 300",
          "radarsig 300", "soundloop HELI_LOOP", "particledeath Effect_expl_small"}},
    };
    // The helpers run on the filled list, so NO_ITEM is already in first place when they start.
    // Their order matters for whatever they add or look up, so keep new records in the list above
    // if a helper is to find them.
    dkaiveh_AddSampleItems(items);
    sample_LampItems(items);
    sample_WorldFramesItems(items);
    return items;
}
