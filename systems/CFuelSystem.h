#pragma once
#include <cstdint>

#include "blocks/FuelSystemData.h"
#include "framework/BlockSystem.h"

struct FADECSystemData;
struct FireSystemData;
struct ElectricalSystemData;
struct FDESystemData;

// The two wing tanks as the cockpit sees them: quantities from the flight
// model, the auxiliary pumps, the cross-feed transfer that the flight-dynamics
// bridge applies, and the fire shut-off valves. One pass every eighth tick.
class CFuelSystem : public BlockSystem<FuelSystemData, GetFuelSystemData, ReleaseFuelSystemData> {
 public:
  static constexpr double kKgPerLb = 0.453592;
  static constexpr double kTransferPerPassKg = 0.02;
  static constexpr double kImbalanceKg = 600.0;

  explicit CFuelSystem(CProp* registry);
  void Update() override;

 private:
  struct SideInputs {
    double fuel_lbs;
    double fuel_on;
    double Nh;
    bool is_pump_powered;       // the pump's own DC breaker
    bool is_phase_powered[3];   // its AC phase breakers A, B, C
    bool is_valve_powered;      // the shut-off valve's breaker
    bool is_valve_lamp_powered;
    bool is_handle_pulled;      // that engine's fire handle
    uint8_t pump_button;
  };
  // What a pass takes from other blocks and from the cockpit bytes of its own.
  struct Inputs {
    SideInputs side[2];
    bool is_transfer_powered;  // RightDC[4][3]: transfer control and the pumps' AC supervision
    uint8_t advcau_bright;
    bool is_lamp_test;
    double OAT_C;
    uint8_t transfer_switch;
    uint8_t panel_open_switch;
  };

  Inputs GatherInputs() const;
  void UpdateSide(int s, const Inputs& in);
  double TransferAmountKg(const Inputs& in) const;

  FADECSystemData* fadec_;
  FireSystemData* fire_;
  ElectricalSystemData* electrics_;
  FDESystemData* fde_;
};
