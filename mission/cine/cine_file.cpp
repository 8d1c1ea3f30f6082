// The cinematic text file: header keys, then one BEGIN ... END block per event.
#include "foundation/files/file.h"
#include "foundation/math/fmath.h"
#include "foundation/text/def.h"
#include "mission/cine/cine.h"
#include "mission/cine/cine_event.h"
#include "mission/session/mission_save.h"
#include "mission/session/text_local.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Turns the lines of a cinematic file into timed events. cine_LoadFile clears the old events and
// hands cine_ReadKey to the definition-file reader; each line then stores a value in R, BEGIN
// chooses the kind of event and END passes R to makeEvent. Most values in R outlive their block,
// so a later block that omits a key takes what an earlier one left, and the order of keys matters.
// System fades, bars and a caption are added after the reading, since the closing bars are placed
// by the end of the events already there.
CineState& S = cine_State;

// Tick operands are held to this range, so that start + duration, a camera
// motion's start - 48 and a chapter's start + 31 never overflow.
constexpr int32_t kTickLimit = 1 << 30;
// A file makes at most this many events; the blocks after it are read and dropped.
constexpr int32_t kMaxFileEvents = 4096;

// One set of fields serves all block kinds. What a number means is settled only at END, by the
// kind of the open block.
struct Reader {
    int32_t kind; // the open block, 0 none
    int32_t start, duration;
    // v1 is a camera number, fade type, fade-in time, object id or font slot; v2 an end camera,
    // fade source, field of view or fade-out time; v3 a curve type or pause.
    int32_t v1, v2, v3;
    float curveParam;
    uint32_t colour;
    char text[CINE_TEXT_MAX];
    int32_t x, y, x2, y2;
    Placement beginState, endState;
    CameraRelation beginRel, endRel;
    Placement objBegin, objEnd;
    // Counts towards kMaxFileEvents. The camera motion added beside a camera move is not counted,
    // and only cine_ResetReader sets this back to 0.
    int32_t made;
};
Reader R;

// Compares without regard to case. The casts matter because std::tolower is undefined for a
// negative char.
bool same(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one string has ended here, so this is true only when both have: "END" does not
    // match "ENDING".
    return *a == *b;
}

// Operand i of the line, "" when the line has none there.
const char* arg(const DefTokens* t, uint32_t i) { return i < t->count && t->token[i] ? t->token[i] : ""; }

// An optional sign and the leading digits, saturated to 32 bits.
int32_t readInt(const char* s)
{
    while (*s == ' ' || *s == '\t')
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    // The cap of INT32_MAX + 1 is applied at each digit, so v * 10 stays within 64 bits however
    // many digits follow. The extra 1 lets -2147483648 through; the clamp below takes it off
    // positive values. "12.9" gives 12 and an empty operand gives 0.
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        v = std::min<int64_t>(v * 10 + (*s - '0'), int64_t(INT32_MAX) + 1);
    v = negative ? -v : v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// 99999999999 becomes 2147483647 in readInt and 1073741824 here.
int32_t readTicks(const char* s) { return std::clamp(readInt(s), -kTickLimit, kTickLimit); }

double readReal(const char* s) { return std::strtod(s, nullptr); }

// Units to 16.16 fixed point, cut towards zero: "-2.25" gives -147456.
Fixed16 readPos(const char* s) { return math_TruncToInt32(readReal(s) * 65536.0); }

// Whole degrees to a BinAngle (the product is taken in 64 bits, then wrapped).
BinAngle cameraAngle(const char* s) { return static_cast<BinAngle>(static_cast<int64_t>(readInt(s)) * 11930465); }

// Degrees become 65536ths of a circle first, cut to a whole number, and then move to the upper 16
// bits. 90 gives 16384 x 65536 = 1073741824, where cameraAngle gives 1073741850, so the two rules
// are not interchangeable.
BinAngle objectAngle(const char* s)
{
    const int64_t d = readInt(s);
    // The cast to unsigned comes before the last product so that negative angles wrap: -90 ends as
    // 0xC0000000.
    return static_cast<BinAngle>(static_cast<uint64_t>((d * 65536) / 360) * 65536u);
}

// Returns -1 for an unknown word; the callers then leave the earlier value in place.
int32_t cameraWord(const char* s)
{
    static const char* const kNames[CINE_CAMERAS] = {"CAMERA0", "CAMERA1", "CAMERA2", "CAMERA3"};
    for (int32_t i = 0; i < CINE_CAMERAS; ++i)
        if (same(s, kNames[i]))
            return i;
    return -1;
}

// Operands 1 to 3 are the position, 4 to 6 the angles. Missing ones are stored as 0 and do not
// keep the old value: "CBEGIN 2" sets x to 131072 and clears the rest.
void readState(const DefTokens* t, Placement* p)
{
    p->pos.x = readPos(arg(t, 1));
    p->pos.y = readPos(arg(t, 2));
    p->pos.z = readPos(arg(t, 3));
    for (int32_t i = 0; i < 3; ++i)
        p->ang[i] = cameraAngle(arg(t, 4 + uint32_t(i)));
}

void readObjectPlacement(const DefTokens* t, Placement* p)
{
    p->pos.x = readPos(arg(t, 1));
    p->pos.y = readPos(arg(t, 2));
    p->pos.z = readPos(arg(t, 3));
    for (int32_t i = 0; i < 3; ++i)
        p->ang[i] = objectAngle(arg(t, 4 + uint32_t(i)));
}

// An id of 0 means no object and is not looked up. The lookup runs while the line is read, against
// the objects the mission has at that moment.
dcb* findObject(int32_t id) { return id != 0 ? mission_FindObjectById(static_cast<uint32_t>(id)) : nullptr; }

// Operands 1 to 5 describe the position part and 6 to 10 the angle part, each with its own mode
// and object. The id is kept beside the pointer found for it.
void readRelation(const DefTokens* t, CameraRelation* r)
{
    r->posMode = readInt(arg(t, 1));
    r->posId = readInt(arg(t, 2));
    r->posObject = findObject(r->posId);
    r->posOffset.x = readPos(arg(t, 3));
    r->posOffset.y = readPos(arg(t, 4));
    r->posOffset.z = readPos(arg(t, 5));
    r->angMode = readInt(arg(t, 6));
    r->angId = readInt(arg(t, 7));
    r->angObject = findObject(r->angId);
    for (int32_t i = 0; i < 3; ++i)
        r->angOffset[i] = cameraAngle(arg(t, 8 + uint32_t(i)));
}

// The text of a STRING key: the mission's text, the game's, or the key itself
// with each backslash-n as a line break.
void readString(const char* key)
{
    const char* s = text_GetMissionText("CineText", key);
    if (!*s)
        s = text_GetLocalized("CineText", key);
    // Text from either table skips the backslash-n conversion below, which is for the bare key
    // only.
    if (*s) {
        cine_CopyText(R.text, sizeof R.text, s);
        return;
    }
    uint32_t n = 0;
    // n + 1 leaves room for the terminator, so a long key is cut. A backslash at the very end is
    // copied as it is, because p[1] is then the terminator.
    for (const char* p = key; *p && n + 1 < sizeof R.text; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            R.text[n++] = '\n';
            ++p;
        } else {
            R.text[n++] = *p;
        }
    }
    R.text[n] = 0;
}

struct BlockName {
    const char* name;
    int32_t kind;
};
// The words BEGIN accepts. Camera motions are absent: makeEvent adds them itself beside a camera
// move.
constexpr BlockName kBlocks[] = {
    {"IMAGEFADE", CINE_IMAGEFADE},         {"LETTERBOX", CINE_LETTERBOX},
    {"MOVECAMERA", CINE_MOVECAMERA},       {"EDITFADE", CINE_EDITFADE},
    {"TELETYPE", CINE_TELETYPE},           {"CHAPTERMARKER", CINE_CHAPTERMARKER},
    {"MOVEOBJECT", CINE_MOVEOBJECT},       {"SUBIMAGEFADE", CINE_SUBIMAGEFADE},
    {"SOUNDMARKER", CINE_SOUNDMARKER},
};

bool isCamera(int32_t v) { return v >= 0 && v < CINE_CAMERAS; }

// The event of the open block, from the reader's values. Camera numbers and
// font slots index fixed tables: a block whose value is out of range is dropped.
void makeEvent()
{
    if (R.made >= kMaxFileEvents)
        return;
    CineEvent* e = nullptr;
    switch (R.kind) {
    case CINE_IMAGEFADE:
        // The pointer is not stored here: creating an event is enough to put it in the list of
        // cine_State.
        e = new (std::nothrow) CineImageFade(R.start, R.duration, R.text, R.v1, R.v2, R.v3, R.colour);
        break;
    case CINE_LETTERBOX:
        e = new (std::nothrow) CineLetterbox(R.start, R.duration, R.v1);
        break;
    case CINE_MOVECAMERA: {
        // v1 need not come from a camera key. OBJECT_SSN 7 in a block without CINDEX leaves 7
        // here, and the block makes nothing.
        if (!isCamera(R.v1))
            return;
        CineCameraPath p{};
        p.camera = R.v1;
        p.beginRel = R.beginRel;
        p.endRel = R.endRel;
        p.beginState = R.beginState;
        p.endState = R.endState;
        p.current = R.beginState;
        p.fov = R.v2;
        p.curveType = R.v3;
        p.curveParam = R.curveParam;
        e = new (std::nothrow) CineMoveCamera(R.start, R.duration, p);
        if (e) {
            ++R.made;
            // A camera move makes a second event, marked as a system one, which places itself 48
            // ticks ahead: a move at 100 has its motion at 52. Returning here keeps the pair from
            // being counted as anything but one.
            if (CineEvent* m = new (std::nothrow) CineCameraMotion(R.start, R.duration, p))
                m->system = 1;
            return;
        }
        break;
    }
    case CINE_EDITFADE:
        // v2 may still hold a field of view, such as the default one, when the block names no end
        // camera.
        if (!isCamera(R.v1) || !isCamera(R.v2))
            return;
        e = new (std::nothrow) CineEditFade(R.start, R.duration, R.v1, R.v2);
        break;
    case CINE_TELETYPE:
        if (R.v1 < 0 || R.v1 >= CINE_FONT_SLOTS)
            return;
        // No caption of a file starts before 465, the tick where the one from
        // cine_AddSystemCaption ends (93 + 372). A start of 100 with duration 200 runs from 465 to
        // 665.
        e = new (std::nothrow)
            CineTeletype(std::max(R.start, 465), R.duration, R.text, float(R.x), float(R.y), R.v1);
        break;
    case CINE_CHAPTERMARKER:
        // The duration read from the file is ignored. The marker lasts its start + 31, so one at
        // 1000 ends at 2031.
        e = cine_NewChapterMarker(R.start);
        break;
    case CINE_MOVEOBJECT:
        e = new (std::nothrow) CineMoveObject(R.start, R.duration, R.v1, R.objBegin, R.objEnd);
        break;
    case CINE_SUBIMAGEFADE: {
        const int32_t rect[4] = {R.x, R.y, R.x2, R.y2};
        e = new (std::nothrow) CineSubImageFade(R.start, R.duration, R.text, R.v1, R.v2, R.v3, rect);
        break;
    }
    case CINE_SOUNDMARKER:
        e = cine_NewSoundMarker(R.start, R.duration);
        break;
    default:
        break;
    }
    if (e)
        ++R.made;
}

} // namespace

// Must run before a file is read, since it also clears the event count. v2 starts as the default
// field of view for a camera move that gives none. The primary camera is left alone.
void cine_ResetReader()
{
    R = Reader{};
    R.v2 = CINE_FOV_DEFAULT;
    S.editorFlags = 0;
}

bool cine_FileName(const char* mission, char* out, uint32_t capacity)
{
    if (!mission || !*mission || capacity == 0)
        return false;
    const char* dot = std::strchr(mission, '.');
    const size_t stem = dot ? size_t(dot - mission) : std::strlen(mission);
    // The 5 is ".cin" and its terminator: "sptmr_12" needs 13 bytes. On false, out has not been
    // written.
    if (stem + 5 > capacity)
        return false;
    std::memcpy(out, mission, stem);
    std::memcpy(out + stem, ".cin", 5);
    return true;
}

// Called once per line; a result other than 0 stops the reading. Keys are not checked against the
// open block, so one that the block has no use for still changes R for later blocks. Unknown keys
// are ignored.
int32_t cine_ReadKey(DefTokens* t, int32_t)
{
    if (!t || t->count == 0)
        return 0;
    const char* key = arg(t, 0);
    const char* a1 = arg(t, 1);
    if (same(key, "EDITOR_FLAGS")) {
        for (uint32_t i = 1; i < t->count && i < DEF_MAX_TOKENS; ++i) {
            if (same(arg(t, i), "Show_Ticks"))
                S.editorFlags |= 1;
            else if (same(arg(t, i), "Use_System_Events"))
                S.editorFlags |= CINE_EDITOR_USE_SYSTEM_EVENTS;
        }
    } else if (same(key, "PRIMARYCAMERA_INDEX")) {
        if (const int32_t c = cameraWord(a1); c >= 0)
            S.primaryCamera = c;
    } else if (same(key, "BEGIN")) {
        // An unknown type leaves kind at 0 when no block is open, so its END then ends the reading
        // of the whole file.
        for (const BlockName& b : kBlocks)
            if (same(a1, b.name)) {
                R.kind = b.kind;
                // The relations are cleared for each camera move, so that one without CBEGIN_COM
                // or CEND_COM does not stay tied to an earlier move's object.
                if (b.kind == CINE_MOVECAMERA)
                    R.beginRel = R.endRel = CameraRelation{};
            }
    } else if (same(key, "END")) {
        if (R.kind == 0)
            return 1;
        makeEvent();
        R.kind = 0;
        // Only the kind and the times are cleared. After CINDEX CAMERA2, a LETTERBOX without
        // FADETYPE finds 2 in v1 and fades out.
        R.start = R.duration = 0;
    } else if (same(key, "TICKS_START")) {
        R.start = readTicks(a1);
    } else if (same(key, "TICKS_DURATION")) {
        R.duration = readTicks(a1);
    } else if (same(key, "STRING")) {
        readString(a1);
    } else if (same(key, "FILENAME")) {
        // Shares its buffer with STRING, so the later of the two keys wins.
        cine_CopyText(R.text, sizeof R.text, a1);
    } else if (same(key, "CINDEX") || same(key, "CINDEX_BEGIN")) {
        if (const int32_t c = cameraWord(a1); c >= 0)
            R.v1 = c;
    } else if (same(key, "CINDEX_END")) {
        if (const int32_t c = cameraWord(a1); c >= 0)
            R.v2 = c;
    } else if (same(key, "OBJECT_SSN") || same(key, "FADEIN_TICKS") || same(key, "FONTINDEX")) {
        R.v1 = same(key, "FONTINDEX") ? readInt(a1) : readTicks(a1);
    } else if (same(key, "FADETYPE")) {
        if (same(a1, "FADEIN"))
            R.v1 = 1;
        else if (same(a1, "FADEOUT"))
            R.v1 = 2;
    } else if (same(key, "FADESOURCE")) {
        if (same(a1, "IMAGE"))
            R.v2 = 0;
        else if (same(a1, "RGB"))
            R.v2 = 1;
    } else if (same(key, "FOV")) {
        R.v2 = readInt(a1);
    } else if (same(key, "FADEOUT_TICKS")) {
        R.v2 = readTicks(a1);
    } else if (same(key, "CURVE_TYPE")) {
        R.v3 = readInt(a1);
    } else if (same(key, "PAUSETICKS")) {
        R.v3 = readTicks(a1);
    } else if (same(key, "CURVE_PARAM")) {
        R.curveParam = static_cast<float>(readReal(a1));
    } else if (same(key, "RGB")) {
        // Each part is taken mod 256 under a full top byte: 300 -1 7 gives 0xFF2CFF07.
        R.colour = 0xFF000000u | uint32_t(uint8_t(readInt(a1))) << 16 | uint32_t(uint8_t(readInt(arg(t, 2)))) << 8 |
                   uint32_t(uint8_t(readInt(arg(t, 3))));
    } else if (same(key, "TEXT_POINT")) {
        R.x = readInt(a1);
        R.y = readInt(arg(t, 2));
    } else if (same(key, "IMAGE_RECT")) {
        R.x = readInt(a1);
        R.y = readInt(arg(t, 2));
        R.x2 = readInt(arg(t, 3));
        R.y2 = readInt(arg(t, 4));
    } else if (same(key, "CBEGIN")) {
        readState(t, &R.beginState);
    } else if (same(key, "CEND")) {
        readState(t, &R.endState);
        // CEND resets these three, so FOV, CURVE_TYPE and CURVE_PARAM count only when they follow
        // it in the block.
        R.v2 = CINE_FOV_DEFAULT;
        R.v3 = 0;
        R.curveParam = 0.0f;
    } else if (same(key, "CBEGIN_COM")) {
        readRelation(t, &R.beginRel);
    } else if (same(key, "CEND_COM")) {
        readRelation(t, &R.endRel);
    } else if (same(key, "OBJECT_BEGIN")) {
        readObjectPlacement(t, &R.objBegin);
    } else if (same(key, "OBJECT_END")) {
        readObjectPlacement(t, &R.objEnd);
    }
    return 0;
}

// Returns 1 and keeps the current events when there is no such file. Otherwise the answer is 0,
// whatever def_LoadFile reports.
int32_t cine_LoadFile(const char* name)
{
    if (!name || !file_Exists(name))
        return 1;
    cine_DestroyEvents();
    cine_ReleaseSlotFont(0);
    // Each file starts from cleared values: nothing of the last mission's file carries over.
    cine_ResetReader();
    (void)def_LoadFile(name, cine_ReadKey, def_GetSeed());
    // A file may end inside a block; that block makes no event.
    R.kind = 0;
    // Taken after the reading, which may change the primary camera. epilog_Start goes back to this
    // value.
    S.savedPrimaryCamera = S.primaryCamera;
    if (S.editorFlags & CINE_EDITOR_USE_SYSTEM_EVENTS) {
        cine_RemoveSystemEvents();
        cine_AddSystemFades();
        cine_AddSystemCaption();
    }
    cine_RefreshFovs();
    S.whiteOutDone = 0;
    cine_ResetEvents();
    return 0;
}

void cine_AddSystemFades()
{
    // Arguments as in makeEvent: type 2 is FADEOUT, source 0 is IMAGE, and the pause is 23.
    if (CineEvent* e = new (std::nothrow) CineImageFade(0, 93, "loadscrn.pcx", 2, 0, 23, 0))
        e->system = 1;
    if (CineEvent* e = new (std::nothrow) CineLetterbox(0, 62, 1))
        e->system = 1;
    // Measured before the caption is added, so the caption does not move the closing bars. With a
    // last event at 100 + 400 they start at 500.
    const int64_t last = std::min<int64_t>(cine_LastEnd(), kTickLimit * 2LL);
    if (CineEvent* e = new (std::nothrow) CineLetterbox(static_cast<int32_t>(last), 62, 2))
        e->system = 1;
}

void cine_AddSystemCaption()
{
    const char* region = text_GetMissionText("CineText", "STRREGION");
    const char* time = text_GetMissionText("CineText", "STRTIME");
    // An empty text counts as missing and gets a placeholder, so the caption always has both
    // parts.
    std::string text = *region ? region : "!Unknown Region";
    text += "\n\n";
    text += *time ? time : "!Unknown Time";
    text += "\n";
    // Starts at 93, as the opening image fade ends.
    if (CineEvent* e = new (std::nothrow) CineTeletype(93, 372, text.c_str(), 40.0f, 576.0f, 0))
        e->system = 1;
}
