#pragma once
// Writer of PFF archives: header, entry data, then the directory (in the order
// given, so that readers must sort it). Scrambled entries use the archive key.
#include <cstdint>
#include <string>
#include <vector>

struct DkPffFile {
    std::string name;           // bare name, at most 19 characters (record size - 17)
    std::vector<uint8_t> bytes; // the data as the game should read them
    bool scramble = false;      // stored scrambled, flag bit 0 set
};

struct DkPffOptions {
    uint32_t key = SWA_ARCHIVE_KEY; // scrambling key of flagged entries
    uint32_t recordSize = 36;       // directory record size (18..36 or more)
    uint32_t headerSize = 20;       // header bytes (20 or more; the rest is zero)
    bool fillNames = false;         // let a name fill its record without a NUL (damaged-archive fixtures)
};

// The archive's bytes; empty with a message in error for a name that does not
// fit its record.
std::vector<uint8_t> dkpff_Build(const std::vector<DkPffFile>& files, const DkPffOptions& options,
                                 std::string* error = nullptr);
std::vector<uint8_t> dkpff_Build(const std::vector<DkPffFile>& files);
// Writes dkpff_Build's bytes to path: 0, or -1 with error set.
int dkpff_Write(const std::string& path, const std::vector<DkPffFile>& files, const DkPffOptions& options,
                std::string* error = nullptr);

// A file on disk to pack; its entry name is the file's own name, no folders.
struct DkPffSource {
    std::string path;
    bool scramble = false;
};
// Packs the files into an archive at path (`datakit pff`): 0, or -1 with error set.
int dkpff_Pack(const std::string& path, const std::vector<DkPffSource>& sources, std::string* error = nullptr);

// Offsets of the built archive, for fixtures that damage it on purpose.
constexpr uint32_t DKPFF_ENTRY_COUNT_AT = 8;
constexpr uint32_t DKPFF_RECORD_SIZE_AT = 12;
constexpr uint32_t DKPFF_DIRECTORY_AT = 16;

// Little-endian u32 at offset of bytes (which must hold it).
uint32_t dk_GetU32(const std::vector<uint8_t>& bytes, uint32_t offset);
void dk_PutU32(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value);
void dk_AppendU32(std::vector<uint8_t>& bytes, uint32_t value);
void dk_AppendU16(std::vector<uint8_t>& bytes, uint16_t value);
// Writes bytes to path (through a temporary name): 0 or -1.
int dk_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads the whole file at path into bytes: 0 or -1.
int dk_ReadFile(const std::string& path, std::vector<uint8_t>& bytes);
