#pragma once
// The shared text routines: names, case-blind comparison, bounded copies,
// number tests and word lists. ASCII character classes; no allocation; safe
// from any thread (no state).
#include <cstdint>

// Replaces everything after the first '.' by ext, or appends '.' and ext; the
// buffer must have room. The new length; 0 (nothing done) for a null argument.
int32_t str_SetExtension(char* name, const char* ext);
// ASCII case-insensitive comparison of NUL-terminated texts: <0, 0, >0.
int str_CompareNoCase(const char* a, const char* b);
// The same over at most n characters.
int str_CompareNoCaseN(const char* a, const char* b, uint32_t n);
// 1 when both texts are equal ignoring case; 0 otherwise and when either is null.
int32_t str_EqualNoCase(const char* a, const char* b);
// Copies at most size - 1 characters and always terminates (size 0 or a null
// dst: nothing; a null src gives an empty text).
void str_CopyCut(char* dst, const char* src, uint32_t size);
// The same with a signed size: nothing for a size below 1.
void str_CopyN(char* dst, const char* src, int32_t size);
// Value of one hexadecimal digit in either case, or -1.
int str_HexDigit(char c);
// 0 not a number, 1 an integer, 2 a decimal number: blanks and one sign may
// lead, one point may stand anywhere, nothing may follow the digits.
int32_t str_IsNumber(const char* text);
// Splits at blanks (space, tab, CR, LF, VT, FF); double quotes group and are
// dropped; "" is an empty word. words needs strlen(text) + 1 bytes; at most
// maxWords pointers into it are stored. The number stored (0 for a null argument).
int32_t str_SplitWords(const char* text, char* words, char** table, int32_t maxWords);
// Clears the 25 weapon slots of 33 bytes (used flag + 32 characters) and the
// byte after them (826 bytes) and fills them from a name list of NUL-ended
// names ended by an empty name (names cut at 32 characters; null: cleared only).
void str_SplitList(uint8_t* slots, const char* nameList);
