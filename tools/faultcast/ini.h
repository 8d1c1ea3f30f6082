#pragma once
// The settings file "Faultcast.ini" in the working folder: TIMEOUT, BAILONERROR, FIRST,
// FROM and EMAIL, read only when a VERSION line of at least 1 is there.
#include <cstdint>

// Timeout 30000, BailOnError 1, First 1, Name and Email empty.
void ini_SetDefaults();
// Defaults, then the file's values (written with the defaults when there is none; an
// unreadable one leaves the defaults). 0.
int32_t ini_Load();
// Replaces the file with its twelve lines; 0, or -1 when it could not be written.
int32_t ini_Save();
