// The cinematic event kinds.
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/state.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/gfont.h"
#include "glib2/resources/gimage.h"
#include "glib2/resources/target.h"
#include "mission/cine/cine_event.h"
#include "mission/session/game.h"
#include "render/draw2d/font.h"
#include "render/image/image.h"
#include "world/objects/dcb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

CineState& S = cine_State;

constexpr double kPi = 3.14159265358979323846;
// One whole unit of a position, which has 16 fraction bits.
constexpr Fixed16 kUnit = 65536;

// Replaces the top byte with the alpha. The clamp matters because a value outside 0 to 1 would
// spill or wrap in the byte. Example: 0x7F7F7F with 0.5 gives 127, so 0x7F7F7F7F.
uint32_t withAlpha(uint32_t rgb, float alpha)
{
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    return (rgb & 0xFFFFFFu) | uint32_t(a * 255.0f) << 24;
}

// Differences of positions wrap as 32-bit integers.
int32_t diff(int32_t e, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(e) - static_cast<uint32_t>(b)); }
// Goes through unsigned because signed overflow is undefined in C++, while unsigned addition
// wraps.
int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// Adds a share of the wrapped difference to b, so f = 0 gives b and f = 1 gives e. For angles the
// wrapped difference is the short way round: from 350 to 10 degrees it is +20, not -340.
int32_t blend(int32_t b, int32_t e, double f) { return math_TruncToInt32(double(b) + double(diff(e, b)) * f); }

// Half a turn is 2147483648 units, so pi / 2 gives 1073741824. The step through int64_t keeps
// negative angles defined; the final cast keeps the low 32 bits, which is the same direction.
BinAngle binFromRadians(double r) { return static_cast<BinAngle>(static_cast<int64_t>(r * 2147483648.0 / kPi)); }

float degreesOf(BinAngle a) { return float(double(a) * 360.0 / 4294967296.0); }

// The factor is 2^32 / 360 rounded up to a whole number, so 360 degrees lands 104 units past a
// full turn. cameraDegrees divides by the same number, which keeps the two in step.
BinAngle binFromDegrees(float d) { return static_cast<BinAngle>(static_cast<int64_t>(double(d) * 11930465.0)); }

// Angles of a move: the begin and end rotations slerped by the progress.
void slerpAngles(const Placement& b, const Placement& e, float t, Placement* out)
{
    // Goes through matrices to quaternions because blending the three angles one by one would not
    // turn along a single arc. The result returns by the same route, and only the angles of out
    // are written; its position stays as it was.
    float mb[9], me[9], mr[9];
    math_EulerDegToMatrix3F(mb, degreesOf(b.ang[0]), degreesOf(b.ang[1]), degreesOf(b.ang[2]));
    math_EulerDegToMatrix3F(me, degreesOf(e.ang[0]), degreesOf(e.ang[1]), degreesOf(e.ang[2]));
    Quaternion qb, qe, qr;
    math_Matrix3ToQuatF(mb, &qb);
    math_Matrix3ToQuatF(me, &qe);
    math_QuatSlerpF(&qb, &qe, t, &qr);
    math_QuatToMatrix3F(&qr, mr);
    float y = 0, p = 0, r = 0;
    math_Matrix3ToEulerDegF(mr, &y, &p, &r);
    out->ang[0] = binFromDegrees(y);
    out->ang[1] = binFromDegrees(p);
    out->ang[2] = binFromDegrees(r);
}

// A camera state with its relation record; current is the event's last placement.
void resolve(Placement* state, const CameraRelation& rel, const Placement& current)
{
    // Mode 0 or a missing object leaves the stored position alone, so a state set by hand passes
    // through unchanged.
    if (rel.posMode != 0 && rel.posObject) {
        const dcb* o = rel.posObject;
        if (rel.posMode == 1) {
            state->pos.x = wrapAdd(o->pos.pos.x, rel.posOffset.x);
            state->pos.y = wrapAdd(o->pos.pos.y, rel.posOffset.y);
            state->pos.z = wrapAdd(o->pos.pos.z, rel.posOffset.z);
        } else if (rel.posMode == 2) {
            GameMatrix m;
            // A static object uses its stored matrix; for others the matrix is built from the
            // present placement, so the camera turns with the object.
            if (o->flags & DCB_STATIC)
                m = o->matrix;
            else
                math_AnglesToMatrix(&m, &o->pos);
            // The x and y offsets are negated before the transform and z is not, so offsets for
            // mode 2 have a different sense from those of mode 1.
            const GameVector in{-rel.posOffset.x, -rel.posOffset.y, rel.posOffset.z};
            math_TransformVector(&m, &in, &state->pos);
        }
    }
    if (rel.angMode != 0 && rel.angObject) {
        const dcb* o = rel.angObject;
        if (rel.angMode == 1) {
            for (int32_t i = 0; i < 3; ++i)
                state->ang[i] = o->pos.ang[i] + rel.angOffset[i];
        } else if (rel.angMode == 2) {
            // Measured from current, the camera's placement after the last update, because the new
            // one isn't known until both states are resolved. The values are held in 64 bits for
            // the products below.
            const int64_t dx = diff(o->pos.pos.x, current.pos.x);
            const int64_t dy = diff(o->pos.pos.y, current.pos.y);
            const int64_t dz = diff(o->pos.pos.z, current.pos.z);
            const BinAngle yaw = rel.angOffset[0] + binFromRadians(std::atan2(double(dy), double(dx)));
            Fixed22 s = 0, c = 0;
            math_SinCosFast(yaw, &s, &c);
            // Length of the horizontal offset along the yaw direction; the shift removes the 22
            // fraction bits of sine and cosine. With no yaw offset it is the plain distance: dx =
            // 3 and dy = 4 units give 5.
            const int64_t h = ((dx * c) >> 22) + ((dy * s) >> 22);
            state->ang[0] = yaw;
            // The angle up or down to the object: 5 units of height over 5 units of distance give
            // 45 degrees, before the offset is added.
            state->ang[1] = rel.angOffset[1] + binFromRadians(std::atan2(double(dz), double(h)));
            state->ang[2] = rel.angOffset[2];
        }
    }
}

// Eases the height towards 4 units below the object. The change is made in the state itself, so it
// builds up from one update to the next unless a position relation rewrites the state first.
void follow(Placement* state, const dcb* o)
{
    int64_t d = int64_t(o->pos.pos.z) - state->pos.z - 4 * kUnit;
    // Limits the step: an object 10 units above gives 6 units, clamped to 1, and the shift by 4
    // makes that 1/16 unit in one update.
    d = std::clamp<int64_t>(d, -kUnit, kUnit);
    state->pos.z = wrapAdd(state->pos.z, static_cast<int32_t>(d >> 4));
}

// Sixteen pixels, matching the 4 by 4 size the callers pass to Init.
void solidPixels(uint32_t colour, std::vector<uint32_t>* px) { px->assign(16, colour); }

// An image from a PCX (then, when allowed, a TGA) file; null when neither loads.
GImage* loadImage(const char* name, bool tga, uint32_t fallback, bool useFallback)
{
    ImageRecord rec{};
    int32_t rc = image_LoadPCX(&rec, name);
    if (rc != IMAGE_OK && tga) {
        // Clears what the failed PCX attempt may have left in the record before it is used again.
        image_Free(&rec);
        rc = image_LoadTGA(&rec, name);
    }
    std::vector<uint32_t> solid;
    const uint32_t* px = nullptr;
    uint32_t w = 4, h = 4;
    // A load that reports success still has to give pixels and a positive size, since width and
    // height are cast to unsigned below.
    if (rc == IMAGE_OK && rec.pixels && rec.width > 0 && rec.height > 0) {
        px = static_cast<const uint32_t*>(rec.pixels);
        w = uint32_t(rec.width);
        h = uint32_t(rec.height);
    } else if (useFallback) {
        solidPixels(fallback, &solid);
        px = solid.data();
    }
    GImage* img = nullptr;
    if (px) {
        img = ghw_CreateImage();
        // Init returns 0 on success. A failed image is destroyed here, so callers get a ready
        // image or null.
        if (img && img->Init(px, w, h, 0x300621, 0x40000) != 0) {
            ghw_DestroyImage(img);
            img = nullptr;
        }
    }
    // Comes after Init, because px may point into the record's pixels. It also runs when loading
    // failed.
    image_Free(&rec);
    return img;
}

GImage* solidImage(uint32_t colour)
{
    std::vector<uint32_t> px;
    solidPixels(colour, &px);
    GImage* img = ghw_CreateImage();
    if (img && img->Init(px.data(), 4, 4, 0x300621, 0x40000) != 0) {
        ghw_DestroyImage(img);
        img = nullptr;
    }
    return img;
}

// Share of a full fade made in one update. Zero or negative ticks give 1, which completes the fade
// in a single update and avoids a division by zero.
float rateOver(int32_t ticks) { return ticks > 0 ? 1.0f / float(ticks) : 1.0f; }

// ---- the written form ----

void key(std::string& out, const char* name, int32_t width = 15)
{
    char b[64];
    // Pads the name to the column width so the values line up. The padding is also the only
    // separator, so a name must be shorter than the width; the longest used here, TICKS_DURATION,
    // has 14 characters against 15.
    std::snprintf(b, sizeof b, "\t%-*s", width, name);
    out += b;
}

void keyInt(std::string& out, const char* name, int32_t v, int32_t width = 15)
{
    key(out, name, width);
    out += std::to_string(v);
    out += "\r\n";
}

void keyWord(std::string& out, const char* name, const char* word)
{
    key(out, name);
    out += word;
    out += "\r\n";
}

void keyQuoted(std::string& out, const char* name, const char* text)
{
    key(out, name);
    out += '"';
    // A line break becomes a backslash and an n, which keeps the quoted text on one line of the
    // file.
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            out += "\\n";
        else
            out += *p;
    }
    out += "\"\r\n";
}

void keyCamera(std::string& out, const char* name, int32_t camera)
{
    char b[16];
    std::snprintf(b, sizeof b, "CAMERA%.1d", camera);
    keyWord(out, name, b);
}

void head(std::string& out, const char* type) { out += "BEGIN " + std::string(type) + "\r\n"; }
void tail(std::string& out) { out += "END\r\n\r\n"; }

void ticks(std::string& out, const CineEvent& e)
{
    keyInt(out, "TICKS_START", e.start);
    keyInt(out, "TICKS_DURATION", e.duration);
}

// Reads the angle as signed, so the range is -180 to 180: three quarters of a turn is written as
// -90.
double cameraDegrees(BinAngle a) { return double(static_cast<int32_t>(a)) / 11930465.0; }

void keyState(std::string& out, const char* name, const Placement& p)
{
    char b[160];
    // Positions are written in whole units with three decimals, so a stored 98304 becomes 1.500.
    std::snprintf(b, sizeof b, "%3.3f %3.3f %3.3f %.3f %.3f %.3f", double(p.pos.x) / 65536.0,
                  double(p.pos.y) / 65536.0, double(p.pos.z) / 65536.0, cameraDegrees(p.ang[0]),
                  cameraDegrees(p.ang[1]), cameraDegrees(p.ang[2]));
    keyWord(out, name, b);
}

// The fields go out as position mode, id and offset, then angle mode, id and offset. The object
// pointers aren't written; the ids stand for them.
void keyRelation(std::string& out, const char* name, const CameraRelation& r)
{
    char b[256];
    std::snprintf(b, sizeof b, "%d %d %.3f %.3f %.3f %d %d %.3f %.3f %.3f", r.posMode, r.posId,
                  double(r.posOffset.x) / 65536.0, double(r.posOffset.y) / 65536.0, double(r.posOffset.z) / 65536.0,
                  r.angMode, r.angId, cameraDegrees(r.angOffset[0]), cameraDegrees(r.angOffset[1]),
                  cameraDegrees(r.angOffset[2]));
    keyWord(out, name, b);
}

void keyObject(std::string& out, const char* name, const Placement& p)
{
    char b[160];
    // Whole degrees from 0 to 359 using the top 16 bits, with the fraction dropped. Three quarters
    // of a turn is 49152 * 360 / 65536 = 270, unlike the signed form used for cameras.
    const auto deg = [](BinAngle a) { return static_cast<int32_t>((int64_t(a >> 16) * 360) / 65536); };
    std::snprintf(b, sizeof b, "%3.3f %3.3f %3.3f %.3d %.3d %.3d", double(p.pos.x) / 65536.0,
                  double(p.pos.y) / 65536.0, double(p.pos.z) / 65536.0, deg(p.ang[0]), deg(p.ang[1]), deg(p.ang[2]));
    keyWord(out, name, b);
}

void keyPoint(std::string& out, const char* name, const int32_t* v, int32_t n)
{
    std::string s;
    char b[16];
    for (int32_t i = 0; i < n; ++i) {
        // Pads to at least three digits, so 5 becomes 005; a space goes before each number but the
        // first.
        std::snprintf(b, sizeof b, i ? " %.3d" : "%.3d", v[i]);
        s += b;
    }
    keyWord(out, name, s.c_str());
}

const char* fadeWord(int32_t type) { return type == 2 ? "FADEOUT" : "FADEIN"; }

} // namespace

void cine_EnsureSlotFont(int32_t slot)
{
    // Also makes repeated calls cheap: several events can ask for the same slot and only the first
    // success does any work.
    if (slot < 0 || slot >= CINE_FONT_SLOTS || S.fonts[slot].font)
        return;
    GFont* f = ghw_CreateFont();
    if (!f)
        return;
    bool ok = false;
    if (void* data = file_LoadFileEx("couri20b.fnt")) {
        // The size is that of the latest load, so no other file may be loaded between the two
        // calls.
        ok = f->InitFromMemory(data, file_GetLastSize()) == 0;
        mem_FreeMem(data);
    }
    const CineFontSlot& s = S.fonts[slot];
    if (!ok && s.face[0])
        ok = f->CreateFromSystemFont(s.face, s.pointSize, uint32_t(s.style)) == 0;
    // Nothing is stored on failure, so the slot stays empty and a later call tries again.
    if (!ok) {
        f->ReleasePages();
        ghw_DestroyFont(f);
        return;
    }
    S.fonts[slot].font = f;
}

// ---- image fade ----

CineImageFade::CineImageFade(int32_t s, int32_t d, const char* name, int32_t type, int32_t src, int32_t pauseTicks,
                             uint32_t argb)
    : CineEvent(s, d), colour(argb), fadeType(type), source(src), pause(pauseTicks)
{
    cine_CopyText(fileName, sizeof fileName, name);
}

void CineImageFade::Reset()
{
    // The pause is taken off because Update holds the fade back that long. With a duration of 40
    // and a pause of 10, alpha moves 1/30 in each update.
    rate = rateOver(duration - pause);
    // Reset may run without a Stop before it, so the old image is released here to keep just one.
    if (image) {
        ghw_DestroyImage(image);
        image = nullptr;
    }
    if (source == 0)
        image = loadImage(fileName, true, 0xFF303060u, true);
    else
        image = solidImage(source == 1 ? colour : 0xFF303060u);
}

void CineImageFade::Begin()
{
    // Copied into a countdown so that the pause itself survives for the next run and for Write.
    pauseCountdown = pause;
    alpha = fadeType == 1 ? 0.0f : 1.0f;
}

void CineImageFade::Update()
{
    // The pause comes before the fade: meanwhile a fade-in stays invisible and a fade-out stays
    // solid.
    if (pauseCountdown > 0) {
        --pauseCountdown;
        return;
    }
    if (fadeType == 1)
        alpha = std::min(alpha + rate, 1.0f);
    else if (fadeType == 2)
        alpha = std::max(alpha - rate, 0.0f);
    else if (fadeType == 3)
        alpha = 1.0f;
}

void CineImageFade::Draw()
{
    if (image)
        image->Draw(S.view, withAlpha(0x7F7F7F, alpha));
}

void CineImageFade::Stop()
{
    if (image)
        ghw_DestroyImage(image);
    // Cleared so that a second Stop, a Draw or the next Reset doesn't touch the destroyed image.
    image = nullptr;
}

void CineImageFade::Write(std::string& out) const
{
    head(out, "IMAGEFADE");
    ticks(out, *this);
    keyInt(out, "PAUSETICKS", pause);
    keyWord(out, "FADETYPE", fadeWord(fadeType));
    keyWord(out, "FADESOURCE", source == 1 ? "RGB" : "IMAGE");
    keyQuoted(out, "FILENAME", fileName);
    char b[48];
    // Splits the packed colour into red, green and blue; the alpha byte isn't written.
    std::snprintf(b, sizeof b, "%u, %u, %u", (colour >> 16) & 255u, (colour >> 8) & 255u, colour & 255u);
    keyWord(out, "RGB", b);
    tail(out);
}

// ---- letterbox ----

CineLetterbox::CineLetterbox(int32_t s, int32_t d, int32_t type) : CineEvent(s, d), fadeType(type) {}

void CineLetterbox::Begin()
{
    // Worked out here rather than in Reset, which does nothing for this kind.
    rate = rateOver(duration);
    amount = fadeType == 1 ? 0.0f : 1.0f;
}

void CineLetterbox::Update()
{
    if (fadeType == 1)
        amount = std::min(amount + rate, 1.0f);
    else
        amount = std::max(amount - rate, 0.0f);
    // Republished on each update, with full switched off so that the moving amount counts until
    // Finish decides the end state.
    S.letterboxAmount = amount;
    S.letterboxAnimating = 1;
    S.letterboxFull = 0;
}

void CineLetterbox::Finish()
{
    // Full stays set after a fade-in, so the bars outlast the event; a fade-out clears it.
    S.letterboxAnimating = 0;
    S.letterboxFull = fadeType == 1 ? 1 : 0;
}

void CineLetterbox::Write(std::string& out) const
{
    head(out, "LETTERBOX");
    ticks(out, *this);
    keyWord(out, "FADETYPE", fadeWord(fadeType));
    tail(out);
}

// ---- camera move ----

CineMoveCamera::CineMoveCamera(int32_t s, int32_t d, const CineCameraPath& p) : CineEvent(s, d), path(p)
{
    // The number indexes the camera arrays in cine_State, so a value out of range is moved to the
    // nearest valid camera.
    path.camera = std::clamp(path.camera, 0, CINE_CAMERAS - 1);
    // Gives the first resolve a camera position to aim from before any update has run.
    path.current = path.beginState;
}

void CineMoveCamera::Begin()
{
    resolve(&path.beginState, path.beginRel, path.current);
    cine_RefreshFovs();
}

// The curve factor weighting the end state against the begin state. Type 3
// takes the progress through the quadratic that the camera motion uses for its
// positions, with the control point at the curve parameter.
static double curveFactor(int32_t type, double p, double k)
{
    // Each curve gives 0 at the start and 1 at the end. Halfway, type 1 gives about 0.71 and type
    // 2 gives 0.25. Type 3 with k = 1 reduces to p, and with k = 0 to p squared.
    switch (type) {
    case 1:
        return std::sin(p * kPi / 2.0);
    case 2:
        return p * p;
    case 3:
        return k * (1.0 - p) * p + p * p;
    default:
        return p;
    }
}

void CineMoveCamera::Update()
{
    // Done again on each update because the objects may have moved. Both calls must come before
    // current is overwritten, as they aim from its old position.
    resolve(&path.beginState, path.beginRel, path.current);
    resolve(&path.endState, path.endRel, path.current);
    // Follows after the relations, which would otherwise overwrite the adjusted height.
    if ((followFlags & 4) && followObject) {
        follow(&path.beginState, followObject);
        follow(&path.endState, followObject);
    }
    const double f = curveFactor(path.curveType, progress, path.curveParam);
    path.current.pos.x = blend(path.beginState.pos.x, path.endState.pos.x, f);
    path.current.pos.y = blend(path.beginState.pos.y, path.endState.pos.y, f);
    path.current.pos.z = blend(path.beginState.pos.z, path.endState.pos.z, f);
    // Takes the plain progress, not f, so the curve shapes the position while the rotation runs
    // evenly.
    slerpAngles(path.beginState, path.endState, progress, &path.current);
    S.camera[path.camera] = path.current;
}

void CineMoveCamera::Write(std::string& out) const
{
    head(out, "MOVECAMERA");
    ticks(out, *this);
    keyCamera(out, "CINDEX", path.camera);
    keyState(out, "CBEGIN", path.beginState);
    keyState(out, "CEND", path.endState);
    keyRelation(out, "CBEGIN_COM", path.beginRel);
    keyRelation(out, "CEND_COM", path.endRel);
    keyInt(out, "FOV", path.fov);
    keyInt(out, "CURVE_TYPE", path.curveType);
    char b[48];
    std::snprintf(b, sizeof b, "%f", double(path.curveParam));
    keyWord(out, "CURVE_PARAM", b);
    tail(out);
}

// ---- camera motion ----

namespace {
constexpr int32_t kLookAhead = 48;
// A motion can't begin before tick 0. A move starting at 20 would need -28, so the start becomes 0
// and motionDuration takes the 28 missing ticks off the length.
int32_t motionStart(int32_t moveStart) { return std::max(moveStart - kLookAhead, 0); }
int32_t motionDuration(int32_t moveStart, int32_t d)
{
    const int32_t s = moveStart - kLookAhead;
    return s < 0 ? d + s : d;
}
} // namespace

CineCameraMotion::CineCameraMotion(int32_t moveStart, int32_t d, const CineCameraPath& p)
    : CineEvent(motionStart(moveStart), motionDuration(moveStart, d)), path(p),
      lead(moveStart < kLookAhead ? kLookAhead - moveStart : 0)
{
    path.camera = std::clamp(path.camera, 0, CINE_CAMERAS - 1);
    path.current = path.beginState;
}

void CineCameraMotion::Update()
{
    const GameVector b = path.beginState.pos, e = path.endState.pos;
    // With a shortened start the progress has to be measured over the whole move. For a move at 20
    // lasting 100, lead is 28 and duration 72, so tick 0 gives 28 / 100 = 0.28, just what the move
    // itself reaches at tick 48.
    if (lead != 0) {
        const int64_t total = int64_t(duration) + lead;
        progress = total > 0 ? float(double(int64_t(S.clock) + lead - start) / double(total)) : 1.0f;
    }
    resolve(&path.beginState, path.beginRel, path.current);
    resolve(&path.endState, path.endRel, path.current);
    const double p = progress;
    const auto set = [&](int32_t GameVector::*c) {
        const double bv = b.*c, ev = e.*c;
        double v;
        switch (path.curveType) {
        case 0:
            v = bv + (ev - bv) * p;
            break;
        case 1:
        case 2: {
            const double f = path.curveType == 1 ? std::sin(p * 1.5708) : p * p;
            v = bv * (1.0 - f) + ev * f;
            break;
        }
        case 3: {
            const double k = path.curveParam;
            v = bv * (1.0 - p) * (1.0 - p) + (bv + k * (ev - bv)) * (1.0 - p) * p + ev * p * p;
            break;
        }
        default:
            return;
        }
        path.current.pos.*c = math_TruncToInt32(v);
    };
    set(&GameVector::x);
    set(&GameVector::y);
    set(&GameVector::z);
    slerpAngles(path.beginState, path.endState, progress, &path.current);
    // Goes to the look-ahead slot instead of S.camera, so the live view isn't moved; the flag
    // marks the slot as filled.
    S.lookAhead[path.camera] = path.current;
    S.lookAheadFlag[path.camera] = 1;
}

// ---- edit fade ----

CineEditFade::CineEditFade(int32_t s, int32_t d, int32_t from, int32_t to)
    : CineEvent(s, d), fromCamera(std::clamp(from, 0, CINE_CAMERAS - 1)), toCamera(std::clamp(to, 0, CINE_CAMERAS - 1))
{
}

void CineEditFade::Begin()
{
    // Starts level with progress, so the middle is noticed only when an update really crosses it.
    lastProgress = progress;
    // Finish multiplies by 0.6024096, which is 1 / 1.66, so each scaling here has to be matched by
    // one there.
    if (S.playing)
        state_ScaleFrameTime(1.66f);
}

void CineEditFade::Update()
{
    // The amount rises to 0.5 and falls again while the two cameras trade places. At 0.25 and at
    // 0.75 it is 0.25 both times, but the new camera is primary in the second case. At the middle
    // both weigh the same, which hides the exchange.
    if (progress < 0.5f) {
        S.primaryCamera = fromCamera;
        S.secondaryCamera = toCamera;
        S.editFadeAmount = progress;
    } else {
        // True for one update only, the first at or past the middle, so the fields of view are
        // refreshed once, just before the cameras change roles.
        if (lastProgress < 0.5f)
            cine_RefreshFovs();
        S.primaryCamera = toCamera;
        S.secondaryCamera = fromCamera;
        S.editFadeAmount = 1.0f - progress;
    }
    S.editFadeOn = 1;
    lastProgress = progress;
}

void CineEditFade::Draw()
{
    // Without the target or its material there is nothing to lay over the picture, and the fade
    // shows only as the change of primary camera.
    if (!S.target || !S.targetMaterial)
        return;
    Ghw.SelectMaterial(S.targetMaterial, 0x300000);
    ghw_SetTargetTexture(S.target, 0);
    Ghw.SetDrawColor(withAlpha(0x7F7F7F, S.editFadeAmount));
    static const float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Ghw.DrawTexturedRect(kWhole, S.fadeArea);
    // Puts a default material back, so that later drawing doesn't go on using the target's.
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0);
}

void CineEditFade::Finish()
{
    // Set again here, so the new camera is in charge even if no update ran in the second half.
    S.primaryCamera = toCamera;
    S.editFadeOn = 0;
    if (S.playing)
        state_ScaleFrameTime(0.6024096f);
}

void CineEditFade::Write(std::string& out) const
{
    head(out, "EDITFADE");
    ticks(out, *this);
    keyCamera(out, "CINDEX_BEGIN", fromCamera);
    keyCamera(out, "CINDEX_END", toCamera);
    tail(out);
}

// ---- teletype ----

namespace {
// The typing time of a text (62 + 4 a character + 12 a line break) and its
// number of line breaks; the text is cut at its third line break.
int32_t typingTicks(char* text, int32_t* breaks)
{
    int32_t sum = 62;
    *breaks = 0;
    for (char* p = text; *p; ++p) {
        if (*p == '\n') {
            // Cuts the caller's buffer in place, so what is typed, drawn and written later is the
            // shortened text too.
            if (++*breaks == 3) {
                *p = 0;
                return sum;
            }
            // Example: "AB", a line break and "C" give 62 + 8 + 12 + 4 = 86. Carriage returns cost
            // nothing.
            sum += 12;
        } else if (*p != '\r') {
            sum += 4;
        }
    }
    return sum;
}
} // namespace

CineTeletype::CineTeletype(int32_t s, int32_t d, const char* t, float px, float py, int32_t slot)
    : CineEvent(s, d), fontSlot(slot >= 0 && slot < CINE_FONT_SLOTS ? slot : 0), x(px), y(py)
{
    cine_CopyText(text, sizeof text, t);
    int32_t breaks = 0;
    // The given duration is a lower limit; a longer text extends the event. The text must be
    // copied first, since the call reads it and may cut it.
    duration = std::max(typingTicks(text, &breaks), d);
    // Moves shorter texts down 28 for each line missing from three, so the last line stays at the
    // same height: no break adds 56, one adds 28. The min covers a cut text, which reports 3
    // breaks.
    y = py + float((2 - std::min(breaks, 2)) * 28);
}

void CineTeletype::Reset() { cine_EnsureSlotFont(fontSlot); }

void CineTeletype::Begin()
{
    shown = 0;
    delay = 4;
}

void CineTeletype::Update()
{
    if (delay > 0) {
        --delay;
        return;
    }
    const int32_t len = static_cast<int32_t>(std::strlen(text));
    if (shown < len) {
        ++shown;
        // Looks at the character that comes next, so the wait of 12 falls before a line break is
        // typed. At the end this reads the terminator, which is within the buffer.
        delay = text[shown] == '\n' ? 12 : 4;
    }
}

void CineTeletype::Draw()
{
    GFont* f = S.fonts[fontSlot].font;
    if (!f)
        return;
    // The two extra bytes leave room for the cursor and the terminator behind a text of full
    // length.
    char b[CINE_TEXT_MAX + 2];
    const int32_t n = std::clamp(shown, 0, CINE_TEXT_MAX - 1);
    std::memcpy(b, text, size_t(n));
    b[n] = 0;
    // Blinks the cursor over 32 ticks: hidden for the first 8, shown for the other 24.
    if (S.clock & 24)
        std::strcat(b, "_");
    // Text sizes are meant for a view 640 wide, so a view 1280 wide doubles them.
    const float scale = float(S.view[2] - S.view[0]) / 640.0f;
    f->DrawString(float(cine_MapX(x)), float(cine_MapY(y)), 0xFF808080u, b, scale, scale, 0, 0.5f);
}

void CineTeletype::Write(std::string& out) const
{
    head(out, "TELETYPE");
    ticks(out, *this);
    keyQuoted(out, "STRING", text);
    // Fractions of the coordinates are dropped, as the file holds whole numbers here.
    const int32_t p[2] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    keyPoint(out, "TEXT_POINT", p, 2);
    keyInt(out, "FONTINDEX", fontSlot);
    tail(out);
}

// ---- markers ----

void CineMarker::Write(std::string& out) const
{
    // Only the chapter kind is tested, so a marker of another number is written as a sound marker.
    head(out, kind == CINE_CHAPTERMARKER ? "CHAPTERMARKER" : "SOUNDMARKER");
    ticks(out, *this);
    tail(out);
}

CineMarker* cine_NewChapterMarker(int32_t start)
{
    return new (std::nothrow) CineMarker(start, start + 31, CINE_CHAPTERMARKER);
}

CineMarker* cine_NewSoundMarker(int32_t start, int32_t duration)
{
    return new (std::nothrow) CineMarker(start, duration, CINE_SOUNDMARKER);
}

// ---- object move ----

CineMoveObject::CineMoveObject(int32_t s, int32_t d, int32_t id, const Placement& b, const Placement& e)
    : CineEvent(s, d), objectId(id), begin(b), end(e), current(b)
{
}

void CineMoveObject::Update()
{
    // Uses progress directly, so an object move is linear and has no curve types.
    const double p = progress;
    current.pos.x = blend(begin.pos.x, end.pos.x, p);
    current.pos.y = blend(begin.pos.y, end.pos.y, p);
    current.pos.z = blend(begin.pos.z, end.pos.z, p);
    // The angles are blended as signed numbers, so each one turns the short way, independently of
    // the other two.
    for (int32_t i = 0; i < 3; ++i)
        current.ang[i] = static_cast<BinAngle>(blend(static_cast<int32_t>(begin.ang[i]),
                                                     static_cast<int32_t>(end.ang[i]), p));
}

void CineMoveObject::Write(std::string& out) const
{
    head(out, "MOVEOBJECT");
    ticks(out, *this);
    const int32_t id[1] = {objectId};
    keyPoint(out, "OBJECT_SSN", id, 1);
    keyObject(out, "OBJECT_BEGIN", begin);
    keyObject(out, "OBJECT_END", end);
    tail(out);
}

// ---- sub-image fade ----

CineSubImageFade::CineSubImageFade(int32_t s, int32_t d, const char* name, int32_t in, int32_t out,
                                   int32_t pauseTicks, const int32_t* r)
    : CineEvent(s, d), fadeIn(in), fadeOut(out), pause(pauseTicks), rect{r[0], r[1], r[2], r[3]}
{
    cine_CopyText(fileName, sizeof fileName, name);
}

void CineSubImageFade::Reset()
{
    fadeInRate = rateOver(duration - fadeIn);
    fadeOutRate = rateOver(duration - fadeOut);
    // The pointer needn't be cleared, because the next line replaces it, with null if the load
    // fails.
    if (image)
        ghw_DestroyImage(image);
    // Tries PCX only and has no substitute colour, so a missing file leaves the event running with
    // nothing to draw.
    image = loadImage(fileName, false, 0, false);
}

void CineSubImageFade::Begin()
{
    pauseCountdown = 0;
    phaseCountdown = fadeIn;
    if (fadeIn != 0) {
        alpha = 0.0f;
        phase = 1;
    } else {
        alpha = 1.0f;
        phase = 2;
    }
}

void CineSubImageFade::Update()
{
    // The pause holds the phase countdown as well as alpha, so it adds to the time of the fades.
    if (pauseCountdown > 0) {
        --pauseCountdown;
        return;
    }
    // Counts before testing, so with 10 fade-in ticks nine updates raise alpha and the tenth
    // switches to phase 2.
    if (--phaseCountdown < 1) {
        if (phase == 1) {
            pauseCountdown = pause;
            phase = 2;
            phaseCountdown = fadeOut;
        } else {
            // Holds the countdown at 0 once phase 2 is over, so it doesn't keep falling while the
            // event lasts; alpha stays where it is.
            phaseCountdown = 0;
            return;
        }
    }
    if (phase == 1)
        alpha = std::min(alpha + fadeInRate, 1.0f);
    else
        alpha = std::max(alpha - fadeOutRate, 0.0f);
}

void CineSubImageFade::Draw()
{
    if (image)
        image->Draw(rect, withAlpha(0x7F7F7F, alpha));
}

void CineSubImageFade::Stop()
{
    if (image)
        ghw_DestroyImage(image);
    image = nullptr;
}

void CineSubImageFade::Write(std::string& out) const
{
    head(out, "SUBIMAGEFADE");
    ticks(out, *this);
    keyQuoted(out, "FILENAME", fileName);
    keyPoint(out, "IMAGE_RECT", rect, 4);
    keyInt(out, "FADEIN_TICKS", fadeIn);
    keyInt(out, "FADEOUT_TICKS", fadeOut);
    keyInt(out, "PAUSETICKS", pause, 12);
    tail(out);
}

// ---- epilog counter ----

CineEpilogCounter::CineEpilogCounter(int32_t s, int32_t d, const char* text, int32_t targetValue, int32_t stepValue,
                                     int32_t shownCount, int32_t shownTotal, float lx, float cx, float vx, float py)
    : CineEvent(s, d), target(targetValue), step(stepValue), count(shownCount), total(shownTotal), labelX(lx),
      countX(cx), valueX(vx), y(py)
{
    cine_CopyText(label, sizeof label, text);
}

void CineEpilogCounter::Begin()
{
    value = 0;
    delay = 4;
}

void CineEpilogCounter::Update()
{
    // Four updates wait and the fifth changes the value, so it moves once in five updates.
    if (delay > 0) {
        --delay;
        return;
    }
    if (value != target) {
        // Steps towards the target and stops exactly on it: target 25 with step 10 shows 10, 20,
        // 25. A negative target counts down the same way. The step has to be positive to get
        // there, and the 64-bit sum can't overflow before the limit applies.
        if (target >= 1)
            value = static_cast<int32_t>(std::min<int64_t>(int64_t(value) + step, target));
        else if (target < 0)
            value = static_cast<int32_t>(std::max<int64_t>(int64_t(value) - step, target));
    }
    delay = 4;
}

void CineEpilogCounter::Draw()
{
    const FontRecord* f = &game_Fonts[1];
    const int32_t py = cine_MapY(y);
    char b[48];
    font_DrawLeft(f, cine_MapX(labelX), py, label, 0xFFFFFFFFu, 0);
    // Example: count 3 and total 5 show "3/5", while count 3 with a total of -1 shows "3".
    if (count >= 0) {
        if (total < 0)
            std::snprintf(b, sizeof b, "%ld", long(count));
        else
            std::snprintf(b, sizeof b, "%ld/%ld", long(count), long(total));
        font_DrawRight(f, cine_MapX(countX), py, b, 0xFFFFFFFFu, 0);
    }
    std::snprintf(b, sizeof b, "%ld", long(value));
    font_DrawRight(f, cine_MapX(valueX), py, b, 0xFFFFFFFFu, 0);
}

// ---- text fade ----

CineTextFade::CineTextFade(int32_t s, int32_t d, const char* t, int32_t f, float px, float py, int32_t in,
                           int32_t out)
    : CineEvent(s, d), font(std::clamp(f, -3, CINE_FONT_SLOTS - 1)), x(px), y(py), fadeIn(in), fadeOut(out)
{
    cine_CopyText(text, sizeof text, t);
}

void CineTextFade::Reset()
{
    // Negative numbers mean game fonts, which have no slot to fill.
    if (font >= 0)
        cine_EnsureSlotFont(font);
}

void CineTextFade::Begin()
{
    alpha = 0.0f;
    counter = 0;
}

void CineTextFade::Update()
{
    ++counter;
    // With a duration of 100, fadeIn 10 and fadeOut 20, update 5 gives 0.5, updates 10 to 80 give
    // 1 and update 90 gives 0.5. The fade-in is tested first, so it wins if the two overlap. A
    // fadeIn of 0 never divides, as counter is at least 1.
    if (counter < fadeIn)
        alpha = float(counter) / float(fadeIn);
    else if (int64_t(counter) > int64_t(duration) - fadeOut)
        alpha = fadeOut > 0 ? float(duration - counter) / float(fadeOut) : 0.0f;
    else
        alpha = 1.0f;
}

void CineTextFade::Draw()
{
    const float px = float(cine_MapX(x)), py = float(cine_MapY(y));
    // A slot without a font draws nothing; it doesn't fall through to the game fonts, whose index
    // would then be negative.
    if (font >= 0) {
        if (GFont* f = S.fonts[font].font) {
            const float scale = float(S.view[2] - S.view[0]) / 640.0f;
            f->DrawString(px, py, withAlpha(0x808080, alpha), text, scale, scale, GFONT_CENTRE, 0.5f);
        }
        return;
    }
    // Maps -1, -2 and -3 to 0, 1 and 2. The clamp in the constructor keeps the index in that
    // range.
    const FontRecord& r = game_Fonts[-font - 1];
    if (r.font)
        r.font->DrawString(px, py, withAlpha(0x7F7F7F, alpha), text, r.xScale, r.yScale, GFONT_CENTRE, 0.5f);
}

void CineTextFade::Write(std::string& out) const
{
    head(out, "TEXTFADE");
    ticks(out, *this);
    keyQuoted(out, "STRING", text);
    const int32_t p[2] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    keyPoint(out, "TEXT_POINT", p, 2);
    keyInt(out, "FONTINDEX", font);
    keyInt(out, "TICKS_FADEIN", fadeIn);
    keyInt(out, "TICKS_FADEout", fadeOut);
    tail(out);
}
