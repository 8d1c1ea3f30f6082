#pragma once
// The sample data set: each area adds its files to the set; `datakit sample DIR`
// writes the loose ones into DIR and packs the rest into "demores.pff".
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SampleFile {
    std::string name; // bare data name, as the game asks for it
    std::vector<uint8_t> bytes;
    bool loose = false;    // written beside the archive, not into it
    bool scramble = false; // stored as a scrambled archive entry
};
using SampleSet = std::vector<SampleFile>;

// One function per area, each in its own sample_<area>.cpp.
void sample_Foundation(SampleSet& set); // earlyerr.txt, string tables
void sample_Config(SampleSet& set);     // swa.cfg and profiles, if any
void sample_World(SampleSet& set);      // items.def, the sample mission
void sample_Classes(SampleSet& set);    // charattr.def, the character classes
void sample_Terrain(SampleSet& set);    // the sample terrain
void sample_Audio(SampleSet& set);      // sounds, reverb.def
void sample_Draw2d(SampleSet& set);     // fonts, box and screen pictures

void sample_Models(SampleSet& set);   // the 3DI models and their textures
void sample_Session(SampleSet& set);  // what a mission start reads: definitions, mission texts, pictures
void sample_Menus(SampleSet& set);    // menu scripts, their string table and pictures
void sample_Frontend(SampleSet& set); // the campaign's mission and the mission screens' pictures
void sample_Net(SampleSet& set);      // score.ini

void sample_Anim(SampleSet& set); // animation maps and bones files
void sample_Ai(SampleSet& set);   // the navigation graph and AI profiles
void sample_AiVeh(SampleSet& set); // the AI vehicles' profiles and "farppos.def"

void sample_Models(SampleSet& set);    // the 3DI models and their textures
void sample_Session(SampleSet& set);   // what a mission start reads: definitions, mission texts, pictures
void sample_Menus(SampleSet& set);     // menu scripts, their string table and pictures
void sample_Particles(SampleSet& set); // ".ptl" effects and particle graphics
void sample_Marks(SampleSet& set);     // the pictures of the hit marks and broken panes
void sample_Water(SampleSet& set);     // the river's water level and the wake textures
void sample_Cine(SampleSet& set);      // the campaign mission's opening cinematic, the epilog's picture
void sample_Sky(SampleSet& set);       // the sample terrain's environment, cloud pictures, a night mission
void sample_Foliage(SampleSet& set);   // grass on the sample valley's meadows
struct DkBmsMission;
// A mission made the night-and-rain variant: the environment file "night.env", rain, stars.
void sample_NightRain(DkBmsMission& mission);
void sample_Hud(SampleSet& set);       // hudfx.def, hudpos.def and the HUD's pictures
void sample_AiPersons(SampleSet& set);  // "wingpos.def", the riflemen's animation map
struct DkItem;
struct DkBmsMission;
struct DkNavNode;
// The AI persons' item types, their place in the sample mission and the graph they walk.
void sample_AiPersonsItems(std::vector<DkItem>& items);
void sample_AiPersonsMission(DkBmsMission& mission);
std::vector<DkNavNode> sample_AiPersonsGraph();
void sample_Script(SampleSet& set);    // the mission scripts, the campaign mission's dialog and its event
void sample_Heli(SampleSet& set);      // the helicopter's loadout and control file
// The helicopter's store items and wingman, the wingman's place in the sample mission and its profile lines.
void sample_HeliItems(std::vector<DkItem>& items);
void sample_HeliMission(DkBmsMission& mission);
std::vector<std::string> sample_WingmanProfile();
void sample_Screens(SampleSet& set);   // the front end's credits, overlay menus and their pictures
void sample_Online(SampleSet& set);    // the online service's sample pages
void sample_Cmap(SampleSet& set);      // the command map's map pictures, buttons and tabs
// The street lamp's item type, and the lamp in the sample mission.
void sample_LampItems(std::vector<DkItem>& items);
void sample_LampMission(DkBmsMission& mission);
// The flashing beacon's item type and its place in the sample mission.
void sample_WorldFramesItems(std::vector<DkItem>& items);
void sample_WorldFramesMission(DkBmsMission& mission);
// The sample set's particle definitions as ".ptl" text.
std::string sample_ParticleText();

// The readable sources: data/sample of the working folder (scripts/run starts
// datakit at the top of the tree), else the tree datakit was built from.
std::string sample_SourceDir();
// A source file's bytes; false when it cannot be read.
bool sample_ReadSource(const std::string& path, std::string& out);
// Compiles the source strings/<source> into the string table <name>; a missing
// or bad source is reported on stderr and adds nothing.
void sample_AddStringTable(SampleSet& set, const char* source, const char* name, bool scramble);

// Builds the whole set into dir; 0 on success, -1 with a message on stderr.
int sample_Build(const std::string& dir);
