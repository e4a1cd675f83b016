/*
 * Holds the knob counters and control states shared with the cockpit variable groups, such as the
 * trim states that the pedestal group reads, shows and resets.
 */
#include "host/cockpit/CockpitVariables.h"

uint16_t MainPanelKnobCounters[6] = {kMainPanelKnobInitialCounts[0], kMainPanelKnobInitialCounts[1],
                                     kMainPanelKnobInitialCounts[2], kMainPanelKnobInitialCounts[3],
                                     kMainPanelKnobInitialCounts[4], kMainPanelKnobInitialCounts[5]};
uint8_t PitchTrimWheelCounter = kPitchTrimWheelInitialCount;
uint8_t GpwsButtonHoldFlags[4] = {};
uint8_t ApuStarterButtonState = 0;
uint8_t EngineStartButtonHold = 0;
uint8_t CautionLightBrightnessSwitch = 0;

uint8_t AileronTrimSwitchState = 0;
uint8_t RudderTrimKnobState = 0;
// Zero keeps the rudder knob held; any other value lets the pedestal group spring it back.
uint16_t RudderTrimKnobReleased = 0;
uint8_t RatingButtonHeld[4] = {};
// The tune-knob animations start at 40..67 rather than 0.
uint16_t PedestalKnobCounters[6] = {32750, 32740, 32767, 32723, 32750, 32740};
