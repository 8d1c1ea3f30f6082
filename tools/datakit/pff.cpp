/*
 * Builds PFF archives in memory and holds the little-endian and file helpers that other writers
 * here share. dkpff_Pack reads the source files and passes them to dkpff_Write, which takes the
 * bytes from dkpff_Build and stores them with dk_WriteFile. Failures travel up as -1, with a
 * message where the caller gave a pointer for it. An empty vector from dkpff_Build means failure,
 * since even an archive without entries has its header.
 */
#include "tools/datakit/pff.h"

#include "foundation/files/pff.h"

#include <cstdio>
#include <filesystem>

uint32_t dk_GetU32(const std::vector<uint8_t>& b, uint32_t at)
{
    // The bytes are widened before the shift, as a plain uint8_t would become a signed int and <<
    // 24 could reach its sign bit.
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
        static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void dk_PutU32(std::vector<uint8_t>& b, uint32_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void dk_AppendU32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void dk_AppendU16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

int dk_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The data goes to a file beside the target and replaces it by rename at the end, so a failed
    // write leaves an existing file at path untouched.
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return -1;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that it runs even after a short write. It also
    // flushes the buffer, so a full disk may show only here.
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(tmp, path, ec);
    else
        std::filesystem::remove(tmp, ec);
    return ok && !ec ? 0 : -1;
}

int dk_ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error, and ferror tells them apart. After an
    // error, bytes holds what was read so far.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok ? 0 : -1;
}

std::vector<uint8_t> dkpff_Build(const std::vector<DkPffFile>& files, const DkPffOptions& o, std::string* error)
{
    // The name and its NUL end inside the record: 19 characters in a 36-byte one.
    const uint32_t nul = o.fillNames ? 0 : 1;
    // Four u32 fields take 16 bytes of the record, so 36 leaves 19 characters and a NUL, or 20
    // with fillNames. A record too small for any name gives 0 instead of wrapping, and each name
    // is then refused.
    const uint32_t nameRoom = o.recordSize > 16 + nul ? o.recordSize - 16 - nul : 0;
    for (const DkPffFile& f : files) {
        if (f.name.empty() || f.name.size() > nameRoom || f.name.size() > PFF_NAME_SIZE - nul) {
            if (error)
                *error = "name does not fit a record: " + f.name;
            return {};
        }
    }
    std::vector<uint8_t> out(o.headerSize < 20 ? 20 : o.headerSize, 0);
    std::vector<uint32_t> offsets;
    for (const DkPffFile& f : files) {
        // Taken before the data is appended: with a 20-byte header and a first entry of 100 bytes,
        // the offsets are 20 and 120.
        offsets.push_back(static_cast<uint32_t>(out.size()));
        size_t at = out.size();
        out.insert(out.end(), f.bytes.begin(), f.bytes.end());
        // Scrambling is its own inverse: the reader's stream turns it back.
        if (f.scramble && !f.bytes.empty())
            pff_Unscramble(out.data() + at, static_cast<uint32_t>(f.bytes.size()), o.key);
    }
    const uint32_t directory = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<uint8_t> rec;
        dk_AppendU32(rec, files[i].scramble ? PFF_FLAG_SCRAMBLED : 0);
        dk_AppendU32(rec, offsets[i]);
        dk_AppendU32(rec, static_cast<uint32_t>(files[i].bytes.size()));
        dk_AppendU32(rec, 1); // in use
        rec.insert(rec.end(), files[i].name.begin(), files[i].name.end());
        // Pads the name with zeros, which also supplies its NUL. It cuts nothing off, because the
        // names were checked against the record size above.
        rec.resize(o.recordSize, 0);
        out.insert(out.end(), rec.begin(), rec.end());
    }
    // The header is filled in last, as the directory's offset is known only once the entry data is
    // in place.
    dk_PutU32(out, 0, static_cast<uint32_t>(o.headerSize < 20 ? 20 : o.headerSize));
    dk_PutU32(out, 4, 0x33464650); // "PFF3"
    dk_PutU32(out, DKPFF_ENTRY_COUNT_AT, static_cast<uint32_t>(files.size()));
    dk_PutU32(out, DKPFF_RECORD_SIZE_AT, o.recordSize);
    dk_PutU32(out, DKPFF_DIRECTORY_AT, directory);
    return out;
}

std::vector<uint8_t> dkpff_Build(const std::vector<DkPffFile>& files) { return dkpff_Build(files, DkPffOptions{}); }

int dkpff_Write(const std::string& path, const std::vector<DkPffFile>& files, const DkPffOptions& o, std::string* error)
{
    std::string err;
    std::vector<uint8_t> bytes = dkpff_Build(files, o, &err);
    if (bytes.empty()) {
        if (error)
            *error = err;
        return -1;
    }
    if (dk_WriteFile(path, bytes) != 0) {
        if (error)
            *error = "cannot write " + path;
        return -1;
    }
    return 0;
}

int dkpff_Pack(const std::string& path, const std::vector<DkPffSource>& sources, std::string* error)
{
    std::vector<DkPffFile> files;
    for (const DkPffSource& src : sources) {
        DkPffFile f;
        // "maps/a.pcx" is stored as "a.pcx". Files of the same name from different folders become
        // separate entries with equal names.
        f.name = std::filesystem::path(src.path).filename().string();
        f.scramble = src.scramble;
        // Every source is read before anything is written, so an unreadable one leaves an archive
        // already at path as it was.
        if (dk_ReadFile(src.path, f.bytes) != 0) {
            if (error)
                *error = "cannot read " + src.path;
            return -1;
        }
        files.push_back(std::move(f));
    }
    return dkpff_Write(path, files, DkPffOptions{}, error);
}
