/*
 * Reads sound trigger files into linked tables and plays sound sets from them. Loading checks the
 * header, entries, sets and file names through one windowed reader, then fetches the samples
 * marked for preloading; the others are fetched on first use by the loader that suits the file's
 * kind. Playing a set picks at most one member per layer, works out its pitch, volume and reverb,
 * and passes the picks to the mixer. The layer mask, random state and list of picks are shared by
 * all files. A file must be loaded before its entries or sets are used.
 */
#include "audio/sndtrig.h"

#include "audio/mixer/audiomgr.h"
#include "foundation/files/bytes.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The default admits layers that carry flag 2 or flag 4.
uint32_t g_layerMask = 6;
uint32_t g_random = 0x2B0749C1;

// The sounds chosen by the last play, started in order.
struct Chosen {
    AudioSound* sound;
    uint32_t pitch, volume, reverb, pan;
    AudioHandle handle;
};
// One slot per layer is enough: loading caps a set at SNDTRIG_MAX_LAYERS layers, and a layer gives
// at most one pick.
Chosen g_chosen[SNDTRIG_MAX_LAYERS];

uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Gives 0 to 255. Callers multiply by a range and divide by 256, which stays below the range: a
// draw of 200 among 3 members gives 600 / 256 = 2.
uint32_t draw()
{
    g_random = rotl(rotl(g_random, 11) + g_random, 3);
    return g_random & 0xFF;
}

// Typed blocks of the main heap under the file's memory id.
template <typename T> T* takeArray(uint32_t count, const char* blockName, uint32_t memId)
{
    // A count of 0 gives null just like a failed allocation, so callers handle empty tables
    // beforehand. Elements start zeroed, which lets freeBlocks() recognise pointers that were
    // never set.
    uint64_t bytes = uint64_t(count) * sizeof(T);
    if (count == 0 || bytes > 0x7FFFFFFF)
        return nullptr;
    void* p = mem_GetMemId(uint32_t(bytes), alignof(T) < 8 ? 8 : alignof(T), 0, blockName, memId);
    if (!p)
        return nullptr;
    T* a = static_cast<T*>(p);
    for (uint32_t i = 0; i < count; ++i)
        new (a + i) T{};
    return a;
}

void copyName(char* dst, const uint8_t* src, uint32_t size)
{
    std::memcpy(dst, src, size);
    // A name that fills the whole field loses its last character to the terminator.
    dst[size - 1] = 0;
}

// The open trigger file, read by offset with every length checked against it.
// Small records come through a window, so that many layers cost few reads.
struct Reader {
    static constexpr uint32_t kWindow = 16384;
    uint32_t size = 0;
    mutable std::vector<uint8_t> window = std::vector<uint8_t>(kWindow);
    mutable uint32_t start = 0, filled = 0;

    // Works on the file that is currently open, so the trigger file must stay open as long as the
    // Reader is used.
    static bool direct(uint32_t offset, void* out, uint32_t len)
    {
        return file_Seek(int32_t(offset), 0) == int32_t(offset) && file_Read(out, len) == int32_t(len);
    }
    bool read(uint32_t offset, void* out, uint32_t len) const
    {
        if (uint64_t(offset) + len > size)
            return false;
        if (len == 0)
            return true;
        // A request is served from memory only if all of it lies in the window. With bytes 0 to
        // 16383 held, 20 bytes at 16380 end at 16400 and cause a refill that starts at 16380.
        if (offset < start || uint64_t(offset) + len > uint64_t(start) + filled) {
            // Long reads go straight into the caller's buffer and leave the window as it is.
            // Shorter ones always fit the refill below.
            if (len > kWindow / 2)
                return direct(offset, out, len);
            uint32_t n = size - offset < kWindow ? size - offset : kWindow;
            // Emptied first: a failed read may have overwritten part of the buffer, which must not
            // pass for file data later.
            filled = 0;
            if (!direct(offset, window.data(), n))
                return false;
            start = offset;
            filled = n;
        }
        std::memcpy(out, window.data() + (offset - start), len);
        return true;
    }
    bool fits(uint64_t offset, uint64_t len) const { return offset + len <= size; }
};

// Copes with a half-built record, since unset pointers and counts are zero. Children are freed
// before the arrays that lead to them, and the final clear also resets loaded, so the record can
// be loaded again.
void freeBlocks(SndTrigFile* f)
{
    for (uint32_t i = 0; f->entries && i < f->entryCount; ++i)
        if (f->entries[i].sound)
            mem_FreeMem(f->entries[i].sound);
    for (uint32_t s = 0; f->sets && s < f->setCount; ++s) {
        SoundSet& set = f->sets[s];
        for (uint32_t l = 0; set.layers && l < set.layerCount; ++l)
            if (set.layers[l].members)
                mem_FreeMem(set.layers[l].members);
        if (set.layers)
            mem_FreeMem(set.layers);
    }
    for (void* p : {static_cast<void*>(f->sets), static_cast<void*>(f->fileNames), static_cast<void*>(f->triggers),
                    static_cast<void*>(f->entries)})
        if (p)
            mem_FreeMem(p);
    std::memset(static_cast<void*>(f), 0, sizeof *f);
}

// In an LWF1 file the entries name separate sound files; in the other kinds the samples lie inside
// the trigger file.
bool isLwf1(const SndTrigFile* f) { return std::memcmp(f->kind, "LWF1", 4) == 0; }

// A loaded sound becomes the entry's, in a block of the file's memory id.
int32_t takeSound(SoundEntry* e, SndTrigFile* f, AudioSound* s)
{
    // loaded stays 0 after a failure, so the next use tries again.
    if (!s)
        return 0;
    mem_SetBlockId(s, f->memId);
    e->sound = s;
    e->loaded = 1;
    return 1;
}

// Samples inside: the image is read again from the trigger file and converted.
int32_t loadInside(SoundEntry* e, SndTrigFile* f)
{
    if (e->dataSize == 0)
        return 0;
    void* img = mem_GetMemId(e->dataSize, 16, 0, "SNDTRIG SOUND", f->memId);
    if (!img)
        return 0;
    // sndtrig_Load() closes the file after reading its tables, so it is reopened here by the
    // stored path.
    bool ok = file_OpenEx(f->path) != -1 && file_Seek(int32_t(e->dataOffset), 0) == int32_t(e->dataOffset) &&
        file_Read(img, e->dataSize) == int32_t(e->dataSize);
    file_Close();
    if (!ok) {
        mem_FreeMem(img);
        return 0;
    }
    // A decoded sound is a block of its own; the loader frees the image then.
    return takeSound(e, f, audio_LoadSoundImage(img, e->dataSize, e->name));
}

int32_t loadSeparate(SoundEntry* e, SndTrigFile* f)
{
    if (!e->fileName || !e->fileName[0])
        return 0;
    return takeSound(e, f, audio_LoadSoundFile(e->fileName));
}

SoundEntry* entryByName(const char* name, SndTrigFile* f, bool inside)
{
    if (!name || !f || !f->entries)
        return nullptr;
    for (uint32_t i = 0; i < f->entryCount; ++i) {
        SoundEntry& e = f->entries[i];
        // With inside set, an entry without data is passed over, so that a later one of the same
        // name with data can be found.
        if (str_CompareNoCase(e.name, name) == 0 && (!inside || e.dataSize != 0))
            return &e;
    }
    return nullptr;
}

bool readHeader(const Reader& r, SndTrigFile* f)
{
    uint8_t h[SNDTRIG_HEADER_FULL] = {};
    uint8_t w[4];
    if (!r.read(0, w, 4))
        return false;
    // The first word is the header's own length and decides how much is taken. Fields beyond a
    // short header keep what sndtrig_Load() gave them, so minVolume stays 0.
    f->headerSize = bytes_GetU32(w);
    if (f->headerSize < SNDTRIG_HEADER_MIN || f->headerSize > r.size)
        return false;
    // Only the file's own fields: the record's run-time words stay the loader's.
    uint32_t take = f->headerSize < SNDTRIG_HEADER_FULL ? f->headerSize : SNDTRIG_HEADER_FULL;
    if (!r.read(0, h, take))
        return false;
    std::memcpy(f->kind, h + 4, 4);
    f->entryCount = bytes_GetU32(h + 8);
    f->triggerCount = bytes_GetU32(h + 12);
    f->setHeaderOffset = bytes_GetU32(h + 16);
    f->fileNamesOffset = bytes_GetU32(h + 20);
    if (take > SNDTRIG_HEADER_NAME) {
        uint32_t n = take - SNDTRIG_HEADER_NAME;
        if (n > SNDTRIG_RECORD_NAME)
            n = SNDTRIG_RECORD_NAME;
        std::memcpy(f->name, h + SNDTRIG_HEADER_NAME, n);
        f->name[SNDTRIG_RECORD_NAME - 1] = 0;
    }
    if (take >= SNDTRIG_HEADER_FULL)
        f->minVolume = bytes_GetU32(h + 192);
    return true;
}

bool readEntries(const Reader& r, SndTrigFile* f)
{
    // Entries follow the header and trigger records follow the entries. Checking both sizes
    // together against the file also makes the 32-bit casts below lossless.
    uint64_t at = f->headerSize;
    uint64_t entryBytes = uint64_t(f->entryCount) * SNDTRIG_ENTRY_BYTES;
    uint64_t triggerBytes = uint64_t(f->triggerCount) * SNDTRIG_TRIGGER_BYTES;
    if (!r.fits(at, entryBytes + triggerBytes))
        return false;
    bool inside = !isLwf1(f);
    if (f->entryCount) {
        std::vector<uint8_t> raw(entryBytes);
        if (!r.read(uint32_t(at), raw.data(), uint32_t(entryBytes)))
            return false;
        f->entries = takeArray<SoundEntry>(f->entryCount, "SNDTRIG DATA", f->memId);
        if (!f->entries)
            return false;
        for (uint32_t i = 0; i < f->entryCount; ++i) {
            const uint8_t* b = raw.data() + uint64_t(i) * SNDTRIG_ENTRY_BYTES;
            SoundEntry& e = f->entries[i];
            copyName(e.name, b, SNDTRIG_NAME);
            e.dataOffset = bytes_GetU32(b + 24);
            e.dataSize = bytes_GetU32(b + 28);
            e.tag = b[33];
            // Offsets are checked only where the samples lie in this file; an LWF1 entry gets its
            // sound by file name.
            if (inside && e.dataSize != 0 && !r.fits(e.dataOffset, e.dataSize))
                return false;
        }
    }
    if (f->triggerCount) {
        f->triggers = takeArray<uint8_t>(uint32_t(triggerBytes), "SNDTRIG TRIGGERS", f->memId);
        if (!f->triggers || !r.read(uint32_t(at + entryBytes), f->triggers, uint32_t(triggerBytes)))
            return false;
    }
    return true;
}

bool readMembers(const Reader& r, SndTrigFile* f, SoundLayer& layer, const uint8_t* raw,
                 std::vector<SoundEntry*>* preload)
{
    uint32_t count = bytes_GetU16(raw);
    if (count > SNDTRIG_MAX_MEMBERS)
        count = SNDTRIG_MAX_MEMBERS;
    layer.seqPos = uint16_t(bytes_GetU16(raw + 2));
    layer.range = uint16_t(bytes_GetU16(raw + 4));
    layer.farRange = uint16_t(bytes_GetU16(raw + 6));
    // Rotating is run-time state: a bit taken from the file would make pickMember() continue a
    // rotation whose start was never chosen.
    layer.flags = bytes_GetU32(raw + 8) & ~SNDTRIG_ROTATING;
    if (count == 0)
        return true;
    layer.members = takeArray<LayerMember>(count, "LAYER MEMBERS", f->memId);
    if (!layer.members)
        return true; // no block: a layer without members
    layer.memberCount = uint16_t(count);
    // pickMember() returns seqPos as an index before it wraps it, so it must start below count.
    if (layer.seqPos >= count)
        layer.seqPos = 0;
    for (uint32_t m = 0; m < count; ++m) {
        uint8_t b[SNDTRIG_MEMBER_BYTES];
        // An unreadable member rejects the whole file, while a missing block above only leaves the
        // layer empty.
        if (!r.read(bytes_GetU32(raw + 16 + 4 * m), b, SNDTRIG_MEMBER_BYTES))
            return false;
        LayerMember& mem = layer.members[m];
        uint32_t index = bytes_GetU32(b);
        // An index past the entries plays entry 0, and a file without entries plays nothing.
        if (f->entryCount)
            mem.entry = &f->entries[index < f->entryCount ? index : 0];
        mem.pitchBase = bytes_GetU32(b + 4);
        mem.pitchRange = bytes_GetU32(b + 8);
        mem.volumeScale = bytes_GetU32(b + 12);
        uint32_t max = bytes_GetU32(b + 16);
        mem.maximum = max > 255 ? 255 : max; // a byte: more would wrap to quiet
        if ((layer.flags & SNDTRIG_PRELOAD) && mem.entry)
            preload->push_back(mem.entry);
    }
    return true;
}

bool readSets(const Reader& r, SndTrigFile* f, std::vector<SoundEntry*>* preload)
{
    // Offset 0 means a file without sets, which still loads.
    if (f->setHeaderOffset == 0)
        return true;
    uint8_t h[SNDTRIG_SET_HEADER_MIN];
    if (!r.read(f->setHeaderOffset, h, SNDTRIG_SET_HEADER_MIN))
        return false;
    f->setHeaderSize = bytes_GetU32(h);
    if (f->setHeaderSize < SNDTRIG_SET_HEADER_MIN || !r.fits(f->setHeaderOffset, f->setHeaderSize))
        return false;
    uint32_t count = bytes_GetU32(h + 4);
    f->setRecordsOffset = bytes_GetU32(h + 8);
    uint64_t bytes = uint64_t(count) * SNDTRIG_SET_BYTES;
    if (count == 0)
        return true;
    if (!r.fits(f->setRecordsOffset, bytes))
        return false;
    std::vector<uint8_t> raw(bytes);
    if (!r.read(f->setRecordsOffset, raw.data(), uint32_t(bytes)))
        return false;
    f->sets = takeArray<SoundSet>(count, "SNDTRIG SETS", f->memId);
    if (!f->sets)
        return false;
    // Set before the layers are filled, so that freeBlocks() reaches them if a later read fails.
    f->setCount = count;
    for (uint32_t s = 0; s < count; ++s) {
        const uint8_t* b = raw.data() + uint64_t(s) * SNDTRIG_SET_BYTES;
        SoundSet& set = f->sets[s];
        // Points back to the caller's record, which therefore must stay at its address while the
        // set is in use.
        set.file = f;
        copyName(set.name, b + 4, SNDTRIG_NAME);
        set.pitchBase = bytes_GetU32(b + 28);
        set.pitchRange = bytes_GetU32(b + 32);
        uint32_t layers = bytes_GetU32(b + 36);
        if (layers > SNDTRIG_MAX_LAYERS)
            layers = SNDTRIG_MAX_LAYERS;
        set.range = bytes_GetU32(b + 72);
        set.flags = bytes_GetU32(b + 76);
        if (layers == 0)
            continue;
        set.layers = takeArray<SoundLayer>(layers, "SET LAYERS", f->memId);
        if (!set.layers)
            continue; // no block: a set without layers
        set.layerCount = layers;
        for (uint32_t l = 0; l < layers; ++l) {
            uint8_t lb[SNDTRIG_LAYER_BYTES];
            if (!r.read(bytes_GetU32(b + 40 + 4 * l), lb, SNDTRIG_LAYER_BYTES) ||
                !readMembers(r, f, set.layers[l], lb, preload))
                return false;
        }
    }
    return true;
}

// A preloading layer marks its members' entries found again by name: the first
// of that name (samples inside: the first with data).
void markPreloads(SndTrigFile* f, const std::vector<SoundEntry*>& asked)
{
    if (asked.empty())
        return;
    std::unordered_map<std::string, SoundEntry*> first;
    bool inside = !isLwf1(f);
    for (uint32_t i = 0; i < f->entryCount; ++i) {
        SoundEntry& e = f->entries[i];
        if (inside && e.dataSize == 0)
            continue;
        std::string key(e.name);
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // emplace keeps the first entry of a name. If entries 3 and 7 share one, a request for 7
        // marks 3, the entry that a search by name returns.
        first.emplace(key, &e);
    }
    for (SoundEntry* a : asked) {
        std::string key(a->name);
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        auto it = first.find(key);
        if (it != first.end())
            it->second->preload = 1;
    }
}

bool readFileNames(const Reader& r, SndTrigFile* f)
{
    if (!isLwf1(f) || f->entryCount == 0)
        return true;
    uint64_t bytes = uint64_t(f->entryCount) * SNDTRIG_FILE_NAME;
    if (!r.fits(f->fileNamesOffset, bytes))
        return false;
    f->fileNames =
        reinterpret_cast<char(*)[SNDTRIG_FILE_NAME]>(takeArray<uint8_t>(uint32_t(bytes), "ENTRY_FNAMES", f->memId));
    if (!f->fileNames || !r.read(f->fileNamesOffset, f->fileNames, uint32_t(bytes)))
        return false;
    for (uint32_t i = 0; i < f->entryCount; ++i) {
        f->fileNames[i][SNDTRIG_FILE_NAME - 1] = 0;
        // Row i belongs to entry i. The entry points into the table, which lives until the file is
        // unloaded.
        f->entries[i].fileName = f->fileNames[i];
    }
    return true;
}

void loadIfNeeded(SoundEntry* e, SndTrigFile* f)
{
    if (!e->loaded && f && f->loader)
        f->loader(e, f);
}

// Pitches are 16.16 factors, and a request of 0 counts as 1.0. A set base of 0x10000 with range
// 0x2000 and a draw of 128 gives 0x11000; a member at 0x8000 without range halves that to 0x8800.
uint32_t pitchOf(const SoundSet* set, const LayerMember& m, uint32_t requestPitch)
{
    uint64_t r1 = draw(), r2 = draw();
    uint64_t p1 = uint32_t(set->pitchBase + uint32_t((r1 * set->pitchRange) / 256));
    uint64_t p2 = uint32_t(m.pitchBase + uint32_t((r2 * m.pitchRange) / 256));
    uint64_t req = requestPitch ? requestPitch : 0x10000;
    return uint32_t(((p1 * p2 / 65536) * req) / 65536);
}

int32_t pickMember(SoundLayer& layer)
{
    // The count must not be 0, as it divides below; sndtrig_PlaySet() skips empty layers before
    // calling.
    uint32_t count = layer.memberCount;
    if (layer.flags & SNDTRIG_SEQUENCE) {
        // From position 0, three members play as 0, 1, 2, 0.
        uint32_t m = layer.seqPos;
        layer.seqPos = uint16_t((m + 1) % count);
        return int32_t(m);
    }
    if (layer.flags & SNDTRIG_ROTATE) {
        // A rotation opens with a random pick that is stored as its start and does not move
        // seqPos. Later calls walk on from seqPos, and when the position arrives at the stored
        // start the flag is cleared, so the next call draws again.
        if (!(layer.flags & SNDTRIG_ROTATING)) {
            uint32_t m = (draw() * count) / 256;
            layer.rotationStart = uint16_t(m);
            layer.flags |= SNDTRIG_ROTATING;
            return int32_t(m);
        }
        uint32_t m = layer.seqPos;
        layer.seqPos = uint16_t((m + 1) % count);
        if (layer.seqPos == layer.rotationStart)
            layer.flags &= ~SNDTRIG_ROTATING;
        return int32_t(m);
    }
    return int32_t((draw() * count) / 256);
}

// Volume and reverb send of a member at the request's distance.
void loudness(const SoundLayer& layer, const LayerMember& m, const SoundRequest* req, uint32_t* volume,
              uint32_t* reverb)
{
    // Distances are 16.16 while the layer's ranges are whole units. A negative distance becomes a
    // huge unsigned one and so lies beyond every range.
    uint64_t dist = uint32_t(req->distance);
    // The + 1 lets volume 255 at scale 256 give 256, which the squared fade below turns into 255
    // at distance 0.
    uint64_t v = (uint64_t(req->volume) + 1) * m.volumeScale / 256;
    // Within farRange the level drops as the distance shrinks: halfway in, f is 32767 and a v of
    // 200 falls to 49. The fade over range then works on this result.
    if (layer.farRange && dist < uint64_t(layer.farRange) * 65536) {
        // At 0 the formula below would compute 65535 - 65536 and wrap, so silence is set directly.
        if (dist == 0) {
            v = 0;
        } else {
            uint64_t r2 = uint64_t(layer.farRange) * 65536;
            uint64_t f = 65535 - ((r2 - dist) * 65536) / r2;
            uint64_t a = (f * f * v) >> 32;
            v = a < m.maximum ? a : m.maximum;
        }
    }
    // Without a range nothing fades: the request's own volume goes out, v is dropped and there is
    // no reverb.
    if (layer.range == 0) {
        *volume = req->volume;
        *reverb = 0;
        return;
    }
    uint64_t r = uint64_t(layer.range) * 65536;
    if (dist >= r) {
        *volume = *reverb = 0;
        return;
    }
    // k falls from 65535 at the source towards 0 at the edge, and the volume follows its square.
    // With v at 256, half the range leaves 63 and three quarters leave 15, before the cap.
    uint64_t k = 65535 - (dist * 65536) / r;
    uint64_t a = (k * k * v) >> 32;
    *volume = uint32_t(a < m.maximum ? a : m.maximum);
    // Reverb follows k itself, doubled, so it holds near its cap up to half the range and then
    // fades in a straight line. For a cap of 255 it is 254 at half and 127 at three quarters.
    uint64_t rv = (k * m.maximum) / 32768;
    *reverb = *volume ? uint32_t(rv < m.maximum ? rv : m.maximum) : 0;
}

} // namespace

int32_t sndtrig_Load(const char* name, SndTrigFile* file, uint32_t memId)
{
    if (!file)
        return 0;
    // loaded is read before the record is cleared, so a record used for the first time must come
    // in with it zero.
    if (file->loaded)
        return 1;
    std::memset(static_cast<void*>(file), 0, sizeof *file);
    if (!name || file_OpenEx(name) == -1)
        return 0;
    file->memId = memId;
    str_CopyCut(file->name, name, SNDTRIG_RECORD_NAME);
    str_CopyCut(file->path, name, sizeof file->path);
    Reader r;
    // The size comes from a signed result, so offsets checked against it also fit the signed
    // argument of file_Seek().
    int32_t end = file_Seek(0, 2);
    r.size = end < 0 ? 0 : uint32_t(end);
    bool ok = readHeader(r, file);
    if (ok) {
        file->loader = isLwf1(file) ? loadSeparate : loadInside;
        std::vector<SoundEntry*> preload;
        ok = readEntries(r, file) && readSets(r, file, &preload) && readFileNames(r, file);
        if (ok)
            markPreloads(file, preload);
    }
    file_Close();
    if (!ok) {
        errlog_Printf("sndtrig_Load(): %s is damaged", name);
        freeBlocks(file);
        return 0;
    }
    // Runs after file_Close() because loadInside() opens the file itself. A sample that fails here
    // does not fail the load.
    for (uint32_t i = 0; i < file->entryCount; ++i)
        if (file->entries[i].preload)
            loadIfNeeded(&file->entries[i], file);
    file->loaded = 1;
    return 1;
}

int32_t sndtrig_LoadFile(const char* name, SndTrigFile* file) { return sndtrig_Load(name, file, 0xFFFFFFFF); }

void sndtrig_Unload(SndTrigFile* file)
{
    if (!file)
        return;
    // A channel still playing a freed sound would read freed memory.
    for (uint32_t i = 0; file->entries && i < file->entryCount; ++i) {
        AudioSound* s = file->entries[i].sound;
        if (!s)
            continue;
        // The value passed is the sound's address with its low six bits replaced by the channel
        // number: 0x12345680 on channel 3 gives 0x12345683. It needs the address, so it comes
        // before the blocks are freed.
        for (uint32_t ch = 0; ch < AUDIO_CHANNELS; ++ch)
            audio_StopChannel((uint32_t(reinterpret_cast<uintptr_t>(s)) & ~63u) + ch);
    }
    freeBlocks(file);
}

SoundEntry* sndtrig_FindEntry(const char* name, SndTrigFile* file)
{
    return file ? entryByName(name, file, !isLwf1(file)) : nullptr;
}

AudioSound* sndtrig_GetSample(const char* name, SndTrigFile* file)
{
    SoundEntry* e = sndtrig_FindEntry(name, file);
    if (!e)
        return nullptr;
    // The first request may read a file here; a failed load gives null, as an unknown name does.
    loadIfNeeded(e, file);
    return e->loaded ? e->sound : nullptr;
}

int32_t sndtrig_GetEntryTag(const char* name, SndTrigFile* file)
{
    // Looks the entry up without loading its sample; -1 means no such entry.
    SoundEntry* e = sndtrig_FindEntry(name, file);
    return e ? e->tag : -1;
}

int32_t sndtrig_LoadEntry(SoundEntry* entry, SndTrigFile* file)
{
    if (!entry)
        return 0;
    loadIfNeeded(entry, file);
    return entry->loaded ? 1 : 0;
}

SoundSet* sndtrig_FindSet(const char* name, SndTrigFile* file)
{
    if (!name || !file || !file->sets)
        return nullptr;
    for (uint32_t i = 0; i < file->setCount; ++i)
        if (str_CompareNoCase(file->sets[i].name, name) == 0)
            return &file->sets[i];
    return nullptr;
}

// The set is const but its layers are not: picks move seqPos and the rotation state, so playing
// changes what comes next. All picks are made and their samples loaded before the first sound
// starts.
int32_t sndtrig_PlaySet(const SoundSet* set, const SoundRequest* request, SndTrigFile* file)
{
    if (!set || !request)
        return 0;
    // A set's members are entries of its own file, which also loads them.
    SndTrigFile* owner = set->file ? set->file : file;
    uint32_t chosen = 0;
    for (uint32_t l = 0; l < set->layerCount; ++l) {
        SoundLayer& layer = set->layers[l];
        if (layer.memberCount == 0 || (layer.flags & g_layerMask & 6) == 0)
            continue;
        // In a set with flag 1, the layer's SNDTRIG_MATCH bits must also equal those of the mask,
        // whether set or clear.
        if ((set->flags & 1) && (layer.flags & SNDTRIG_MATCH) != (g_layerMask & SNDTRIG_MATCH))
            continue;
        const LayerMember& m = layer.members[pickMember(layer)];
        if (!m.entry)
            continue;
        loadIfNeeded(m.entry, owner);
        Chosen& c = g_chosen[chosen++];
        c.sound = m.entry->loaded ? m.entry->sound : nullptr;
        c.pan = (layer.flags & SNDTRIG_POSITIONAL) ? (request->bearing & 0xFF) : 0;
        c.pitch = pitchOf(set, m, request->pitch);
        loudness(layer, m, request, &c.volume, &c.reverb);
        c.handle = 0;
    }
    uint32_t minVolume = owner ? owner->minVolume : 0;
    int32_t examined = 0;
    // Ends at the first pick without a sample: if the second of three failed to load, only the
    // first is handled and 1 is returned. Picks below the file's minimum volume are counted but
    // not started.
    for (uint32_t i = 0; i < chosen && g_chosen[i].sound; ++i, ++examined) {
        Chosen& c = g_chosen[i];
        if (c.volume >= minVolume)
            c.handle = audio_PlaySound(c.sound, c.pan, c.volume, c.reverb, c.pitch);
    }
    return examined;
}

int32_t sndtrig_PlayByName(const char* name, const SoundRequest* request, SndTrigFile* file)
{
    if (!file || !file->sets)
        return 0;
    SoundSet* set = sndtrig_FindSet(name, file);
    return set ? sndtrig_PlaySet(set, request, file) : 0;
}

uint32_t sndtrig_SetLayerMask(uint32_t mask)
{
    // Returned so that a caller can put the old mask back afterwards.
    uint32_t old = g_layerMask;
    g_layerMask = mask;
    return old;
}

// Packs the volume from bit 8 upwards and the reverb below it, with the same fade as loudness()
// but a negative distance taken as 0. Distance 50 of 100, volume 256 and cap 255 give 63 and 254,
// packed as 0x3FFE.
uint32_t sndtrig_Attenuate(int32_t distance, int32_t range, uint32_t volume, uint32_t cap)
{
    if (range <= 0 || distance >= range)
        return 0;
    uint64_t d = distance < 0 ? 0 : uint64_t(distance);
    uint64_t k = 65535 - (d * 65536) / uint64_t(range);
    uint64_t a = (k * k * volume) >> 32;
    if (a > cap)
        a = cap;
    // A volume that rounds down to 0 drops the reverb as well.
    if (a == 0)
        return 0;
    uint64_t low = (k * cap) / 32768;
    return uint32_t(a << 8) | uint32_t(low < cap ? low : cap);
}
