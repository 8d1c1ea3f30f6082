/*
 * Fills a table of reverb presets from text and runs a two-tap feedback echo over a ring of stereo
 * frames. Parsing goes down from preset to line to value on one shared cursor, and the status
 * handed back up tells the end of the text from an error. The echo gets its preset from the caller
 * but keeps its past output in one global ring, so frames must come in order of n.
 */
#include "audio/mixer/reverb.h"

#include "audio/mixer/audiomgr_fatal.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"

#include <cstdio>
#include <cstring>

namespace {

ReverbPreset g_presets[REVERB_PRESETS];
int16_t g_buffer[REVERB_FRAMES][2];

// The order is the struct's: -2816 is tap B (128 ms) and -3960 tap A (180 ms), at 22 frames a
// millisecond.
constexpr ReverbPreset kBuiltIn = {{8192, 8192}, {4096, 6144}, -2816, -3960, {0, 0, 0, 0}};

int32_t sat16(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }
int16_t wrap16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

// The word whose two bytes are both the value's low byte.
int16_t byteGain(int64_t v)
{
    // 64 gives 0x4040 = 16448; low bytes from 128 up set the sign bit, so 255 and -1 both give -1.
    uint32_t b = uint32_t(uint64_t(v) & 0xFF);
    return int16_t(uint16_t(b * 257));
}

// 100 ms gives -2200. Unsigned arithmetic lets huge values wrap instead of overflowing, and
// reverb_Frame masks the result to the ring.
int32_t delayOffset(int64_t ms) { return int32_t(uint32_t(uint64_t(0) - uint64_t(ms) * 22)); }

// Cursor over the text. end is reached at len or at a NUL.
struct Reader {
    const char* text;
    uint32_t len;
    uint32_t pos = 0;
    char* msg;
    uint32_t msgSize;

    bool atEnd() const { return pos >= len || text[pos] == 0; }
    char cur() const { return atEnd() ? 0 : text[pos]; }
    uint32_t lineNumber() const
    {
        uint32_t n = 1;
        for (uint32_t i = 0; i < pos && i < len; ++i)
            if (text[i] == '\n')
                ++n;
        return n > 9999 ? 9999 : n;
    }
};

enum { kOk = 0, kEnd = 1, kError = -1 };

// The rest of the current line (its line end within 160 characters), then the
// blanks at the start of the next; comment and title lines are passed the same way.
int32_t nextDataLine(Reader& r)
{
    // The first pass drops the line the cursor is on, so a text's first line is never data and
    // surplus values on a line are ignored.
    for (;;) {
        uint32_t i = 0;
        for (; i < 160; ++i) {
            if (r.atEnd())
                return kEnd;
            if (r.text[r.pos++] == '\n')
                break;
        }
        if (i == 160) {
            std::snprintf(r.msg, r.msgSize, "REVERB: Error L - Line #%04u in 12345678.123", r.lineNumber());
            return kError;
        }
        while (!r.atEnd() && uint8_t(r.cur()) <= ' ')
            ++r.pos;
        if (r.atEnd())
            return kEnd;
        if (r.cur() != ';' && r.cur() != '>')
            return kOk;
    }
}

int32_t badNumber(Reader& r)
{
    char c = r.cur();
    if (uint8_t(c) < ' ')
        c = '!';
    std::snprintf(r.msg, r.msgSize, "REVERB: \"%c\" Bad Number - Line #%04u", c, r.lineNumber());
    return kError;
}

// One value: decimal, or hexadecimal with the suffix H; optional leading '-'.
int32_t readValue(Reader& r, int64_t* out)
{
    for (int i = 0; i < 80 && !r.atEnd() && (r.cur() == ' ' || r.cur() == ','); ++i)
        ++r.pos;
    if (r.atEnd())
        return kEnd;
    bool neg = false;
    if (r.cur() == '-') {
        neg = true;
        ++r.pos;
    }
    // A hexadecimal number must start with a decimal digit: 0FFH is read, FFH refused. A line with
    // too few values also fails here, at its line end.
    if (r.cur() < '0' || r.cur() > '9')
        return badNumber(r);
    uint32_t start = r.pos, digits = 0;
    while (digits < 10 && !r.atEnd() && str_HexDigit(r.cur()) >= 0) {
        ++r.pos;
        ++digits;
    }
    int64_t v = 0;
    if (!r.atEnd() && (r.cur() == 'H' || r.cur() == 'h')) {
        for (uint32_t i = start; i < r.pos; ++i)
            v = v * 16 + str_HexDigit(r.text[i]);
        ++r.pos;
    } else {
        for (uint32_t i = start; i < r.pos; ++i) {
            // Without the H a letter is no digit; the cursor goes back to it so that the message
            // shows it, the A of 1A.
            if (r.text[i] > '9') {
                r.pos = i;
                return badNumber(r);
            }
            v = v * 10 + (r.text[i] - '0');
        }
    }
    *out = neg ? -v : v;
    return kOk;
}

// Goes to the next data line, then reads count values from it.
int32_t readLine(Reader& r, int64_t* v, int count, bool* endMark)
{
    int32_t res = nextDataLine(r);
    if (res != kOk)
        return res;
    if (endMark && r.cur() == '<') {
        *endMark = true;
        return kEnd;
    }
    for (int i = 0; i < count; ++i) {
        res = readValue(r, &v[i]);
        if (res != kOk)
            return res;
    }
    return kOk;
}

} // namespace

void reverb_ResetPresets()
{
    for (ReverbPreset& p : g_presets)
        p = kBuiltIn;
}

const ReverbPreset* reverb_GetPreset(uint32_t index) { return &g_presets[index % REVERB_PRESETS]; }

int32_t reverb_ParseText(const char* text, uint32_t len, char* msg, uint32_t msgSize)
{
    char dummy[128];
    if (!msg || msgSize == 0) {
        msg = dummy;
        msgSize = sizeof dummy;
    }
    msg[0] = 0;
    if (!text)
        return 0;
    Reader r{text, len, 0, msg, msgSize};
    for (uint32_t n = 0; n < REVERB_PRESETS; ++n) {
        // Five data lines a preset, each stored as soon as it is read.
        ReverbPreset& p = g_presets[n];
        int16_t* gains[3] = {p.input, p.gainB, p.gainA};
        int32_t* offsets[2] = {&p.offsetA, &p.offsetB};
        int32_t res = kOk;
        for (int line = 0; line < 5; ++line) {
            int64_t v[2];
            bool endMark = false;
            res = readLine(r, v, line % 2 ? 1 : 2, line == 0 ? &endMark : nullptr);
            if (res != kOk)
                break;
            if (line % 2) {
                *offsets[line / 2] = delayOffset(v[0]);
            } else {
                gains[line / 2][0] = byteGain(v[0]);
                gains[line / 2][1] = byteGain(v[1]);
            }
        }
        if (res == kError)
            return -1;
        // The text may end inside a preset: lines already stored stay, the others keep their old
        // values, and the result is still 0.
        if (res == kEnd)
            break;
    }
    return 0;
}

char* audio_LoadReverb(const char* name, uint32_t* len)
{
    *len = 0;
    if (!file_RawExists(name))
        return nullptr;
    int32_t size = file_RawLoaderEx(name, nullptr);
    if (size < 0)
        return nullptr;
    char* text = static_cast<char*>(mem_GetMemEx(uint32_t(size) + 1, 4, 0, "Reverb"));
    if (!text)
        return nullptr;
    if (file_RawLoaderEx(name, text) != size) {
        mem_FreeMem(text);
        return nullptr;
    }
    text[size] = 0;
    *len = uint32_t(size);
    return text;
}

void audiomgr_LoadReverb()
{
    reverb_ResetPresets();
    uint32_t len = 0;
    char* text = audio_LoadReverb("reverb.def", &len);
    if (!text)
        return;
    char msg[128];
    int32_t r = reverb_ParseText(text, len, msg, sizeof msg);
    // msg holds its own characters, so the text can be freed before the fatal call.
    mem_FreeMem(text);
    if (r != 0)
        audiomgr_Fatal(msg);
}

void reverb_Clear() { std::memset(g_buffer, 0, sizeof g_buffer); }

void reverb_Frame(const ReverbPreset* p, int32_t input, uint32_t n, int32_t out[2])
{
    int32_t inL = (input * p->input[0]) >> 16;
    int32_t inR = (input * p->input[1]) >> 16;
    // The mask turns a negative offset into a ring index: frame 0 with -2816 reads slot 1280. Both
    // taps are read before slot n is overwritten, so a delay of 0 yields the frame 4096 back.
    const int16_t* A = g_buffer[(n + uint32_t(p->offsetA)) & (REVERB_FRAMES - 1)];
    const int16_t* B = g_buffer[(n + uint32_t(p->offsetB)) & (REVERB_FRAMES - 1)];
    // After the doubling a gain of 32768 would be 1: sample 10000 with gain 8192 gives 2500. Only
    // -32768 times -32768 leaves the range, wrapping to -32768.
    int32_t aL = wrap16(((A[0] * p->gainA[0]) >> 16) * 2);
    int32_t aR = wrap16(((A[1] * p->gainA[1]) >> 16) * 2);
    int32_t bL = wrap16(((B[0] * p->gainB[0]) >> 16) * 2);
    int32_t bR = wrap16(((B[1] * p->gainB[1]) >> 16) * 2);
    int32_t sL = sat16(aL + bL), sR = sat16(aR + bR);
    // The sides cross, so an echo changes side on each pass; the saturated sum is both the output
    // and the feedback for later frames.
    int32_t newL = sat16(sR + inL), newR = sat16(sL + inR);
    int16_t* dst = g_buffer[n & (REVERB_FRAMES - 1)];
    dst[0] = int16_t(newL);
    dst[1] = int16_t(newR);
    out[0] = newL;
    out[1] = newR;
}
