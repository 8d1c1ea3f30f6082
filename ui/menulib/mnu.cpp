#include "ui/menulib/mnu.h"

void mnu_EnterScreen(const char*, int32_t) {} // least: no menu library yet
void mnu_LeaveScreen(const char*) {}          // least: no menu library yet
void mnu_PlayScreenSound() {}                 // least: no menu sounds yet
