#pragma once
// Text templates with the macros $A, $B and $C (network and command messages).

constexpr unsigned TEXT_MACRO_BUFFER = 256;

// Copies the template with $A, $B, $C replaced by a, b, c (a null argument
// drops the macro); any other '$' is kept. The result is a static buffer of 256
// bytes that the next call overwrites; what does not fit is cut off.
const char* text_ExpandMacros(const char* tmpl, const char* a, const char* b, const char* c);
