#pragma once
#include <cstdint>
#include <string>

#include "blocks/CabinSystemData.h"
#include "framework/BlockSystem.h"

class Random15;
struct AirSystemData;
struct AudioSystemData;
struct EFISSystemData;
struct ElectricalSystemData;
struct FADECSystemData;
struct FDESystemData;
struct FireSystemData;
struct FlightControlsSystemData;
struct InterfaceSystemData;
struct PSEUSystemData;
struct ScriptingSystemData;
struct SharedCockpitSystemData;
struct StatesSystemData;

// One crew gesture: up to 64 frames of (captain hand, captain head, first
// officer hand, first officer head); kCrewPoseKeep leaves that output alone.
struct CrewGesture {
  static constexpr int kMaxFrames = 64;
  uint8_t frameCount;
  const int8_t (*frames)[4];
};

inline constexpr int8_t kCrewPoseKeep = 120;
inline constexpr int kCrewGestureCount = 25;  // gestures 0 ("none") to 24

// The gesture record, or an empty one for a number outside the table, so a
// damaged slot byte never reads past the table.
const CrewGesture& CrewGestureRecord(uint8_t gesture);

// Brings the virtual crew and the cabin to life: idle gestures, reactions to
// switch changes and poses by flight phase for the two pilots' heads and
// hands, the livery's announcements script once the avionics are up, and the
// pushback script while a pushback is wanted. Normal worker thread, rate
// divider 32: every animation time is counted in these updates (about four a
// second).
class CCabinSystem : public BlockSystem<CabinSystemData, GetCabinSystemData, ReleaseCabinSystemData> {
 public:
  using ScriptRunningQuery = bool (*)(CProp* registry, int32_t key);

  static constexpr size_t kRequestFileChars = 255;  // what a poster may put into requestFile
  static constexpr uint16_t kPushbackEndUpdates = 256;  // the script may run this long after the input ends

  explicit CCabinSystem(CProp* registry);
  // random drives the gestures (the module's generator by default).
  CCabinSystem(CProp* registry, Random15& random);

  void Update() override;

  void ResetCrewPoses();
  void RequestAnnouncementsScript();
  void UpdateCrewAnimation();
  void UpdatePushback();

  void SelectIdleGesture();
  void SelectReactionGesture();
  void SelectPhaseGesture();
  void ApplyPoseOverrides();

  // The scripting system's own query unless a test sets another.
  void SetScriptRunningQuery(ScriptRunningQuery query) { isScriptRunning_ = query; }

  bool announcementsDone() const { return announcementsRequested != 0; }
  bool isCrewActive() const { return crewActive != 0; }

 private:
  int32_t Draw();
  int32_t DrawPercent() { return Draw() % 100; }
  void StepGesture(uint8_t& gesture, uint8_t& last_gesture, uint8_t& frame);
  // Posts a request when none is pending; false leaves it for a later update.
  // A path that does not fit the request is posted empty (it loads nothing)
  // rather than cut to name another file.
  bool PostScriptRequest(uint8_t command, int32_t key, const std::string& file);

  Random15& random_;
  FireSystemData* Fire_;
  ElectricalSystemData* electricsData_;
  FADECSystemData* FADEC_;
  AirSystemData* Air_;
  AudioSystemData* Audio_;
  FDESystemData* fdeData_;
  FlightControlsSystemData* FlightControls_;
  PSEUSystemData* PSEU_;
  ScriptingSystemData* Scripting_;
  EFISSystemData* EFISdata_;
  StatesSystemData* StatesData_;
  SharedCockpitSystemData* SharedCockpit_;
  InterfaceSystemData* Interface_;
  ScriptRunningQuery isScriptRunning_;

  // Baselines of the reaction detectors.
  uint16_t electricControlsSum = 0;
  uint16_t airControlsSum = 0;
  uint16_t paSwitchesSum = 0;
  uint16_t lastStartSelector = 0;
  uint16_t lastStartLight = 0;
  uint8_t lastGearHandle = 0;

  uint8_t crewActive = 0;
  uint32_t unpoweredMoveCount = 0;  // consecutive override evaluations unpowered, on the ground, moving
  uint8_t movingFast = 0;

  uint8_t announcementsRequested = 0;
  uint8_t pushbackRequested = 0;  // the input that started the running pushback
  uint16_t pushbackEndCount = 0;
};
