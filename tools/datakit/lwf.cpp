/*
 * Builds the whole sound-trigger file in one growing byte vector. Space is reserved at the end
 * with grow, and the setters then fill it by absolute offset, which also lets earlier records
 * receive the offsets of later ones. The entry table is written early but gets its image offsets
 * and sizes last, once the images are placed. The same offsets are gathered in a DkLwfLayout for
 * callers that ask for it.
 */
#include "tools/datakit/lwf.h"

#include <algorithm>
#include <cstring>

namespace {

void set16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}
// Copies at most size - 1 bytes into a field that is still zero, so the text always ends in a NUL:
// a 30-character name in a 24-byte field keeps 23. The size must be at least 1, as 0 - 1 would
// wrap.
void setText(std::vector<uint8_t>& b, size_t at, const std::string& s, size_t size)
{
    std::memcpy(b.data() + at, s.data(), std::min(s.size(), size - 1));
}
// Returns an offset, not a pointer, because the next resize may move the buffer. The new bytes are
// zero, and fields left unset rely on that.
uint32_t grow(std::vector<uint8_t>& b, size_t n)
{
    uint32_t at = uint32_t(b.size());
    b.resize(b.size() + n, 0);
    return at;
}

} // namespace

std::vector<uint8_t> dklwf_Write(const DkLwf& f, DkLwfLayout* layout)
{
    DkLwfLayout l;
    std::vector<uint8_t> b(std::max<uint32_t>(f.headerSize, 24), 0); // the fields up to 24 are always there
    set32(b, 0, f.headerSize);
    std::memcpy(b.data() + 4, f.kind.data(), std::min<size_t>(f.kind.size(), 4));
    set32(b, 8, uint32_t(f.entries.size()));
    set32(b, 12, f.triggers);
    // The name field runs from 60 up to 192 at most. A header of 100 bytes leaves 40, so 39
    // characters are kept.
    if (f.headerSize > 60)
        setText(b, 60, f.name, std::min<size_t>(f.headerSize - 60, 132));
    if (f.headerSize >= 196)
        set32(b, 192, f.minVolume);

    l.entries = grow(b, 52 * f.entries.size());
    for (size_t i = 0; i < f.entries.size(); ++i) {
        setText(b, l.entries + 52 * i, f.entries[i].name, 24);
        b[l.entries + 52 * i + 33] = f.entries[i].tag;
    }
    l.triggers = grow(b, 12 * size_t(f.triggers));
    for (uint32_t i = 0; i < f.triggers; ++i)
        set32(b, l.triggers + 12 * i, i);

    // Without sets no set header is written and the offset at 16 stays 0.
    if (!f.sets.empty()) {
        l.setHeader = grow(b, 12);
        set32(b, 16, l.setHeader);
        set32(b, l.setHeader, 12);
        set32(b, l.setHeader + 4, uint32_t(f.sets.size()));
        l.sets = grow(b, 80 * f.sets.size());
        set32(b, l.setHeader + 8, l.sets);
        for (size_t s = 0; s < f.sets.size(); ++s) {
            const DkLwfSet& set = f.sets[s];
            size_t at = l.sets + 80 * s;
            setText(b, at + 4, set.name, 24);
            set32(b, at + 28, set.pitchBase);
            set32(b, at + 32, set.pitchRange);
            set32(b, at + 36, uint32_t(set.layers.size()));
            set32(b, at + 72, set.range);
            set32(b, at + 76, set.flags);
            l.layers.emplace_back();
            l.members.emplace_back();
            for (size_t k = 0; k < set.layers.size(); ++k) {
                const DkLwfLayer& layer = set.layers[k];
                uint32_t la = grow(b, 48);
                // The eight layer slots fill bytes 40 to 71 of the set, and its range follows at
                // 72. Further layers are still written and counted, but only the layout has their
                // offsets.
                if (k < 8)
                    set32(b, at + 40 + 4 * k, la);
                set16(b, la, uint32_t(layer.members.size()));
                set16(b, la + 2, layer.seqPos);
                set16(b, la + 4, layer.range);
                set16(b, la + 6, layer.farRange);
                set32(b, la + 8, layer.flags);
                l.layers[s].push_back(la);
                l.members[s].emplace_back();
                for (size_t m = 0; m < layer.members.size(); ++m) {
                    const DkLwfMember& mem = layer.members[m];
                    uint32_t ma = grow(b, 28);
                    // The eight member slots end with the 48-byte layer record. A ninth would land
                    // in the first member, which starts right behind it.
                    if (m < 8)
                        set32(b, la + 16 + 4 * m, ma);
                    set32(b, ma, mem.entry);
                    set32(b, ma + 4, mem.pitchBase);
                    set32(b, ma + 8, mem.pitchRange);
                    set32(b, ma + 12, mem.volumeScale);
                    set32(b, ma + 16, mem.maximum);
                    l.members[s][k].push_back(ma);
                }
            }
        }
    }

    if (f.kind == "LWF1") {
        l.fileNames = grow(b, 256 * f.entries.size());
        set32(b, 20, l.fileNames);
        for (size_t i = 0; i < f.entries.size(); ++i)
            setText(b, l.fileNames + 256 * i, f.entries[i].fileName, 256);
        l.data.assign(f.entries.size(), 0);
    } else {
        for (size_t i = 0; i < f.entries.size(); ++i) {
            const std::vector<uint8_t>& img = f.entries[i].image;
            // An empty image takes no space and has offset 0 and size 0.
            uint32_t at = img.empty() ? 0 : grow(b, img.size());
            if (!img.empty())
                std::memcpy(b.data() + at, img.data(), img.size());
            set32(b, l.entries + 52 * i + 24, at);
            set32(b, l.entries + 52 * i + 28, uint32_t(img.size()));
            l.data.push_back(at);
        }
    }
    if (layout)
        *layout = l;
    return b;
}
