#include "ui/input/demo.h"

#include "foundation/platform/standin.h"

// STANDIN(democmap): no demos are recorded or played yet; each call is only noted.
void demo_CloseRecord() { standin_Note("demo_CloseRecord"); }
void demo_ClosePlayback() { standin_Note("demo_ClosePlayback"); }
