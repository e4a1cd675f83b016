#pragma once
#include <cstdint>

#include "avionics/TCASGeometry.h"
#include "blocks/TCASSystemData.h"
#include "framework/BlockSystem.h"
#include "framework/Random.h"

struct StatesSystemData;
struct ElectricalSystemData;
struct FDESystemData;
struct AirdataSystemData;
struct NavSystemData;
struct AHRSSystemData;
struct PSEUSystemData;
struct FlightControlsSystemData;
struct FADECSystemData;
struct EFISSystemData;
struct PCUSystemData;

// The traffic alert and collision avoidance computer: a table of nearby
// aircraft fed one at a time by the host connector's mailbox, the mode logic,
// a once-a-second advisory cycle with resolution bands and aural messages,
// the display list of traffic symbols, and seven training encounters.
class CTCASSystem : public BlockSystem<TCASSystemData, GetTCASSystemData, ReleaseTCASSystemData> {
 public:
  // The pass counter starts at a random value so that the 16- and 128-pass
  // phases differ from run to run.
  explicit CTCASSystem(CProp* registry, Random15& random = ModuleRandom());
  void Update() override;

  void Reset();
  void Step();

  // The steps of one pass and of one advisory cycle.
  void RunAdvisoryCycle();
  void TakeTrafficSample();
  void UpdateModeAndInputs();
  void DropLostTraffic();
  void RunTrainingScenario();
  void EvaluateAdvisories();
  void UpdateAdvisoryCallout();
  void BuildTrafficDisplayList();
  void AddTrafficRecord(TCASTrafficRecord record);

  bool IsInTrafficRegion(const TCASTrafficRecord& record, double scale) const;
  double ComputeTimeToClosest(const TCASTrafficRecord& record, double trial_vs_fpm) const;
  double ComputeClosestApproach(const TCASTrafficRecord& record, double trial_vs_fpm) const;
  bool IsVerticalThreat(const TCASTrafficRecord& record) const;
  TCASTrafficRecord CreateScenarioIntruder(uint32_t id, double distance_offset_nm, double altitude_offset_ft,
                                           double vs_fpm, double gs_kt, double relative_heading_rad);

  uint16_t TcasPassCounter() const { return tcas_pass_counter_; }
  double TargetVerticalSpeed_fpm() const { return target_vs_fpm_; }
  double ScenarioTimer_s() const { return scenario_timer_s_; }

  // Inputs from other blocks, taken once per pass; a value that is not
  // finite leaves the previous one.
  void GatherInputs();

 private:
  // The bytes whose change starts a mode update and an advisory cycle at once.
  struct Selections {
    uint8_t abs_altitude, mode, scenario, altitude_window, advisory_state;
    bool operator==(const Selections&) const = default;
  };
  Selections CurrentSelections() const;
  int TrafficCount() const;

  // Fetched in this order after the own block; the states, air data and EFIS
  // blocks are fetched for the registration order only.
  StatesSystemData* StatesData_;
  ElectricalSystemData* electricsData_;  // the TCAS breaker's load
  const FDESystemData* fdeData_;
  const AirdataSystemData* airData_;
  const NavSystemData* Nav_;
  const AHRSSystemData* AHRS_;
  const PSEUSystemData* PSEU_;
  const FlightControlsSystemData* FlightControls_;
  const FADECSystemData* FADEC_;
  const EFISSystemData* EFISdata_;
  const PCUSystemData* PCU_;

  struct Inputs {
    TCASOwnAircraft own;
    double radio_alt_ft = 0.0;
    double radio_alt_prev_ft = 0.0;
    uint8_t transponder_mode[2] = {0, 0};
    uint8_t is_reposition = 0;
    uint8_t is_breaker_powered = 0;
    uint8_t is_on_ground = 0;
    uint8_t gear_handle = 0;
    uint8_t flaps_input = 0;
    uint8_t autofeather_arm_light = 0;
    double nh_pct[2] = {0.0, 0.0};
  };
  Inputs in_;

  // Advisory working values.
  int32_t green_lower_ = -1;
  int32_t green_upper_ = -1;
  double target_vs_fpm_ = 0.0;
  int32_t crossing_ = 0;
  uint8_t own_vs_in_red_ = 0;
  uint16_t ra_hold_ = 0;
  uint16_t ta_before_ra_ = 0;
  uint8_t saved_colors_[20] = {};
  uint8_t previous_cycle_state_ = 0;
  double saved_target_vs_fpm_ = 0.0;

  // Callout memory.
  uint8_t callout_previous_state_ = 0;
  uint8_t callout_previous_in_red_ = 0;
  int8_t callout_previous_sense_ = 0;

  // Training scenarios.
  double scenario_timer_s_ = 130.0;
  double frozen_climb_fpm_[3] = {0.0, 0.0, 0.0};
  double frozen_meeting_alt_ft_[3] = {0.0, 0.0, 0.0};

  uint16_t abs_altitude_timer_ = 0;
  uint8_t up_latch_ = 0;
  uint8_t down_latch_ = 0;
  uint16_t tcas_pass_counter_ = 0;
  Selections previous_selections_{};
};
