/*
 * Runs a mission's cinematic from a linked list of timed events, kept sorted by start tick, with
 * the clock, cameras and fade settings in the one shared cine_State. Events link themselves in
 * when constructed and out when destroyed. cine_LoadForMission fills the list and turns playing
 * on; cine_Tick then moves the clock one tick and calls the events that are due. For a drawn
 * frame, cine_RenderFrame sets up the view and must come before cine_DrawWorld and cine_Draw2D.
 * Ticks and frame steps all go through goesOn, which switches playing and skipping off at the last
 * event's end.
 */
#include "mission/cine/cine.h"

#include "glib2/device/ghw.h"
#include "glib2/resources/gfont.h"
#include "glib2/resources/gimage.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "mission/cine/cine_event.h"
#include "mission/cine/epilog.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/light.h"
#include "render/world/render.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/sky/sky.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/view/view.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

CineState initialState()
{
    CineState s{};
    s.primaryFov = s.secondaryFov = CINE_FOV_DEFAULT;
    // From -1 the first tick brings the clock to 0, so events that start at 0 get their Begin.
    s.clock = -1;
    cine_CopyText(s.fonts[0].face, sizeof s.fonts[0].face, "Courier New");
    s.fonts[0].pointSize = 20;
    s.fonts[0].style = GFONT_BOLD | GFONT_SHADOW;
    return s;
}

} // namespace

int32_t cine_SkipActive = 0;
CineState cine_State = initialState();

namespace {

constexpr float kClearDepth = 0.99997f;

CineState& S = cine_State;

void endNow()
{
    S.playing = 0;
    cine_SkipActive = 0;
}

// The end test shared by the frame's three steps and cine_IsPlaying.
bool goesOn()
{
    if (!S.playing)
        return false;
    // Worked out anew on each call, as the list can change. With a last end of 100 playing stops
    // at clock 100, after cine_UpdateEvents has run that tick's Finish. An empty list ends at 0,
    // so it still goes on at -1 and stops at the first tick.
    S.lastEnd = cine_LastEnd();
    // The epilog ends the game itself: its flight may outlast its first events.
    if (S.lastEnd <= S.clock && !S.epilogMode) {
        endNow();
        return false;
    }
    return true;
}

// A view record for a camera placement on the given viewport.
void setupView(const Placement& cam, int32_t left, int32_t top, int32_t width, int32_t height, Fixed16 fov)
{
    CameraDesc d{};
    d.pos = cam.pos;
    d.angle[0] = cam.ang[0];
    d.angle[1] = cam.ang[1];
    d.angle[2] = cam.ang[2];
    d.target[0] = width;
    d.target[1] = height;
    d.left = left;
    d.top = top;
    d.right = left + width - 1;
    d.bottom = top + height - 1;
    d.fov = fov;
    (void)view_Setup(&render_MainView, &d);
}

void setupCameraView(int32_t camera, bool intoTarget, Fixed16 fov)
{
    const Placement& cam = S.camera[std::clamp(camera, 0, CINE_CAMERAS - 1)];
    if (intoTarget)
        setupView(cam, 0, 0, CINE_TARGET_WIDTH, CINE_TARGET_HEIGHT, fov);
    else
        setupView(cam, S.view[0], S.view[1], S.view[2] - S.view[0], S.view[3] - S.view[1], fov);
    worldgfx_BuildTerrainView();
}

void drawCameraWorld(bool intoTarget)
{
    gsys_ResetFogPreset();
    ghw_SetClipRect(0.0f, 0.0f, float(draw2d_Screen.width), float(draw2d_Screen.height));
    light_SetD3DLights();
    light_DisableD3DLights();
    ViewRecord& v = render_MainView;
    const float fovDeg = float(v.fov) / 65536.0f;
    if (!intoTarget) {
        Ghw.SetClearColor(0xFF000000u | sky_GetFogColor());
        Ghw.SetClearDepth(kClearDepth);
        Ghw.Clear(nullptr, 3);
        worldgfx_DrawSky(1);
        worldgfx_DrawTerrainView();
        gsys_SetViewport(uint32_t(v.left), uint32_t(v.top), uint32_t(v.width), uint32_t(v.height));
        gsys_SetViewMatrix(&v.d3dView, fovDeg);
        render_World(&v);
        gsys_SetViewport(0, 0, uint32_t(draw2d_Screen.width), uint32_t(draw2d_Screen.height));
    } else {
        // Scale from the target to the fade area. For a 1024 x 768 view the area is 1024 x 576, so
        // sx = 2 and sy = 2.25; the unequal factors let the projection allow for the target's 2:1
        // shape.
        const float sx = (S.fadeArea[2] - S.fadeArea[0]) / float(CINE_TARGET_WIDTH);
        const float sy = (S.fadeArea[3] - S.fadeArea[1]) / float(CINE_TARGET_HEIGHT);
        worldgfx_DrawSky(1);
        worldgfx_DrawTerrainView();
        gsys_SetViewport(uint32_t(v.left), uint32_t(v.top), uint32_t(v.width), uint32_t(v.height));
        gsys_SetViewMatrixAspect(&v.d3dView, fovDeg, sx, sy);
        render_World(&v);
    }
    gsys_LightingOff();
}

void drawRect(const float* r)
{
    static const float kNoTexture[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Ghw.DrawTexturedRect(kNoTexture, r);
}

} // namespace

void cine_Init()
{
    // Events, fonts and target go first, because S holds their pointers and the assignment below
    // overwrites them.
    cine_FreeAll();
    cine_DestroyTarget();
    S = initialState();
    cine_SkipActive = 0;
    cine_ResetReader();
    epilog_Init();
}

void cine_CopyText(char* out, uint32_t capacity, const char* in)
{
    if (!capacity)
        return;
    // Stops one short of capacity to leave room for the final zero: with capacity 4, "Courier"
    // becomes "Cou". A null input gives an empty string.
    uint32_t n = 0;
    if (in)
        for (; n + 1 < capacity && in[n]; ++n)
            out[n] = in[n];
    out[n] = 0;
}

// ---- the event base and the list ----

CineEvent::CineEvent(int32_t startTick, int32_t ticks) : start(startTick), duration(ticks)
{
    // Keeps the list sorted by start. An event with an equal start goes after those already there,
    // so ties run in creation order.
    if (!S.head) {
        S.head = S.tail = this;
    } else if (start < S.head->start) {
        next = S.head;
        S.head->previous = this;
        S.head = this;
    } else if (start >= S.tail->start) {
        previous = S.tail;
        S.tail->next = this;
        S.tail = this;
    } else {
        CineEvent* at = S.head;
        // Here start is not below the head's, so the loop takes at least one step and at->previous
        // exists.
        while (at->start <= start)
            at = at->next; // the tail's start is greater, so this stops inside the list
        previous = at->previous;
        next = at;
        at->previous->next = this;
        at->previous = this;
    }
    ++S.count;
}

CineEvent::~CineEvent()
{
    if (previous)
        previous->next = next;
    else if (S.head == this)
        S.head = next;
    if (next)
        next->previous = previous;
    else if (S.tail == this)
        S.tail = previous;
    --S.count;
}

void cine_DestroyEvents()
{
    while (S.head) {
        // The destructor moves S.head on, so the head is read anew each round. Stop runs before
        // delete, while the event is still whole and in the list.
        CineEvent* e = S.head;
        e->Stop();
        delete e;
    }
}

void cine_ReleaseSlotFont(int32_t slot)
{
    if (slot < 0 || slot >= CINE_FONT_SLOTS)
        return;
    if (GFont* f = S.fonts[slot].font) {
        f->ReleasePages();
        ghw_DestroyFont(f);
        S.fonts[slot].font = nullptr;
    }
}

void cine_FreeAll()
{
    cine_DestroyEvents();
    for (int32_t i = 0; i < CINE_FONT_SLOTS; ++i)
        cine_ReleaseSlotFont(i);
}

void cine_ResetEvents()
{
    for (CineEvent* e = S.head; e; e = e->next)
        e->Reset();
}

int64_t cine_LastEnd()
{
    int64_t last = 0;
    for (CineEvent* e = S.head; e; e = e->next)
        last = std::max(last, e->End());
    return last;
}

void cine_RemoveSystemEvents()
{
    for (CineEvent* e = S.head; e;) {
        // Taken first, because the event may be deleted below.
        CineEvent* n = e->next;
        if (e->system == 1 && e->Kind() != CINE_CAMERAMOTION)
            delete e;
        e = n;
    }
}

void cine_Clear()
{
    cine_DestroyEvents();
    cine_ReleaseSlotFont(0);
    S.primaryCamera = S.savedPrimaryCamera = 0;
    S.whiteOutDone = 0;
    cine_ResetEvents();
}

CineEvent* cine_FindCameraMove(int32_t camera)
{
    CineEvent* first = nullptr;
    CineEvent* best = nullptr;
    for (CineEvent* e = S.head; e; e = e->next) {
        if (e->Kind() != CINE_MOVECAMERA || static_cast<CineMoveCamera*>(e)->path.camera != camera)
            continue;
        if (!first)
            first = e;
        // Picks the move in force at tick 0: starts of -20, -5 and 30 give -5, and of two equal
        // starts the later in the list wins. If all start after 0, the first one is used.
        if (e->start <= 0 && (!best || e->start >= best->start))
            best = e;
    }
    return best ? best : first;
}

void cine_RefreshFovs()
{
    S.primaryFov = S.secondaryFov = CINE_FOV_DEFAULT;
    if (CineEvent* e = cine_FindCameraMove(S.primaryCamera))
        S.primaryFov = static_cast<CineMoveCamera*>(e)->path.fov;
    if (CineEvent* e = cine_FindCameraMove(S.secondaryCamera))
        S.secondaryFov = static_cast<CineMoveCamera*>(e)->path.fov;
}

// ---- the clock ----

void cine_ResetClock() { S.clock = -1; }

void cine_UpdateEvents()
{
    // Look-ahead flags last one tick, so an event that still wants one must set it again during
    // this update.
    for (int32_t k = 1; k < CINE_CAMERAS; ++k)
        S.lookAheadFlag[k] = 0;
    if (S.clock < INT32_MAX)
        ++S.clock;
    const int64_t now = S.clock;
    for (CineEvent* e = S.head; e; e = e->next) {
        // Both ends count: start 10 with duration 5 runs on ticks 10 to 15, with progress 0, 0.2
        // and so on up to 1. Begin falls on 10 and Finish on 15, so the clock must not jump over
        // ticks.
        if (now < e->start || now > e->End())
            continue;
        // A zero-length event is done on its only tick.
        e->progress = e->duration > 0 ? float(double(now - e->start) / double(e->duration)) : 1.0f;
        if (now == e->start)
            e->Begin();
        e->Update();
        if (now == e->End())
            e->Finish();
    }
}

void cine_Tick()
{
    if (!S.playing)
        return;
    cine_UpdateEvents();
    if (S.epilogMode)
        epilog_Update();
    // The end test here too: a skip draws no frame, and only the end ends the skip.
    (void)goesOn();
}

bool cine_IsPlaying() { return goesOn(); }

bool cine_IsCameraActive() { return S.playing && S.primaryCamera != 0; }

void cine_GetViewPlacement(Placement* out)
{
    if (S.primaryCamera != 0)
        *out = S.camera[S.primaryCamera];
    else if (camera_View.tracked)
        *out = camera_View.place;
    else if (obj_Player)
        *out = obj_Player->pos;
    else
        *out = Placement{};
}

void cine_RequestSkip()
{
    // A request made while nothing plays would stay set, since goesOn then returns before it
    // reaches endNow.
    if (S.playing)
        cine_SkipActive = 1;
}

// ---- loading ----

void cine_Layout()
{
    int32_t r[4] = {0, 0, draw2d_Screen.width, draw2d_Screen.height};
    if (Ghw.GetViewportRect)
        Ghw.GetViewportRect(r);
    const int32_t L = r[0], T = r[1], R = r[2], B = r[3];
    S.view[0] = L;
    S.view[1] = T;
    S.view[2] = R;
    S.view[3] = B;
    // The bars leave a 16:9 area. For 1024 x 768, 768 - 576 = 192 makes each bar 96 high; 1920 x
    // 1080 gives 0, and 2560 x 1080 gives -360, which the max below turns into 0.
    const int64_t sum = int64_t(B) - T + (9 * (int64_t(L) - R)) / 16;
    // A view wider than 16:9 gets no bars rather than bars of negative height.
    const int32_t bar = static_cast<int32_t>(std::max<int64_t>(0, sum >> 1));
    const float l = float(L), t = float(T), rr = float(R), b = float(B);
    S.topBar[0] = l, S.topBar[1] = t, S.topBar[2] = rr, S.topBar[3] = t + float(bar);
    S.bottomBar[0] = l, S.bottomBar[1] = b - float(bar), S.bottomBar[2] = rr, S.bottomBar[3] = b;
    S.fadeArea[0] = l, S.fadeArea[1] = t + float(bar), S.fadeArea[2] = rr, S.fadeArea[3] = b - float(bar);
}

int32_t cine_MapX(float x)
{
    return static_cast<int32_t>(x * float(S.view[2] - S.view[0]) / 1024.0f + float(S.view[0]));
}

int32_t cine_MapY(float y)
{
    return static_cast<int32_t>(y * float(S.view[3] - S.view[1]) / 768.0f + float(S.view[1]));
}

void cine_LoadForMission()
{
    if (net_MultiplayerGame)
        return;
    cine_Layout();
    S.playing = 1;
    S.fadeOn = 0;
    S.epilogMode = 0;
    // Nothing of the last mission's cinematic shows in this one.
    S.letterboxAnimating = S.letterboxFull = 0;
    S.letterboxAmount = 0.0f;
    S.editFadeOn = 0;
    char name[300];
    const char* mission = game_StartSettings.missionFile;
    if (cine_FileName(mission, name, sizeof name) && cine_LoadFile(name) == 0)
        return;
    // Without a loaded file the list is left empty while playing is still 1; the end test switches
    // it off once the clock reaches 0.
    cine_Clear();
    cine_RefreshFovs();
}

void cine_ReloadForMission()
{
    cine_FreeAll();
    cine_LoadForMission();
    // Rewound to -1 and then ticked to 0, so events that start at 0 have begun before the next
    // frame is drawn.
    cine_ResetClock();
    cine_Tick();
}

// ---- the render target ----

void cine_CreateTarget()
{
    if (!S.target)
        S.target = ghw_CreateTarget(CINE_TARGET_WIDTH, CINE_TARGET_HEIGHT);
    if (!S.targetMaterial)
        S.targetMaterial = Ghw.CreateMaterial ? Ghw.CreateMaterial(nullptr, 0x621) : nullptr;
}

void cine_DestroyTarget()
{
    if (S.target)
        ghw_DestroyTarget(S.target);
    S.target = nullptr;
    if (S.targetMaterial && Ghw.ReleaseMaterial)
        Ghw.ReleaseMaterial(S.targetMaterial);
    S.targetMaterial = nullptr;
}

// ---- drawing ----

void cine_RenderFrame()
{
    if (!goesOn())
        return;
    // Camera 0 is the game's own view, so its placement is refreshed each frame.
    camera_GetPlacement(&S.camera[0]);
    const int32_t w = S.view[2] - S.view[0], h = S.view[3] - S.view[1];
    for (int32_t k = 1; k < CINE_CAMERAS; ++k) {
        if (!S.lookAheadFlag[k])
            continue;
        // The look-ahead placement warms the terrain cache where the camera is heading.
        setupView(S.lookAhead[k], S.view[0], S.view[1], w, h, S.primaryFov);
        worldgfx_BuildTerrainView();
    }
    if (S.editFadeOn && S.target) {
        setupCameraView(S.secondaryCamera, true, S.secondaryFov);
        // The target pass opens and closes its own scene, so the caller must not have one open.
        // The target is unselected even when BeginScene fails.
        if (S.target->Select(0xFF000000u | sky_GetFogColor(), kClearDepth) == 0) {
            if (Ghw.BeginScene() == 0) {
                drawCameraWorld(true);
                Ghw.EndScene();
            }
            ghw_UnselectTarget(S.target);
        }
    }
    setupCameraView(S.primaryCamera, false, S.primaryFov);
    worldgfx_PreRender();
    sky_UpdateFogAndClouds();
    // render_MainView is one shared record that cine_DrawWorld reads later, so the primary camera
    // must be the last one set up, whatever the two calls above did with it.
    setupCameraView(S.primaryCamera, false, S.primaryFov);
}

void cine_DrawWorld()
{
    if (!goesOn() || S.whiteOutDone)
        return;
    drawCameraWorld(false);
}

void cine_Draw2D()
{
    if (!goesOn())
        return;
    const int64_t now = S.clock;
    // Drawing order is layering: events by start tick, then the bars over them, then the fade over
    // the area between the bars.
    for (CineEvent* e = S.head; e; e = e->next)
        if (now >= e->start && now <= e->End())
            e->Draw();
    if (S.letterboxAnimating || S.letterboxFull) {
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
        const float a = std::clamp(S.letterboxAmount, 0.0f, 1.0f);
        Ghw.SetDrawColor(S.letterboxAnimating ? uint32_t(a * 255.0f) << 24 : 0xFF000000u);
        drawRect(S.topBar);
        drawRect(S.bottomBar);
    }
    if (S.fadeOn) {
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x700000);
        const float a = std::clamp(S.fadeAlpha, 0.0f, 1.0f);
        Ghw.SetDrawColor((S.fadeColour & 0xFFFFFFu) | uint32_t(a * 255.0f) << 24);
        drawRect(S.fadeArea);
    }
    S.frameDrawn = 1;
}

// ---- keys ----

int32_t cine_HandleKey(int32_t id, int32_t, int32_t, int32_t, int32_t)
{
    if (!S.playing || S.primaryCamera == 0)
        return 0;
    switch (id) {
    case 21:
    case 149:
    case 153:
        obj_Paused = 0;
        // Once the game is over the key is still taken but starts no skip.
        if (!server_GameOver)
            cine_SkipActive = 1;
        return 1;
    case 164:
    case 175:
    case 252:
        // Returning 1 takes these commands during a cinematic; in the epilog 0 lets them through.
        return S.epilogMode ? 0 : 1;
    default:
        if (id >= 254 && id <= 270)
            return S.epilogMode ? 0 : 1;
        return 0;
    }
}
