/*
 * Holds the constant sound design of an engine: its six sounds, the idle equaliser's start setting
 * and the curves, each with eight abscissae followed by eight values. EngineSoundSteps evaluates
 * the curves and multiplies the level factors, so a 0 in one of them silences the sound whatever
 * the others give. Shorter curves repeat their last point to fill the eight places.
 */
#include "sound/EngineSoundBank.h"

// Looped, no sample-rate conversion, heard in every view; the stop sound
// is the one one-shot.
const EngineSoundBankEntry EngineSoundBank[kEngineSoundsPerEngine] = {
    {"engine\\N1_sound.wav", 0x67},
    {"prop\\prop_feather.wav", 0x67},
    {"prop\\prop_taxi675_fltidle.wav", 0x67},
    {"prop\\prop_taxi675_fltidle_ext.wav", 0x67},
    {"prop\\prop_flight1020.wav", 0x67},
    {"prop\\prop_stop2.wav", 0x27},
};

// Band 0 shapes the blade noise; band 1 sits on the blade-passing tone.
// Bands 2 and 3 stay at unity gain and do nothing.
const audio::EqualiserParameters kIdleEqualiserAtLoad = {
    {{500, 1, 2.5f}, {35, 1, 1}, {35, 1, 1}, {35, 1, 1}}};

namespace engine_curves {

const LookupCurve kN1LevelInside = {{1, 4, 7, 15, 65, 70, 92, 100}, {0, 0.15, 0.2, 0.35, 0.45, 0.35, 0.35, 0.35}};
const LookupCurve kN1LevelOutside = {{1, 5, 15, 65, 85, 92, 100, 104}, {0, 0.2, 0.5, 0.75, 0.65, 1, 1, 1}};
const LookupCurve kN1LevelFactor = {{0, 0.1, 0.15, 0.3, 0.6, 0.7, 0.8, 1}, {1, 1, 0.95, 0.9, 0.8, 0.8, 0.75, 0.7}};
const LookupCurve kN1Ratio = {{0, 4, 15, 65, 80, 110, 110, 110},
                              {0.0006, 0.009, 0.408, 0.68, 0.907, 1.0907, 1.0907, 1.0907}};
const LookupCurve kFeatherLevel = {{5, 75, 150, 190, 500, 660, 750, 800}, {0, 0.4, 1, 1, 0.5, 0, 0, 0}};
const LookupCurve kFeatherRatio = {{0, 25, 150, 200, 800, 850, 900, 1200},
                                   {0.3175, 0.8617, 1, 1.04535, 1.7234, 1.7687, 1.814, 1.8617}};
// The four flight factors are multiplied together and then by 1.2 and the view scale. With F 1, R
// 1020, b 40 and torque 100 the inside level is 1.2 * 1 * 1.1 * 1.6 * 1.5 * 1.2, about 3.8.
const LookupCurve kFlightLevelByF = {{0, 0.5, 0.8, 1, 1, 1, 1, 1}, {1, 1.1, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2}};
const LookupCurve kFlightLevelByR = {{0, 375, 660, 850, 1020, 1020, 1020, 1020}, {0, 0, 0.8, 0.9, 1, 1, 1, 1}};
const LookupCurve kFlightLevelByB = {{-12, 5, 11, 20, 16, 20, 22, 40}, {0.4, 0.4, 0.6, 0.9, 0.9, 1, 1, 1.1}};
const LookupCurve kFlightLevelByTorque = {{0, 50, 100, 120, 120, 120, 120, 120},
                                          {1.1, 1.3, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6}};
const LookupCurve kIdleLevelByR = {{0, 100, 350, 700, 850, 950, 1020, 1020}, {0, 0, 0, 1, 1, 1, 1, 1}};
// Reaches 0 at F = 1, where kFlightLevelByF is at its highest, so the idle sound gives way to the
// flight sound.
const LookupCurve kIdleLevelByF = {{0, 0.5, 0.75, 1, 1, 1, 1, 1}, {0.9, 0.7, 0.6, 0, 0, 0, 0, 0}};
const LookupCurve kIdleLevelByTorque = {{0, 50, 100, 100, 100, 100, 100, 100},
                                        {0.85, 0.95, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5}};
const LookupCurve kIdleLevelByB = {{-12, 1, 5, 11, 18.5, 20, 27, 37}, {1.1, 1, 1, 1, 1.12, 1.1, 1, 0}};
const LookupCurve kIdleLevelByT = {{0, 2000, 5000, 10000, 10000, 10000, 10000, 10000},
                                   {1, 1.3, 1.7, 2.3, 2.3, 2.3, 2.3, 2.3}};
// Fractions of the 22050 Hz recording rate: 0.004535 is about 100 Hz, and 0.5 is 11025 Hz, which
// the step holds to 11000.
const LookupCurve kBand0Centre = {{-12, -9, -4, 4, 7, 10, 18, 22},
                                  {0.00777, 0.0061, 0.004535, 0.01814, 0.034, 0.04235, 0.5, 0.5}};
const LookupCurve kBand0GainInside = {{-12, -9, -4, 4, 8, 13, 18, 22}, {6, 6, 6, 6, 5, 4.7, 3.5, 1}};
const LookupCurve kBand0GainOutside = {{-9, -4, 8, 18, 22, 25, 30, 50}, {6, 6, 6, 5, 3, 1.5, 1, 1}};
const LookupCurve kBand1Gain = {{14, 17, 22, 26.5, 33, 40, 50, 60}, {1, 2.5, 2.7, 2.7, 2, 1, 1, 1}};
// At F = 1 the product with kBand1Gain is 0, but the step's lower limit keeps the band's gain at
// 0.33.
const LookupCurve kBand1GainFactor = {{0, 0.5, 0.75, 1, 1, 1, 1, 1}, {1, 1, 0.5, 0, 0, 0, 0, 0}};
// About 171 Hz at 650 rpm and 215 Hz at 1020, before engine 2's detune.
const LookupCurve kBand1Centre = {{650, 1020, 1020, 1020, 1020, 1020, 1020, 1020},
                                  {0.00777, 0.00977, 0.00977, 0.00977, 0.00977, 0.00977, 0.00977, 0.00977}};

}  // namespace engine_curves
