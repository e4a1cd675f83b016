#pragma once
// The aft centre console: both audio and radio control display units with
// their screens, volume knobs, mode knobs, microphone selectors, switches
// and passenger-address lamps; the EFIS control panel's selectors; the
// weather-radar mode knob; the aileron and rudder trim switches and their
// indicators. Installed up to twice (instance 0 without parameter text or
// with "p2", 1 for any other text), each instance with its own records,
// detector, screens and trim key stamps. Host thread, except the screens'
// drawing.
#include <array>
#include <cstdint>

namespace gauge {
struct GaugeHeader;
struct MouseRect;
}  // namespace gauge
struct DisplaySurface;

extern gauge::GaugeHeader CntAftPanel_gauge;

// The panel's own trim switch state (not the host cockpit's, which the host
// synchronisation repeats as key events itself).
struct CntAftTrimState {
  uint8_t AileronTrimSwitchState = 0;  // 0 off, 1 left (66276), 2 right (66277)
  // 0 off; 1 and 2 one way (66278), 3 and 4 the other (66279); the interval
  // by RudderTrimInterval.
  uint8_t RudderTrimSwitchState = 0;
  uint8_t RudderTrimSwitchReleased = 1;
};
CntAftTrimState& CntAftTrim();
// Ticks between rudder trim key events for a switch state.
inline int32_t RudderTrimInterval(uint8_t state) { return state == 1 || state == 3 ? 31 : 17; }

// Per instance: the trim key events' stamps.
struct CntAftStamps {
  uint32_t aileron = 0, rudder = 0, rudder_release = 0;
};
CntAftStamps& CntAftInstanceStamps(int instance);

// The volume knob caps' angles (radians) per unit, by register index.
std::array<std::array<float, 16>, 2>& ArcduKnobAngles();
// The EFIS control panel angles (MFD1, MFD2, attitude-heading, air data,
// engine display brightness) and the two trim indicators, radians.
std::array<float, 7>& CntAftAngles();

// The mouse table: row n is the panel's click area n (1 to 133).
gauge::MouseRect* CntAftMouseTable();
inline constexpr int kCntAftAreas = 133;

// An instance's screen surface (0 ARCDU 1, 1 ARCDU 2), for tests.
DisplaySurface* CntAftScreenSurface(int instance, int screen);

// Back to the load state (tests).
void ResetCntAftPanel();
