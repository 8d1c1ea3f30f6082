// The session records a finished game into the current pilot profile.
#include "foundation/text/profile.h"

#include "mission/session/game.h"
#include "net/score.h"
#include "net/server.h"

void pilot_RecordMissionResult()
{
    PilotProfile* p = pilot_Current;
    if (!p)
        return;
    const GameStartSettings& g = game_StartSettings;
    const ScoreReport& score = score_Report;
    // The local entry; a report without one adds nothing of its own.
    int32_t kills = 0, deaths = 0, weight = 0;
    if (score.localEntry >= 0 && score.localEntry < score.count && score.localEntry < SCORE_MAX_ENTRIES) {
        const ScoreReportEntry& e = score.entries[score.localEntry];
        kills = e.kills;
        deaths = e.deaths;
        weight = e.weight;
    }
    // Points of the local entry: kills times the 16.16 weight, truncated.
    uint32_t points = static_cast<uint32_t>(static_cast<int64_t>(kills) * weight / 65536);
    const int32_t m = game_CurrentMission ? game_CurrentMission->number : 0;
    if (g.multiplayer) {
        p->mpKills += static_cast<uint32_t>(kills);
        p->mpDeaths += static_cast<uint32_t>(deaths);
        p->mpPoints += points;
        if ((g.gameType == 1 || g.gameType == 3 || g.gameType == 7) && score.winningTeam == score.localTeam)
            ++p->mpWins;
    } else if (m > 0) {
        const uint8_t diff = static_cast<uint8_t>(game_CurrentMission->difficulty);
        const bool success = score.localTeam == 1;
        // Progress entries exist for missions 1..32 only; a higher number keeps
        // its statistics but is not written past the arrays.
        if (success && m <= PILOT_MISSIONS) {
            p->missionResult[m] = g.missionResult;
            if (diff > p->missionDifficulty[m - 1])
                p->missionDifficulty[m - 1] = diff;
        }
        // The slot holds the mission number in a byte: a larger one would
        // land on another mission's slot, or on a free one.
        PilotMissionStat* s = m <= 255 ? pilot_StatSlot(p, static_cast<uint8_t>(m), diff) : nullptr;
        if (s) {
            ++s->played;
            if (!success)
                ++s->failed;
            const int32_t* w = server_MissionCounters;
            int64_t total = int64_t{w[7]} + w[9] + w[11] + w[13] + w[15] + w[17];
            int32_t t32 = static_cast<int32_t>(total);
            if (t32 > s->bestPoints) {
                s->bestPoints = t32;
                s->hitCounts[0] = static_cast<uint16_t>(w[8]);
                s->hitCounts[1] = static_cast<uint16_t>(w[10]);
                s->hitCounts[2] = static_cast<uint16_t>(w[12]);
                s->enemyCounts[0] = static_cast<uint16_t>(w[3]);
                s->enemyCounts[1] = static_cast<uint16_t>(w[4]);
                s->enemyCounts[2] = static_cast<uint16_t>(w[5]);
                s->objectives = static_cast<uint8_t>(w[16]);
                s->teams = static_cast<uint8_t>(w[1]);
                s->hits14 = static_cast<uint16_t>(w[14]);
            }
        }
        p->spKills += static_cast<uint32_t>(kills);
        p->spDeaths += static_cast<uint32_t>(deaths);
        p->spPoints += points;
        ++p->spMissions;
    }
    p->word3860 = g.profileWord;
    pilot_SaveFile();
}
