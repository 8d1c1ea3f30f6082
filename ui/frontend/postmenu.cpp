#include "foundation/platform/standin.h"
#include "ui/frontend/frontend.h"

namespace {

// STANDIN(frontend): "Post Menu" goes straight back to the main menu; no in-game menus exist.
int32_t postMenuUpdate()
{
    standin_Note("Post Menu");
    state_Set(&menus_MainMenuState);
    return 1;
}

} // namespace

ScreenState menus_PostMenuState = {"Post Menu", nullptr, postMenuUpdate, nullptr, nullptr, nullptr, "no menu"};

int32_t menus_IsInGameMenuOpen() { return 0; } // STANDIN(frontend): no in-game menus yet
