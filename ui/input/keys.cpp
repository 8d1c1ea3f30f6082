#include "ui/input/keys.h"

void keys_IndexCommandTable() {} // least: no key-command table yet
void keys_LoadDefaults() {}      // least: no bindings yet
