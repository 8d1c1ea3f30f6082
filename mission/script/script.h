#pragma once
// The mission script: "game.wac" and the mission's own script compiled into one
// code block at map load, run once then and every 64th update after, freed at
// the end. Main thread only.
#include <cstdint>
#include <span>

struct dcb;

// Code-block layout: 8192 bytes, of which the compiler fills at most 8180, the
// rest keeping room for the end word.
constexpr uint32_t SCRIPT_CODE_BYTES = 8192;
constexpr uint32_t SCRIPT_CODE_WORDS = SCRIPT_CODE_BYTES / 4;
constexpr uint32_t SCRIPT_OUTPUT_LIMIT = 8180;
constexpr uint32_t SCRIPT_END_WORD = 0x78787878;
constexpr uint32_t SCRIPT_RULES = 1024;
constexpr uint32_t SCRIPT_CONSTANTS = 512;
constexpr uint32_t SCRIPT_STRING_BYTES = 2048;
constexpr uint32_t SCRIPT_GLOBALS = 512; // G cells, and as many V cells
constexpr uint32_t SCRIPT_ERROR_SIZE = 128;
constexpr uint32_t SCRIPT_STAMP_NEVER = 0xFFFFFFFF;

// Code words (bits 24-31) and the call word's fields.
enum : uint32_t {
    SCRIPT_WORD_RULE = 0x49,
    SCRIPT_WORD_THEN = 0x54,
    SCRIPT_WORD_JUMP = 0x45,
    SCRIPT_CALL_NOT = 0x80000000u,
    SCRIPT_CALL_ACTION = 0x8000u,
    SCRIPT_JOIN_AND = 0x41,
    SCRIPT_JOIN_OR = 0x4F,
    SCRIPT_JOIN_XOR = 0x58,
};

// Operand words refer to a cell by kind (bits 24-31) and index (bits 0-23).
enum : uint32_t {
    SCRIPT_REF_VAR = 1,   // one of the 18 named variables
    SCRIPT_REF_CONST = 2, // a constant-pool cell
    SCRIPT_REF_G = 3,
    SCRIPT_REF_V = 4,
    SCRIPT_REF_MUSIC = 5, // music-script global n, looked up when used
    SCRIPT_REF_STRING = 6 // byte offset into the string pool
};

// The named variables, in table order.
enum ScriptVar : int32_t {
    SV_RESULT,
    SV_TICKS,
    SV_WIND,
    SV_HEALTH,
    SV_MANA,
    SV_NEAR_TID,
    SV_NEAR_DIST,
    SV_NEAR_TYPE,
    SV_NEAR_SSN,
    SV_NEAR_FLYING,
    SV_NEAR_GUARD,
    SV_NEAR_BLIND,
    SV_NEAR_COWARD,
    SV_NEAR_WP,
    SV_NEAR_MODE,
    SV_NEAR_MOVE,
    SV_NEAR_HP,
    SV_NEAR_ID,
    SV_COUNT
};

// Map load: frees the last block and speech, compiles "game.wac" then the
// mission's "<mission>.wac" (a missing file is skipped), writes the end word,
// resets the run state and runs the code once.
void script_Load();
// The same over texts held in memory, in order (names for the error text).
void script_LoadTexts(std::span<const char* const> names, std::span<const char* const> texts,
                      std::span<const uint32_t> lengths);
// Map unload: the scripted speech and the code block go.
void script_Unload();
// Once per game update: every 64th call runs the code.
void script_Tick();
// One run of the loaded code.
void script_Execute();
// Refreshes health, mana and the Near variables (the start of every run).
void script_SetNearVars();
// Per drawn frame: keeps the scripted speech placed, releases it when done.
void script_UpdateSpeech();

// Compiles one text at *pos (a word index) into the block, stopping at
// limitBytes: 0, or 1 when it stopped at the limit ("Over Buffersize").
int32_t script_Compile(const char* file, uint32_t* pos, uint32_t limitBytes, const char* text, uint32_t length);

// Read-outs: the code (up to and with the end word), the first error of the
// last load ("" when none), a named variable, the G and V cells (0 outside
// 0..511), a rule's stamp, the constant pool, the animation forced on persons.
std::span<const uint32_t> script_Code();
const char* script_FirstError();
int32_t& script_Var(ScriptVar v);
int32_t* script_GCell(int32_t n);
int32_t* script_VCell(int32_t n);
uint32_t script_Stamp(uint32_t rule);
std::span<const int32_t> script_Constants();
int32_t script_ForcedAnim();
// The object whose scripted speech plays, or null.
dcb* script_SpeechSource();

// When set, each first error is also shown in a "Script Error" box (Cancel ends
// the program). Off unless the error boxes are asked for.
extern int32_t script_ErrorBoxes;

// A keyword's handler: its operands' cells (a string's text beside it, else
// null) in; the value that becomes or joins the result out.
using ScriptHandler = int32_t (*)(int32_t* const* cell, const char* const* text);
// The is-zero test of the condition "false" (also used by the navigation code).
int32_t script_CondFalse(int32_t* const* cell, const char* const* text);
