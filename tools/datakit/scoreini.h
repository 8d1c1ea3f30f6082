#pragma once
// Writer of "score.ini": the points of each game type's score events, as key and
// value lines under a "GAMETYPE" line per type, CR LF.
#include <cstdint>
#include <string>
#include <vector>

struct DkScoreRow {
    const char* name;  // "DM", "TDM", ...
    int32_t value[16]; // in the key order of the file
};

// The file's text with that version line.
std::string dkscore_Write(const std::vector<DkScoreRow>& rows, int32_t version = 1);
// The points the sample game plays by (the nine game types).
std::vector<DkScoreRow> dkscore_SampleRows();
