#pragma once
#include <cstdint>

#include "blocks/FADECSystemData.h"
#include "framework/BlockSystem.h"
#include "framework/Random.h"
#include "systems/FADECControlLaws.h"
#include "systems/FADECRatings.h"

struct StatesSystemData;
struct AirdataSystemData;
struct ElectricalSystemData;
struct OilSystemData;
struct FireSystemData;
struct FDESystemData;
struct PCUSystemData;
struct AntiiceSystemData;
struct SoundSystemData;
struct PSEUSystemData;
struct FlightControlsSystemData;
struct FuelSystemData;
struct SharedCockpitSystemData;

// The two engines' full-authority digital engine controls: levers in, modes
// and references, fuel demand with its fuel-on flag and the blade-angle
// command out. Runs on the critical thread once every fourth offer, and only
// while the flight model is loaded; timers count engine passes.
class CFADECSystem : public BlockSystem<FADECSystemData, GetFADECSystemData, ReleaseFADECSystemData> {
 public:
  // Engine-model power at 100 % torque [ft*lbf/s].
  static constexpr double kFullTorquePower = fadec::kFullTorquePower;

  explicit CFADECSystem(CProp* registry, Random15& random = ModuleRandom());
  void Update() override;

  void Reset();
  void ResetEngine(FADEC_engines_type& e);

  // The demands of the three fuel governors for engine record `e`.
  int16_t ScaleDemand(double nh_target_pct, const FADEC_engines_type& e) const;
  double TorqueDemand(double torque_target_pct, const FADEC_engines_type& e) const;
  double PropSpeedDemand(double speed_target_rpm, const FADEC_engines_type& e) const;

 private:
  void UpdateEngines();
  void UpdateEngine(FADEC_engines_type& e);
  void UpdatePowerAvailable(FADEC_engines_type& e);
  void ReadControlInputs(FADEC_engines_type& e);
  void ReadEngineSensors(FADEC_engines_type& e);
  void ComputeControlLaws(FADEC_engines_type& e);
  void SelectFuelDemand(FADEC_engines_type& e);
  void UpdatePropPitchCommand(FADEC_engines_type& e);

  // The start panel (shared by both engines, so run in each engine's pass),
  // starter and ignition.
  void UpdateStartLogic(FADEC_engines_type& e);
  // The rating half of the control laws: mode, percent and torque bug.
  void UpdateEngineRating(FADEC_engines_type& e);
  void UpdateTemperatureBand(FADEC_engines_type& e);
  void UpdateRatingLimits(FADEC_engines_type& e);

  int Index(const FADEC_engines_type& e) const;  // 0 or 1, by the record's place
  // A shared cockpit is connected and the other seat has the engines.
  bool IsEngineSlave() const;

  Random15& random_;
  StatesSystemData* states_;  // fetched, not read
  AirdataSystemData* airdata_;
  ElectricalSystemData* electrics_;
  OilSystemData* oil_;
  FireSystemData* fire_;
  FDESystemData* fde_;
  PCUSystemData* pcu_;
  AntiiceSystemData* antiice_;
  SoundSystemData* sound_;
  PSEUSystemData* pseu_;
  FlightControlsSystemData* flight_controls_;
  FuelSystemData* fuel_;
  SharedCockpitSystemData* shared_cockpit_;

  double fullTorquePower = kFullTorquePower;
  int32_t lastRawCLPos[2] = {};
  double leverAngle_dgr[2] = {};  // per engine, this seat's or the master's lever before taxi thrust and lock
  uint16_t ittOverCount[2] = {};
  uint8_t ittShutdown[2] = {};
  bool isBladeParked[2] = {true, true};  // the low propeller-speed park, kept with its band
  fadec::EngineRatingState ratingState[2];  // MTOP timer, reduced-NP landing count, reduction delay and step
  uint8_t overrideClearCountdown = 0;
  uint8_t lastGlobalOverride = 0;
  bool unfeathering[2] = {};  // per engine, a blade coming out of feather in flight
  double speedTarget_rpm[2] = {};  // per engine, the propeller-speed governor's rise-limited target
};
