#pragma once
#include <cstdint>
#include <mutex>
#include <utility>

#include "blocks/FDESystemData.h"
#include "flightdynamics/math/FGColumnVector3.h"
#include "framework/BlockSystem.h"

namespace flightdynamics {
class FG2StageTurboprop;
class FGFDMExec;
class FGPropagate;
class FGPropeller;
}
class CFDEGroundCallback;
struct StatesSystemData;
struct FlightControlsSystemData;
struct InstructorSystemData;
struct FADECSystemData;
struct ElectricalSystemData;
struct PCUSystemData;
struct FuelSystemData;
struct AFCSSystemData;
struct AntiiceSystemData;
struct SharedCockpitSystemData;
struct NavDataSystemData;
class Random15;

// The flight-dynamics bridge: owns the flight-dynamics executive, loads the
// aircraft from the install folder into it, publishes eight of its values to
// the aircraft definition as read-only properties, and on every pass moves
// the other systems' outputs into the model, steps it (or places it at the
// host's state) and writes the results into "FDE System data".
class CFDESystem : public BlockSystem<FDESystemData, GetFDESystemData, ReleaseFDESystemData> {
 public:
  // Unload waits this long for a pass still running, then goes on: the
  // worker threads are given the same time to stop.
  static constexpr uint32_t kBusyWaitTimeout_ms = 2000;
  // Load failures are logged on each of the first attempts (one second of
  // passes), then once every so many, so the error log stays bounded.
  static constexpr uint32_t kLoadFailureLogEvery = 125;
  // The flight model's own line for a failed load reaches the console on the
  // first attempts only, then once a simulated minute with the count.
  static constexpr uint32_t kLoadFailureConsoleLines = 3;
  static constexpr uint32_t kLoadFailureConsoleEvery = 125 * 60;
  static constexpr double kFlightModelStep_s = 0.008;
  // The registry name under which the bridge stands while it exists.
  static constexpr const char* kInstanceKey = "FDE System instance";

  explicit CFDESystem(CProp* registry);
  ~CFDESystem() override;
  void Update() override;

  uint8_t EnsureModelLoaded();
  bool LoadModel();
  void Reload();
  // x: the host's ground elevation under the aircraft, metres.
  void SetGroundElevation(double x);

  static double CelsiusToRankine(double celsius) { return celsius * 1.8 + 491.67; }
  // Moves the attitude quaternion and the location (and the body velocity
  // when asked) along their current rates by dt seconds; negative: back.
  static void ShiftPropagation(flightdynamics::FGPropagate& propagate, double dt_s, bool with_velocity);
  // The magnetic variation's date key: year + 12 x month + 30 x day (GMT).
  static int32_t MagVarDateKey(const StatesSystemData& states);
  // The variation [rad, east positive] at a place on the GMT date, in the
  // navigation database's year when its version names one.
  static double ComputeMagVar(double latitude_rad, double longitude_rad, double altitude_m,
                              const StatesSystemData& states, uint16_t navdb_version);

  // The published values (getters of the read-only "KVZ/..." properties).
  double FdeWingLiftFactorLeft() const { return wingLiftFactorLeft; }
  double FdeWingLiftFactorRight() const { return wingLiftFactorRight; }
  double FdeWingLiftAdditionLeft() const { return wingLiftAdditionLeft; }
  double FdeWingLiftAdditionRight() const { return wingLiftAdditionRight; }
  double FdeWingDragFactorLeft() const { return wingDragFactorLeft; }
  double FdeWingDragFactorRight() const { return wingDragFactorRight; }
  double FdeEngineYawMomentCorrection() const;
  double FdeExternalForce() const { return externalForce; }

  flightdynamics::FGFDMExec* FlightModel() const { return exec_; }
  double GroundElevation_m() const { return groundElevation_m; }
  // The structural Z location (inches) of contact units 1, 2, 9 and 10 at load.
  double ContactZ(int i) const { return contactZ[i]; }
  void RequestReload() { reloadRequest = 1; }

  // Held while the pass integrates, places or shifts the model and copies its
  // state out, and by the host connector's visual-state prediction, which
  // moves the same state on the host's thread.
  std::mutex& StepLock() { return step_lock_; }
  // The model time the normal steps ran since the host's last frame [s]:
  // returned and started again by the connector's prediction, under the
  // step lock.
  double TakeTimeSinceFrame_s() { return std::exchange(timeSinceFrame_s, 0.0); }
  // The source of the buffet and turbulence noise and of the standstill
  // airspeed; the module's generator unless a test gives its own.
  void SetRandom(Random15& random) { random_ = &random; }

 private:
  void TieProperties();
  void UntieProperties();
  void DestroyFlightModel();

  // The steps of a pass, in their order (the inputs, reposition and outputs
  // each have a source file of their own).
  void ApplyInputs();            // controls, gear, engines, fuel, wing, eyepoint, wind
  void RepositionOrStep();       // the reposition test, then a reposition or a normal step
  void CountAirborneTime();
  void FollowHolds();            // hold requests and shared-cockpit following
  void WriteStateOutputs();
  void WriteEngineAndAirOutputs();  // engine, air data, environment, magnetic variation
  void FinishPass();             // transport delay, confirmation, sun, pushback, shared-cockpit output

  void ApplyControls();
  void ApplyGear();
  void ApplyQuickStart();
  void ApplyEngines();
  void TransferFuel();
  void ApplyWingCorrections();
  void ApplyWindAndTurbulence();
  bool IsSharedCockpitSlave() const;
  void TriggerReposition();
  void PlaceAtHost();
  void RestOnGear();  // a ground start: the model still on its struts
  void NormalStep();
  void FollowSharedCockpitMaster();
  void ApplyLateInputs();  // empty weight, temperature, sea-level pressure
  void MeasureTransportDelay();
  void ApplyPushback();
  void WriteSharedCockpitOutput();
  void WriteEngineOutputs();
  void WriteAirDataOutputs();
  void UpdateMagVar();
  void UpdateSun();

  // The model's first two engines and their propellers (null where the model
  // has no such engine or thruster), cast once for each airframe the
  // executive loads instead of on every pass.
  struct EngineParts {
    flightdynamics::FG2StageTurboprop* engine = nullptr;
    flightdynamics::FGPropeller* prop = nullptr;
  };
  const EngineParts& Engine(int e);

  double groundElevation_m = 0.0;  // read by the ground callback through a pointer
  // Set while the model waits at the default start for the host's first
  // packet: it is placed there parked, never airborne.
  bool awaitingHostPosition = false;
  double magVarLatitude = 0.0;
  double magVarLongitude = 0.0;
  double magVarAltitude_ft = 0.0;
  int32_t magVarDateKey = 0;
  CFDEGroundCallback* groundCallback = nullptr;  // owned by the executive

  StatesSystemData* StatesData_;
  FADECSystemData* FADEC_;
  ElectricalSystemData* electricsData_;
  PCUSystemData* PCU_;
  FlightControlsSystemData* FlightControls_;
  InstructorSystemData* Instructor_;
  FuelSystemData* Fuel_;
  AFCSSystemData* AFCS_;
  AntiiceSystemData* Antiice_;
  SharedCockpitSystemData* SharedCockpit_;
  NavDataSystemData* NavData_;

  double wingLiftFactorLeft = 1.0;
  double wingLiftFactorRight = 1.0;
  double wingLiftAdditionLeft = 0.0;
  double wingLiftAdditionRight = 0.0;
  double wingDragFactorLeft = 1.0;
  double wingDragFactorRight = 1.0;
  double externalForce = 0.0;  // pushback
  double propwashLiftGain = 2.0;
  flightdynamics::FGColumnVector3 savedBodyVelocity;
  double fullTorquePower = 450000.0;  // ft*lbf/s at 100 % torque
  uint8_t reloadRequest = 0;
  double lastWindDirection = 0.0;
  double lastWindSpeed = 0.0;
  int32_t transportDelayPasses = 0;
  double timeSinceFrame_s = 0.0;  // for the visual-state prediction, not the measured delay
  uint16_t sunCounter = 0;
  double lastHostOAT = 0.0;
  // Set once the late inputs of a pass that a host packet placed have given
  // the atmosphere the host's temperature; until then the parked default
  // start's standard-day temperature is not handed out.
  bool isAtmosphereSetByHost = false;
  double buffetLeft = 0.0;
  double buffetRight = 0.0;
  double sunHeading = 0.0;
  double windNorth_fps = 0.0;
  double windEast_fps = 0.0;
  double windDown_fps = 0.0;
  double turbulenceFilter[4] = {};
  double contactZ[4] = {};  // inches

  flightdynamics::FGFDMExec* exec_ = nullptr;  // owned; its handle stands in the block
  EngineParts engine_parts_[2];
  bool engine_parts_known_ = false;  // for the executive's airframe of the generation below
  uint64_t engine_parts_generation_ = 0;
  uint32_t load_failures_ = 0;
  Random15* random_ = nullptr;
  std::mutex step_lock_;
};
