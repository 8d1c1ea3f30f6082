#pragma once
// Readable names for table-driven tests: the row's index, then its text with
// every character other than a letter or digit turned into "_".
#include <cstddef>
#include <cstdio>
#include <string>

inline std::string test_CaseName(size_t index, const char* text)
{
    std::string name = "r" + std::to_string(index);
    if (!text)
        return name + "_null";
    if (text[0])
        name += '_';
    for (const char* p = text; *p; ++p) {
        char c = *p;
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += keep ? c : '_';
    }
    return name;
}

// The same from a printf-style text of the row.
template <class... Args> std::string test_CaseText(size_t index, const char* format, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return test_CaseName(index, text);
}
