/*
 * Turns the text of the settings file into the fields of config_Block and back, driven by one
 * table, KEYS, that pairs each key with its output format, kind and place in the block.
 * config_Load fills the defaults, has def_ReadPlainFile hand the lines to config_ReadKey, then
 * applies the version check, the clamps and the resolution mask in that order. config_Write and
 * config_FormatFile share formatFile, which walks the same table from top to bottom. Passwords
 * pass through config_UnprotectText on the way in and config_ProtectText on the way out; g_sealed
 * carries the ones that did not open from the read to the next write.
 */
#include "foundation/text/config.h"

#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "platform/secretbox.h"
#include "platform/userdata.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Plain data on purpose: config_SetDefaults clears it with memset and the table reaches its fields
// by byte offset, so a member with a constructor, such as std::string, must not be added.
ConfigBlock config_Block;
int32_t config_ResAvailable[CONFIG_RES_FLAGS];
int32_t config_DeviceNo;
float config_GammaInUse = 1.0f;

namespace {

// config_Load puts this over mp_service after reading, so the file's own mp_service value has no
// effect there.
int32_t g_buildService = 1;
int32_t g_memoryMb;

// Int and Long are both stored as 32 bits and differ only in the argument type their format needs.
// The Res rows share the one field resMask, and Device lives in config_DeviceNo, outside the
// block.
enum class KeyKind : uint8_t { Group, Int, Long, Float, Text, Res, Device };

// One line of the file. offset and limit mean nothing for Group and Device rows, which carry 0
// there.
struct KeyRow {
    const char* key;    // null for a group line
    const char* format; // the line exactly as written
    KeyKind kind;
    uint32_t offset; // field of ConfigBlock
    uint32_t limit;  // text: longest length; resolution: mask bit
    bool secret;     // written protected
};

#define F(field) static_cast<uint32_t>(offsetof(ConfigBlock, field))
// The key string and the field come from the same word, so a misspelt field does not compile. The
// name inside the format is typed separately and must match too, or the line written would not be
// found under its key on the next read.
#define INT(k, fmt)                                                                                                    \
    {                                                                                                                  \
#k, fmt, KeyKind::Int, F(k), 0, false                                                                          \
    }
// n is the longest text without its NUL, so it must be at most the array size less one: 31 for a
// char[32] field.
#define TXT(k, fmt, n)                                                                                                 \
    {                                                                                                                  \
#k, fmt, KeyKind::Text, F(k), n, false                                                                         \
    }
#define PWD(k, fmt, n)                                                                                                 \
    {                                                                                                                  \
#k, fmt, KeyKind::Text, F(k), n, true                                                                          \
    }
// k serves only as the key text, since no field has that name; the value is the single bit of
// resMask given by bit.
#define RES(k, fmt, bit)                                                                                               \
    {                                                                                                                  \
#k, fmt, KeyKind::Res, F(resMask), bit, false                                                                  \
    }

// In the order written; each group after the first is preceded by an empty line.
const KeyRow KEYS[] = {
    {nullptr, "// DISPLAY\n", KeyKind::Group, 0, 0, false},
    INT(windowed, "windowed       = %i\n"),
    {"hw3d_deviceno", "hw3d_deviceno    = %i\n", KeyKind::Device, 0, 0, false},
    TXT(hw3d_name, "hw3d_name        = \"%s\"\n", 31),
    TXT(hw3d_guid, "hw3d_guid        = \"%s\"\n", 35),
    RES(hw3d_res512x384, "hw3d_res512x384  = %i\n", 0),
    RES(hw3d_res640x480, "hw3d_res640x480  = %i\n", 1),
    RES(hw3d_res800x600, "hw3d_res800x600  = %i\n", 2),
    RES(hw3d_res1024x768, "hw3d_res1024x768 = %i\n", 3),
    RES(hw3d_res1280x1024, "hw3d_res1280x1024 = %i\n", 4),
    RES(hw3d_res1600x1200, "hw3d_res1600x1200 = %i\n", 5),
    RES(hw3d_res1920x1440, "hw3d_res1920x1440 = %i\n", 6),
    RES(hw3d_res2048x1536, "hw3d_res2048x1536 = %i\n", 7),
    INT(game_res, "game_res         = %i\n"),
    {"gamma", "gamma            = %.1f\n", KeyKind::Float, F(gamma), 0, false},
    INT(no_anim, "no_anim          = %i\n"),
    INT(window_size, "window_size      = %i\n"),
    INT(version, "version          = %i\n"),
    INT(turbo, "turbo            = %i\n"),
    INT(windows_volume, "windows_volume   = %i\n"),
    INT(music_volume, "music_volume     = %i\n"),
    INT(SFXLevel, "SFXLevel         = %i\n"),
    INT(DialogueLevel, "DialogueLevel    = %i\n"),
    INT(rotor_volume, "rotor_volume     = %i\n"),
    INT(audio_channels, "audio_channels   = %i\n"),
    INT(terrain_detail, "terrain_detail   = %i\n"),
    INT(object_detail, "object_detail    = %i\n"),
    INT(texture_res, "texture_res      = %i\n"),
    INT(water_quality, "water_quality    = %i\n"),
    INT(shadow_quality, "shadow_quality   = %i\n"),
    INT(particle_density, "particle_density = %i\n"),
    INT(antialias_mode, "antialias_mode   = %i\n"),
    INT(foliage, "foliage          = %i\n"),
    INT(rotorwash, "rotorwash        = %i\n"),
    INT(grouping, "grouping         = %i\n"),
    INT(bit_depth, "bit_depth        = %i\n"),
    INT(disable_shaders, "disable_shaders  = %i\n"),
    INT(hud_color_index, "hud_color_index  = %i\n"),
    INT(hud_detail, "hud_detail       = %i\n"),
    INT(NoBlood, "NoBlood          = %i\n"),
    INT(NoCasings, "NoCasings        = %i\n"),
    INT(NoSmoke, "NoSmoke\t      = %i\n"),
    {nullptr, "\n// CONTROLS\n", KeyKind::Group, 0, 0, false},
    INT(crosshairs, "crosshairs       = %i\n"),
    INT(crosshairs_color, "crosshairs_color = %i\n"),
    INT(showgun, "showgun          = %i\n"),
    INT(picinpic, "picinpic         = %i\n"),
    {nullptr, "\n// MULTIPLAYER\n", KeyKind::Group, 0, 0, false},
    INT(mpattrib, "mpattrib         = %i\n"),
    INT(mp_gameport, "mp_gameport      = %i\n"),
    INT(mp_vonport, "mp_vonport       = %i\n"),
    INT(mp_usealtslport, "mp_usealtslport  = %i\n"),
    PWD(login_password, "login_password   = \"%s\"\n", 31),
    PWD(game_password, "game_password    = \"%s\"\n", 31),
    PWD(squad_password, "squad_password   = \"%s\"\n", 15),
    TXT(game_name, "game_name        = \"%s\"\n", 31),
    TXT(phone_number, "phone_number     = \"%s\"\n", 31),
    TXT(internet_address, "internet_address = \"%s\"\n", 31),
    INT(mp_service, "mp_service       = %i\n"),
    INT(mp_difficulty, "mp_difficulty    = %i\n"),
    INT(mp_gametype, "mp_gametype      = %i\n"),
    INT(maxplayers, "maxplayers       = %i\n"),
    INT(dedicated, "dedicated        = %i\n"),
    INT(com_port, "com_port         = %i\n"),
    INT(baud_rate, "baud_rate        = %i\n"),
    INT(max_team_lives, "max_team_lives   = %i\n"),
    INT(max_kills, "max_kills        = %i\n"),
    INT(team_req, "team_req         = %i\n"),
    INT(startdelay, "startdelay       = %i\n"),
    INT(destroybuild, "destroybuild     = %i\n"),
    INT(deathmes, "deathmes         = %i\n"),
    INT(replay, "replay           = %i\n"),
    INT(time_limit, "time_limit       = %i\n"),
    INT(koth_limit, "koth_limit       = %i\n"),
    INT(timeout, "timeout          = %i\n"),
    INT(mp_numteams, "mp_numteams      = %i\n"),
    INT(showtags, "showtags         = %i\n"),
    INT(contest, "contest          = %i\n"),
    INT(flagreturntime, "flagreturntime   = %i\n"),
    INT(level_restricted, "level_restricted = %i\n"),
    INT(min_level, "min_level        = %i\n"),
    INT(max_level, "max_level        = %i\n"),
    INT(ping, "ping             = %i\n"),
    {"sendplayerlist", "sendplayerlist   = %ld\n", KeyKind::Long, F(sendplayerlist), 0, false},
    TXT(location, "location         = \"%s\"\n", 31),
    {"teamchange_time", "teamchange_time  = %ld\n", KeyKind::Long, F(teamchange_time), 0, false},
    INT(allow_cannon, "allow_cannon     = %i\n"),
    INT(allow_hydra, "allow_hydra      = %i\n"),
    INT(allow_stinger, "allow_stinger    = %i\n"),
    INT(allow_hellfire, "allow_hellfire   = %i\n"),
    INT(allow_efams, "allow_efams      = %i\n"),
    INT(allow_artillery, "allow_artillery  = %i\n"),
    INT(allow_autotargeting, "allow_autotargeting = %i\n"),
    {nullptr, "\n// MAP\n", KeyKind::Group, 0, 0, false},
    INT(map_infrared, "map_infrared     = %i\n"),
    INT(map_iff, "map_iff          = %i\n"),
    INT(map_AWAC, "map_AWAC         = %i\n"),
    {nullptr, "\n// SYSTEM\n", KeyKind::Group, 0, 0, false},
    INT(player_index, "player_index\t  = %i\n"),
    INT(preempt_pff, "preempt_pff      = %i\n"),
    INT(whichbrowser, "whichbrowser     = %i\n"),
    TXT(country, "country          = \"%s\"\n", 3),
    PWD(red_password, "red_password     = \"%s\"\n", 15),
    PWD(blue_password, "blue_password    = \"%s\"\n", 15),
    PWD(yellow_password, "yellow_password  = \"%s\"\n", 15),
    PWD(violet_password, "violet_password  = \"%s\"\n", 15),
    INT(mp_verbose, "mp_verbose       = %i\n"),
    INT(play_exit_credits, "play_exit_credits     = %i\n"),
    INT(mp_NoCharAbilities, "mp_NoCharAbilities = %i\n"),
    INT(mp_NoCrossHairSpread, "mp_NoCrossHairSpread = %i\n"),
    INT(mp_NoScopeDrift, "mp_NoScopeDrift  = %i\n"),
    INT(mp_NoWeaponRecoil, "mp_NoWeaponRecoil= %i\n"),
    INT(mp_gpsicons, "mp_gpsicons      = %i\n"),
    INT(mp_wind, "mp_wind          = %i\n"),
    INT(mp_DroppedWeaponDisappear, "mp_DroppedWeaponDisappear = %i\n"),
    INT(mp_NoDropWeapons, "mp_NoDropWeapons = %i\n"),
    INT(mp_NoRespawnWithPrimary, "mp_NoRespawnWithPrimary = %i\n"),
    INT(mp_ServerGamePort, "mp_ServerGamePort = %i\n"),
    INT(mp_ClientGamePort, "mp_ClientGamePort = %i\n"),
    INT(AltLock, "AltLock     = %i\n"),
    INT(AltLockType, "AltLockType = %i\n"),
    {nullptr, "\n", KeyKind::Group, 0, 0, false},
};
// Also the size of g_sealed, which runs parallel to KEYS: the same index names the row and its
// kept value.
constexpr int KEY_COUNT = static_cast<int>(sizeof KEYS / sizeof KEYS[0]);

// Read, never written.
const KeyRow DUAL_CPU = INT(dual_cpu, nullptr);

// Password values that could not be opened (refused or missing key, damaged
// value), by row: written back exactly as they were read, never blanked.
std::string g_sealed[KEY_COUNT];

#undef F
#undef INT
#undef TXT
#undef PWD
#undef RES

uint8_t* field(const KeyRow& row) { return reinterpret_cast<uint8_t*>(&config_Block) + row.offset; }

// Copied bytewise, as is setInt, because the address is only a byte offset into the block; the row
// must belong to a four-byte integer field.
int32_t getInt(const KeyRow& row)
{
    int32_t v;
    std::memcpy(&v, field(row), sizeof v);
    return v;
}

void setInt(const KeyRow& row, int32_t v) { std::memcpy(field(row), &v, sizeof v); }

// Decimal value as the C runtime's conversion reads it, held to 32 bits.
int32_t parseInt(const char* s)
{
    // Stops at the first character that is no digit, so "12abc" gives 12, and text without a
    // leading number, the empty string included, gives 0.
    long long v = std::strtoll(s, nullptr, 10);
    // Without the two limits the narrowing would change the value: "3000000000" must end as
    // 2147483647, not as a negative number.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// dst needs room for limit + 1 bytes, as the NUL goes behind the copied text; longer text is cut
// without notice.
void copyCut(char* dst, const char* src, uint32_t limit)
{
    size_t n = std::strlen(src);
    if (n > limit)
        n = limit;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Group rows have no key and are skipped before the comparison. The result points into KEYS except
// for dual_cpu, and that matters to callers that compute a row index from it.
const KeyRow* findKey(const char* key)
{
    for (int i = 0; i < KEY_COUNT; ++i)
        if (KEYS[i].key && str_CompareNoCase(KEYS[i].key, key) == 0)
            return &KEYS[i];
    // Kept apart from the table because its format is null: as a row of KEYS it would reach
    // snprintf in formatFile.
    if (str_CompareNoCase(DUAL_CPU.key, key) == 0)
        return &DUAL_CPU;
    return nullptr;
}

int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

void config_SetBuildService(int32_t service) { g_buildService = service; }
int32_t config_GetBuildService() { return g_buildService; }
void config_SetPhysicalMemoryMb(int32_t mb) { g_memoryMb = mb; }

// Takes effect on config_Block and g_sealed alone; config_GammaInUse and config_ResAvailable keep
// their old contents until config_Load refreshes them.
void config_SetDefaults()
{
    ConfigBlock& c = config_Block;
    // Every field not named below has its default from here: 0, or an empty text.
    std::memset(&c, 0, sizeof c);
    // A kept password belongs to the settings being dropped. Left in place, it would be written
    // again for the now empty password field.
    for (std::string& v : g_sealed)
        v.clear();
    // Index 5 is 800x600. With no resolution marked available, config_ApplyResolutionMask turns it
    // into 4 during the load.
    c.game_res = 5;
    c.gamma = 1.0f;
    c.no_anim = -1;
    c.window_size = 1;
    c.version = CONFIG_VERSION;
    c.windows_volume = c.music_volume = c.SFXLevel = c.DialogueLevel = c.rotor_volume = 255;
    c.audio_channels = 2;
    // The second test is reached only from 128 MB up: 100 gives 2, 160 gives 1, and 512 or an
    // unset size keeps the 0 of the cleared block.
    if (g_memoryMb > 0 && g_memoryMb < 128)
        c.texture_res = 2;
    else if (g_memoryMb > 0 && g_memoryMb < 192)
        c.texture_res = 1;
    c.bit_depth = 32;
    c.hud_color_index = 2;
    c.hud_detail = 1;
    c.crosshairs = 1;
    c.crosshairs_color = 2;
    c.showgun = 3;
    c.mpattrib = 0x3A06;
    std::strcpy(c.game_name, "Untitled");
    std::strcpy(c.internet_address, "0.0.0.0");
    c.mp_service = 1;
    c.maxplayers = 16;
    c.max_team_lives = 100;
    c.max_kills = 20;
    c.deathmes = 1;
    c.time_limit = 30;
    c.koth_limit = 5;
    c.mp_numteams = 2;
    c.flagreturntime = 210;
    c.ping = 1;
    c.sendplayerlist = 1;
    c.teamchange_time = 15;
    c.allow_cannon = c.allow_hydra = c.allow_stinger = c.allow_hellfire = c.allow_efams = 1;
    c.allow_autotargeting = 1;
    c.map_infrared = c.map_iff = c.map_AWAC = 1;
    c.mp_verbose = 1;
    c.play_exit_credits = -1;
    c.AltLock = c.AltLockType = 1;
    c.dual_cpu = 1;
    c.prevResIndex = 6;
    c.startWord = 1;
}

// Keys are handled independently, in any order. An unknown key is ignored, and when a key with a
// plain number is repeated the last line wins.
int32_t config_ReadKey(DefTokens* tokens, int32_t)
{
    if (!tokens || tokens->count == 0)
        return 0;
    // "mp_NoWeaponRecoil= %i" is written without a blank before "=": its key
    // token carries the "=" and the value is the second token, not the third.
    const char* key = tokens->token[0];
    uint32_t valueIndex = 2;
    char glued[64];
    size_t keyLen = key ? std::strlen(key) : 0;
    // A lone "=" is left as it is, since removing it would leave an empty key. The key is copied
    // because the token itself stays unchanged; glued holds 63 characters and the NUL, and a
    // longer key is looked up uncut.
    if (keyLen > 1 && keyLen < sizeof glued && key[keyLen - 1] == '=') {
        std::memcpy(glued, key, keyLen - 1);
        glued[keyLen - 1] = 0;
        key = glued;
        valueIndex = 1;
    }
    const KeyRow* row = key ? findKey(key) : nullptr;
    if (!row)
        return 0;
    // A key without a value reads as the empty string: integers become 0, and gamma becomes 0,
    // which config_Clamp then raises to 0.5.
    const char* value = tokens->count > valueIndex && tokens->token[valueIndex] ? tokens->token[valueIndex] : "";
    switch (row->kind) {
    case KeyKind::Int:
    case KeyKind::Long: {
        int32_t v = parseInt(value);
        // These two limits are applied only while reading, as config_Clamp does not cover the
        // fields. Rows are recognised by their offset, so startdelay = 7 is stored as 3.
        if (row->offset == offsetof(ConfigBlock, maxplayers) && v > 16)
            v = 16;
        if (row->offset == offsetof(ConfigBlock, startdelay))
            v = clampInt(v, 0, 3);
        setInt(*row, v);
        break;
    }
    case KeyKind::Float: {
        // Beyond the float range the clamp takes over; the conversion must not overflow.
        double g = std::strtod(value, nullptr);
        // A value that is no number fails both comparisons and is stored as such; config_Clamp
        // brings it into range later.
        config_Block.gamma = g > FLT_MAX ? HUGE_VALF : (g < -FLT_MAX ? -HUGE_VALF : static_cast<float>(g));
        break;
    }
    case KeyKind::Res:
        // Only the value 1 has an effect. It sets a bit and nothing here clears one, so the mask
        // must start at 0, as config_SetDefaults leaves it. hw3d_res800x600 = 1 has limit 2 and
        // adds 4 to the mask.
        if (parseInt(value) == 1)
            config_Block.resMask |= 1u << row->limit;
        break;
    case KeyKind::Device:
        // Being outside the block, this survives the second config_SetDefaults in config_Load, so
        // a file of another version still supplies the device number.
        config_DeviceNo = parseInt(value);
        break;
    case KeyKind::Text: {
        char* dst = reinterpret_cast<char*>(field(*row));
        // An empty location does not overwrite what the field already holds.
        if (row->offset == offsetof(ConfigBlock, location) && value[0] == 0)
            break;
        if (row->secret) {
            char plain[256];
            // The subtraction needs a row inside KEYS. That holds because the one row outside it,
            // dual_cpu, is an Int and never comes here.
            std::string& sealed = g_sealed[row - KEYS];
            int32_t r = config_UnprotectText(value, plain, sizeof plain);
            if (r == 1) {
                copyCut(dst, plain, row->limit);
                // Drops what an earlier line with the same key may have left, so that an opened
                // password is not later replaced by an outdated sealed one.
                sealed.clear();
            } else {
                // The empty field is the signal for formatFile to write the kept value. As soon as
                // a new password is put into the field, that one is sealed and written instead.
                dst[0] = 0;
                sealed = value;
                errlog_Printf("config_Load(): %s kept as it was read: %s", row->key, config_KeyProblem(r));
            }
            std::memset(plain, 0, sizeof plain);
        } else {
            copyCut(dst, value, row->limit);
        }
        break;
    }
    case KeyKind::Group:
        break;
    }
    return 0;
}

// Changes only the block; config_GammaInUse has to be set from it separately, as config_Load does.
void config_Clamp()
{
    ConfigBlock& c = config_Block;
    c.terrain_detail = clampInt(c.terrain_detail, 0, 2);
    c.object_detail = clampInt(c.object_detail, 0, 2);
    c.texture_res = clampInt(c.texture_res, 0, 2);
    c.shadow_quality = clampInt(c.shadow_quality, 0, 2);
    c.particle_density = clampInt(c.particle_density, 0, 2);
    // The lower limit here and for antialias_mode is 1, which is how both get their starting
    // value: config_SetDefaults leaves them 0 and the clamp in config_Load lifts them.
    c.water_quality = clampInt(c.water_quality, 1, 3);
    c.antialias_mode = clampInt(c.antialias_mode, 1, 16);
    c.bit_depth = clampInt(c.bit_depth, 16, 32);
    // Written so that a value that is no number ("nan") ends in range too.
    if (!(c.gamma >= 0.5f))
        c.gamma = 0.5f;
    else if (c.gamma > 2.0f)
        c.gamma = 2.0f;
}

// The flags are rebuilt from nothing, so it can be called again after any change to resMask or
// game_res.
void config_ApplyResolutionMask()
{
    for (int32_t& f : config_ResAvailable)
        f = 0;
    for (int b = 0; b < 8; ++b)
        if (config_Block.resMask & (1u << b))
            config_ResAvailable[b + 3] = 1;
    int32_t r = config_Block.game_res;
    // The range test comes first because game_res is taken from the file unchecked and would
    // otherwise index outside the array.
    if (r >= 1 && r <= 10 && config_ResAvailable[r])
        return;
    config_Block.game_res = config_ResAvailable[5] ? 5 : 4;
}

// The order of the steps matters: the defaults must stand before the file is read, since a key the
// file lacks leaves its field untouched.
void config_Load()
{
    config_SetDefaults();
    // Marks that no version line has been seen. Without it the default version would stay in
    // place, and a file lacking that key would pass the check below.
    config_Block.version = -1;
    def_ReadPlainFile(CONFIG_FILE_NAME, config_ReadKey);
    // The version is compared after the whole file has been read, so values already stored from a
    // file with version = 4 are discarded here.
    if (config_Block.version != CONFIG_VERSION)
        config_SetDefaults();
    // Comes after the possible second reset, which would put mp_service back to 1.
    config_Block.mp_service = g_buildService;
    config_Clamp();
    // Has to follow the clamp, so that the gamma in use is a number from 0.5 to 2.0.
    config_GammaInUse = config_Block.gamma;
    config_ApplyResolutionMask();
}

namespace {

// Builds the text in table order, one line per row. It only reads the settings, but sealing a
// password may create the user key and may add lines to the error log.
std::string formatFile()
{
    std::string out;
    char line[1024];
    for (int i = 0; i < KEY_COUNT; ++i) {
        const KeyRow& row = KEYS[i];
        switch (row.kind) {
        case KeyKind::Group:
            // Group text is added directly and the loop continues, because the append after the
            // switch would add the previous row's line a second time.
            out += row.format;
            continue;
        case KeyKind::Int:
            std::snprintf(line, sizeof line, row.format, getInt(row));
            break;
        case KeyKind::Long:
            // "%ld" takes a long, which is wider than the stored 32 bits on some platforms, hence
            // the cast.
            std::snprintf(line, sizeof line, row.format, static_cast<long>(getInt(row)));
            break;
        case KeyKind::Float:
            // Taken from the gamma in use, so a change to config_Block.gamma alone is not written.
            // One decimal is kept: 1.37 is written as 1.4.
            std::snprintf(line, sizeof line, row.format, static_cast<double>(config_GammaInUse));
            break;
        case KeyKind::Res:
            std::snprintf(line, sizeof line, row.format, (config_Block.resMask >> row.limit) & 1u ? 1 : 0);
            break;
        case KeyKind::Device:
            std::snprintf(line, sizeof line, row.format, config_DeviceNo);
            break;
        case KeyKind::Text: {
            const char* text = reinterpret_cast<const char*>(field(row));
            // A 31-character password needs 4 + 2 * (24 + 16 + 31) + 1 = 147 bytes in sealed form.
            // The buffer is enough up to 85 characters; a longer limit in a PWD row needs a larger
            // one.
            char prot[256];
            if (row.secret) {
                // A value that could not be opened goes back as it came; a new one without a
                // user key is left out rather than written in the clear.
                const std::string& sealed = g_sealed[i];
                // An empty field skips the sealing altogether, so settings without passwords do
                // not cause a user key to be made.
                int32_t r = text[0] ? config_ProtectText(text, prot, sizeof prot) : 1;
                if (!text[0])
                    text = sealed.c_str();
                else if (r == 1)
                    text = prot;
                else {
                    errlog_Printf("config_Write(): %s %s: %s", row.key,
                                  sealed.empty() ? "left out" : "kept as it was read", config_KeyProblem(r));
                    // With nothing kept this is the empty string, and the key is still written,
                    // with empty quotes.
                    text = sealed.c_str();
                }
            }
            // text may point into prot, so the line has to be formatted before prot is cleared.
            std::snprintf(line, sizeof line, row.format, text);
            std::memset(prot, 0, sizeof prot);
            break;
        }
        }
        out += line;
    }
    std::memset(line, 0, sizeof line);
    return out;
}

} // namespace

// With a null buf or size 0 nothing is copied and the full length is returned. Each call seals the
// passwords afresh, so two calls give different text even when no setting has changed.
uint32_t config_FormatFile(char* buf, uint32_t size)
{
    std::string out = formatFile();
    uint32_t n = static_cast<uint32_t>(out.size());
    if (buf && size) {
        // One byte is reserved for the NUL: a text of 10 bytes fits whole into a buffer of 11,
        // while a buffer of 10 gets 9 of them.
        uint32_t m = n < size ? n : size - 1;
        std::memcpy(buf, out.data(), m);
        buf[m] = 0;
        return m;
    }
    return n;
}

void config_Write()
{
    // Formatted once: every format seals the passwords again under fresh nonces.
    std::string text = formatFile();
    plat_WriteFileReplace(CONFIG_FILE_NAME, text.data(), static_cast<uint32_t>(text.size()), 0600);
    // Must follow the write, which reads from this same memory, and come before the string
    // releases it.
    plat_Wipe(text.data(), static_cast<uint32_t>(text.size()));
}
