#include "ui/input/keys.h"

void keys_IndexCommandTable() {} // STANDIN(commands): no key-command table
void keys_LoadDefaults() {}      // STANDIN(commands): no default bindings
void keys_ApplyBindings() {}     // STANDIN(commands): no bindings to apply
