#pragma once
// Text helpers of the multiplayer code.
#include <cstdint>

// At most size - 1 characters and a terminator; nothing for size below 1 or a null dst;
// a null src gives an empty text.
void str_CopyN(char* dst, const char* src, int32_t size);
// Splits at blanks, double quotes group (dropped); words needs strlen(text) + 1 bytes;
// at most maxWords pointers are stored. The number of words stored.
int32_t str_SplitWords(const char* text, char* words, char** table, int32_t maxWords);
// 1 when both texts are equal ignoring case.
int32_t str_EqualNoCase(const char* a, const char* b);
// Appends the text and CR LF to the file (created when missing); the close result, or
// -1 when the file cannot be opened.
int32_t log_AppendLine(const char* fileName, const char* text);
