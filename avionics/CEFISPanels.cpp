// The display side of the EFIS: display power, brightness, power-on
// self-test and reversion, the two EFIS control panels and the display select
// panel. Runs every fourth EFIS pass.
#include <algorithm>
#include <atomic>

#include "avionics/CEFISSystem.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/TCASSystemData.h"

namespace {

// Test lengths are countdown steps, and each test spends them at its own pace: the display test
// two at a time on randomly chosen runs, the ARCDU test one per run, the standby test one per 32
// runs, so about 92 * 32 = 2944 runs. The dark, long press and hold limits count runs directly.
constexpr uint16_t kSelfTestSteps = 1088;
constexpr uint16_t kArcduTestSteps = 96;
constexpr uint16_t kStbyTestSteps = 92;
constexpr uint8_t kDarkRunsBeforeTest = 160;
constexpr uint16_t kLongPress = 48;
constexpr uint16_t kHoldRelease = 56;
constexpr uint8_t kSystemsPosition = 1;  // page selector position "systems"

// Self-test phases: the run (1088 less the countdown) each phase starts at,
// and the pattern it shows.
constexpr int kTestPhaseStarts[13] = {0, 24, 110, 704, 720, 736, 746, 752, 768, 778, 784, 789, 1056};
// Paired by index with the phase starts, so both tables must keep the same length and the starts
// must stay ascending for the search in UpdateDisplayTest.
constexpr uint8_t kTestPhasePatterns[13] = {2, 1, 12, 8, 0, 12, 0, 12, 0, 12, 0, 12, 4};

constexpr uint16_t kRanges[6] = {10, 20, 40, 80, 160, 240};

// The powered byte of a breaker cell, whose load the display draws.
uint8_t Draw(electricsCBType& cell) {
  // The load is written whether or not the cell is powered, so a caller has to call this for each
  // breaker on each run, even where one powered breaker would settle the answer.
  cell.load = 63;
  return cell.powered;
}

// Counts consecutive dark runs, saturating at 255 so the byte cannot wrap. From the 161st on, the
// countdown is reloaded each run, so a full test is waiting when the display lights. A shorter
// interruption leaves the countdown alone, and an unfinished test resumes where it stood.
template <class Record>
void CountDark(Record& display, uint16_t test_steps) {
  display.offCounter = display.blank ? static_cast<uint8_t>(std::min(display.offCounter + 1, 255)) : 0;
  if (display.offCounter > kDarkRunsBeforeTest) display.selfTestCountdown = test_steps;
}

// A knob's brightness: its high byte, halved while the cooling is reduced.
uint8_t KnobBrightness(uint16_t knob, bool is_reduced) {
  // Halving can push a dim display under the blanking limit of 15: a knob at 0x1F00 gives 31 and
  // stays lit, but reduced it gives 15 and the display goes dark.
  const uint8_t b = static_cast<uint8_t>(knob >> 8);
  return is_reduced ? static_cast<uint8_t>(b / 2) : b;
}

// The page a page selector position shows: engine, systems, navigation, PFD.
bool PageForSelector(uint8_t position, uint8_t& page) {
  // Positions 0 to 3 map to pages 4, 0, 6 and 5. For a higher position the caller's page is left
  // untouched.
  constexpr uint8_t kPages[4] = {4, 0, 6, 5};
  if (position > 3) return false;
  page = kPages[position];
  return true;
}

}  // namespace

// Power comes first because the formats depend on the blank flags it sets. The brightness and page
// values that these two steps read were left by the control and select panels on the previous run,
// so a knob or selector change reaches them one run later.
void CEFISSystem::UpdatePanels() {
  block_->EFCP_controls2.powered = Draw(electricsData_->CBs.Avionics[5][3]);
  UpdateDisplayPower();
  UpdateDisplayFormats();
  UpdateControlPanel1();
  UpdateControlPanel2();
  UpdateDisplaySelectPanel();
  UpdateStbyBrightness();
}

void CEFISSystem::UpdateDisplayPower() {
  EFISSystemData& d = *block_;
  electricsCBsType& cb = electricsData_->CBs;
  d.PFD1_.powered = Draw(cb.Avionics[2][1]);
  d.MFD1_.powered = Draw(cb.Avionics[7][2]);
  // The bitwise OR is deliberate: a logical OR would skip the second Draw when the first breaker
  // is powered, and that breaker would then get no load.
  d.ED_.powered = static_cast<uint8_t>(Draw(cb.Avionics[11][2]) | Draw(cb.Avionics[5][2]));
  d.PFD2_.powered = Draw(cb.Avionics[5][1]);
  d.MFD2_.powered = Draw(cb.Avionics[6][2]);
  d.OHD_.powered = 1;
  d.CLD_.powered = static_cast<uint8_t>(Draw(cb.RightDC[4][12]) | Draw(cb.RightDC[4][13]));
  d.STBY_.powered = Draw(cb.LeftDC[1][8]);
  auto blank = [](auto& display) { display.blank = display.powered == 0 || display.brightness <= 15; };
  blank(d.PFD1_);
  blank(d.MFD1_);
  blank(d.ED_);
  blank(d.PFD2_);
  blank(d.MFD2_);
}

// Sets formatFlags to 0 when dark, 1 in normal use, or the pattern of the current test phase. The
// dark count must be updated before the early return, since dark runs are the ones it counts.
template <class Record>
void CEFISSystem::UpdateDisplayTest(Record& display) {
  CountDark(display, kSelfTestSteps);
  if (display.blank) {
    display.formatFlags = 0;
    return;
  }
  if (display.selfTestCountdown == 0) {
    display.formatFlags = 1;
    return;
  }
  // A countdown above the test's length (from the exchange) shows phase 0.
  const int run = kSelfTestSteps - display.selfTestCountdown;
  // Takes the last phase whose start has been reached. With 384 left, run is 1088 - 384 = 704,
  // which selects phase 3 and pattern 8.
  int phase = 0;
  for (int i = 0; i < 13; ++i)
    if (kTestPhaseStarts[i] <= run) phase = i;
  display.formatFlags = kTestPhasePatterns[phase];
  // The test advances only when the remainder is 9 to 15, so displays lit together drift apart and
  // finish at different times.
  if (random_.Next() % 16 > 8) {
    --display.selfTestCountdown;
    // The second step is guarded because an odd countdown would otherwise pass zero and wrap to a
    // huge unsigned value, restarting the test.
    if (display.selfTestCountdown != 0) --display.selfTestCountdown;
  }
}

void CEFISSystem::UpdateArcduScreenTest(EFISDisplayDataType& screen) {
  CountDark(screen, kArcduTestSteps);
  if (screen.blank) {
    screen.formatFlags = 0;
  } else if (screen.selfTestCountdown != 0) {
    screen.formatFlags = 32;
    --screen.selfTestCountdown;
  } else {
    screen.formatFlags = 1;
  }
}

void CEFISSystem::UpdateStbyTest() {
  EFISDisplayDataType& stby = block_->STBY_;
  CountDark(stby, kStbyTestSteps);
  // The tick counter moves only while a countdown is pending, and it is not reset between tests,
  // so the first step of a test can come in fewer than 32 runs. Unlike the other tests, this one
  // also counts down while the display is blank.
  if (stby.selfTestCountdown != 0 && ++stby_test_ticks_ % 32 == 0) --stby.selfTestCountdown;
}

void CEFISSystem::UpdateDisplayFormats() {
  EFISSystemData& d = *block_;
  UpdateDisplayTest(d.PFD1_);
  UpdateDisplayTest(d.MFD1_);
  UpdateDisplayTest(d.ED_);
  UpdateDisplayTest(d.MFD2_);
  UpdateDisplayTest(d.PFD2_);
  // The ARCDU blank flags must be set before their tests, which read them for both the dark count
  // and the flags.
  d.ARCDU1_.blank = d.ARCDUs[0].mode == 0;
  d.ARCDU2_.blank = d.ARCDUs[1].mode == 0;
  UpdateArcduScreenTest(d.ARCDU1_);
  UpdateArcduScreenTest(d.ARCDU2_);
  d.STBY_.blank = d.STBY_.powered == 0;
  UpdateStbyTest();

  // Reversion: a PFD shown on its side's MFD, the engine display on an MFD.
  if ((d.PFD1_.formatFlags & 1) && d.MFD1_.powered && d.MFD1_.system_page == 5) d.PFD1_.formatFlags = 16;
  if ((d.PFD2_.formatFlags & 1) && d.MFD2_.powered && d.MFD2_.system_page == 5) d.PFD2_.formatFlags = 16;
  // Reversion has to follow the tests, which rewrite formatFlags on each run; the value 16
  // therefore lasts only while the page condition holds. A dark display has bit 0 clear and keeps
  // its 0. Either MFD can stand in for the engine display, whereas a PFD uses only its own side's.
  if ((d.ED_.formatFlags & 1) &&
      ((d.MFD1_.powered && d.MFD1_.system_page == 4) || (d.MFD2_.powered && d.MFD2_.system_page == 4)))
    d.ED_.formatFlags = 16;
}

void CEFISSystem::UpdateStbyBrightness() {
  // Brightness moves in steps of 8 while the button is held. Going up, 216 becomes 224 and stops;
  // going down, 48 becomes 40 and stops. The limits also keep the byte from wrapping.
  if (pass_counter_ % 32 != 0) return;
  EFISSystemData& d = *block_;
  uint8_t& brightness = d.STBY_.brightness;
  if (d.STBY_brightness_button == 1 && brightness < 223)
    brightness = static_cast<uint8_t>(brightness + 8);
  else if (d.STBY_brightness_button == 2 && brightness >= 48)
    brightness = static_cast<uint8_t>(brightness - 8);
}

void CEFISSystem::UpdateControlPanel1() { UpdateControlPanel(0); }
void CEFISSystem::UpdateControlPanel2() { UpdateControlPanel(1); }

// Side 0 is the left panel with PFD 1 and MFD 1, side 1 the right. Brightness and the PFD's
// navigation source are handled before the power check, so they still follow their inputs when the
// panel is dead.
void CEFISSystem::UpdateControlPanel(int side) {
  EFISSystemData& d = *block_;
  EFCPControlsType& panel = side == 0 ? d.EFCP_controls1 : d.EFCP_controls2;
  EFIS_PFD_DataType& pfd = side == 0 ? d.PFD1_ : d.PFD2_;
  EFIS_MFD_DataType& mfd = side == 0 ? d.MFD1_ : d.MFD2_;
  PanelSide& state = panel_sides_[side];

  panel.powered = Draw(side == 0 ? electricsData_->CBs.Avionics[2][3] : electricsData_->CBs.Avionics[5][3]);
  const bool reduced = Air_->logic.toEFISreducebrightness != 0;
  pfd.brightness = KnobBrightness(panel.PFD_brightness, reduced);
  mfd.brightness = KnobBrightness(panel.MFD_brightness, reduced);
  mfd.wxrBrightness = KnobBrightness(panel.WXTERR_Brightness, reduced);
  // Bugs 1 to 4 select sources 7, 1, 3 and 8. Index 0 only fills the table, as a bug outside 1 to
  // 4 keeps the previous source.
  constexpr uint8_t kNavSourceSlots[5] = {0, 7, 1, 3, 8};
  const int32_t bug = side == 0 ? d.bugs.NAVSource_L_bug : d.bugs.NAVSource_R_bug;
  if (bug >= 1 && bug <= 4) pfd.NAVSource = kNavSourceSlots[bug];

  // An unpowered panel freezes everything below.
  if (panel.powered == 0) return;

  const uint8_t position4 = side == 0 ? 9 : 0;
  const uint8_t kBrg1[5] = {0, 1, 2, 7, position4};
  const uint8_t kBrg2[5] = {0, 3, 4, 8, position4};
  if (panel.brg1_selector <= 4) pfd.brg1Source = mfd.brg1Source = kBrg1[panel.brg1_selector];
  if (panel.brg2_selector <= 4) pfd.brg2Source = mfd.brg2Source = kBrg2[panel.brg2_selector];

  // Only a movement of the selector sets the range, so a range forced below stays until the knob
  // is turned again. A position above 5 is remembered but changes nothing.
  if (panel.range_selector != state.last_range_selector) {
    if (panel.range_selector <= 5) mfd.range = kRanges[panel.range_selector];
    state.last_range_selector = panel.range_selector;
  }
  // Placed after the selector so the alert wins on each run. A knob movement during the alert is
  // already recorded as seen, so the range remains 40 afterwards until the next movement. Traffic
  // is considered only without a terrain alert.
  if (EGPWS_->EGPWS_terrain_alert != 0) {
    mfd.range = 40;
    mfd.wxrDisplay = 1;
    mfd.planMode = 0;
  } else if ((TCAS_->TCAS_advisory_state != 0 || TCAS_->TCAS_test_active != 0) && mfd.tcasDisplay &&
             mfd.system_page == 6) {
    mfd.range = 10;
    mfd.planMode = 0;
  }

  std::atomic_ref<uint8_t> wxterr(panel.button_WXTERR_pressed);
  std::atomic_ref<uint8_t> format(panel.button_FORMAT_pressed);
  // WX/TERR: a short press changes between terrain and weather, holding it
  // turns the picture off. A release clears the hold count.
  if (wxterr.load() != 0) {
    // Testing for equality makes the long press act once, on the 48th run, although the count goes
    // on rising. The release branch accepts counts 1 to 47 only, so a long press is not also taken
    // as a short one.
    if (++state.wxterr_hold == kLongPress) mfd.wxrDisplay = 0;
  } else {
    if (state.wxterr_hold > 0 && state.wxterr_hold < kLongPress) mfd.wxrDisplay = mfd.wxrDisplay == 1 ? 2 : 1;
    state.wxterr_hold = 0;
  }

  // Exchange reads and clears the button in one atomic step, so a press arriving between a read
  // and a separate clear cannot be lost. The mode cycles 0, 1, 2, 3, 0.
  if (std::atomic_ref<uint8_t>(panel.button_DATA_pressed).exchange(0) != 0)
    mfd.dataMode = mfd.dataMode >= 3 ? 0 : static_cast<uint8_t>(mfd.dataMode + 1);

  // FORMAT: held, the MFD changes between its FMS and NAV source; short, the
  // plan mode toggles, and leaving it resets range and data.
  if (format.load() != 0) {
    if (++state.format_hold == kLongPress) {
      const uint8_t fms = side == 0 ? 7 : 8, nav = side == 0 ? 1 : 3;
      // Any source other than this side's FMS slot goes to FMS first, so the toggle also recovers
      // from an unexpected value.
      mfd.NAVSource = mfd.NAVSource == fms ? nav : fms;
      mfd.planMode = 0;
    }
  } else {
    if (state.format_hold > 0 && state.format_hold < kLongPress) {
      mfd.planMode = mfd.planMode == 0 ? 1 : 0;
      if (mfd.planMode == 0) {
        mfd.range = 40;
        mfd.dataMode = 0;
      }
    }
    state.format_hold = 0;
  }

  if (std::atomic_ref<uint8_t>(panel.button_TCAS_pressed).exchange(0) != 0) mfd.tcasDisplay = !mfd.tcasDisplay;

  // On the 57th held run the panel releases the button itself. Zeroing the count with it means the
  // next run sees no finished press, and a button set again starts a new hold.
  if (state.wxterr_hold > kHoldRelease) {
    wxterr.store(0);
    state.wxterr_hold = 0;
  }
  if (state.format_hold > kHoldRelease) {
    format.store(0);
    state.format_hold = 0;
  }
}

void CEFISSystem::UpdateDisplaySelectPanel() {
  EFISSystemData& d = *block_;
  ESCPControlsType& escp = d.ESCP_controls;
  d.ESCP_powered = Draw(electricsData_->CBs.Avionics[2][2]);
  d.ED_.brightness = KnobBrightness(escp.ED_Brightness, Air_->logic.toEFISreducebrightness != 0);
  const bool powered = d.ESCP_powered != 0;
  EFIS_MFD_DataType* mfds[2] = {&d.MFD1_, &d.MFD2_};
  const uint8_t selectors[2] = {escp.MFD1_page_selector, escp.MFD2_page_selector};

  const double left = electricsData_->out.LeftEssentialBus.Voltage;
  const double right = electricsData_->out.RightEssentialBus.Voltage;
  // One live essential bus is enough. With neither above 20 V, pages, sources and button states
  // keep their last values.
  if (left > 20.0 || right > 20.0) {
    // Set back to the engine page on each run, so a systems page placed here further down lasts
    // only while it is still being requested.
    d.ED_.system_page = 4;

    // Page selectors: MFD 2's needs the panel powered, MFD 1's does not.
    for (int k : {1, 0}) {
      if (k == 1 && !powered) continue;
      // Acting on changes only lets pages set by buttons or reversion stand until the selector
      // moves. The power check comes before the position is recorded, so an MFD 2 selector moved
      // while the panel is dead takes effect when power returns.
      if (selectors[k] == last_mfd_page_selector_[k]) continue;
      uint8_t page = 0;
      if (PageForSelector(selectors[k], page)) {
        mfds[k]->system_page = page;
        if (selectors[k] == 2) mfds[k]->planMode = 0;
      }
      last_mfd_page_selector_[k] = selectors[k];
    }

    bool requested = false;
    if (powered) {
      // Each side starts on its own unit, 0 or 1. Selector 1 then puts all four displays on unit 0
      // and selector 2 on unit 1; any other position leaves them split.
      d.PFD1_.adcSource = d.MFD1_.adcSource = 0;
      d.PFD2_.adcSource = d.MFD2_.adcSource = 1;
      // A reversion takes each side's navigation display with its PFD, so
      // that both draw the same unit's data under the same source label.
      if (escp.EFIS_adc_source_selector >= 1 && escp.EFIS_adc_source_selector <= 2)
        d.PFD1_.adcSource = d.PFD2_.adcSource = d.MFD1_.adcSource = d.MFD2_.adcSource =
            static_cast<uint8_t>(escp.EFIS_adc_source_selector - 1);
      d.PFD1_.ahrsSource = d.MFD1_.ahrsSource = 0;
      d.PFD2_.ahrsSource = d.MFD2_.ahrsSource = 1;
      if (escp.EFIS_atthdg_source_selector >= 1 && escp.EFIS_atthdg_source_selector <= 2)
        d.PFD1_.ahrsSource = d.PFD2_.ahrsSource = d.MFD1_.ahrsSource = d.MFD2_.ahrsSource =
            static_cast<uint8_t>(escp.EFIS_atthdg_source_selector - 1);

      uint8_t* buttons[4] = {&escp.ELECSYS_button_pressed, &escp.ENGSYS_button_pressed,
                             &escp.FUELSYS_button_pressed, &escp.DOORSSYS_button_pressed};
      // The index is also the systems page number. With several buttons held, the highest page
      // wins because it is written last.
      for (int16_t page = 0; page < 4; ++page) {
        std::atomic_ref<uint8_t> button(*buttons[page]);
        uint8_t& hold = systems_button_hold_[page];
        if (button.load() == 0) {
          hold = 0;
          continue;
        }
        selected_systems_page_ = page;
        hold = static_cast<uint8_t>(std::min(hold + 1, 68));
        if (hold >= 2) requested = true;
        // Forgetting the applied page makes the comparison below differ, so pressing the button of
        // the page already selected still brings it back on an MFD that has since moved elsewhere.
        if (page == last_applied_page_) last_applied_page_ = -1;
        if (hold >= 64) button.store(0);
      }
    }

    // ALLSYS steps the systems pages of the MFDs at systems, or the selected
    // systems page when none of them shows.
    std::atomic_ref<uint8_t> allsys(escp.ALLSYS_button_pressed);
    // Read once into a local because the button may be cleared two lines down, while the edge test
    // and the request still need the value seen at the start of this run.
    const uint8_t allsys_state = allsys.load();
    allsys_hold_ = allsys_state ? static_cast<uint8_t>(std::min(allsys_hold_ + 1, 68)) : 0;
    if (allsys_hold_ >= 64) allsys.store(0);
    bool any_showing = false;
    for (int k = 0; k < 2; ++k) any_showing |= !mfds[k]->blank && selectors[k] == kSystemsPosition;
    if (allsys_state != 0 && allsys_state != last_allsys_state_) {
      // With an MFD showing, only the MFD pages step and the selected page is untouched, so the
      // apply step below does not undo the change. A page of 3 or more, including the engine page
      // 4, goes to 0.
      if (any_showing) {
        for (int k = 0; k < 2; ++k)
          if (selectors[k] == kSystemsPosition)
            mfds[k]->system_page = mfds[k]->system_page >= 3 ? 0 : static_cast<uint8_t>(mfds[k]->system_page + 1);
      } else {
        selected_systems_page_ = selected_systems_page_ >= 3 ? 0 : static_cast<int16_t>(selected_systems_page_ + 1);
      }
    }
    last_allsys_state_ = allsys_state;
    requested |= allsys_state != 0;

    if (powered) {
      if (selected_systems_page_ != last_applied_page_) {
        for (int k = 0; k < 2; ++k)
          if (selectors[k] == kSystemsPosition) mfds[k]->system_page = static_cast<uint8_t>(selected_systems_page_);
        last_applied_page_ = selected_systems_page_;
      }
      // With no lit MFD at systems, the engine display lends itself to the selected page for as
      // long as a request lasts.
      if (!any_showing && requested) {
        d.ED_.system_page = static_cast<uint8_t>(selected_systems_page_);
        last_applied_page_ = selected_systems_page_;
      }
    }
  }

  // Engine display reversion onto MFD 1, whatever the buses show.
  if (d.ED_.powered == 0 && d.MFD1_.powered != 0) {
    // The condition must hold for 32 consecutive runs, and any break restarts the count. Coming
    // after the button handling, the reversion overrides a systems page chosen on this run. Page 4
    // is not withdrawn when power returns; it stays until a selector or button changes it.
    if (ed_reversion_runs_ < 32) ++ed_reversion_runs_;
    const airdataDataOutputType& adc = airData_->ADC[0].outputs;
    if (ed_reversion_runs_ >= 32 && (d.MFD1_.system_page == 6 || selectors[0] == kSystemsPosition) &&
        (adc.IAS > 75.0 || adc.invalid != 0))
      d.MFD1_.system_page = 4;
  } else {
    ed_reversion_runs_ = 0;
  }
}
