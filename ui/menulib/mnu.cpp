#include "ui/menulib/mnu.h"

void mnu_EnterScreen(const char*, int32_t) {} // STANDIN(menulib): no screen entered
void mnu_LeaveScreen(const char*) {}          // STANDIN(menulib): no screen left
void mnu_PlayScreenSound() {}                 // STANDIN(menulib): no screen sound
