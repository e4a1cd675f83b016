#pragma once
// The behaviour classes of the two-dimensional panels' click handlers. A
// handler looks at the mouse flags it receives (the pointer position only on
// the lever quadrant, breaker and alternate-gear panels), changes one or a
// few fields (a system block's input byte, a panel byte, a float angle),
// posts its click sound on every call that reaches it unless its panel says
// otherwise, and returns 0. Host thread only; the block bytes are read by
// their owning systems on their next pass, without locks.
#include <cstdint>

#include "panels/vc/ClickHandlers.h"

// The rows of ClickSoundPositions the panels' controls sound at.
enum class ClickSoundPlace : int {
  kCaptainMainPanel = 17,
  kFirstOfficerMainPanel = 19,
  kCentreMainPanel = 18,
  kGlareshieldLeft = 14,
  kGlareshieldCentre = 15,
  kGlareshieldRight = 16,
  kOverheadLeftUpper = 2,
  kOverheadLeftLower = 3,
  kOverheadRightUpper = 4,
  kOverheadRightLower = 5,
  kCentreConsoleForward = 10,
  kCentreConsoleAft = 12,
  kFirstOfficerSide = 7,
};

// A control's click: its sound id (0: the control has none) and place.
struct PanelClick {
  uint16_t sound_id = 0;
  ClickSoundPlace place = ClickSoundPlace::kCentreMainPanel;
};
// Posts the click when the control has a sound (and the sound block exists).
void PostPanelClick(PanelClick click);

// The pure rules, for handlers and tests alike.
inline uint8_t ToggledValue(uint8_t value) { return value ? 0 : 1; }
// Spring-loaded three-way: left press 1, right press 2, anything else 0.
uint8_t ThreeWayValue(uint32_t flags);
// Stepped selector: left press or wheel down one step down, right press or
// wheel up one step up, held to [low, high], no wrap.
uint8_t SteppedSelectorValue(uint8_t value, uint32_t flags, uint8_t low, uint8_t high);
// Counting knob: -1 for left press or wheel down, +1 for right press or
// wheel up, tested independently (both: 0, neither: 0).
int8_t CountingKnobStep(uint32_t flags);
// Accelerated knob: left press or wheel down turns one way (-k), every other
// event that reaches it the other (+k); AccelerateKnobStep gives the full k
// only after a quick previous step of any knob. Its picture, when it has one
// (angle not null), turns 5 degrees the same way, kept in 0..2 pi.
int32_t AcceleratedKnobStep(uint32_t flags, int32_t k, float* angle);
inline constexpr float kKnobPictureStep_rad = 0.0872664626f;
float WrapKnobAngle(float angle_rad);

// The classes as handlers use them: each writes its byte (atomically, as the
// owning system reads it on another thread) and posts the click.
// Toggle: every event that reaches it inverts the byte between 0 and 1.
void ToggleControl(uint8_t& byte, uint32_t flags, PanelClick click);
// Push: the left press writes pressed_value (1 or 255), which the owning
// system clears; other events leave the byte alone.
void PushControl(uint8_t& byte, uint32_t flags, uint8_t pressed_value, PanelClick click);
// Held push: 1 on the left press, 0 on every other event (release, leave).
void HeldPushControl(uint8_t& byte, uint32_t flags, PanelClick click);
void ThreeWayControl(uint8_t& byte, uint32_t flags, PanelClick click);
void SteppedSelectorControl(uint8_t& byte, uint32_t flags, uint8_t low, uint8_t high, PanelClick click);
// Counting knob: adds the step to the signed delta byte the owner consumes.
void CountingKnobControl(int8_t& delta, uint32_t flags, PanelClick click);
// Accelerated knob: stores the step into the delta byte.
void AcceleratedKnobControl(int8_t& delta, uint32_t flags, int32_t k, float* angle, PanelClick click);
// Guarded switch: the right press toggles the guard; the left press changes
// the switch only while the guard is open, and closes the guard.
void GuardedSwitchControl(uint8_t& guard, uint8_t& switch_byte, uint32_t flags, PanelClick click);
// Screen area: a press (left or right) asks for the screen's popup window,
// giving the PFD and MFD popups their side first (side null: no side byte).
void ScreenAreaControl(uint32_t flags, int32_t window, uint8_t* side_byte, uint8_t side);
// Host control: triggers a host key event.
void HostControl(uint32_t event_id, int32_t parameter, PanelClick click);
