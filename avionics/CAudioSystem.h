#pragma once
#include <cstdint>

#include "blocks/AudioSystemData.h"
#include "framework/BlockSystem.h"

struct EFISSystemData;
struct ElectricalSystemData;
struct FDESystemData;
struct FDRSystemData;
struct CabinSystemData;

// The cockpit audio: the three VHF radios with the standby control head, the
// audio control of both radio control units and of the observer's panel, the
// passenger address system, and the mixing matrix that tells the sound
// system how loud every source is in every headset and speaker. It plays
// nothing itself: every output is a level or a request in its block.
class CAudioSystem : public BlockSystem<AudioSystemData, GetAudioSystemData, ReleaseAudioSystemData> {
 public:
  explicit CAudioSystem(CProp* registry);
  void Update() override;

  // One COM frequency ((MHz - 100) x 1000 + kHz) turned by the outer knob in
  // MHz and the inner knob in 25 kHz steps; both parts wrap on their own
  // (118 to 136 MHz, kHz 0 to 975).
  static uint16_t StepComFrequency(uint16_t frequency, int outer, int inner);

 private:
  void UpdateArcduAudio(bool powered);
  void UpdatePA(bool powered);
  void UpdateMatrix();
  void UpdateRadios();
  void UpdateHardwareIntercom();

  EFISSystemData* EFISdata_;
  ElectricalSystemData* electricsData_;
  const FDESystemData* fdeData_;
  const FDRSystemData* FDR_;
  const CabinSystemData* Cabin_;

  uint8_t previous_pa_mode_ = 0;
  uint8_t previous_seatbelt_ = 0;
  uint8_t previous_nosmoking_ = 0;
  uint16_t flash_counter_ = 0;
  uint32_t previous_freq_[3] = {18000, 18000, 18000};
};
