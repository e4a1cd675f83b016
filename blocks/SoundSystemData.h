#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
struct sound3DPosType {
  double x;
  double y;
  double z;
};

// Music and announcement requests and their playing flags. A requester writes
// the file name (or folder) first and the operation byte last: 1 play,
// 2 pause, 3 stop; the channel clears the operation byte. Each operation byte
// sits just before its file name, which lets the exchange test the name for
// change through that one byte.
struct soundInputsType {
  static constexpr int kFolderChars = 128;
  static constexpr int kFileNameChars = 256;

  uint8_t music_request_operation;
  char music_request_folder[kFolderChars];  // below the aircraft folder, with separators
  uint8_t music_playing;
  uint8_t cabin_announcement_request_operation;
  char cabin_request_fileName[kFileNameChars];
  uint8_t cabin_announcement_playing;
  uint8_t cockpit_announcement_request_operation;
  char cockpit_request_fileName[kFileNameChars];
  uint8_t cockpit_announcement_playing;
  uint8_t cockpitops_announcement_request_operation;
  char cockpitops_announcement_request_fileName[kFileNameChars];
  uint8_t cockpitops_announcement_playing;
};

// "Sound System data": the requests other components post to the sound
// system and the host state it follows.
struct SoundSystemData {
  uint8_t globalVolume;     // instructor volume x 25
  uint8_t viewType;         // 1 cockpit, 2 outside, 4 other inside view; 0 suspends sound
  uint8_t speedPitchFlag;
  uint8_t cameraClass;      // 0..3
  uint16_t request_switch_sound;      // ClickSoundId of a pending click, 0 none
  sound3DPosType request_switch_pos;  // where the clicked control is
  soundInputsType inputs;
  uint8_t hostPaused;
  double listener_x;        // [ft] relative to the aircraft
  double listener_y;
  double listener_z;
  double listener_pitch;    // [rad]
  double listener_heading;  // [rad]
  double listener_bank;     // [rad]
  float listener_distance;  // outside views: distance along the view axis
  double viewZoom;
  uint8_t cabinAnnouncementsEnabled;
  uint8_t cockpitAnnouncementsEnabled;
  uint8_t musicEnabled;
  uint16_t request_switch_sound_extern;        // click passed between the two seats, 0 none
  uint16_t request_switch_sound_extern_hash_;  // tag of the seat that posted it
  sound3DPosType request_switch_pos_extern;
  sound3DPosType eyePoint;  // [ft] the host's "EYEPOINT POSITION", as the host connector receives it
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(sound3DPosType) == 24);
static_assert(sizeof(soundInputsType) == 904);
static_assert(offsetof(soundInputsType, cabin_announcement_request_operation) + 1 ==
              offsetof(soundInputsType, cabin_request_fileName));
static_assert(offsetof(soundInputsType, cockpit_announcement_request_operation) + 1 ==
              offsetof(soundInputsType, cockpit_request_fileName));
static_assert(offsetof(soundInputsType, cockpitops_announcement_request_operation) + 1 ==
              offsetof(soundInputsType, cockpitops_announcement_request_fileName));
static_assert(offsetof(SoundSystemData, inputs) == 30);
static_assert(offsetof(SoundSystemData, hostPaused) == 934);
static_assert(offsetof(SoundSystemData, request_switch_sound_extern) == 998);
static_assert(offsetof(SoundSystemData, eyePoint) == 1026);
static_assert(offsetof(SoundSystemData, header) == 1050);
static_assert(sizeof(SoundSystemData) == 1060);

inline constexpr const char* kSoundBlockKey = "Sound System data";
inline constexpr const char* kSoundIcpKey = "ICP Sound System";

SoundSystemData* GetSoundSystemData(CProp* registry);
void ReleaseSoundSystemData(CProp* registry);

// Posts a click: the control's position first, then the id, which the sound
// system takes up on its own thread and clears.
void PostSwitchSoundRequest(SoundSystemData& sound, uint16_t sound_id, const sound3DPosType& where);
