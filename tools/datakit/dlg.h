#pragma once
// Writer of mission dialog files ("DLG0", extension "dbf"): the 28-byte
// header, the 32-byte ID definitions, then each dialog's 52-byte head and its
// 68-byte lines.
#include <cstdint>
#include <string>
#include <vector>

struct DkDlgLine {
    std::string entry;   // speech entry and subtitle key (23 characters kept by the reader)
    std::string textRef; // "<name>_<n>": subtitle n of the mission table
    uint8_t value = 0;
    uint8_t pause = 0; // tenths of a second before the line
    uint32_t words[3] = {0, 0, 0};
};

struct DkDialog {
    std::string name; // "dlg%03i" for dialogs started by number
    std::vector<DkDlgLine> lines;
};

struct DkDlgFile {
    uint32_t idDefs = 0; // 32-byte records, filled with their index
    std::vector<DkDialog> dialogs;
};

std::vector<uint8_t> dkdlg_Write(const DkDlgFile& file);
