/*
 * Hands fatal audio error texts unchanged to the platform's program-ending error boxes.
 */
#include "audio/mixer/audiomgr_fatal.h"

#include "foundation/platform/errqueue.h"
#include "foundation/platform/window.h"

void audiomgr_Fatal(const char* text) { err_ProgramError(text); }

void audiomgr_FatalSoftware(const char* text) { sys_FatalError(text); }
