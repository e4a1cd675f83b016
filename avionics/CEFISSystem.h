#pragma once
#include <cstdint>

#include "blocks/EFISSystemData.h"
#include "framework/BlockSystem.h"
#include "framework/Random.h"

struct ElectricalSystemData;
struct StatesSystemData;
struct FADECSystemData;
struct AirdataSystemData;
struct FuelSystemData;
struct NavSystemData;
struct EGPWSSystemData;
struct AFCSSystemData;
struct TCASSystemData;
struct AudioSystemData;
struct FMCSystemData;
struct AirSystemData;
struct PSEUSystemData;
struct AHRSSystemData;

// The logic behind the glass cockpit's controls: heading, course, minimums,
// speed and altitude bugs, the altitude alert, the terrain picture hand-over
// into the MFD overlays, and (every fourth pass) the power, brightness,
// self-test and formats of every display with the EFIS control panels and
// the display select panel. The radio control units run in its pass too.
class CEFISSystem : public BlockSystem<EFISSystemData, GetEFISSystemData, ReleaseEFISSystemData> {
 public:
  explicit CEFISSystem(CProp* registry, Random15& random = ModuleRandom());
  void Update() override;

  void UpdateBugsAndSelectors();
  void UpdateAltitudeAlert();
  void UpdateOverlayFlags();
  // The radio control unit of one side.
  void UpdateArcdu(int side);

  void UpdatePanels();
  void UpdateDisplayPower();
  void UpdateDisplayFormats();
  void UpdateArcduScreenTest(EFISDisplayDataType& screen);
  void UpdateStbyTest();
  void UpdateControlPanel1();
  void UpdateControlPanel2();
  void UpdateDisplaySelectPanel();
  void UpdateStbyBrightness();

 private:
  // Per pilot side of the bug panels.
  struct BugSide {
    int32_t last_course_sent = -1;  // matches no course: the first course is sent
    uint8_t selector_pressed_before = 0;
    uint8_t selector_press_passes = 0;
  };
  struct PanelSide {
    uint16_t wxterr_hold = 0;
    uint16_t format_hold = 0;
    uint8_t last_range_selector = 0;
  };

  void SendCourse(int side, int32_t course);
  void UpdateSpeedBugs(int side, bool& activity);
  void UpdateSelector(int side, bool& activity);
  void UpdateMinimumsSwitch(int side);
  void UpdateControlPanel(int side);
  template <class Record>
  void UpdateDisplayTest(Record& display);
  double AdcIas(int side) const;

  ElectricalSystemData* electricsData_;
  const StatesSystemData* StatesData_;
  const FADECSystemData* FADEC_;
  const AirdataSystemData* airData_;
  const FuelSystemData* Fuel_;
  NavSystemData* Nav_;  // the course selector writes selected_course
  EGPWSSystemData* EGPWS_;  // the overlay hand-over clears pictureReady
  AFCSSystemData* AFCS_;  // selected altitude and pitch wheel inputs
  const TCASSystemData* TCAS_;
  const AudioSystemData* Audio_;
  const FMCSystemData* FMC_;
  const AirSystemData* Air_;
  const PSEUSystemData* PSEU_;
  const AHRSSystemData* AHRS_;
  Random15& random_;

  BugSide bug_sides_[2];
  uint8_t speed_bug_latches_[3] = {0, 0, 0};  // V1, VR, V2 passed since the last stop
  uint8_t previous_alert_status_ = 0;
  int32_t last_alert_altitude_ = 0;
  uint32_t alert_stable_runs_ = 0;
  uint16_t pass_counter_ = 0;

  PanelSide panel_sides_[2];
  // A start matching no position, so the first powered run applies both
  // page selectors.
  uint8_t last_mfd_page_selector_[2] = {255, 255};
  int16_t selected_systems_page_ = 0;
  int16_t last_applied_page_ = -1;
  uint8_t systems_button_hold_[4] = {0, 0, 0, 0};
  uint8_t allsys_hold_ = 0;
  uint8_t last_allsys_state_ = 255;
  uint8_t ed_reversion_runs_ = 0;
  uint32_t stby_test_ticks_ = 0;
};
