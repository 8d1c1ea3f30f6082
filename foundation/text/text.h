#pragma once
// String tables (".bin"): texts looked up by group and key name in any ASCII
// case. The table is the loaded file itself, one main-heap block
// "TEXTMGR Resource"; it keeps the file's offsets, which are all checked at
// load (a damaged table is refused), and texts are used where they lie.
//   file (u32 LE): word, groupTableOffset, word, entryCount N, N entries of 16
//   bytes (text offset from the text area at 16 + 16 N, three words), texts.
//   group table: G, G records (keyNames offset from the first record, keyCount),
//   G group names; key names of all groups one after another.
#include <cstdint>

struct TextTable; // opaque: the loaded block

constexpr uint32_t TEXT_ID_STARTUP = 0x1000;
constexpr uint32_t TEXT_ID_MENUS = 0x2000;
constexpr uint32_t TEXT_ID_MISSION = 0x3000;

// Loads and checks the table, block id = id. Null when missing or damaged (a
// damaged one also gets an error-log line). Free with mem_FreeMem.
[[nodiscard]] TextTable* text_LoadTable(const char* name, uint32_t id);
// Checks a table held in memory (size bytes at data) as text_LoadTable does:
// 1 when sound, 0 when damaged. The look-ups below trust a checked table: pass
// only tables from text_LoadTable or bytes that passed this check.
int32_t text_CheckTable(const void* data, uint32_t size);
// The key's text in the group; null for a null table, a missing group or key,
// or an entry number not below N.
const char* text_GetString(const TextTable* table, const char* group, const char* key);
// Entry number of group/key, -1 when text_GetString would give null.
int32_t text_FindEntry(const TextTable* table, const char* group, const char* key);
// Text of entry n; null for a null table or n not below N.
const char* text_GetEntry(const TextTable* table, uint32_t n);
// Key name of entry n (n-th name from the first group's first key name); null
// for a null table or n not below N.
const char* text_GetKeyName(const TextTable* table, uint32_t n);
// N, 0 for a null table.
uint32_t text_GetCount(const TextTable* table);
