#pragma once
// Writer of sound-trigger files (".lwf"): a header, the entries and trigger
// records behind it, a set header, the sets, their layers and members, and
// then either the entries' sound file names (kind "LWF1") or their sound
// images (any other kind).
#include <cstdint>
#include <string>
#include <vector>

struct DkLwfMember {
    uint32_t entry = 0; // index into the entries (any value is written as it is)
    uint32_t pitchBase = 0x10000, pitchRange = 0;
    uint32_t volumeScale = 256, maximum = 255;
};

struct DkLwfLayer {
    uint32_t flags = 0x06; // audible in both views
    uint16_t seqPos = 0, range = 0, farRange = 0;
    std::vector<DkLwfMember> members;
};

struct DkLwfSet {
    std::string name;
    uint32_t pitchBase = 0x10000, pitchRange = 0;
    uint32_t range = 0, flags = 0;
    std::vector<DkLwfLayer> layers;
};

struct DkLwfEntry {
    std::string name;
    uint8_t tag = 0;
    std::vector<uint8_t> image; // samples inside: the entry's sound image (empty: data size 0)
    std::string fileName;       // kind "LWF1": the sound file
};

struct DkLwf {
    std::string kind = "LWF0"; // "LWF1": entries name separate files
    std::string name;          // written into the header's name field
    uint32_t headerSize = 196; // 24 .. 196; the fields past it are left out
    uint32_t minVolume = 0;
    std::vector<DkLwfEntry> entries;
    uint32_t triggers = 0; // trigger records (12 bytes each, filled with their index)
    std::vector<DkLwfSet> sets;
};

// Where the writer put things, so that tests can break one field.
struct DkLwfLayout {
    uint32_t entries = 0, triggers = 0, setHeader = 0, sets = 0, fileNames = 0;
    std::vector<std::vector<uint32_t>> layers;               // [set][layer]
    std::vector<std::vector<std::vector<uint32_t>>> members; // [set][layer][member]
    std::vector<uint32_t> data;                              // [entry]
};

std::vector<uint8_t> dklwf_Write(const DkLwf& file, DkLwfLayout* layout = nullptr);
