// The sample campaign mission's scripts and its dialog: "game.wac", the
// mission's "sptmr_12.wac", the dialog file "sptmr_12.dbf" with its speech
// "sptmr_12.lwf" (a synthesised voice), and a mission event that starts the
// dialog two seconds in.
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/dlg.h"
#include "tools/datakit/lwf.h"
#include "tools/datakit/sample.h"
#include "tools/datakit/sound.h"

#include <cmath>
#include <string>

namespace {
constexpr const char* kMission = "sptmr_12";

// Script texts end their lines at CR LF: the compiler counts lines by CR.
std::vector<uint8_t> crlf(const char* text)
{
    std::vector<uint8_t> out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            out.push_back('\r');
        out.push_back(uint8_t(*p));
    }
    return out;
}

const char* kGameScript = "; game.wac: the rules every mission shares.\n"
                          "; G0 counts the seconds played since the game started.\n"
                          "inc G0\n";

const char* kMissionScript = "; Stonewatch Ridge: the ridge greets the squad, then the fog comes down.\n"
                             "IF past 3 AND never THEN\n"
                             "    consol \"Stay low and move on the bunker.\"\n"
                             "ENDIF\n"
                             "IF past 12 AND never THEN\n"
                             "    consol \"Fog is rolling in off the ridge.\"\n"
                             "    fogcolor 120 124 136\n"
                             "    fogdist 260\n"
                             "ENDIF\n"
                             "; Every twenty seconds while the patrol lives, the radio clicks.\n"
                             "IF groupalive 5 AND elapse 20 AND past 20 THEN\n"
                             "    sound SS_MS_BEEP 0 0\n"
                             "ENDIF\n";

// A spoken-sounding line: a gliding buzz through two vowel formants, in
// syllables. 16-bit mono at 22050 Hz.
std::vector<int16_t> voice()
{
    constexpr uint32_t rate = 22050, count = rate * 17 / 10;
    std::vector<int16_t> s(count);
    double phase = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        const double f0 = 125.0 + 25.0 * std::sin(t * 2.7) - 15.0 * t;
        phase += 2.0 * M_PI * f0 / rate;
        const double syllable = std::pow(std::sin(M_PI * std::fmod(t * 4.2, 1.0)), 2.0);
        const double vowel = 0.5 + 0.5 * std::sin(t * 9.0);
        const double f1 = 500.0 + 300.0 * vowel, f2 = 1500.0 - 500.0 * vowel;
        double v = 0;
        for (int h = 1; h <= 24; ++h) {
            const double f = h * f0;
            const double g =
                1.0 / (1.0 + std::pow((f - f1) / 90.0, 2.0)) + 0.6 / (1.0 + std::pow((f - f2) / 120.0, 2.0));
            v += g * std::sin(h * phase) / h;
        }
        const double fade = std::fmin(1.0, std::fmin(t * 20.0, (double(count - i) / rate) * 20.0));
        s[i] = int16_t(std::lround(9000.0 * v * syllable * fade));
    }
    return s;
}
} // namespace

void sample_Script(SampleSet& set)
{
    set.push_back({"game.wac", crlf(kGameScript)});
    set.push_back({std::string(kMission) + ".wac", crlf(kMissionScript)});

    DkDlgFile dlg;
    DkDialog d;
    d.name = "dlg001";
    DkDlgLine l;
    l.entry = "RIDGE_01";
    l.textRef = "RIDGE_1";
    d.lines.push_back(l);
    dlg.dialogs.push_back(d);
    set.push_back({std::string(kMission) + ".dbf", dkdlg_Write(dlg)});

    DkLwf speech;
    speech.kind = "LWF0";
    speech.name = std::string(kMission) + ".lwf";
    speech.entries.push_back(DkLwfEntry{"RIDGE_01", 220, dksound_WriteWave(voice(), 1, 22050, 16), ""});
    set.push_back({speech.name, dklwf_Write(speech)});

    // The campaign mission again, with one more event: the dialog two seconds in.
    DkBmsMission m = dkbms_Sample();
    sample_AiPersonsMission(m);
    DkBmsEvent start;
    start.delay = 2000;
    DkBmsAction play;
    play.type = 7;
    play.op[0] = 1;
    start.actions = {play};
    m.eventList.push_back(start);
    const std::string bms = std::string(kMission) + ".bms";
    for (SampleFile& f : set)
        if (f.name == bms)
            f.bytes = dkbms_Build(m);
}
