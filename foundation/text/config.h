#pragma once
// The player's settings: "swa.cfg" in the working folder, read at start-up into
// the program-wide ConfigBlock (defaults for what is missing, clamped to the
// ranges) and written whole at shutdown and after option changes.
// The password keys are stored sealed under a per-user key (see
// config_ProtectText); a plain value in the file is still accepted on read,
// and a value that cannot be opened (the key refused or gone, the value
// damaged) is told in the error log and written back exactly as it was read.
// Main thread only.
#include <cstdint>

struct DefTokens;

constexpr int32_t CONFIG_VERSION = 5;
constexpr const char* CONFIG_FILE_NAME = "swa.cfg";
constexpr int32_t CONFIG_RES_FLAGS = 11; // available-resolution flags by index 0..10

// One field per key, named after the key; texts one longer than their limit.
struct ConfigBlock {
    // display
    int32_t windowed;
    char hw3d_name[32];
    char hw3d_guid[36];
    uint32_t resMask; // bit b = resolution index b + 3 (512x384 .. 2048x1536)
    int32_t game_res;
    float gamma;
    int32_t no_anim, window_size, version, turbo;
    int32_t windows_volume, music_volume, SFXLevel, DialogueLevel, rotor_volume, audio_channels;
    // The eleven detail values, in the order of the graphics layer's detail
    // record (bit_depth sits between antialias_mode and foliage there).
    int32_t terrain_detail, object_detail, texture_res, water_quality, shadow_quality, particle_density;
    int32_t antialias_mode, bit_depth, foliage, rotorwash, grouping;
    int32_t disable_shaders, hud_color_index, hud_detail, NoBlood, NoCasings, NoSmoke;
    // controls
    int32_t crosshairs, crosshairs_color, showgun, picinpic;
    // multiplayer
    int32_t mpattrib, mp_gameport, mp_vonport, mp_usealtslport;
    char login_password[32];
    char game_password[32];
    char squad_password[16];
    char game_name[32];
    char phone_number[32];
    char internet_address[32];
    int32_t mp_service, mp_difficulty, mp_gametype, maxplayers, dedicated, com_port, baud_rate;
    int32_t max_team_lives, max_kills, team_req, startdelay, destroybuild, deathmes, replay;
    int32_t time_limit, koth_limit, timeout, mp_numteams, showtags, contest, flagreturntime;
    int32_t level_restricted, min_level, max_level, ping;
    int32_t sendplayerlist; // "long" keys are 32-bit
    char location[32];
    int32_t teamchange_time;
    int32_t allow_cannon, allow_hydra, allow_stinger, allow_hellfire, allow_efams, allow_artillery, allow_autotargeting;
    // map
    int32_t map_infrared, map_iff, map_AWAC;
    // system
    int32_t player_index, preempt_pff, whichbrowser;
    char country[4];
    char red_password[16];
    char blue_password[16];
    char yellow_password[16];
    char violet_password[16];
    int32_t mp_verbose, play_exit_credits;
    int32_t mp_NoCharAbilities, mp_NoCrossHairSpread, mp_NoScopeDrift, mp_NoWeaponRecoil, mp_gpsicons, mp_wind,
        mp_DroppedWeaponDisappear, mp_NoDropWeapons, mp_NoRespawnWithPrimary;
    int32_t mp_ServerGamePort, mp_ClientGamePort, AltLock, AltLockType;
    int32_t dual_cpu; // read, never written
    // working values the file does not hold
    int32_t prevResIndex; // 6 after the defaults
    int32_t startWord;    // 1 after the defaults, handed to the game-start settings
};

extern ConfigBlock config_Block;
// Available-resolution flags by resolution index, rebuilt by config_ApplyResolutionMask.
extern int32_t config_ResAvailable[CONFIG_RES_FLAGS];

// The build's multiplayer service: 1 (online service, the default) or 2 for
// the LAN-only program. Set by start-up before config_Load.
void config_SetBuildService(int32_t service);
int32_t config_GetBuildService();
// Physical memory in MB measured at start-up; picks the texture_res default
// (below 128: 2, below 192: 1, else 0). 0 (never set) counts as plenty.
void config_SetPhysicalMemoryMb(int32_t mb);
// "hw3d_deviceno": the display device number, read and written by the file
// but not reset by the defaults ("/2" sets 1).
extern int32_t config_DeviceNo;
// The gamma in use by the display; config_Load sets it from the file and
// config_Write writes it.
extern float config_GammaInUse;

// Clears the block and sets every default.
void config_SetDefaults();
// Defaults, then "swa.cfg" (another version or no file: defaults again), then
// the build's mp_service, the clamps, the gamma in use and the resolution mask.
void config_Load();
// Per-line callback of def_ReadPlainFile: stores one key; always 0. Null tokens do nothing.
// A key token that ends in "=" (as "mp_NoWeaponRecoil= %i" is written) takes the next token as its value.
int32_t config_ReadKey(DefTokens* tokens, int32_t line);
// Detail values and gamma into their ranges (also used by the option screens).
void config_Clamp();
// Rebuilds config_ResAvailable from the mask; a game_res not available becomes
// 5 when 800x600 is, else 4.
void config_ApplyResolutionMask();
// Writes "swa.cfg" whole (mode 0600, through a temporary file renamed over the
// old one, so a failed write keeps the previous file). A file that cannot be
// written is skipped silently.
void config_Write();
// The whole file text config_Write would write.
// Returns the length written into buf (cut at size - 1, always terminated).
uint32_t config_FormatFile(char* buf, uint32_t size);

// Password values: the protected text form of a plain password, and back.
// Protect: 1 with the protected text in out; 0 when it cannot be sealed (out
// too small, no random bytes); a negative PLAT_KEY_* code of platform/userdata
// when there is no user key to seal under (a missing key is made; a refused
// one never replaced). Unprotect: a value in a protected form (today's or the
// older one) is opened (1); 0 when it is damaged or was sealed under another
// key; the negative key code when the user key is refused or missing. Any
// other value is copied as it stands (1). out is always terminated, and empty
// unless the result is 1.
[[nodiscard]] int32_t config_ProtectText(const char* plain, char* out, uint32_t outSize);
[[nodiscard]] int32_t config_UnprotectText(const char* value, char* out, uint32_t outSize);
// Why a password could not be opened or sealed, for the error log: a result of
// the two above that is not 1.
const char* config_KeyProblem(int32_t code);
