#pragma once
// The desktop's services: opening a web page in the user's browser.

// Hands the address to the desktop's opener ("xdg-open") as its one argument,
// without waiting. 0 when the opener was started, -1 when it could not be
// (a missing opener is logged).
int plat_OpenUrl(const char* address);
