/*
 * Loads and releases the HUD's pictures and render targets, and builds the corners of the cockpit
 * display quads. A picture file is decoded into an ImageRecord, turned into a texture and wrapped
 * in a material; the HudImage holding the material stands for both when it is released. A picture
 * that fails to load leaves its HudImage as it was. The quads follow the model of the cockpit
 * object and are rebuilt when that model changes or after hud_ResetState.
 */
#include "ai/heli/heli_state.h"
#include "foundation/files/file.h"
#include "foundation/math/fmath.h"
#include "foundation/memory/mem.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/gimage.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "render/image/image.h"
#include "render/models/model_file.h"
#include "render/models/model_point.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_internal.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"

#include <cctype>
#include <cstdio>
#include <cstring>

HudImage hud_LockMark, hud_FriendlyLockMark, hud_MfdImage;
HudImage hud_StanceImages[HUD_STANCES], hud_WeaponImages[HUD_PLATES];
GImage* hud_SymbolSheet = nullptr;
GTarget *hud_TargetA = nullptr, *hud_TargetB = nullptr;
GMaterial* hud_DisplayMaterial = nullptr;
HudMfdVertex hud_Mfd[4][4];

namespace {

// Weapon pictures live until the mission ends; the weapon definitions are read again at the next start.
constexpr int32_t kIcons = 160;
// hud_LoadIcon hands out addresses in this array, so entries must not move; hud_FreeTextures
// empties the slots and later loads fill them again.
HudImage g_icons[kIcons];
int32_t g_iconCount = 0;

// Compares the part from the last dot in upper case, so ext must be upper case with its dot:
// "a.b.tga" gives ".TGA". The copy stops at seven characters and stays zero-terminated; a longer
// ending cannot match a four-character one.
bool hasExtension(const char* file, const char* ext)
{
    const char* dot = std::strrchr(file, '.');
    if (!dot)
        return false;
    char up[8] = {};
    for (size_t i = 0; i + 1 < sizeof up && dot[i]; ++i)
        up[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(dot[i])));
    return std::strcmp(up, ext) == 0;
}

// A PCX picture acts as an alpha mask: white with its own low byte as alpha.
void toAlphaMask(ImageRecord& rec)
{
    auto* px = static_cast<uint32_t*>(rec.pixels);
    // 0x00123480 becomes 0x80FFFFFF: the low byte 0x80 moves to the alpha byte and all colour bits
    // are set.
    for (int32_t i = 0; i < rec.pixelCount; ++i)
        px[i] = px[i] << 24 | 0x00FFFFFFu;
}

void release(HudImage& image)
{
    if (image.material) {
        // The texture pointer is stored in the material, so it is read before the material goes.
        GTexture* tex = image.material->layer[0];
        Ghw.ReleaseMaterial(image.material);
        if (tex)
            Ghw.ReleaseTexture(tex);
    }
    image = HudImage{};
}

// A picture that exists, as a texture with a material of flags 0x651; untouched on failure.
void loadPicture(const char* file, HudImage* out)
{
    if (!file[0] || !file_Exists(file) || !Ghw.CreateMaterial)
        return;
    int32_t w = 0, h = 0;
    GTexture* tex = hud_LoadTextureFile(file, &w, &h);
    if (!tex)
        return;
    GMaterial* mat = Ghw.CreateMaterial(tex, 0x651);
    if (!mat) {
        // Without a material no HudImage would hold the texture, so it is released here.
        Ghw.ReleaseTexture(tex);
        return;
    }
    *out = HudImage{mat, w, h};
}

// The model the display quads were built from; none before the first build of a mission.
const ModelRecord* g_mfdModel = nullptr;

// A display nothing draws into shows a dark screen, not what the memory held.
void clearTarget(GTarget* t)
{
    if (t && ghw_SelectTarget(t, 0xFF303030u, 1.0f) == 0)
        (void)ghw_UnselectTarget(t);
}

// A power of two has one bit set: 128 & 127 is 0, while 96 & 95 is 64. Zero and negative sides
// fail the first test.
bool powerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

void loadMfdImage()
{
    // The earlier search setting is kept and put back at the end; an early return added in between
    // would leave the changed setting in force.
    const uint32_t before = file_SetLooseFirst(1);
    ImageRecord rec{};
    if (image_LoadPCX(&rec, "MFD1.PCX") == IMAGE_OK && rec.pixels) {
        // These pixels go in as decoded, without the alpha mask that hud_LoadTextureFile applies
        // to PCX pictures.
        GTexture* tex = Ghw.CreateTextureFromPixels("MFD1.PCX", static_cast<const uint32_t*>(rec.pixels), rec.width,
                                                    rec.height, 0, 0x40000);
        if (tex && powerOfTwo(rec.width) && powerOfTwo(rec.height)) {
            if (GMaterial* mat = Ghw.CreateMaterial(tex, 0x400450))
                hud_MfdImage = HudImage{mat, rec.width, rec.height};
            else
                Ghw.ReleaseTexture(tex);
        } else if (tex) {
            Ghw.ReleaseTexture(tex); // not shown: the display wants power-of-two sides
        }
    }
    image_Free(&rec);
    file_SetLooseFirst(before);
}

} // namespace

// The extension picks the decoder; a name with neither .TGA nor .PCX gives null. The caller owns
// the texture, and width and height are written only when one is returned.
GTexture* hud_LoadTextureFile(const char* file, int32_t* width, int32_t* height)
{
    ImageRecord rec{};
    int32_t r = -1;
    const bool pcx = hasExtension(file, ".PCX");
    if (hasExtension(file, ".TGA"))
        r = image_LoadTGA(&rec, file);
    else if (pcx)
        r = image_LoadPCX(&rec, file);
    GTexture* tex = nullptr;
    if (r == IMAGE_OK && rec.pixels && rec.width > 0 && rec.height > 0) {
        if (pcx)
            toAlphaMask(rec);
        tex = Ghw.CreateTextureFromPixels(file, static_cast<const uint32_t*>(rec.pixels), rec.width, rec.height, 0,
                                          0x140000);
        if (tex) {
            *width = rec.width;
            *height = rec.height;
        }
    }
    image_Free(&rec);
    return tex;
}

// The slot is counted only once its picture has loaded, so a failed file leaves it free for the
// next call. Null also means that all 160 slots are taken; the same file loaded twice takes two.
HudImage* hud_LoadIcon(const char* file)
{
    if (!file || g_iconCount >= kIcons)
        return nullptr;
    HudImage& slot = g_icons[g_iconCount];
    loadPicture(file, &slot);
    if (!slot.material)
        return nullptr;
    ++g_iconCount;
    return &slot;
}

// An extension other than .TGA is read as PCX here, and a PCX becomes an alpha mask only when
// extraFlags has 0x200000. The caller owns the returned image.
GImage* hud_LoadImageFile(const char* file, uint32_t imageFlags, uint32_t extraFlags)
{
    ImageRecord rec{};
    const bool tga = hasExtension(file, ".TGA");
    const int32_t r = tga ? image_LoadTGA(&rec, file) : image_LoadPCX(&rec, file);
    GImage* image = nullptr;
    if (r == IMAGE_OK && rec.pixels && rec.width > 0 && rec.height > 0) {
        if (!tga && (extraFlags & 0x200000))
            toAlphaMask(rec);
        image = ghw_CreateImage();
        if (image &&
            ghw_InitImageEx(image, static_cast<const uint32_t*>(rec.pixels), static_cast<uint32_t>(rec.width),
                            static_cast<uint32_t>(rec.height), static_cast<uint32_t>(rec.width), imageFlags,
                            extraFlags) != 0) {
            ghw_DestroyImage(image);
            image = nullptr;
        }
    }
    image_Free(&rec);
    return image;
}

void hud_CreateTargets()
{
    hud_TargetA = ghw_CreateTargetEx(128, 128, 1);
    hud_TargetB = ghw_CreateTargetEx(64, 64, 0);
    clearTarget(hud_TargetA);
    clearTarget(hud_TargetB);
}

void hud_DestroyTargets()
{
    if (hud_TargetA)
        ghw_DestroyTarget(hud_TargetA);
    if (hud_TargetB)
        ghw_DestroyTarget(hud_TargetB);
    hud_TargetA = hud_TargetB = nullptr;
}

void hud_LoadTextures()
{
    loadPicture("talvlck2.tga", &hud_LockMark);
    loadPicture("tlqlck2x.tga", &hud_FriendlyLockMark);
    loadMfdImage();
    for (int32_t i = 0; i < HUD_STANCES; ++i)
        loadPicture(hud_Layout.stance[i].file, &hud_StanceImages[i]);
    for (int32_t i = 0; i < HUD_PLATES; ++i)
        loadPicture(hud_Layout.weaponPlate[i], &hud_WeaponImages[i]);
    hud_SymbolSheet = hud_LoadImageFile("TSDicon.tga", 0x631, 0x100000);
    // This material has no texture of its own; drawDisplay sets a render target's texture after
    // selecting it.
    if (Ghw.CreateMaterial)
        hud_DisplayMaterial = Ghw.CreateMaterial(nullptr, 0x600);
}

// Every picture goes with its mission, the weapon pictures included: each start loads a new set.
void hud_FreeTextures()
{
    if (hud_SymbolSheet)
        ghw_DestroyImage(hud_SymbolSheet);
    hud_SymbolSheet = nullptr;
    for (HudImage* image : {&hud_LockMark, &hud_FriendlyLockMark, &hud_MfdImage})
        release(*image);
    for (HudImage& image : hud_StanceImages)
        release(image);
    for (HudImage& image : hud_WeaponImages)
        release(image);
    for (int32_t i = 0; i < g_iconCount; ++i)
        release(g_icons[i]);
    g_iconCount = 0;
    if (hud_DisplayMaterial)
        Ghw.ReleaseMaterial(hud_DisplayMaterial);
    hud_DisplayMaterial = nullptr;
}

// Forgets pointers without releasing anything. With g_mfdModel null, the next hud_RefreshMfd
// builds the quads again even for the same model.
void hud_ResetState()
{
    for (HudModelSlot& s : hud_Models)
        s.model = nullptr;
    hud_LockMark = HudImage{};
    hud_FriendlyLockMark = HudImage{};
    g_mfdModel = nullptr;
}

// The helicopter wins over the player's own object; the result can be null, which callers must
// test.
dcb* hud_CockpitObject()
{
    dcb* heli = heli_PlayerHeli();
    return heli ? heli : obj_Player;
}

void hud_RefreshMfd()
{
    const dcb* o = hud_CockpitObject();
    const ModelRecord* model = o && o->itemDef ? o->itemDef->model : nullptr;
    // This runs on each cockpit draw; comparing the pointer limits the sixteen point lookups to a
    // change of model.
    if (model && model != g_mfdModel)
        hud_InitMfd();
}

void hud_InitMfd()
{
    // The displays sit in the helicopter's cockpit: its points, once the player flies it.
    const dcb* p = hud_CockpitObject();
    if (!p || !p->itemDef || !p->itemDef->model)
        return;
    // Noted before the lookups, so a model without display points is not searched again on each
    // draw.
    g_mfdModel = p->itemDef->model;
    // The vertical range trims both ends: of 128 rows, 12 at the top (0.09375) and 12 at the
    // bottom.
    static const float kUV[4][2] = {{0, 0.09375f}, {1, 0.09375f}, {1, 0.90625f}, {0, 0.90625f}};
    for (int32_t d = 1; d <= 4; ++d)
        for (int32_t k = 1; k <= 4; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "MFD_%1d_%1d", d, k);
            HudMfdVertex& v = hud_Mfd[d - 1][k - 1];
            // A point the model lacks leaves its corner at the origin, so a display with none of
            // its points collapses and shows nothing.
            float pos[3] = {0, 0, 0};
            if (const ModelPoint* pt = model_FindPoint(p->itemDef->model, name)) {
                const GameVector g{pt->pos[0], pt->pos[1], pt->pos[2]};
                math_GameToD3DVector(pos, &g);
            }
            v = HudMfdVertex{pos[0],      pos[1],        pos[2],       d == 1 ? 0xFF0F7F1Fu : 0xFF7F7F7Fu,
                             0xFF000000u, kUV[k - 1][0], kUV[k - 1][1]};
        }
}
