#pragma once
// Small text routines shared with the error-report tool: lines out of a text in memory,
// words with double-quote grouping, case-blind compare, bounded copy, number and
// address literals. Character classes are the classic ones (ASCII). Words, compare
// and copy are the shared text routines of foundation/text/str (the tool builds
// that file beside this one).
#include <cstdint>

// Reads one line (without its CR, LF or CR LF) into buf, at most size - 1 characters; a
// longer line is continued by the next call. The length stored; -1 at the text's end
// (next then stays) or for bad arguments.
int32_t txt_ReadLine(const char* pos, const char** next, char* buf, int32_t size);
// Splits at blanks; double quotes group and are dropped; "" is an empty word. words
// needs the line's length + 1 bytes. At most tableSize words; the number stored.
int32_t txt_SplitWords(const char* line, char* words, char** table, int32_t tableSize);
// 1 when equal ignoring case; 0 otherwise and when either is null.
int32_t txt_EqualNoCase(const char* a, const char* b);
// At most size - 1 characters and a terminator; nothing for a null dst or size below 1.
void txt_CopyN(char* dst, const char* src, int32_t size);
// 1 when the text begins with a literal: 'c', hex ($1F, 0x1F, 1Fh), octal (017, 17o),
// binary (%101, 101b), decimal (31, 31d); *used gets the characters taken.
int32_t txt_ParseNumber(const char* text, int32_t* value, int32_t* used);
// 1 when at least one decimal digit was read (32-bit, wrapping).
int32_t txt_ParseDigits(const char* text, uint32_t* value, const char** next);
// 1 for four dotted numbers, each taken modulo 256, the first in the lowest byte.
int32_t txt_ParseIPv4(const char* text, uint32_t* address, const char** next);
