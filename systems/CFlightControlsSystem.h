#pragma once
#include <functional>

#include "blocks/FlightControlsSystemData.h"
#include "framework/BlockSystem.h"
#include "framework/Random.h"
#include "systems/FlightControlsSteps.h"

struct StatesSystemData;
struct ElectricalSystemData;
struct FADECSystemData;
struct FDESystemData;
struct AFCSSystemData;
struct HydraulicalSystemData;
struct AirdataSystemData;
struct PSEUSystemData;
struct AirSystemData;
struct StallSystemData;
struct NavSystemData;
struct AntiiceSystemData;
struct SoundSystemData;
struct SharedCockpitSystemData;

// Event-log hook of the flight-control unit's monitor; records nothing.
void NullLog(CProp* registry, const char* message);
using FlightControlsEventLog = std::function<void(CProp* registry, const char* message)>;

// Turns the pilots' controls into surface, trim, brake and steering commands
// for the flight model, with the hydraulic actuators' authority and demand.
class CFlightControlsSystem
    : public BlockSystem<FlightControlsSystemData, GetFlightControlsSystemData, ReleaseFlightControlsSystemData> {
 public:
  explicit CFlightControlsSystem(CProp* registry, Random15& random = ModuleRandom());
  void Update() override;
  // Where the monitor's event texts go; NullLog unless replaced.
  void SetEventLog(FlightControlsEventLog log) { event_log_ = std::move(log); }

 private:
  FlightControlsInputs GatherInputs() const;
  FlightControlsSharedCockpit GatherSharedCockpit() const;
  void WriteForeignOutputs(const FlightControlsSharedCockpit& sc, const FlightControlsForeignWrites& w);

  void ReadElevatorInputs();
  void ReadAileronInputs();
  void ReadRudderInputs();
  void UpdateBrakes();
  void UpdateNoseSteering();
  void UpdateSpoilers();
  void UpdateFlaps();
  void UpdateLandingGear();
  void UpdateGearWarning();
  void UpdateFCECU();
  void SmoothSurfaceCommand();
  void UpdateLightTest();
  void UpdateCommandFilters();

  // Fetched in this order after the own block.
  const StatesSystemData* StatesData_;
  ElectricalSystemData* electricsData_;  // breaker loads
  const FADECSystemData* FADEC_;
  const FDESystemData* fdeData_;
  AFCSSystemData* AFCS_;  // consumes the pitch-trim increment, requests disengage
  HydraulicalSystemData* Hydraulical_;  // actuator fluid demand
  const AirdataSystemData* airData_;
  const PSEUSystemData* PSEU_;
  const AirSystemData* Air_;
  const StallSystemData* Stall_;
  const NavSystemData* Nav_;
  const AntiiceSystemData* Antiice_;
  SoundSystemData* Sound_;  // the flight/taxi switch's click
  SharedCockpitSystemData* SharedCockpit_;  // this seat's control values

  FlightControlsState state_;
  FlightControlsInputs inputs_;
  FlightControlsSharedCockpit sc_;
  FlightControlsForeignWrites writes_;
  FlightControlsEvents events_;
  FlightControlsEventLog event_log_ = NullLog;
};
