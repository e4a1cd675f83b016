#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// Microphone and observer audio controls and the standby VHF control head.
struct AudioControlsType {
  uint8_t Left_MIC_PTT;
  uint8_t Left_MIC_INPH;
  uint8_t Right_MIC_PTT;
  uint8_t Right_MIC_INPH;
  uint8_t Observer_mic_sel_control;      // 1..3 microphone channels 0..2, 6 interphone
  uint16_t Observer_volume_control[14];  // knobs 0..65535
  uint8_t Observer_volume[14];           // high byte of each knob, 0 unpowered
  uint8_t Observer_INT_RAD_switch;       // 1 INT, 2 RAD
  uint8_t Observer_BOOM_MASK_switch;     // 0 boom, else mask
  uint8_t Observer_VOR_MLS_switch;
  uint8_t SBYVHF_Control;  // 0 off, 1 on, 2 on with squelch open
  int8_t SBYVHF_tune_small;  // inner knob detents not yet applied, 25 kHz each
  int8_t SBYVHF_tune_large;  // outer knob detents not yet applied, 1 MHz each
  uint8_t SBYVHF_cntrl_xchg;  // 1 exchange, 2 toggle edited frequency, 3 emergency
};

// One VHF communication radio.
struct VHFReceiverType {
  uint16_t freq;  // (MHz - 100) x 1000 + kHz: 18000 = 118.000 MHz
  uint8_t control_tx;
  uint8_t tx_flag;
  uint8_t rx_flag;
  uint8_t control_squash;  // squelch open
  uint8_t test_On;         // test countdown
  uint8_t freq_changed;    // set on a new freq; the sound system clears it
  uint8_t MKR_receiver_sensitivity;
  uint8_t spare;
  uint8_t unused4;
};

// Passenger address panel: key requests, switch positions, lamps and chime
// requests to the sound system.
struct AudioPASystemType {
  uint8_t inputs_LEFT_PA_MODE_SELECTOR_pressed;  // key requests 1..4
  uint8_t inputs_RIGHT_PA_MODE_SELECTOR_pressed;
  uint8_t inputs_FA_PA_MODE_SELECTOR_pressed;
  uint8_t controls_SEATBELT_SWITCH_position;
  uint8_t controls_NOSMOKING_SWITCH_position;
  uint8_t PA_mode;  // 0 off, 1 PA, 2 CALL, 3 EMER
  uint8_t controls_SEATBELT_LIGHT;
  uint8_t controls_NOSMOKING_LIGHT;
  uint8_t light_PA;
  uint8_t light_CALL;
  uint8_t light_EMER;
  uint8_t tosoundsystem_H_sound_requested;
  uint8_t tosoundsystem_HL_sound_requested;
  uint8_t tosoundsystem_L_sound_requested;
  uint8_t tosoundsystem_PA_sound_HPN_requested;
  uint8_t PA_selected_by_site;  // 0 captain or none, 1 first officer, 3 flight attendant
};

struct AudioEntertainmentType {
  uint8_t microphoneSelectorOverrideToPA;
  uint8_t cockpitDoorPosition;  // opening, percent
};

// "Audio System data": COM radios, audio panels, PA system, the mixing
// matrix and the intercom levels.
struct AudioSystemData {
  static constexpr int kMixVectors = 22;
  static constexpr int kMixSources = 20;

  AudioControlsType controls;
  VHFReceiverType VHFReceiver[3];
  AudioPASystemType audioPASystem;
  uint8_t mix[kMixVectors][kMixSources];  // levels / 256 per listener or net and source
  AudioEntertainmentType entertainment;
  uint8_t cabinDoorPosition;  // larger of the forward passenger door and the third exit, percent
  uint16_t VHF3Volume_input;
  uint8_t VHF3Volume;
  uint8_t VHF3Volume_act;
  uint8_t SBYVHF_Mode;
  uint8_t SBYVHF_edit_active;  // 0 the standby head tunes ARCDU 1's standby COM 1, 1 VHF 1's active
  uint8_t reserved552[48];
  uint8_t hw_intercom_volumes[6][8];
  uint8_t hw_intercom_volumes_net[6][8];
  uint8_t reserved696[56];
  uint8_t light_pushback;
  uint8_t light_test_only;
  uint8_t reserved754;
  uint8_t arcdu2_powered;
  uint8_t audio_running;
  IcpTableHeader header;
};
#pragma pack(pop)

static_assert(sizeof(AudioControlsType) == 54);
static_assert(sizeof(VHFReceiverType) == 11);
static_assert(sizeof(AudioPASystemType) == 16);
static_assert(sizeof(AudioSystemData) == 767);
static_assert(offsetof(AudioSystemData, controls.Observer_volume_control) == 5);
static_assert(offsetof(AudioSystemData, controls.Observer_volume) == 33);
static_assert(offsetof(AudioSystemData, controls.Observer_INT_RAD_switch) == 47);
static_assert(offsetof(AudioSystemData, controls.SBYVHF_Control) == 50);
static_assert(offsetof(AudioSystemData, controls.SBYVHF_tune_small) == 51);
static_assert(offsetof(AudioSystemData, controls.SBYVHF_cntrl_xchg) == 53);
static_assert(offsetof(AudioSystemData, VHFReceiver) == 54);
static_assert(offsetof(AudioSystemData, VHFReceiver[0].control_tx) == 56);
static_assert(offsetof(AudioSystemData, VHFReceiver[0].control_squash) == 59);
static_assert(offsetof(AudioSystemData, VHFReceiver[0].test_On) == 60);
static_assert(offsetof(AudioSystemData, VHFReceiver[0].MKR_receiver_sensitivity) == 62);
static_assert(offsetof(AudioSystemData, VHFReceiver[0].unused4) == 64);
static_assert(offsetof(AudioSystemData, VHFReceiver[1].freq) == 65);
static_assert(offsetof(AudioSystemData, VHFReceiver[2].freq) == 76);
static_assert(offsetof(AudioSystemData, audioPASystem) == 87);
static_assert(offsetof(AudioSystemData, audioPASystem.controls_SEATBELT_SWITCH_position) == 90);
static_assert(offsetof(AudioSystemData, audioPASystem.PA_mode) == 92);
static_assert(offsetof(AudioSystemData, audioPASystem.controls_SEATBELT_LIGHT) == 93);
static_assert(offsetof(AudioSystemData, audioPASystem.light_PA) == 95);
static_assert(offsetof(AudioSystemData, audioPASystem.tosoundsystem_H_sound_requested) == 98);
static_assert(offsetof(AudioSystemData, audioPASystem.PA_selected_by_site) == 102);
static_assert(offsetof(AudioSystemData, entertainment) == 543);
static_assert(offsetof(AudioSystemData, entertainment.cockpitDoorPosition) == 544);
static_assert(offsetof(AudioSystemData, VHF3Volume_input) == 546);
static_assert(offsetof(AudioSystemData, VHF3Volume) == 548);
static_assert(offsetof(AudioSystemData, VHF3Volume_act) == 549);
static_assert(offsetof(AudioSystemData, SBYVHF_Mode) == 550);
static_assert(offsetof(AudioSystemData, hw_intercom_volumes_net) == 648);
static_assert(offsetof(AudioSystemData, header) == 757);

inline constexpr const char* kAudioBlockKey = "Audio System data";
inline constexpr const char* kAudioIcpKey = "ICP Audio System";

AudioSystemData* GetAudioSystemData(CProp* registry);
// Teardown by the owner: frees the table and the block, removes both names.
void ReleaseAudioSystemData(CProp* registry);
