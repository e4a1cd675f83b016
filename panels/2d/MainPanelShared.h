#pragma once
// What the captain's and the first officer's main panels share: the four
// glareshield knob-cap angles and the pitch-wheel counter (both panels show
// the same glareshield, so turning a knob on either turns its picture on
// both), and the pieces of behaviour both panels have: the gear-handle
// transit countdown, the standby pressure knob, the second hand, the
// record building on the element layer and the click handlers' classes
// these panels add to those of PanelControls. Host thread only.
#include <cstdint>
#include <array>
#include <initializer_list>
#include <span>

#include "panels/2d/PanelControls.h"
#include "panels/2d/PanelFrame.h"

struct EFISSystemData;
namespace gauge {
struct GaugeHeader;
}  // namespace gauge

// The captain's course and heading knobs, then the first officer's.
enum CourseHeadingKnob : int { kKnobCourseLeft = 0, kKnobHeadingLeft = 1, kKnobCourseRight = 2, kKnobHeadingRight = 3 };
struct MainPanelKnobs {
  float angle_rad[4] = {0.12f, 0.86f, 1.7f, 3.1f};
  // Wraps as a 16-bit word, so its value modulo 4 stays 0 to 3.
  uint16_t pitch_wheel = 0;
};
MainPanelKnobs& SharedMainPanelKnobs();
void ResetMainPanelKnobs();

// The gear handle takes 20 updates to travel: a new position restarts the
// countdown; the flag is 1 while it runs.
struct GearTransit {
  uint16_t countdown = 0;
  uint8_t previous = 0;
  uint8_t Step(uint8_t position);
};
inline constexpr uint16_t kGearTransitUpdates = 20;

// The standby pressure knob, hPa. A stored value that is not a number counts
// as standard pressure; the result is always within the knob's range.
inline constexpr float kStandbyQnhLow = 740.0f, kStandbyQnhHigh = 1100.0f, kStandardPressure = 1013.25f;
float StandbyQnhStep(float stored, uint32_t flags);

// The second hand: 12 o'clock at pi / 2, 6 degrees a second clockwise.
float SecondHandAngle(uint8_t seconds);

// The anti-skid switch's momentary top position.
uint8_t AntiSkidValue(uint8_t value, uint32_t flags);

// Held push of any value: value on the left press, 0 on every other event.
void HeldValueControl(uint8_t& byte, uint32_t flags, uint8_t value, PanelClick click);
// A counting knob of steps of `step`.
void CountingKnobByControl(int8_t& delta, uint32_t flags, int8_t step, PanelClick click);
// A glareshield knob: the accelerated step into its delta byte; its cap, if
// it has one, turns 5 degrees the other way round from the step's sign.
void GlareshieldKnobControl(int8_t& delta, uint32_t flags, int32_t k, int knob, PanelClick click);
// The pitch wheel, turning the opposite way, counting its frames.
void PitchWheelControl(int8_t& delta, uint32_t flags);

// The event masks of the main panels' areas.
inline constexpr uint32_t kMainKnobMask = gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_LEFTSINGLE |
                                          gauge::MOUSE_WHEEL_UP | gauge::MOUSE_WHEEL_DOWN | gauge::MOUSE_DOWN_REPEAT;
inline constexpr uint32_t kMainThreeWayMask = gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_LEFTSINGLE |
                                              gauge::MOUSE_RIGHTRELEASE | gauge::MOUSE_LEFTRELEASE |
                                              gauge::MOUSE_DOWN_REPEAT | gauge::MOUSE_LEAVE;
inline constexpr uint32_t kMainHeldMask = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE;
inline constexpr uint32_t kMainPressMask = gauge::MOUSE_LEFTSINGLE;
inline constexpr uint32_t kMainGuardMask = kPanelAnyPress;

// Building a main panel's records: the element-to-record map and the base.
class MainPanelBuilder {
 public:
  MainPanelBuilder(gauge::GaugeHeader* gauge, PanelFrameState& frame, std::span<int32_t> records)
      : gauge_(gauge), frame_(frame), records_(records) {}
  // The six light maps on elements 1 to 6 ("<prefix>_dome_mask_24.bmp" ...)
  // and the base picture on element 0 ("<prefix>_24.bmp").
  void LightMapsAndBase(const char* prefix);
  int32_t base() const { return base_; }
  int32_t record(int32_t n) const;
  // Element n cut from the base at its host place, with the light map, a
  // level and a day picture (-1: the base).
  int32_t Placed(int32_t n, const uint8_t* level = nullptr, int32_t day_record = -1);
  // The same without the panel's light map.
  int32_t PlacedUnlit(int32_t n);
  // A hidden picture other records use (a day picture).
  int32_t DayPicture(int32_t n, bool with_light_map = true);
  // Element n cut from another record at (x, y) of its bitmap.
  int32_t OnRecord(int32_t n, int32_t on, int32_t x, int32_t y, PanelElementSource s);
  int32_t Make(int32_t n, PanelElementSource s, bool is_source = false);
  PanelElementSource At(int32_t n, const uint8_t* level, int32_t day_record) const;
  gauge::GaugeHeader* gauge() const { return gauge_; }

 private:
  gauge::GaugeHeader* gauge_;
  PanelFrameState& frame_;
  std::span<int32_t> records_;
  int32_t base_ = -1;
};

// A byte of a block the records light by; a zero byte while the block is missing.
const uint8_t* PanelLevelByte(const uint8_t* byte);
// Record r's day picture (the level map).
void SetRecordDayPicture(PanelFrameState& frame, int32_t record, int32_t day_record);

// The clock pair's drawing, clock 0 or 1, with lighting colour zero and the
// plain-colour flag (the element layer lights the digits at night). Tests
// put their own in.
using MainPanelClockDraw = bool (*)(DisplaySurface& upper, DisplaySurface& lower, uint8_t clock);
extern MainPanelClockDraw MainPanelClockDrawer;
void ResetMainPanelClockDrawer();
// Draws the pair and, when it drew, makes the host take up both windows.
bool DrawMainPanelClockPair(const PanelScreens& screens, int32_t upper_element, int32_t lower_element,
                            uint8_t clock, DisplaySurface& upper, DisplaySurface& lower);
// The main panels' screen areas' rule (left press).
void MainPanelScreenArea(uint32_t flags, int32_t window, uint8_t* side_byte, uint8_t side);

// A main panel's own state beyond the shared knobs (tests).
struct MainPanelState {
  uint8_t n3_guard;  // 0 closed
  uint8_t n3_level;  // the N3 lamp's level
  float second_hand_rad;
  uint16_t transit_countdown;
};
// What each main panel keeps of its own: the N3 guard, its lamp's level, the
// clock's second hand and the gear handle's transit.
struct MainPanelOwnState {
  uint8_t n3_guard = 0;
  uint8_t n3_level = 0;
  float second_hand_rad = 0;
  GearTransit transit;
  MainPanelState Now() const { return {n3_guard, n3_level, second_hand_rad, transit.countdown}; }
};

// The host's gear-up and gear-down key events the gear levers trigger.
inline constexpr uint32_t kGearUpKeyEvent = 66079;
inline constexpr uint32_t kGearDownKeyEvent = 66080;

// Shows element n for a nonzero value, when the detector sees a change.
void ShowOnChange(gauge::GaugeHeader* gauge, PanelChangeDetector& detector, uint8_t value, int32_t n);
// An autopilot mode button: its code on the left press; the click on every
// event, or only on press and release (button 5).
void ModeButtonControl(uint8_t code, uint32_t flags, bool is_press_release_only, PanelClick click);
// The flap-override selector, 0 to 2: the `up_flags` turn it up, every other
// event down; an out-of-range value stays.
void FlapOverrideControl(uint8_t& selector, uint32_t flags, uint32_t up_flags);
// The standby pressure knob (a float the EFIS block keeps unaligned).
void StandbyQnhControl(EFISSystemData& efis, uint32_t flags, PanelClick click);
// The barometric knob with its middle-press standard push.
void BaroKnobControl(int8_t& delta, uint8_t& std_push, uint32_t flags, PanelClick click);
// Lamps of a panel: each its byte (null: the block is missing) and element.
struct PanelLamp {
  const uint8_t* byte;
  int32_t n;
};
void ShowLamps(gauge::GaugeHeader* gauge, PanelChangeDetector& detector, std::initializer_list<PanelLamp> lamps);
// The main-panel light map from the electrical block's dome and storm lights.
void SetMainPanelLightMap(PanelFrameState& frame);

// Update steps both main panels have with the same elements: the gear-warning
// switch (13, 14 and the day picture of 12 from 9, 10 or 11) and the nine
// gear lamps (15 to 23).
void UpdateGearWarningAndLamps(gauge::GaugeHeader* gauge, PanelChangeDetector& detector, PanelFrameState& frame,
                               std::span<const int32_t> records);
// The N3 lamp's level and day picture by the guard: full level against the
// open guard's picture, five sixths against the base.
void UpdateN3Lamp(PanelChangeDetector& detector, PanelFrameState& frame, uint8_t guard, uint8_t& level,
                  int32_t lamp_record, int32_t open_guard_record, int32_t base_record);
// The autopilot lamps: engaged bit 0, yaw damper bit 0, left HSI, engaged
// bit 1, yaw damper bit 1, right HSI.
void UpdateAutopilotLamps(gauge::GaugeHeader* gauge, PanelChangeDetector& detector, const std::array<int32_t, 6>& n);
// A part of the clock group: lit by the glareshield flood map as well; the
// second hand rotates about its centre.
int32_t BuildClockPart(MainPanelBuilder& b, int32_t n, const int32_t* flood_map, const uint8_t* level,
                       const float* rotation, bool is_own_bitmap);
