#pragma once
#include <cstdint>

#include "blocks/AFCSSystemData.h"
#include "framework/BlockSystem.h"
#include "framework/HandleTable.h"

struct StatesSystemData;
struct ElectricalSystemData;
struct FDESystemData;
struct AirdataSystemData;
struct airdataDataADCType;
struct AHRSSystemData;
struct AHRSUnitType;
struct PSEUSystemData;
struct NavSystemData;
struct NavSourceType;
struct EFISSystemData;
struct StallSystemData;
struct FlightControlsSystemData;
struct FMCSystemData;
struct FMCUnitType;
struct SharedCockpitSystemData;
struct HGSSystemData;

class CAFCSSystem;
// The block's `owner` is a 32-bit handle into this table.
using AFCSOwnerHandles = HandleTable<CAFCSSystem, 4>;

// The automatic flight control system: two flight guidance modules, each
// running the mode logic and the guidance laws on one side's sensors, and the
// autopilot with its yaw damper flying the master module's commands.
//
// Every count below is in passes of this system (rate divider 4 on the
// critical thread).
class CAFCSSystem : public BlockSystem<AFCSSystemData, GetAFCSSystemData, ReleaseAFCSSystemData> {
 public:
  explicit CAFCSSystem(CProp* registry);
  ~CAFCSSystem() override;
  void Update() override;

  // a - b in degrees, -180..180, on the host's 32-bit binary-angle circle.
  static double AngleDiff(double a_deg, double b_deg);

 private:
  void Init();
  void UpdateFGMs();
  void UpdateFGM(int i);

  // Button handshake: one event per press, the held bytes released after
  // their counts.
  void LatchButton();
  void ReleaseButtons();
  void UpdateModes(int i, FGMType& fgm, const AHRSUnitType& ahrs, const airdataDataADCType& adc,
                   const NavSourceType& source, int32_t heading_bug, uint8_t bug_turn_direction);
  void ComputeTargets(int i, FGMType& fgm, const AHRSUnitType& ahrs, const airdataDataADCType& adc,
                      const NavSourceType& source);
  void ComputeCommands(int i, FGMType& fgm, const AHRSUnitType& ahrs, const airdataDataADCType& adc,
                       const NavSourceType& source);
  // Airspeed mode: moves the pitch reference toward the target speed.
  void AirspeedLaw(int i, FGMType& fgm, double pitch);

  // The autopilot: engagement, side select, servos, trim, yaw damper, lamps
  // and the shared-cockpit exchange.
  void UpdateAutopilot();
  void RollServo(double command_rad);
  void PitchServo(double command_rad);
  void AutoTrim();
  void YawDamper();
  void UpdateLamps();
  void SyncSharedCockpit();
  float GetWheelReference(uint8_t vert_mode) const;
  void SetWheelReference(uint8_t vert_mode, float value);

  // The FMS unit whose steering a module follows: FMS 1 for slot 7, else FMS 2.
  const FMCUnitType& FmsUnitFor(const NavSourceType& source) const;
  bool AutopilotEngaged() const { return block_->outputs.AP_engaged != 0; }
  // The autopilot flies the commands: engaged and not overridden by the pilot.
  bool Coupled() const;
  // The attitude unit FGMMaster names (the own side's for a value out of range).
  const AHRSUnitType& MasterUnit() const;
  // Its attitude valid: an unpowered, failed or aligning unit is not.
  bool IsMasterUnitValid() const;
  // The nav source a PFD selects, NAV 1 or NAV 2 for a slot out of range.
  const NavSourceType& PfdSource(int side) const;

  StatesSystemData* StatesData_;
  ElectricalSystemData* electricsData_;  // the modules write their breaker loads
  const FDESystemData* fdeData_;
  const AirdataSystemData* airData_;
  const AHRSSystemData* AHRS_;
  const PSEUSystemData* PSEU_;
  const NavSystemData* Nav_;
  EFISSystemData* EFISdata_;  // the heading-bug turn direction is consumed here
  const StallSystemData* Stall_;
  const FlightControlsSystemData* FlightControls_;
  const FMCSystemData* FMC_;
  const SharedCockpitSystemData* SharedCockpit_;
  const HGSSystemData* HGS_;

  uint16_t eventHoldCount = 0;
  uint16_t latHighlightTimer[2] = {};
  uint16_t vertHighlightTimer[2] = {};
  uint16_t inhibitCounter = 0;
  uint8_t altitudeCaptured[2] = {};
  // The AHRS unit each module flew on in its last pass (its side's selection).
  uint8_t moduleAhrsIndex[2] = {0, 1};
  uint8_t backCourseSource[2] = {};
  double prevFilteredAirspeed[2] = {};
  double prevTrackTarget[2] = {};
  double filteredAirspeed[2] = {};
  uint16_t hdgSelBoostTimer[2] = {};
  double rollGain[2] = {};
  double turnRateError[2] = {};
  // The nose-up pitch the vertical-speed loop last added for the bank (deg).
  double bankCompensation[2] = {};
  double rollServoGain = 0.0;
  uint16_t blinkCount = 0;
  uint8_t warningClearArmed = 0;
  uint16_t disconnectHoldCount = 0;
  uint8_t savedSide = 0;
  double yawDamperGain = 0.0;
  uint8_t lastButton = 0;
  uint8_t buttonEvent = 0;
  uint8_t eventLife = 0;
  uint8_t buttonReleaseCount = 0;
  uint8_t gaReleaseCount = 0;
  float lastWheelReference = 0.0f;
  uint8_t lastSharedCockpitRole = 0;
  uint8_t lastVertMode = 0;
  // The pitch-wheel steps of this pass, read once for both modules.
  int32_t wheelSteps = 0;
};
