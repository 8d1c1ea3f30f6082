#include "mission/dialog/dlgmgr.h"

#include "foundation/platform/standin.h"

// STANDIN(script): no dialogs yet; the call is noted.
void dlgmgr_Update(int32_t frameDrawn) { standin_Note("dlgmgr_Update", frameDrawn); }
