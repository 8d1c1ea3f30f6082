#pragma once
// Opening a web page in the user's browser at the end of the shutdown, and the
// small process helpers it rests on. The desktop's opener takes the place of a
// lookup of the browser registered for web pages.
#include <cstddef>
#include <cstdint>

// Splits text into words at blanks outside double quotes, the quotes dropped:
// each word is copied into buffer with a terminating zero and listed in words.
// The number of words; 0 for an empty or missing text. Words that do not fit
// the buffer or the list (maxWords) are left out.
int32_t shell_SplitCommandLine(const char* text, char* buffer, size_t bufferSize, const char** words, int32_t maxWords);
// Starts the program named by the command line's first word with the other
// words as its arguments (no shell), without waiting. 0, or -1 on failure.
int32_t shell_RunProcess(const char* commandLine);
// Opens a web address (http or https only: anything else could name a local
// program or file) in the user's browser. 0 when the browser was started, -1
// otherwise; the shutdown goes on either way.
int32_t shell_OpenUrlInBrowser(const char* address);
