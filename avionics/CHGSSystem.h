#pragma once
#include <array>

#include "blocks/HGSSystemData.h"
#include "framework/BlockSystem.h"

struct ElectricalSystemData;
struct PSEUSystemData;
struct FDESystemData;
struct FADECSystemData;
struct AirdataSystemData;
struct AHRSSystemData;
struct EFISSystemData;
struct FlightControlsSystemData;
struct AntiiceSystemData;
struct StallSystemData;
struct AFCSSystemData;
struct NavSystemData;
struct FMCSystemData;
struct SharedCockpitSystemData;

// The head-up guidance computer: display modes, the control panel's keys and
// runway data entry, the flight regime, take-off and low-visibility approach
// guidance, the flight director and flare cues, the runway outline on the
// combiner, the speed reference, the remaining runway, slip and the lamps.
//
// This aircraft's schedule runs it on no thread: Update returns at once and
// the block keeps its constructed values. Step is the computer's pass for a
// configuration that runs it; the counters below count CSystem passes.
class CHGSSystem : public BlockSystem<HGSSystemData, GetHGSSystemData, ReleaseHGSSystemData> {
 public:
  explicit CHGSSystem(CProp* registry);
  void Update() override;
  void Step();

  // Sub-steps of Step, in the order it calls them.
  void UpdateAirspeed();
  void UpdateAttitudeFlags();
  void ProcessPanelKeys();
  void UpdatePanelLamps();
  void UpdateGuidanceCues();
  void UpdateRunwayOutline();
  void UpdateFlightRegime();
  void UpdateTakeoffGuidance();
  void UpdateApproachGuidance();
  void UpdateSpeedReference();
  void UpdateTestMode();
  void UpdateAnnunciators();

  // A runway corner relative to the aircraft: lateral, height, along the
  // localizer course (nautical miles).
  struct Corner {
    double x, y, z;
  };
  // The aircraft's offset from the runway: lateral, height, distance to the
  // localizer station.
  Corner RunwayGeometry() const;
  // Along-course distance from the localizer station to the far end of the
  // entered runway length's threshold, never below 0.
  double ThresholdDistance() const;
  // Corner onto the combiner (display units).
  void ProjectToDisplay(const Corner& corner, float* x, float* y) const;

 private:
  enum Annunciator : size_t {
    kAiii = 1,
    kNoAiiiHigh = 2,
    kRollout = 3,
    kTakeoffGuidance = 5,
    kTakeoffLostFast = 6,
    kFlare = 7,
    kAiiiAirborne = 8,
    kTakeoffLostSlow = 9,
    kNoAiiiLow = 10,
  };

  void AcceptRunwayLength();
  void AcceptRunwayElevation();
  void AcceptGlidePathAngle();
  void Reject();
  void DetectPanelChange();
  void LeaveClearMode();
  bool OnGround() const;
  double RadioAltitude() const;
  double MagneticHeadingDeg() const;
  // Remaining runway from the run's start point, in steps of 500 ft.
  int32_t RemainingRunway(double margin_ft);

  ElectricalSystemData* electricsData_;
  const PSEUSystemData* PSEU_;
  const FDESystemData* fdeData_;
  const FADECSystemData* FADEC_;
  const AirdataSystemData* airData_;
  const AHRSSystemData* AHRS_;
  EFISSystemData* EFISdata_;  // the panel writes the head-up and panel brightness
  const FlightControlsSystemData* FlightControls_;
  const AntiiceSystemData* Antiice_;  // fetched for the registry order; not read
  const StallSystemData* Stall_;
  const AFCSSystemData* AFCS_;
  const NavSystemData* Nav_;
  const FMCSystemData* FMC_;
  SharedCockpitSystemData* SharedCockpit_;

  int16_t keyHoldOff = 0;
  uint8_t previousEditing = 255;
  uint8_t savedActiveMode = 0;
  int16_t panelChecksum = 0;
  uint8_t panelCheckCount = 0;
  static constexpr double kHorizontalScale = 1800.0, kVerticalScale = 1800.0;
  static constexpr double kHorizontalOffset = 0.0, kVerticalOffset = -60.0;
  static constexpr double glideslopeAntennaOffset = 0.016198704090000002;  // NM, 30 m

  uint32_t bankExcursionTimer = 0, attitudeExcursionTimer = 0, takeoffStartTime = 0, aiiiLostTime = 0;
  uint32_t speedLowMark = 0, speedHighMark = 0, twoRunMark = 0, fourRunMark = 0;
  uint8_t flareLatched = 0, takeoffGuidanceWasActive = 0, regimeLatch = 0;
  double indicatedAirspeed = 0;
  double runStartLatitude = 0, runStartLongitude = 0;
  uint8_t previousAiiiAvailable = 0, previousAiiiCoupled = 0;
  bool aiiiLost = false;
  // What the annunciators show before the brightness is applied.
  std::array<bool, 12> annunciatorOn{};
};
