#pragma once
// The music script machine: a compiled "SCR0" program and its one thread. A
// run empties both stacks and executes from the saved program counter until an
// instruction yields, or, once 32 have run, until the data stack is empty.
// Every address, jump, stack depth and length is checked against the program
// and the thread's data block; a broken step (a bad address or opcode, a zero
// divisor, INT_MIN / -1, a shift count outside 0..31, a stack over- or
// underflow, more than MUSIC_RUN_STEPS steps in one run) stops the thread and
// is logged. Main thread only.
#include <cstdint>

constexpr uint32_t MUSIC_STACK_WORDS = 1024;
constexpr uint32_t MUSIC_RUN_STEPS = 100000;
constexpr uint32_t MUSIC_MIN_STEPS = 32;
constexpr uint32_t MUSIC_SCRIPT_HEADER = 28;
constexpr uint32_t MUSIC_ENTRY_BYTES = 72;
constexpr uint32_t MUSIC_ENTRY_NAME = 16;
constexpr uint32_t MUSIC_SWITCH_DEPTH = 8; // a switch case that holds a switch, and so on

struct MusicScript;

// Loads the whole file and checks it: magic "SCR0", every table and offset
// within the file. Imports are bound by exact name to the host functions
// (an unknown name stays unbound). Null when missing or damaged.
MusicScript* music_LoadScript(const char* name);
void music_FreeScript(MusicScript* script);

// Starts the thread at the entry: a zeroed "Script Data Block" of the entry's
// globals and locals, the program counter at the start state's code. 1, or 0
// (no entries, a bad start state, no memory): the thread then stays stopped.
int32_t music_StartThread(MusicScript* script, const char* entry);
// Stops the thread and frees its data block.
void music_ResetThread();
// One run. 1 when it ran (and yielded or settled), 0 when no thread runs, -1
// when it broke (the thread stops).
int32_t music_RunScript();
// Global word n of the thread, or null.
int32_t* music_ThreadGlobal(int32_t n);

// What the host functions "GSV" and "GSDV" and "GEcho" ask of the player.
void music_HostVolume(int32_t volume, int32_t alsoCurrent);
void music_HostEcho(int32_t value);
