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
struct atcTransponderType;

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
  // The radio control units: defaults of both, and one unit's pass.
  void ResetARCDUs();
  void UpdateARCDU(int side);
  void ARCDUMainPage(int side);
  void ARCDUPage2(int side);
  void ARCDUPage3(int side);
  void ARCDUPageCom(int side);
  void ARCDUPageAdf(int side);
  void ARCDUPageNav(int side);
  void ARCDUPage10(int side);

  // Knob editors: a value turned by outer and inner detents, wrapped into
  // its range. NAV in 10 kHz (108.00 to 117.95 MHz), ADF in 0.1 kHz (200.0
  // to 1299.5 kHz, whole kilohertz with the flag), transponder codes with
  // one octal digit per nibble.
  static uint16_t StepNavFrequency(uint16_t frequency, int outer, int inner);
  static uint16_t StepAdfFrequency(uint16_t frequency, int outer, int inner, bool whole_khz);
  static uint16_t StepCodeDigit(uint16_t code, int outer, int inner);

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
  TCASSystemData* TCAS_;  // the radio control units set the TCAS modes
  AudioSystemData* Audio_;  // COM frequencies and PA selectors from the radio control units
  FMCSystemData* FMC_;  // remote-tune requests taken, NAV toggles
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

  // Per side state of a radio control unit.
  struct ArcduSide {
    uint16_t knob_idle = 0;
    uint16_t indicator = 0;
    uint8_t adf_test[2] = {0, 0};
    uint16_t line_hold = 0;
    uint8_t held_key = 0;
    uint16_t ident = 0;
    uint8_t front_hold = 0;
    uint8_t last_front = 0;
  };
  // What one unit's pass works on: its key events and knob detents.
  struct ArcduPass {
    uint8_t front_key = 0;
    int8_t inner = 0;
    int8_t outer = 0;
  };
  enum class ArcduRadio : uint8_t { None, Com, Nav, Adf, Vhf3, Atc };
  // A line of a page: a radio (1 or 2 as index 0 or 1) or the ATC line.
  struct ArcduLine {
    ArcduRadio radio = ArcduRadio::None;
    int index = 0;
  };

  void SelectArcduLine(int side, ArcduLine line, bool keep_selected = false);
  void SwapArcduLine(int side, ArcduLine line);
  void EditArcduLine(int side, ArcduLine line);
  void ArcduLongPress(int side);
  static uint16_t ArcduStandby(const ARCDU_type& r, ArcduLine line);
  static void SetArcduStandby(ARCDU_type& r, ArcduLine line, uint16_t value);
  uint8_t* ArcduPresetChannel(ArcduLine line);
  uint16_t ArcduPreset(ArcduLine line, int n) const;
  void SetArcduPreset(ArcduLine line, int n, uint16_t value);
  bool DmeHold(ArcduLine line) const;
  uint16_t ArcduActive(ArcduLine line) const;
  void SetArcduActive(ArcduLine line, uint16_t value);
  void ToggleArcduPresetChannel(int side, ArcduLine line, bool load_first);
  void ToggleDmeHold(ArcduLine line);
  void UpdateArcduPresets(int side);
  void UpdateArcduIdent(int side);
  atcTransponderType* SelectedTransponder(int side);

  ArcduSide arcdu_sides_[2];
  ArcduPass arcdu_pass_;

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
