#pragma once
// Definition files: text read through the file manager, cut into lines at CR LF
// only, each line tokenised and handed to a per-line callback. Scrambled files
// (non-zero seed) carry 4 bytes that are not text, then the scrambled text.
// The tokenizer's line buffer is program-wide: tokens are valid only while the
// callback runs, and a callback must not start another read. Main thread only.
#include <cstdint>

constexpr uint32_t DEF_MAX_TOKENS = 30;
constexpr uint32_t DEF_LINE_MAX = 1000;      // characters of a line that are tokenised
constexpr uint32_t DEF_PLAIN_LINE_MAX = 699; // characters of a plain-file line read at once
constexpr uint32_t DEF_PROGRAM_SEED = SWA_DEF_SEED;

struct DefTokens {
    uint32_t count;              // 0..30
    char* token[DEF_MAX_TOKENS]; // 0..2 are "" when missing; beyond count undefined
};

// tokens is null once, after the last line, with the number after the last
// line. 0 goes on; anything else stops the read and becomes its result.
using DefLineProc = int32_t (*)(DefTokens* tokens, int32_t line);

// Result: 1 file not found, 2 no buffer, else the callback's last result.
// Lines whose first token begins with '/' (and empty lines) are counted, not passed.
int32_t def_LoadFile(const char* name, DefLineProc proc, uint32_t seed);
// A loose text file read with a stream (never from the archives), lines of at
// most 699 characters (longer ones come in pieces), LF cut. 1 when it cannot be
// opened, else the callback's last result.
int32_t def_ReadPlainFile(const char* name, DefLineProc proc);
// Tokenises one line into out and returns out. Space, comma and tab separate;
// double quotes group and are removed; ';' starts a comment even inside quotes;
// a trailing separator gives one final empty token; at most 30 tokens.
DefTokens* def_Tokenize(DefTokens* out, const char* line);
// Reverses the bytes, then XORs them with the generator stream of the seed.
// Nothing for a null buffer or length 0.
void def_Unscramble(void* buffer, uint32_t length, uint32_t seed);

// The program-wide seed most definition-file readers pass (DEF_PROGRAM_SEED
// unless start-up set another).
uint32_t def_GetSeed();
void def_SetSeed(uint32_t seed);
