/*
 * Declares the timed pieces a cinematic is built from, all driven through one abstract interface.
 * Reset prepares what an event draws with, such as an image or a font, Begin puts its counters at
 * their start values, Update advances it one step, Finish settles shared state at the end and Stop
 * gives images back. Letterbox, camera and edit fade events publish their results in the shared
 * cine_State, while image and text events keep their own alpha or counters and paint in Draw. A
 * camera move and its camera motion each hold a copy of the same path record, the first writing
 * the live camera and the second a look-ahead camera.
 */
#pragma once
// Cinematic events: the abstract base that links itself into the player's list
// (ordered by start tick, equal starts in the order made) and the twelve kinds.
// Make them with new (std::nothrow); a failed allocation simply makes none.
#include "mission/cine/cine.h"

#include <cstdint>
#include <string>

class GImage;
struct dcb;

// Kind() returns these numbers. CineMarker is the one class that serves two of them, so it carries
// its number as a member.
enum : int32_t {
    CINE_IMAGEFADE = 1,
    CINE_LETTERBOX = 2,
    CINE_MOVECAMERA = 3,
    CINE_EDITFADE = 4,
    CINE_TELETYPE = 5,
    CINE_CHAPTERMARKER = 6,
    CINE_MOVEOBJECT = 7,
    CINE_SUBIMAGEFADE = 8,
    CINE_SOUNDMARKER = 9,
    CINE_CAMERAMOTION = 10,
    CINE_EPILOGCOUNTER = 11,
    CINE_TEXTFADE = 12,
};

// Buffer sizes that include the terminating zero, so a text holds at most 1023 characters and a
// name 255.
enum : int32_t { CINE_TEXT_MAX = 1024, CINE_NAME_MAX = 256 };

// Derived kinds keep their own run state next to the shared timing. That state is valid only after
// Reset and Begin have run, in that order, because Update and Draw don't set it up themselves.
class CineEvent {
public:
    int32_t start;
    int32_t duration;
    // Fraction of the event that has passed. The camera events, the edit fade and the object move
    // compute their results from it; the other kinds count updates instead.
    float progress = 0.0f;
    int32_t system = 0;
    CineEvent* previous = nullptr;
    CineEvent* next = nullptr;

    CineEvent(int32_t startTick, int32_t ticks);
    // Not copyable, since a copy would carry the same list links without being in the list.
    CineEvent(const CineEvent&) = delete;
    CineEvent& operator=(const CineEvent&) = delete;
    virtual ~CineEvent();

    virtual void Reset() = 0;
    virtual void Begin() = 0;
    virtual void Update() = 0;
    virtual void Draw() = 0;
    virtual void Finish() = 0;
    virtual void Stop() = 0;
    // Appends the event's block of the cinematic text file.
    virtual void Write(std::string& out) const = 0;
    virtual void DrawEditAids() {}
    // Stop comes first so that an image is released before Reset loads it again, and Begin comes
    // last so that the counters start fresh.
    void Restart()
    {
        Stop();
        Reset();
        Begin();
    }
    virtual int32_t Kind() const = 0;

    // Added in 64 bits, so a late start with a long duration can't overflow.
    int64_t End() const { return int64_t(start) + duration; }
};

// How a camera state follows an object (one for the begin and one for the end state).
struct CameraRelation {
    // Modes 1 and 2 need posObject; with a null pointer the state keeps the position it already
    // has.
    int32_t posMode; // 0 set, 1 relative, 2 attached
    int32_t posId;
    dcb* posObject;
    GameVector posOffset;
    // Mode 1 adds angOffset to the object's own angles. Mode 2 aims at the object and adds the
    // first two offsets to that aim, while the third is taken as it is.
    int32_t angMode; // 0 set, 1 linked, 2 target
    int32_t angId;
    dcb* angObject;
    BinAngle angOffset[3];
};

// Shows one picture or plain colour over the whole view, waiting for the pause before the fade
// moves.
class CineImageFade : public CineEvent {
public:
    char fileName[CINE_NAME_MAX] = {};
    uint32_t colour;
    int32_t fadeType; // 1 in, 2 out, 3 stay
    int32_t source;   // 0 image file, 1 colour
    int32_t pause;
    float rate = 0.0f;
    // Owned by the event. Stop releases it and the class has no destructor of its own, so Stop has
    // to run before the event is deleted.
    GImage* image = nullptr;
    int32_t pauseCountdown = 0;
    float alpha = 0.0f;

    CineImageFade(int32_t s, int32_t d, const char* name, int32_t type, int32_t src, int32_t pauseTicks,
                  uint32_t argb);
    void Reset() override;
    void Begin() override;
    void Update() override;
    void Draw() override;
    void Finish() override {}
    void Stop() override;
    void Write(std::string& out) const override;
    int32_t Kind() const override { return CINE_IMAGEFADE; }
};

// Draws nothing itself: Update puts the amount into cine_State and Finish leaves the final on or
// off state there.
class CineLetterbox : public CineEvent {
public:
    float rate = 0.0f;
    int32_t fadeType; // 1 in, 2 out
    float amount = 0.0f;

    CineLetterbox(int32_t s, int32_t d, int32_t type);
    void Reset() override {}
    void Begin() override;
    void Update() override;
    void Draw() override {}
    void Finish() override;
    void Stop() override {}
    void Write(std::string& out) const override;
    int32_t Kind() const override { return CINE_LETTERBOX; }
};

// The values a camera move and its camera motion share.
struct CineCameraPath {
    int32_t camera;
    // Resolved into beginState and endState on each Update, so the path follows objects that move.
    CameraRelation beginRel, endRel;
    Placement beginState, endState, current;
    Fixed16 fov;
    // 0 linear, 1 sine, fast at first, 2 square, slow at first, 3 quadratic shaped by curveParam.
    int32_t curveType;
    float curveParam;
};

class CineMoveCamera : public CineEvent {
public:
    CineCameraPath path;
    dcb* followObject = nullptr;
    int32_t followFlags = 0; // 4: the height follows the object

    CineMoveCamera(int32_t s, int32_t d, const CineCameraPath& p);
    void Reset() override {}
    void Begin() override;
    void Update() override;
    void Draw() override {}
    void Finish() override {}
    void Stop() override {}
    void Write(std::string& out) const override;
    int32_t Kind() const override { return CINE_MOVECAMERA; }
};

class CineCameraMotion : public CineEvent {
public:
    CineCameraPath path;
    // Ticks of look-ahead lost because the motion can't start before tick 0; zero when the move
    // starts at tick 48 or later.
    int32_t lead = 0;

    // start is the move's start; the motion runs 48 ticks ahead of it.
    CineCameraMotion(int32_t moveStart, int32_t d, const CineCameraPath& p);
    void Reset() override {}
    void Begin() override {}
    void Update() override;
    void Draw() override {}
    void Finish() override {}
    void Stop() override {}
    void Write(std::string&) const override {}
    int32_t Kind() const override { return CINE_CAMERAMOTION; }
};

class CineEditFade : public CineEvent {
public:
    int32_t fromCamera, toCamera;
    // Progress at the previous update, kept to notice the one update that crosses the middle.
    float lastProgress = 0.0f;

    CineEditFade(int32_t s, int32_t d, int32_t from, int32_t to);
    void Reset() override {}
    void Begin() override;
    void Update() override;
    void Draw() override;
    void Finish() override;
    void Stop() override {}
    void Write(std::string& out) const override;
    int32_t Kind() const override { return CINE_EDITFADE; }
};

class CineTeletype : public CineEvent {
public:
    char text[CINE_TEXT_MAX] = {};
    int32_t fontSlot;
    float x, y;
    // Number of characters typed so far; delay holds the updates to wait before the next one.
    int32_t shown = 0;
    int32_t delay = 4;

    CineTeletype(int32_t s, int32_t d, const char* t, float px, float py, int32_t slot);
    void Reset() override;
    void Begin() override;
    void Update() override;
    void Draw() override;
    void Finish() override {}
    void Stop() override {}
    void Write(std::string& out) const override;
    int32_t Kind() const override { return CINE_TELETYPE; }
};

// A kind that only occupies its time range.
class CineMarker : public CineEvent {
public:
    int32_t kind;
    CineMarker(int32_t s, int32_t d, int32_t k) : CineEvent(s, d), kind(k) {}
    void Reset() override {}
    void Begin() override {}
    void Update() override {}
    void Draw() override {}
    void Finish() override {}
    void Stop() override {}
    void Write(std::string& out) const override;
    int32_t Kind() const override { return kind; }
};
// A chapter marker lasts its start + 31 ticks.
CineMarker* cine_NewChapterMarker(int32_t start);
// Returns null when the allocation fails, as does the chapter marker call.
CineMarker* cine_NewSoundMarker(int32_t start, int32_t duration);

class CineMoveObject : public CineEvent {
public:
    int32_t objectId;
    Placement begin, end, current;

    CineMoveObject(int32_t s, int32_t d, int32_t id, const Placement& b, const Placement& e);
    void Reset() override {}
    void Begin() override {}
    void Update() override;
    void Draw() override {}
    void Finish() override {}
    void Stop() override {}
    void Write(std::string& out) const override;
    int32_t Kind() const override { return CINE_MOVEOBJECT; }
};

class CineSubImageFade : public CineEvent {
public:
    char fileName[CINE_NAME_MAX] = {};
    int32_t fadeIn, fadeOut, pause;
    int32_t rect[4];
    float fadeInRate = 0.0f, fadeOutRate = 0.0f;
    GImage* image = nullptr;
    // 1 fading in, 2 fading out; phaseCountdown holds the ticks left in the phase.
    int32_t phase = 1;
    int32_t pauseCountdown = 0, phaseCountdown = 0;
    float alpha = 0.0f;

    CineSubImageFade(int32_t s, int32_t d, const char* name, int32_t in, int32_t out, int32_t pauseTicks,
                     const int32_t* r);
    void Reset() override;
    void Begin() override;
    void Update() override;
    void Draw() override;
    void Finish() override {}
    void Stop() override;
    void Write(std::string& out) const override;
    int32_t Kind() const override { return CINE_SUBIMAGEFADE; }
};

class CineEpilogCounter : public CineEvent {
public:
    char label[CINE_TEXT_MAX] = {};
    // A negative count hides the middle column, and a negative total shows the count alone.
    int32_t target, step, count, total;
    float labelX, countX, valueX, y;
    int32_t value = 0;
    int32_t delay = 4;

    CineEpilogCounter(int32_t s, int32_t d, const char* text, int32_t targetValue, int32_t stepValue, int32_t shownCount,
                      int32_t shownTotal, float lx, float cx, float vx, float py);
    void Reset() override {}
    void Begin() override;
    void Update() override;
    void Draw() override;
    void Finish() override {}
    void Stop() override {}
    void Write(std::string&) const override {}
    int32_t Kind() const override { return CINE_EPILOGCOUNTER; }
};

class CineTextFade : public CineEvent {
public:
    char text[CINE_TEXT_MAX] = {};
    int32_t font; // 0..15 a slot, -1..-3 the game fonts 0..2
    float x, y;
    int32_t fadeIn, fadeOut;
    float alpha = 0.0f;
    int32_t counter = 0;

    CineTextFade(int32_t s, int32_t d, const char* t, int32_t f, float px, float py, int32_t in, int32_t out);
    void Reset() override;
    void Begin() override;
    void Update() override;
    void Draw() override;
    void Finish() override {}
    void Stop() override {}
    void Write(std::string& out) const override;
    int32_t Kind() const override { return CINE_TEXTFADE; }
};

// Copies at most capacity - 1 characters and terminates.
void cine_CopyText(char* out, uint32_t capacity, const char* in);
// Makes the slot's font when it has none: "couri20b.fnt", else the slot's system face.
void cine_EnsureSlotFont(int32_t slot);
