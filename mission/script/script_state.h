#pragma once
// The script's state shared by its compiler and its machine (mission/script only).
#include "mission/script/script.h"

#include <cstdint>

struct AudioSound;

struct ScriptKeyword {
    const char* name;
    ScriptHandler handler;
    uint32_t operands;
};
constexpr uint32_t SCRIPT_CONDITION_COUNT = 25;
constexpr uint32_t SCRIPT_ACTION_COUNT = 61;
extern const ScriptKeyword script_Conditions[SCRIPT_CONDITION_COUNT];
extern const ScriptKeyword script_Actions[SCRIPT_ACTION_COUNT];
extern const char* const script_VarNames[SV_COUNT];

struct ScriptState {
    uint32_t* code;   // the "WacScript" block, null when none
    uint32_t codeEnd; // word index of the end word (0 before a load)
    uint32_t ruleCount;
    int32_t constants[SCRIPT_CONSTANTS];
    uint32_t constantCount;
    char strings[SCRIPT_STRING_BYTES];
    uint32_t stringUsed;
    char firstError[SCRIPT_ERROR_SIZE];

    int32_t vars[SV_COUNT];
    uint32_t stamps[SCRIPT_RULES];
    uint32_t currentRule;
    int32_t g[SCRIPT_GLOBALS], v[SCRIPT_GLOBALS];
    int32_t spare; // what an unresolved reference reads and writes
    uint32_t random;
    uint32_t divider;
    int32_t forcedAnim;
    dcb* nearest;

    dcb* speechSource;
    AudioSound* speech;
    uint32_t speechHandle;
    int32_t speechRange; // 16.16
};
extern ScriptState script_State;

// The cell an operand word refers to: the spare cell for anything that does
// not resolve, so that no reference reaches outside the tables.
int32_t* script_Cell(uint32_t ref);
// The text of a string operand, null for any other.
const char* script_Text(uint32_t ref);

// Scripted speech from the source (the old one stops first): the file as a
// mixer sound on channel 0 within range whole units. Always 0.
int32_t script_StartSpeech(dcb* source, const char* file, int32_t range);
// One step of the random word.
uint32_t script_StepRandom();
