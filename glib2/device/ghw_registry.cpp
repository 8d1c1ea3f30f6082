// The object registry, type and format names, and the library binding.
#include "glib2/device/ghw_internal.h"
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"

#include "foundation/platform/null.h"
#include "platform/msgbox.h"

#include <cstdio>

namespace {
// Counts the library's live objects by type, puts names to types and formats, and fills the
// function table through which a program calls the library. ghw_RegisterObject stamps an object
// with its type and serial, and ghw_UnregisterObject relies on that stamped type to take the same
// count down again. ghw_ReportObjects turns the counts into log lines, which is how leftovers show
// at shutdown.
uint32_t g_liveByType[16];
// Goes up with each registration and does not come down when objects go, so a serial is not handed
// out again before the 32-bit counter wraps.
uint32_t g_serial;
uint32_t g_liveTotal;
} // namespace

// Returns the object it was given, so a call can wrap the creation. A type outside 0 to 15 is
// still stamped and counted in the total, but in no slot of its own.
GResource* ghw_RegisterObject(GResource* obj, int32_t type)
{
    obj->type = type;
    obj->serial = g_serial;
    g_liveTotal++;
    g_serial++;
    if (type >= 0 && type < 16)
        g_liveByType[type]++;
    return obj;
}

// Call it once for each registered object, with obj->type unchanged since then: the counts are
// unsigned, and one decrement too many turns 0 into 4294967295.
void ghw_UnregisterObject(GResource* obj)
{
    g_liveTotal--;
    if (obj->type >= 0 && obj->type < 16)
        g_liveByType[obj->type]--;
}

uint32_t ghw_GetLiveCount(int32_t type) { return type >= 0 && type < 16 ? g_liveByType[type] : 0; }

const char* ghw_GetTypeName(int32_t type)
{
    switch (type) {
    case GHW_TYPE_TEXTURE:
        return "GTexture";
    case GHW_TYPE_MATERIAL:
        return "GMaterial";
    case GHW_TYPE_IMAGE:
        return "GImage";
    case GHW_TYPE_ENVCUBE:
        return "GEnvCube";
    case GHW_TYPE_TARGET:
        return "GTarget";
    case GHW_TYPE_FONT:
        return "GFont";
    case GHW_TYPE_MESH:
        return "GMesh";
    // Slots 0 to 15 are counted whether or not they have a name, so a report can show "<Unknown>"
    // with a real count.
    default:
        return "<Unknown>";
    }
}

void ghw_ReportObjects()
{
    bool any = false;
    for (int32_t t = 0; t < 16; t++) {
        if (!g_liveByType[t])
            continue;
        any = true;
        ghw_Logf("%ld %s objects remaining\n", long(g_liveByType[t]), ghw_GetTypeName(t));
    }
    // Written only when the 16 slots are all zero; objects with a type outside them do not show
    // here.
    if (!any)
        ghw_WriteLog("All objects have been deallocated\n");
}

// The small numbers are Direct3D format codes. The result is a string constant, so the caller must
// not free it.
const char* ghw_GetFormatName(uint32_t f)
{
    switch (f) {
    case 20:
        return "D3DFMT_R8G8B8";
    case 21:
        return "D3DFMT_A8R8G8B8";
    case 22:
        return "D3DFMT_X8R8G8B8";
    case 23:
        return "D3DFMT_R5G6B5";
    case 24:
        return "D3DFMT_X1R5G5B5";
    case 25:
        return "D3DFMT_A1R5G5B5";
    case 26:
        return "D3DFMT_A4R4G4B4";
    case 27:
        return "D3DFMT_R3G3B2";
    case 28:
        return "D3DFMT_A8";
    case 29:
        return "D3DFMT_A8R3G3B2";
    case 30:
        return "D3DFMT_X4R4G4B4";
    case 40:
        return "D3DFMT_A8P8";
    case 41:
        return "D3DFMT_P8";
    case 50:
        return "D3DFMT_L8";
    case 51:
        return "D3DFMT_A8L8";
    case 52:
        return "D3DFMT_A4L4";
    case 60:
        return "D3DFMT_V8U8";
    case 61:
        return "D3DFMT_L6V5U5";
    case 62:
        return "D3DFMT_X8L8V8U8";
    case 63:
        return "D3DFMT_Q8W8V8U8";
    case 64:
        return "D3DFMT_V16U16";
    case 65:
        return "D3DFMT_W11V11U10";
    case 70:
        return "D3DFMT_D16_LOCKABLE";
    case 71:
        return "D3DFMT_D32";
    case 73:
        return "D3DFMT_D15S1";
    case 75:
        return "D3DFMT_D24S8";
    case 77:
        return "D3DFMT_D24X8";
    case 79:
        return "D3DFMT_D24X4S4";
    case 80:
        return "D3DFMT_D16";
    case 100:
        return "D3DFMT_VERTEXDATA";
    case 101:
        return "D3DFMT_INDEX16";
    case 102:
        return "D3DFMT_INDEX32";
    // From here on the codes are four characters, lowest byte first: 0x31545844 holds 44 58 54 31,
    // which reads "DXT1".
    case 0x31545844:
        return "D3DFMT_DXT1";
    case 0x32545844:
        return "D3DFMT_DXT2";
    case 0x33545844:
        return "D3DFMT_DXT3";
    case 0x34545844:
        return "D3DFMT_DXT4";
    case 0x35545844:
        return "D3DFMT_DXT5";
    case 0x32595559:
        return "D3DFMT_YUY2";
    case 0x59565955:
        return "D3DFMT_UYVY";
    default:
        return "<Unknown>";
    }
}

void GLib_GetInterface(GhwTable* t, int32_t version)
{
    // The version is tested before the table, so a wrong one brings up the message box even with a
    // null table. The table then keeps its old contents, so the caller has to check for itself
    // that it was filled.
    if (version != 3) {
        plat_MessageBox("Mismatched GLib version!", "GLib2", PLAT_MB_OK);
        return;
    }
    if (!t)
        return;
    t->Init = ghw_Init;
    // Slot 1 gets a stub, so a call through it does not go through an unset pointer.
    t->Slot1 = null_ReturnZero<>;
    t->Shutdown = ghw_Shutdown;
    t->Reset = ghw_Reset;
    t->GetCaps = ghw_GetCaps;
    t->GetViewportRect = ghw_GetViewportRect;
    t->GetMemoryStats = ghw_GetMemoryStats;
    t->GetDefaultMaterial = ghw_GetDefaultMaterial;
    t->DestroyAllObjects = ghw_DestroyAllObjects;
    t->RecoverDevice = ghw_RecoverDevice;
    t->BeginScene = ghw_BeginScene;
    t->EndScene = ghw_EndScene;
    // The next slot is skipped, so a caller that reads it must have set it beforehand.
    t->Present = ghw_Present;
    // slot 13 stays as the caller left it
    t->SetWindow = ghw_SetWindow;
    t->CreateTextureFromFile = ghw_CreateTextureFromFile;
    t->CreateTextureFromPixels = ghw_CreateTextureFromPixels;
    t->CreateTextureFromFileInMemory = ghw_CreateTextureFromFileInMemory;
    t->CreateTextureFromMipLevels = ghw_CreateTextureFromMipLevels;
    t->UpdateTexture = ghw_UpdateTexture;
    t->ReleaseTexture = ghw_ReleaseTexture;
    t->CreateMaterial = ghw_CreateMaterial;
    t->CreateMaterial2 = ghw_CreateMaterial2;
    t->SelectMaterial = ghw_SelectMaterial;
    t->ReleaseMaterial = ghw_ReleaseMaterial;
    t->SetFogColor = ghw_SetFogColor;
    t->SetClearColor = ghw_SetClearColor;
    t->SetDrawColor = ghw_SetDrawColor;
    t->SetTextureFactor = ghw_SetTextureFactor;
    t->SetClearDepth = ghw_SetClearDepth;
    t->SetDrawDepth = ghw_SetDrawDepth;
    t->SetAlphaRef = ghw_SetAlphaRef;
    t->SetDrawMaterial = ghw_SetDrawMaterial;
    t->Clear = ghw_Clear;
    t->MoveToPoint = ghw_MoveToPoint;
    t->MoveTo = ghw_MoveTo;
    t->DrawLinePoints = ghw_DrawLinePoints;
    t->DrawLine = ghw_DrawLine;
    t->LineToPoint = ghw_LineToPoint;
    t->LineTo = ghw_LineTo;
    t->DrawPrimitive = ghw_DrawPrimitive;
    t->DrawIndexedPrimitive = ghw_DrawIndexedPrimitive;
    t->DrawTexturedRect = ghw_DrawTexturedRect;
    t->TakeSnapshot = ghw_TakeSnapshot;
    t->SetTexCoordGen = ghw_SetTexCoordGen;
    t->SetFogMode = ghw_SetFogMode;
    t->SetFog = ghw_SetFog;
}
