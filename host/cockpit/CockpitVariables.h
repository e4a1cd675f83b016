#pragma once
#include <cstdint>

#include "host/gauges/layer/PanelLighting.h"  // PanelBrightnessLevel, set by the lights-brightness switch

// Host named variables of the 3-D cockpit: the module keeps the host's
// switch, knob and needle variables in step with the system data blocks.
// Everything here runs on the host's thread, from the main gauge's callback.

// Connect-to-window, in this order: register every name of a group once.
void RegisterMainPanelVars();
void RegisterGlareshieldOverheadVars();
void RegisterPedestalVars();
void RegisterHudVars();

// Post-install and every pre-update with a new host packet, in this order.
void SyncMainPanelVars();
void SyncGlareshieldOverheadVars();
void SyncPedestalVars();
void SyncHudVars();

// Pre-kill: clears the four registered flags, so that the next
// connect-to-window registers the names again.
void ReleaseCockpitVars();

// Values the virtual-cockpit click handlers keep for these groups (host
// thread only, module-wide, survive pre-kill and registration).

// Knob rotation counters, +-5 per click step: captain speed bugs, first-officer
// speed bugs, captain QNH, first-officer QNH, captain MDA/DH, first-officer MDA/DH.
enum MainPanelKnob { kCptSpeedBugKnob, kFoSpeedBugKnob, kCptQnhKnob, kFoQnhKnob, kCptDhKnob, kFoDhKnob };
extern uint16_t MainPanelKnobCounters[6];
// Where they start at load and after a loaded situation: near the middle of
// the 16-bit range, each knob at its own angle.
inline constexpr uint16_t kMainPanelKnobInitialCounts[6] = {32767, 32769, 32759, 32779, 32753, 32742};

extern uint8_t PitchTrimWheelCounter;  // +-1 per wheel step; wraps as a byte
// The pitch wheel's count at load and after a loaded situation.
inline constexpr uint8_t kPitchTrimWheelInitialCount = 50;
// Held or latched GPWS push buttons of the glareshield.
enum GpwsButton { kGpwsTest1, kGpwsTest2, kGpwsGsCancel1, kGpwsGsCancel2 };
extern uint8_t GpwsButtonHoldFlags[4];
extern uint8_t ApuStarterButtonState;
extern uint8_t EngineStartButtonHold;
extern uint8_t CautionLightBrightnessSwitch;  // 0, 1, 2

extern uint8_t AileronTrimSwitchState;    // 0 off, 1 one way, 2 the other
extern uint8_t RudderTrimKnobState;       // 0 neutral, 1/2 one way slow/fast, 3/4 the other
extern uint16_t RudderTrimKnobReleased;   // 0 on a press, 1 on a release
// Rating-mode push buttons for modes 1, 7, 5, 6: 10 while pressed.
extern uint8_t RatingButtonHeld[4];
// Tune knob rotation counters of the standby radio and the two radio units.
enum PedestalKnob { kStbyHighKnob, kStbyLowKnob, kRadio1LowKnob, kRadio1HighKnob, kRadio2LowKnob, kRadio2HighKnob };
extern uint16_t PedestalKnobCounters[6];
