#pragma once
// The menu model views and the credits screen.
// A model view is a game-drawn IMAGE whose FILE is a 3DI model: init_3di loads
// it (one view per file, shared by reference count) with lights, a camera and
// animations of model channels from the image's INIT_DATA; render_3di draws it
// into the image's rectangle every frame; uninit_3di releases it.
// The credits screen scrolls the lines of "nlist.kda" upward and goes back to
// the previous menu when the last one has gone. Main thread only.
#include <cstdint>

struct MnuButton;
struct MnuImage;
struct MnuScreenEntry;
struct MnuWindow;
struct ModelRecord;

constexpr int32_t VIEW_LIGHTS = 16, VIEW_ANIMS = 8;

struct ViewAnim {
    int32_t slot; // model channel
    int32_t typed;
    float start, end, delta, initial, value;
    int32_t rate; // ms between steps
    uint32_t last;
    int32_t loop;
};
struct ViewAnimList {
    ViewAnim e[VIEW_ANIMS];
    int32_t count;
};
struct ModelView {
    char file[32];
    char image[32]; // the image that showed it first
    ModelRecord* model;
    uint32_t lights[VIEW_LIGHTS];
    int32_t lightCount;
    int32_t camera; // given
    float x, y, z, tx, ty, tz, fov;
    ViewAnimList steady, hover, click;
    int32_t clicking;
    int32_t refs;
    ModelView* next;
};

// The list of views (newest first), and a view by the image's own name.
ModelView* modelview_First();
ModelView* modelview_Find(const char* image);
// Frees every view (their lights too), whatever their references; the next draw starts afresh.
void modelview_FreeAll();
// One frame of a view's animations at time now (ms); inside: the pointer is over a window or button image.
void modelview_Step(ModelView* v, uint32_t now, bool inside);
// The click handler of the mouse dispatcher: a left press restarts every click animation.
void modelview_OnMouse(uint32_t event, uint32_t buttons);

void init_3di(MnuImage* image, const char* file, int32_t count, const char* const* texts);
void render_3di(int32_t owner, int32_t inside, uint32_t buttons, MnuImage* image, const int32_t* rect, uint32_t flags);
void uninit_3di(MnuImage* image);

// Credits.
struct CreditSettings {
    float scrollRate;
    int32_t centerX, topY, bottomY, verticalSpace;
};
struct CreditLine {
    char text[128];
    char font[32];
    float y;
    MnuWindow* window; // a picture line
};
extern CreditSettings credits_Settings;
// The lines read (count), for the screen's drawing.
int32_t credits_LineCount();
const CreditLine* credits_Line(int32_t i);

void credits_init(MnuScreenEntry* entry);
void credits_render();
int32_t credits_back(MnuButton* b, int32_t arg);
// Frees the lines (hiding their windows) and resets the settings.
void credits_Free();
