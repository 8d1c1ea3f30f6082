#pragma once
// Numbers of the definition files as the weapon and ammunition readers take
// them: plain decimal, a non-number reading as 0, never a locale's comma.
#include <cstdint>
#include <cstdlib>

inline double defnum_Float(const char* text) { return text ? std::strtod(text, nullptr) : 0.0; }
// The value times the factor, truncated toward zero and kept inside i32 (a huge value does not overflow).
inline int32_t defnum_Scaled(const char* text, double factor)
{
    const double v = defnum_Float(text) * factor;
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}
inline int32_t defnum_Int(const char* text) { return defnum_Scaled(text, 1.0); }
