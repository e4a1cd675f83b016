#pragma once
#include <cstdint>

#include "blocks/PSEUSystemData.h"
#include "framework/BlockSystem.h"

struct ElectricalSystemData;
struct FDESystemData;
struct FlightControlsSystemData;
struct FADECSystemData;
struct NavSystemData;

// Proximity-switch electronics unit: the debounced weight-on-wheels signal
// from the flight model's gear contacts, and the take-off configuration
// warning. One pass every fourth tick (32 ms).
class CPSEUSystem : public BlockSystem<PSEUSystemData, GetPSEUSystemData, ReleasePSEUSystemData> {
 public:
  // Passes both main contacts must agree before the output follows them.
  static constexpr uint32_t kTouchdownPasses = 16;  // set after 17 passes on both mains
  static constexpr uint32_t kLiftOffPasses = 32;    // cleared after 33 passes off either

  explicit CPSEUSystem(CProp* registry);
  void Update() override;

 private:
  // What a pass takes from other blocks, copied once at its start.
  struct Inputs {
    bool is_wow_powered;      // LeftDC[6][5] or [6][6]
    bool is_warning_powered;  // LeftDC[10][5]
    uint8_t contact_left, contact_right, contact_nose;
    bool is_repositioning;
    double prop_trq[2];
    double PL_in_dgr[2];
    uint8_t CL_in_pos[2];
    uint8_t spoiler_ind[4];  // left inboard, left outboard, right inboard, right outboard
    uint8_t flap_dgr;
    float elevator_trim;
    uint8_t park_brake;
    bool is_test_switch_on;  // own control byte, written by the cockpit
  };

  Inputs GatherInputs() const;
  void UpdateWeightOnWheels(const Inputs& in);
  void ReadWowSensors(const Inputs& in);
  void DebounceWow(const Inputs& in);
  void UpdateTakeoffWarning(const Inputs& in);

  ElectricalSystemData* electrics_;
  FDESystemData* fde_;
  FlightControlsSystemData* flight_controls_;
  FADECSystemData* fadec_;
  NavSystemData* nav_;  // held, not read
  uint32_t wow_counter_ = 0;
};
