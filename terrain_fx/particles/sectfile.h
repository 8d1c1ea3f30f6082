#pragma once
// Section files: "[name] { key = v1, v2; ... }" blocks read into a tree. The
// reader has no error path: malformed text gives whatever the rules make of
// it, and every loop ends when its text does.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One item of a value list: its text as read (a quoted item keeps its quotes)
// and the number scans of it ("%d" and "%f"; 0 when the text is no number).
struct SectionValue {
    std::string text;
    int32_t integer = 0;
    float real = 0.0f;
};

struct SectionEntry {
    std::string name; // the trimmed key
    std::vector<SectionValue> values;
};

struct Section {
    std::string name;
    std::map<std::string, SectionEntry> entries; // byte-wise key order, unique keys
    std::vector<std::unique_ptr<Section>> children;

    // Queries by exact key. A missing key gives 0 and leaves the output as it
    // was; values an entry lacks read as 0 (or an empty text).
    const SectionEntry* FindEntry(const char* key) const;
    int GetFloat(const char* key, float* out) const;
    int GetFloat3(const char* key, float* out) const;
    int GetInt(const char* key, int32_t* out) const;
    // (i0 << 8 | i1) << 8 | (i2 & 255), in 32 bits.
    int GetColor(const char* key, uint32_t* out) const;
    // The first value's text, cut to fit size - 1 characters and zero-ended.
    int GetString(const char* key, char* out, size_t size) const;
};

using SectionList = std::vector<std::unique_ptr<Section>>;

// A character source with one character of look-ahead.
struct SectStream {
    std::string_view text;
    size_t at = 0;
    bool AtEnd() const { return at >= text.size(); }
    char Peek() const { return text[at]; }
    char Get() { return text[at++]; }
};

// Every section of the stream, in file order.
SectionList sectfile_Read(SectStream& stream);
// Without leading spaces, and without trailing spaces and tabs.
std::string sectfile_Trim(std::string_view text);
