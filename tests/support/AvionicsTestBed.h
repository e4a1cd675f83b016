#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "framework/CProp.h"

struct ElectricalSystemData;
struct electricsCBType;
struct PSEUSystemData;
struct FDESystemData;
struct FDESystemPositionType;
struct FDEFlightInstrumentsData;
struct FDEEnvironmentalData;
struct FlightControlsSystemData;
struct InstructorSystemData;
struct AntiiceSystemData;
struct EFISSystemData;
struct SharedCockpitSystemData;
struct AirdataSystemData;
struct AHRSSystemData;
struct HydraulicalSystemData;
struct FADECSystemData;
struct PCUSystemData;
struct EGPWSSystemData;
struct StallSystemData;
struct FuelSystemData;
struct OilSystemData;
struct FDRSystemData;
struct FireSystemData;
struct CabinSystemData;
struct AirSystemData;
struct StatesSystemData;

// A registry with every block the avionics systems fetch, as their builders
// leave them (no other system runs), and setters for what the tests feed in
// place of the electrical system, the PSEU and the flight-dynamics bridge.
class AvionicsBlocks {
 public:
  AvionicsBlocks();
  virtual ~AvionicsBlocks();
  AvionicsBlocks(const AvionicsBlocks&) = delete;
  AvionicsBlocks& operator=(const AvionicsBlocks&) = delete;

  // A breaker cell by its row's descriptor name ("electricsData_->CBs.Avionics[7]")
  // and its 0-based index in the row; an unknown row or cell fails the test.
  electricsCBType& Breaker(const char* row_name, int cell);
  void SetBreakerPowered(const char* row_name, int cell, bool is_powered);
  uint8_t BreakerLoad(const char* row_name, int cell);
  void SetAdvisoryLights(uint8_t brightness, uint8_t test);
  // Weight on wheels from a powered PSEU.
  void SetOnGround(bool is_on_ground);
  FDESystemPositionType& Position();
  FDEFlightInstrumentsData& Instruments();
  FDEEnvironmentalData& Environment();

  CProp registry;
  ElectricalSystemData* electrics;
  PSEUSystemData* pseu;
  FDESystemData* fde;
  FlightControlsSystemData* flight_controls;
  InstructorSystemData* instructor;
  AntiiceSystemData* antiice;
  EFISSystemData* efis;
  SharedCockpitSystemData* shared_cockpit;
  AirdataSystemData* air_data;
  AHRSSystemData* ahrs;
  // Read by the caution lights, the clocks and the recorder panel.
  HydraulicalSystemData* hydraulics;
  FADECSystemData* fadec;
  PCUSystemData* pcu;
  EGPWSSystemData* egpws;
  StallSystemData* stall;
  FuelSystemData* fuel;
  FDRSystemData* fdr;
  FireSystemData* fire;
  CabinSystemData* cabin;
  AirSystemData* air;
  StatesSystemData* states;
  OilSystemData* oil;  // the pitch valves' failures, for the PEC cautions
};

// The phase the module's schedule gives the class; fails the test when the
// class has no slot.
uint8_t SchedulePhase(const char* class_name);

// The blocks and one system, run pass by pass on the calling thread through
// CSystem::Run with the system's scheduled phase, so its rate divider and
// phase act as in the module.
template <class System>
class AvionicsTestBed : public AvionicsBlocks {
 public:
  explicit AvionicsTestBed(const char* class_name)
      : phase_(SchedulePhase(class_name)), system(std::make_unique<System>(&registry)) {}
  ~AvionicsTestBed() override { system.reset(); }  // before the blocks go

  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) system->Run(phase_);
  }

 private:
  uint8_t phase_;

 public:
  std::unique_ptr<System> system;
};
