#pragma once
#include "blocks/ClocksSystemData.h"
#include "framework/BlockSystem.h"

struct ElectricalSystemData;
struct StatesSystemData;
struct PSEUSystemData;
struct FDESystemData;

// The two cockpit clocks: date, local time and UTC in the upper window, the
// elapsed flight time or the chronometer in the lower one, and the SET
// position that hands a new date and time to the host.
class CClocksSystem : public BlockSystem<ClocksSystemData, GetClocksSystemData, ReleaseClocksSystemData> {
 public:
  explicit CClocksSystem(CProp* registry);
  ~CClocksSystem() override;
  void Update() override;
  void SyncDateTime(int k);
  void UpdateDisplay(int k);
  void TickSeconds(int k);

  // A loaded situation restarts both clocks' second timing. It takes no bytes
  // of its own.
  static uint16_t LoadState(void* buffer, uint32_t capacity, CProp* registry);

 private:
  struct BlinkPhase {
    uint8_t on = 0;
    uint32_t last_toggle_pass = 0;
  };
  bool IsPowered(int k) const;
  static void Toggle(BlinkPhase& phase, uint32_t pass, uint32_t period);

  ElectricalSystemData* electricsData_;
  StatesSystemData* StatesData_;  // leaving SET writes the GMT record and the time-set request
  const PSEUSystemData* PSEU_;
  const FDESystemData* fdeData_;

  BlinkPhase phase_a_;  // toggles every 125 passes: the date window
  BlinkPhase phase_b_;  // toggles every 31 passes: the field being set
  uint8_t last_mode_state_[2] = {0, 0};
};
