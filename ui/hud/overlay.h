#pragma once
// In-game overlay pages: their layout words, reset by every mode set to
// 0, height, height, 0, 768, 768, 0, 768.
#include <cstdint>

extern int32_t overlay_LayoutWords[8];
