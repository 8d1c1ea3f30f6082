#pragma once
// Writer of definition files: CR LF text, plain (seed 0) or scrambled with a
// seed as the game's reader unscrambles it.
#include <cstdint>
#include <string>
#include <vector>

// The lines joined, each ended with CR LF.
std::string dkdef_Lines(const std::vector<std::string>& lines);
// LF line ends turned into CR LF (CR LF already there is kept).
std::string dkdef_CrLf(const std::string& text);
// The file's bytes: the text itself for seed 0; else 4 bytes (the text's CRC,
// which the reader skips) and the scrambled text.
std::vector<uint8_t> dkdef_Build(const std::string& text, uint32_t seed);
// The inverse of the reader's unscrambling, in place.
void dkdef_Scramble(uint8_t* data, uint32_t length, uint32_t seed);
// Writes the text file src as a definition file out (`datakit def`): LF line
// ends become CR LF, scrambled with seed unless it is 0. 0, or -1 with error set.
int dkdef_WriteFile(const std::string& src, const std::string& out, uint32_t seed, std::string* error = nullptr);
