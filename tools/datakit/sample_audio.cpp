/*
 * Synthesises the sample set's sounds and music, with no recorded input. Small generators make
 * 16-bit clips, which are encoded either as sound files of their own or as images inside a trigger
 * file; trigger sets then refer to those entries by index. Songs are built as note lists from
 * chords, rendered to two channels and packed as tracks of a bank, while the music scripts are
 * assembled from text sources. sample_Audio runs all of it and decides which results lie beside
 * the archive.
 */
#include "tools/datakit/sample.h"

#include "audio/mixer/audiomgr_sound.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "tools/datakit/lwf.h"
#include "tools/datakit/reverbdef.h"
#include "tools/datakit/sbf.h"
#include "tools/datakit/scr.h"
#include "tools/datakit/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

namespace {

constexpr uint32_t kRate = 22050;

// Rises in a straight line to full level over attack seconds and fades by e to the minus decay *
// t, with time counted at kRate. The first sample is always 0, so a clip starts without a click.
// With a decay of 4, the level after 0.8 s is e to the -3.2, about 4 percent.
std::vector<int16_t> shaped(std::vector<int16_t> s, double attack, double decay)
{
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / attack) * std::exp(-decay * t);
        s[i] = int16_t(std::lround(s[i] * env));
    }
    return s;
}

// A one-pole low-pass: noise becomes a rumble.
std::vector<int16_t> lowPass(std::vector<int16_t> s, double k)
{
    double y = 0;
    for (int16_t& v : s) {
        // Each step moves y by the share k towards the input: with k = 0.08, a steady 10000 gives
        // 800, then 1536. For k from 0 to 1, y stays within the input's range, so the cast cannot
        // overflow.
        y += k * (v - y);
        v = int16_t(std::lround(y));
    }
    return s;
}

// The clips are butted together with no fade, and the result carries one rate, so both must have
// been made at the same one.
std::vector<int16_t> join(std::vector<int16_t> a, const std::vector<int16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The filter runs before the envelope; the other way round it would blunt the 5 ms attack.
std::vector<int16_t> boom() { return shaped(lowPass(dksound_Noise(17640, 11, 30000), 0.08), 0.005, 4.0); }
std::vector<int16_t> crack() { return shaped(dksound_Noise(1800, 5, 26000), 0.001, 30.0); }
std::vector<int16_t> whoosh()
{
    std::vector<int16_t> s = lowPass(dksound_Noise(11025, 9, 28000), 0.2);
    // Half a sine over the whole clip: silent at the start, full in the middle and fading back
    // almost to nothing at the end.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(s[i] * std::sin(std::numbers::pi * double(i) / double(s.size())));
    return s;
}
std::vector<int16_t> radio()
{
    std::vector<int16_t> s = dksound_Tone(kRate, 13230, 310.0, 9000);
    // The level swings between 0.10 and 1.0 five times a second, one swing every 4410 samples.
    for (size_t i = 0; i < s.size(); ++i) // a talking rhythm
        s[i] = int16_t(s[i] * (0.55 + 0.45 * std::sin(2 * std::numbers::pi * 5.0 * double(i) / kRate)));
    return s;
}
// Whole periods of 55 Hz, so that the loop joins without a click.
std::vector<int16_t> engine()
{
    // Ten periods of 55 Hz take 22050 / 55 * 10 = 4009.1 samples, hence 4010; the partials at 110
    // and 165 Hz fit 20 and 30 periods in the same span. Change the pitch or the rate and this
    // length must follow.
    std::vector<int16_t> s(4010);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // The three weights add up to 1, so the peak cannot pass 14000.
        double v = 0.5 * std::sin(2 * std::numbers::pi * 55 * t) + 0.3 * std::sin(2 * std::numbers::pi * 110 * t) +
            0.2 * std::sin(2 * std::numbers::pi * 165 * t);
        s[i] = int16_t(std::lround(v * 14000));
    }
    return s;
}

struct EntryDef {
    const char* name;
    std::vector<uint8_t> image;
};

// An entry's position in this list is the index that trigger layers store, and gameTriggers copies
// the list in the same order. The clips are spread over the different encoders, so the trigger
// file carries images of several formats.
std::vector<EntryDef> effectEntries()
{
    return {
        {"click",
         dksound_WriteSamp(dksound_ToUnsigned8(shaped(dksound_Tone(kRate, 441, 2000.0, 24000), 0.0005, 60)),
                           AUDIO_RATE_22050, 0)},
        {"beep", dksound_WriteWave(shaped(dksound_Tone(11025, 1102, 880.0, 20000), 0.002, 8), 1, 11025, 8)},
        {"chime",
         dksound_WriteWave(
             shaped(join(dksound_Tone(kRate, 3300, 660.0, 16000), dksound_Tone(kRate, 3300, 990.0, 16000)), 0.003, 5),
             1, kRate, 16)},
        {"boom", dksound_WriteAud1(boom(), 1, AUDIO_RATE_22050, 0)},
        {"crack", dksound_WriteAud1(crack(), 0, AUDIO_RATE_22050, 0)},
        {"whoosh", dksound_WriteWave(whoosh(), 1, kRate, 16)},
        {"step",
         dksound_WriteSamp(dksound_ToUnsigned8(shaped(dksound_Tone(kRate, 1323, 120.0, 26000), 0.002, 40)),
                           AUDIO_RATE_22050, 0)},
        {"radio", dksound_WriteWaveAdpcm(radio(), kRate)},
        {"alarm",
         dksound_WriteWave(join(dksound_Tone(kRate, 5512, 600.0, 14000), dksound_Tone(kRate, 5512, 800.0, 14000)), 1,
                           kRate, 16)},
        {"engine", dksound_WriteAud1(engine(), 1, AUDIO_RATE_22050, 0)},
        {"lockon",
         dksound_WriteWave(join(dksound_Tone(kRate, 1764, 1200.0, 15000), std::vector<int16_t>(1764, 0)), 1, kRate,
                           16)},
    };
}

// An unknown name also gives 0, the index of "click", so the names passed in must match
// effectEntries letter for letter.
uint32_t entryIndex(const std::vector<EntryDef>& entries, const char* name)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (!std::strcmp(entries[i].name, name))
            return uint32_t(i);
    return 0;
}

bool starts(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// What a named sound sounds like, and how far it carries (0: no position).
struct Kind {
    // Has to be a name from effectEntries.
    const char* entry;
    uint16_t range;
};
// The first match wins, so longer prefixes must come before shorter ones: "IMP_DEBLRG" is a boom
// because it is tested ahead of "IMP_DEB", which would make it a crack. A name that matches
// nothing becomes a whoosh with range 300.
Kind kindOf(const char* n)
{
    if (starts(n, "OCV_") || starts(n, "WING_") || starts(n, "FARP_") || starts(n, "SIG_") ||
        !std::strcmp(n, "PROMOTION"))
        return {"radio", 0};
    if (starts(n, "EXPLO_") || starts(n, "IMP_DEBLRG") || starts(n, "IMP_VCL") || starts(n, "IMP_TLVKE") ||
        !std::strcmp(n, "THUNDER"))
        return {"boom", 600};
    if (starts(n, "IMP_DEB") || !std::strcmp(n, "GLASS_SMASH") || !std::strcmp(n, "TIRE_SKID") ||
        !std::strcmp(n, "VX_BERZERKER"))
        return {"crack", 200};
    if (!std::strcmp(n, "SHIP_FIREALARM") || !std::strcmp(n, "SHIP_GNRLALARM") || !std::strcmp(n, "SHIP_HORN"))
        return {"alarm", 800};
    if (starts(n, "FS_DIRT"))
        return {"step", 40};
    if (starts(n, "PU_") || starts(n, "FLAG_") || !std::strcmp(n, "SPGOAL_PU") || !std::strcmp(n, "HEALTH_PU") ||
        !std::strcmp(n, "MEDIC_KIT_USE"))
        return {"chime", 0};
    if (starts(n, "TLVKE_") || !std::strcmp(n, "EFAMS_OFF") || !std::strcmp(n, "ENG_TLVK_STRT"))
        return {"beep", 150};
    return {"whoosh", 300};
}

// Builds a set of one layer with one member. A range of 600 gives the set and the layer 600 and
// flags 0x07; a range of 0 leaves the layer at 0 with flags 0x06, while the set itself gets 2000.
DkLwfSet oneShot(const std::vector<EntryDef>& entries, const char* name, const char* entry, uint16_t range)
{
    DkLwfSet s;
    s.name = name;
    s.range = range ? range : 2000;
    DkLwfLayer l;
    l.flags = 0x06 | (range ? 0x01 : 0);
    l.range = range;
    l.members.push_back(DkLwfMember{entryIndex(entries, entry)});
    s.layers.push_back(l);
    return s;
}

// "swademo.lwf": the game's sounds, samples inside.
std::vector<uint8_t> gameTriggers()
{
    std::vector<EntryDef> entries = effectEntries();
    DkLwf f;
    f.kind = "LWF0";
    f.name = "swademo.lwf";
    // The order must stay that of the local list, because entryIndex looks positions up there and
    // the layers use them in the file.
    for (const EntryDef& e : entries)
        f.entries.push_back(DkLwfEntry{e.name, 0, e.image, ""});
    for (const char* n : sound_NamedNames) {
        // The name table may hold a name more than once; only its first appearance makes a set.
        bool seen = false;
        for (const DkLwfSet& s : f.sets)
            seen = seen || s.name == n;
        if (seen)
            continue;
        Kind k = kindOf(n);
        DkLwfSet s = oneShot(entries, n, k.entry, k.range);
        if (starts(n, "FS_DIRT")) { // footsteps vary
            s.layers[0].members[0].pitchBase = 0xE000;
            s.layers[0].members[0].pitchRange = 0x4000;
        }
        if (!std::strcmp(n, "THUNDER")) { // three rolls in a rotation
            s.layers[0].flags |= 0x80;
            // Replaces the single member oneShot made. All three use the same boom clip and differ
            // only in their other two values.
            s.layers[0].members = {{entryIndex(entries, "boom"), 0x8000, 0x2000},
                                   {entryIndex(entries, "boom"), 0xA000, 0x2000},
                                   {entryIndex(entries, "boom"), 0x6000, 0x2000}};
        }
        f.sets.push_back(s);
    }
    // The menus' sound set.
    f.sets.push_back(oneShot(entries, "MENU_START", "chime", 0));
    f.sets.push_back(oneShot(entries, "MENU_BUTTONDOWN", "click", 0));
    f.sets.push_back(oneShot(entries, "MENU_HOVERIN", "beep", 0));
    // Changes the set pushed just before, so it has to stay directly behind MENU_HOVERIN.
    f.sets.back().layers[0].members[0].volumeScale = 96;
    f.sets.push_back(oneShot(entries, "MENU_HOVEROUT", "click", 0));
    f.sets.push_back(oneShot(entries, "MENU_NEWSCREEN", "whoosh", 0));
    // Loops: the lock warning, an engine, and a helicopter of two layers.
    DkLwfSet lock = oneShot(entries, "LPLOCKONME", "lockon", 50);
    // Overwrites the 0x07 that oneShot set for a range of 50, which drops bit 0x01. The clip ends
    // in 1764 zero samples, 0.08 s at 22050, so repeating it gives a pulse and not a steady tone.
    lock.layers[0].flags = 0x06 | 0x40;
    f.sets.push_back(lock);
    f.sets.push_back(oneShot(entries, "ENGINE_LOOP", "engine", 300));
    DkLwfSet heli = oneShot(entries, "HELI_LOOP", "engine", 400);
    // oneShot makes one layer only, so the rotor's is put together by hand and added to the
    // engine's.
    DkLwfLayer rotor;
    rotor.flags = 0x07;
    rotor.range = 500;
    rotor.farRange = 40;
    rotor.members.push_back(DkLwfMember{entryIndex(entries, "whoosh"), 0x8000, 0, 256, 200});
    heli.layers.push_back(rotor);
    f.sets.push_back(heli);
    return dklwf_Write(f);
}

// "cswanew.lwf": the mission script's sounds, each a sound file of its own.
std::vector<uint8_t> missionTriggers()
{
    // The second column must name files that sample_Audio adds to the set, since these entries
    // carry no image of their own.
    const char* files[][2] = {{"MS_TONE", "tone440.wav"},
                              {"MS_BEEP", "beep.wav"},
                              {"MS_NOISE", "noise.aud"},
                              {"MS_CLICK", "click.smp"},
                              {"MS_VOICE", "voice.wav"}};
    DkLwf f;
    f.kind = "LWF1";
    f.name = "cswanew.lwf";
    // The bound is the number of rows above. Entry i and set i come from the same row, which is
    // why the member's index is simply i.
    for (uint32_t i = 0; i < 5; ++i) {
        f.entries.push_back(DkLwfEntry{files[i][0], uint8_t(i == 4 ? 200 : 0), {}, files[i][1]});
        DkLwfSet s;
        s.name = files[i][0];
        s.range = 2000;
        DkLwfLayer l;
        l.flags = i == 3 ? 0x46 : 0x06; // the click is loaded with the file
        l.members.push_back(DkLwfMember{i});
        s.layers.push_back(l);
        f.sets.push_back(s);
    }
    return dklwf_Write(f);
}

// Chords as MIDI roots; minor ones carry a flat third.
struct Chord {
    int32_t root;
    bool minor;
};

// An arpeggio of 0 plays none, 1 climbs through the chord and any other value runs downwards.
// Chords follow each other without gaps, so the song lasts beatsEach times their number: four
// chords of 3 beats make 12.
DkSong chordSong(double bpm, const std::vector<Chord>& chords, double beatsEach, int32_t arpeggio, bool drums,
                 double padVolume)
{
    DkSong s;
    s.bpm = bpm;
    s.beats = beatsEach * double(chords.size());
    for (size_t c = 0; c < chords.size(); ++c) {
        double at = beatsEach * double(c);
        // Root 57, minor, gives 57, 60, 64 and the octave 69; a major chord would have 61 as its
        // third.
        int32_t r = chords[c].root, third = r + (chords[c].minor ? 3 : 4), fifth = r + 7;
        int32_t tones[4] = {r, third, fifth, r + 12};
        // Only the first three tones sound in the pad, placed left, centre and right at -0.4, 0
        // and 0.4; the octave is there for the arpeggio.
        for (int k = 0; k < 3; ++k)
            s.notes.push_back(DkNote{at, beatsEach, tones[k], 0, padVolume, -0.4 + 0.4 * k});
        s.notes.push_back(DkNote{at, beatsEach, r - 12, 2, 0.3, 0.0});
        // Steps are half a beat long, so a chord of 3 beats has six.
        for (int step = 0; arpeggio && step < int(beatsEach * 2); ++step) {
            // Pattern 1 takes tones 0, 1, 2, 3 and starts again. The other takes 3, 2, 1, 0, then
            // 0, 3, 2, 1, as every second group of four is shifted by one; the last modulo brings
            // its 4 back to 0. Both play an octave above the chord.
            int32_t note = tones[(arpeggio == 1 ? step : 3 - step % 4 + (step / 4) % 2) % 4] + 12;
            s.notes.push_back(DkNote{at + 0.5 * step, 0.5, note, 1, 0.22, step % 2 ? 0.5 : -0.5});
        }
        for (int beat = 0; drums && beat < int(beatsEach); ++beat) {
            // Even beats take 40 at volume 0.4 and odd ones 90 at 0.25, with a short, quiet 110
            // halfway to the next beat.
            s.notes.push_back(DkNote{at + beat, 0.25, beat % 2 ? 90 : 40, 3, beat % 2 ? 0.25 : 0.4, 0.0});
            s.notes.push_back(DkNote{at + beat + 0.5, 0.1, 110, 3, 0.12, 0.3});
        }
    }
    return s;
}

DkSbfTrack songTrack(const DkSong& song)
{
    std::vector<int16_t> l, r;
    dksbf_Render(song, &l, &r);
    return dksbf_AdpcmTrack(l, r);
}

std::vector<uint8_t> menuBank()
{
    std::vector<DkSbfTrack> t;
    // Twelve beats at 96 a minute last 7.5 s. The next track has the same chords and tempo and
    // differs only in its arpeggio, so the two match in length and harmony.
    t.push_back(songTrack(chordSong(96, {{57, true}, {53, false}, {48, false}, {55, false}}, 3, 1, false, 0.16)));
    t.push_back(songTrack(chordSong(96, {{57, true}, {53, false}, {48, false}, {55, false}}, 3, 2, false, 0.16)));
    t.push_back(songTrack(chordSong(72, {{53, false}, {57, true}}, 4, 0, false, 0.2)));
    t.push_back(songTrack(chordSong(128, {{50, true}, {46, false}, {48, false}, {45, false}}, 2, 1, true, 0.12)));
    return dksbf_Write(2, t);
}

std::vector<uint8_t> missionBank()
{
    std::vector<DkSbfTrack> t;
    t.push_back(songTrack(chordSong(70, {{52, true}, {48, false}}, 4, 0, false, 0.2)));
    t.push_back(songTrack(chordSong(70, {{45, true}, {50, true}}, 4, 0, false, 0.2)));
    t.push_back(songTrack(chordSong(110, {{52, true}, {53, false}, {52, true}, {47, false}}, 2, 1, false, 0.14)));
    t.push_back(songTrack(chordSong(140, {{52, true}, {50, false}, {48, false}, {47, false}}, 2, 2, true, 0.1)));
    // The silent track takes the last place, index 4, so the four songs keep indices 0 to 3.
    t.push_back(dksbf_SilentTrack());
    return dksbf_Write(2, t);
}

// A missing or faulty source is reported and adds nothing. The build still goes on, because
// sample_Build does not look for these names.
void addScript(SampleSet& set, const char* source, const char* name)
{
    std::string text, error;
    std::filesystem::path path = std::filesystem::path(sample_SourceDir()) / "music" / source;
    if (!sample_ReadSource(path, text)) {
        std::fprintf(stderr, "datakit: missing %s\n", path.c_str());
        return;
    }
    std::vector<uint8_t> program = dkscr_Assemble(text, &error);
    if (program.empty()) {
        std::fprintf(stderr, "datakit: %s: %s\n", source, error.c_str());
        return;
    }
    set.push_back(SampleFile{name, std::move(program)});
}

} // namespace

void sample_Audio(SampleSet& set)
{
    // A sound of each image format, synthesised.
    set.push_back({"tone440.wav", dksound_WriteWave(dksound_Tone(22050, 11025, 440.0, 12000), 1, 22050, 16)});
    set.push_back({"beep.wav", dksound_WriteWave(dksound_Tone(11025, 2205, 880.0, 20000), 1, 11025, 8)});
    set.push_back({"noise.aud", dksound_WriteAud1(dksound_Noise(8820, 7, 9000), 1, AUDIO_RATE_22050, 0)});
    set.push_back(
        {"click.smp",
         dksound_WriteSamp(dksound_ToUnsigned8(dksound_Tone(22050, 441, 2000.0, 24000)), AUDIO_RATE_22050, 0)});
    set.push_back({"voice.wav", dksound_WriteWaveAdpcm(dksound_Tone(22050, 22050, 220.0, 10000), 22050)});
    // Read with the raw loose-file calls, so it lies beside the archive.
    std::string def = dkreverb_Write(dkreverb_SamplePresets());
    // The bytes are those of the text alone, without a terminator.
    SampleFile f{"reverb.def", std::vector<uint8_t>(def.begin(), def.end())};
    f.loose = true;
    set.push_back(f);
    // Sound-trigger files of both kinds.
    set.push_back({"swademo.lwf", gameTriggers()});
    set.push_back({"cswanew.lwf", missionTriggers()});
    // Music: the banks are read in blocks outside the file manager, so they lie beside the archive.
    SampleFile menu{"mpdmmn.SBF", menuBank()};
    menu.loose = true;
    set.push_back(menu);
    SampleFile mission{"rizova.SBF", missionBank()};
    mission.loose = true;
    set.push_back(mission);
    // Each script shares its base name with a bank above, but is not marked loose, so it is packed
    // into the archive while the bank lies outside it.
    addScript(set, "mpdmmn.msc", "mpdmmn.BIN");
    addScript(set, "rizova.msc", "rizova.BIN");
}
