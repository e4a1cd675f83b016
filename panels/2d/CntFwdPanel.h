#pragma once
// The forward centre console: the two CDU keypads and screens, the standby
// VHF radio, both EFIS control panels and AHRS controllers, the aux fuel
// pumps and fuel transfer selector, the engine rating panel, the alternate
// feather and autofeather buttons, the voice recorder and the elevator and
// aileron disconnect handles. The gauge may be installed twice (instance 0
// without parameter text or with "p2", instance 1 for any other text); each
// instance has its own records, detector and screens, the control state
// below is the gauge's. Host thread only, except the screens' drawing.
#include <array>
#include <cstdint>

namespace gauge {
struct GaugeHeader;
struct MouseRect;
}  // namespace gauge

extern gauge::GaugeHeader CntFwdPanel_gauge;

// 1 when the parameter text is present and not "p2", else 0.
int CntFwdInstance(const char* parameters);

// The disconnect handles: position 0 stowed .. 3 fully pulled; motion
// 0 still, 1 pulling out, 2 pushing in.
struct CntFwdHandle {
  int16_t position = 0;
  uint32_t motion = 0;
};

struct CntFwdControlState {
  std::array<uint8_t, 2> aux_pump_latch{};
  uint8_t autofeather_latch = 0;
  std::array<uint8_t, 2> feather_latch{};
  std::array<uint8_t, 2> feather_guard{1, 1};  // 1: guard closed
  // Rating panel, in the order EFIS request, codes 5, 6, 1, 7, 4, 3.
  std::array<uint8_t, 7> rating_pressed{};
  uint32_t exchange_press_tick = 0;
  uint8_t exchange_pressed = 0;  // a left press of the exchange button not yet released
  CntFwdHandle elevator, aileron;
  uint32_t handle_step_tick = 0;
  // Twelve EFIS knobs (panel 1 bearing 1, bearing 2, range, PFD, MFD, WX/TERR,
  // then panel 2 the same) and the standby VHF control knob, radians.
  std::array<float, 13> knob_angle{};
};
CntFwdControlState& CntFwdControls();

// The knob picture angles, degrees, from their selector values.
float CntFwdBearing1Angle(uint8_t position);
float CntFwdBearing2Angle(uint8_t position);
float CntFwdRangeAngle(uint8_t position);
float CntFwdBrightnessAngle(uint16_t level);
float CntFwdVhfControlAngle(uint8_t position);

// One animation step of a handle when due (more than 39.6 ticks since the
// shared last step): true when it moved.
bool StepCntFwdHandle(CntFwdHandle& handle, uint32_t& last_step_tick, uint32_t now);

// The mouse table: row n is the panel's click area n (1 to 177).
gauge::MouseRect* CntFwdMouseTable();
inline constexpr int kCntFwdControlAreas = 49;  // rows 1 to 47, 174 and 175
inline constexpr int kCntFwdAreas = 177;

// An instance's screen surface (0 CDU 1, 1 CDU 2, 2 radio), for tests.
struct DisplaySurface;
DisplaySurface* CntFwdScreenSurface(int instance, int screen);

// Back to the load state (tests): control state, instances freed.
void ResetCntFwdPanel();
