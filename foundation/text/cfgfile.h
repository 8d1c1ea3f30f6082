#pragma once
// Labelled section files: "[LABEL]" lines followed by "key = values" lines,
// loaded whole, parsed once into labels, elements and typed values, then
// queried by label and key. The same model comes from the binary "CBIN" form:
//   u32 LE "CBIN", stringsOffset, stringsSize, stringCount, scrambleKey,
//   labelCount; labelCount x {name string no., element count}; per label with
//   elements (count + 1) x {key string no., value count} (the last one empty);
//   per element value count x {value, type}; the strings, NUL-terminated.
//   Bytes 20 .. stringsOffset + stringsSize are scrambled: per byte the key
//   register is rotated left by 7 and its low byte XORed in.
// Every count, string number and offset of a "CBIN" file is checked; a damaged
// one is refused. Main thread only.
#include <cstdint>

constexpr int32_t CFG_INT = 1;
constexpr int32_t CFG_FLOAT = 2;
constexpr int32_t CFG_TEXT = 4;

struct CfgValue {
    int32_t type; // CFG_INT, CFG_FLOAT, CFG_TEXT (0 = none)
    int32_t i;
    float f;
    const char* text;
    int32_t position; // in its element, from 1
    const char* label;
    const char* element;
};

struct CfgElement {
    const char* key; // null for the empty element that ends every label
    int32_t valueCount;
    CfgValue* values;
    int32_t line; // text form only, else 0
};

struct CfgLabel {
    const char* name; // lower case
    int32_t elementCount;
    CfgElement* elements; // elementCount + 1, the last one empty
    CfgElement* found;    // element found last (query cursor)
    CfgElement* next;     // where the next search starts
};

struct CfgFile {
    char* text; // the file + LF + NUL, a block of auxiliary heap 1
    uint32_t textSize;
    uint32_t lineCount;
    int32_t binary;
    int32_t parsed;
    CfgLabel* labels;
    int32_t labelCount;
    CfgLabel* current;
    void* blocks[6]; // the model's blocks of auxiliary heap 2
};

// Loads and parses the file (found through the file manager). The name names
// the text block and must stay valid while loaded. 1, or 0 (context left empty)
// when the file is missing, unreadable, damaged or no block can be had.
int32_t cfgfile_Load(const char* name, CfgFile* ctx);
int32_t cfgfile_LoadG(const char* name);
// Frees everything and clears the context: 1 (also when nothing is loaded), 0 for null.
int32_t cfgfile_Free(CfgFile* ctx);
int32_t cfgfile_FreeG();
// Current label by name in any case, cursor to its first element. 1, or 0 (no current label).
int32_t cfgfile_SelectLabel(const char* label, CfgFile* ctx);
int32_t cfgfile_SelectLabelG(const char* label);
// From the cursor, the first element with the key (any case); its value at
// position (from 1) as text in buf (ints "%d", floats "%f", cut to size - 1,
// trailing blanks removed) and into *number: a float for numberType 2, else an
// int32 (float truncated; text gives 0). The cursor moves behind the element,
// or to the label's end when the key is missing. 1, or 0 for no current label,
// no such element or a position out of range (number 0, buf empty).
int32_t cfgfile_GetValue(const char* key, char* buf, int32_t size, void* number, int32_t numberType, int32_t position,
                         CfgFile* ctx);
// The element found last, when its key matches: its value at position, as above.
int32_t cfgfile_GetNextValue(const char* key, char* buf, int32_t size, void* number, int32_t numberType,
                             int32_t position, CfgFile* ctx);
// Searches as cfgfile_GetValue; all values joined with ", " and the first as an int.
int32_t cfgfile_GetString(const char* key, char* buf, int32_t size, int32_t* number, CfgFile* ctx);
// Select the label, then cfgfile_GetValue.
int32_t cfgfile_GetLabelValue(const char* label, const char* key, char* buf, int32_t size, void* number,
                              int32_t numberType, int32_t position, CfgFile* ctx);
int32_t cfgfile_GetLabelValueG(const char* label, const char* key, char* buf, int32_t size, void* number,
                               int32_t numberType, int32_t position);
int32_t cfgfile_GetValueG(const char* key, char* buf, int32_t size, void* number, int32_t numberType, int32_t position);
int32_t cfgfile_GetNextValueG(const char* key, char* buf, int32_t size, void* number, int32_t numberType,
                              int32_t position);
int32_t cfgfile_GetLabelStringG(const char* label, const char* key, char* buf, int32_t size, int32_t* number);
// The program-wide context of the G operations.
CfgFile* cfgfile_Global();
