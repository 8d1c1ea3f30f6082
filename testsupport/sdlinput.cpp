// SDL events made here are the ones the window layer reads from SDL's queue.
#include "testsupport/sdlinput.h"

#include <SDL.h>

#include <cstring>

namespace sdlinput {

// Each function fills a zeroed SDL event and pushes it; SDL copies it into its queue, so the
// locals may go out of scope. Fields not set here, such as the relative motion, stay 0.
void mouseMove(int32_t x, int32_t y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void leftButton(bool down, int32_t x, int32_t y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Only the scancode is filled in; the keycode and modifiers stay 0. A push that SDL filters out or
// refuses also gives false.
bool key(const char* name, bool down)
{
    SDL_Scancode sc = SDL_GetScancodeFromName(name);
    if (sc == SDL_SCANCODE_UNKNOWN)
        return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    return SDL_PushEvent(&e) == 1;
}

// A press that fails sends no release.
bool tap(const char* name) { return key(name, true) && key(name, false); }

void type(const char* text)
{
    for (const char* p = text; *p; ++p) {
        char c = *p;
        char name[2] = {c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c, 0};
        // SDL names this key "Space", so a lookup of " " would find nothing.
        SDL_Scancode sc = c == ' ' ? SDL_SCANCODE_SPACE : SDL_GetScancodeFromName(name);
        if (sc == SDL_SCANCODE_UNKNOWN)
            sc = SDL_SCANCODE_A; // a key the text needs none of: the character is what counts
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        // One byte, ended by the zeroed rest, so plain ASCII only: "n" queues N down, text "n", N
        // up.
        t.text.text[0] = c;
        SDL_PushEvent(&t);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    }
}

} // namespace sdlinput
