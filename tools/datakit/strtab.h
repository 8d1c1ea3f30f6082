#pragma once
// Writer of string tables (".bin"), compiled from a readable source:
//   # comment line
//   [Group Name]
//   KEY = text, with \n, \t, \\ and \" escapes; surrounding blanks dropped,
//         "quoted text" keeps them
// Blank lines are skipped; CR LF and LF line ends both work.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct DkStrGroup {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys; // key, text
};

// The table's bytes: header, entries, texts, then the group table.
std::vector<uint8_t> dkstr_Build(const std::vector<DkStrGroup>& groups);
// Parses a source text; false with "line N: what" in error.
bool dkstr_Parse(const std::string& source, std::vector<DkStrGroup>& groups, std::string* error = nullptr);
// Parse and build; an empty result with error set on a bad source.
std::vector<uint8_t> dkstr_Compile(const std::string& source, std::string* error = nullptr);
// Compiles the source file src into the table file out (`datakit strtab`):
// 0, or -1 with error set.
int dkstr_CompileFile(const std::string& src, const std::string& out, std::string* error = nullptr);
