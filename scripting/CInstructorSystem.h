#pragma once
#include <cstdint>

#include "blocks/InstructorSystemData.h"
#include "framework/BlockSystem.h"

struct AHRSSystemData;
struct AirdataSystemData;
struct ElectricalSystemData;
struct FDESystemData;
struct FireSystemData;
struct InterfaceSystemData;
struct SoundSystemData;
struct StatesSystemData;

// Answers an instructor station: applies its view, master volume and wind
// requests and keeps the aircraft's position in the mailbox block current.
// Normal worker thread, rate divider 32.
class CInstructorSystem
    : public BlockSystem<InstructorSystemData, GetInstructorSystemData, ReleaseInstructorSystemData> {
 public:
  static constexpr uint8_t kVisionHandled = 255;

  explicit CInstructorSystem(CProp* registry);
  void Update() override;

  void ApplyVisionAndVolume();
  void ApplyWind();
  void CopyPosition();

 private:
  StatesSystemData* StatesData_;
  FireSystemData* Fire_;
  ElectricalSystemData* electricsData_;
  SoundSystemData* Sound_;
  FDESystemData* fdeData_;
  AirdataSystemData* airData_;
  AHRSSystemData* AHRS_;
  InterfaceSystemData* Interface_;
  uint8_t lastVolume = 0;
};
