/*
 * Plays the gear, wind, chain and crash sounds of the airframe from the simulation's state.
 * LoadDynamicsSounds creates the voices and resets the step state; UpdateDynamicsSounds then runs
 * the chains step on passes that are multiples of 4 and, before it, the other steps on multiples
 * of 8. The steps work out a level and a frequency ratio for PlaySound, or stop their voice. They
 * share DynamicsSoundState, where the thump step leaves a shake for the chains step. Its
 * countdowns count steps, so another pass divider would change how long they last.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/NavSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/LookupCurves.h"
#include "framework/Random.h"
#include "sound/CSoundSystem.h"

namespace {
using G = CSoundSystem::GroupIndex;
}  // namespace

// Rows are matched to DynamicsSound by position alone, so both must change together. Left and
// right main gear share their files and differ only in the group they are routed to.
const DynamicsSoundBankEntry DynamicsSoundBank[kDynamicsSoundCount] = {
    {"dynamics\\extend_gear.wav", 0x27, G::kNoseGearGroup},
    {"dynamics\\retract_gear.wav", 0x27, G::kNoseGearGroup},
    {"dynamics\\touch_gear_nose_int.wav", 0x37, G::kNoseGearGroup},
    {"dynamics\\touch_gear_ext.wav", 0x37, G::kNoseGearGroup},
    {"dynamics\\roll.wav", 0x67, G::kNoseGearGroup},
    {"dynamics\\roll_light.wav", 0x25, G::kNoseGearGroup},
    {"dynamics\\nose_gear_cylinder.wav", 0x35, G::kNoseGearGroup},
    {"dynamics\\roll_nosewheel.wav", 0x65, G::kNoseGearGroup},
    {"dynamics\\touch_gear_int.wav", 0x37, G::kLeftMainGearGroup},
    {"dynamics\\touch_gear_int.wav", 0x37, G::kRightMainGearGroup},
    {"dynamics\\touch_gear_ext.wav", 0x37, G::kLeftMainGearGroup},
    {"dynamics\\touch_gear_ext.wav", 0x37, G::kRightMainGearGroup},
    {"dynamics\\roll_chains.wav", 0x65, G::kAvionicsFanGroup},
    {"dynamics\\gear_wind.wav", 0x67, G::kNoseGearGroup},
    {"dynamics\\wind1_a.wav", 0x65, G::kLeftAmbientWindGroup},
    {"dynamics\\wind1_b.wav", 0x65, G::kRightAmbientWindGroup},
    {"dynamics\\rollcrash.wav", 0x65, G::kObserverGroup},
    {"dynamics\\wing_crash.wav", 0x25, G::kAvionicsFanGroup},
};

// The phase shifts the turn by quarters of the divider: divider 8 with phase 1 adds 2, so counters
// 6 and 14 are due. The test for 0 comes first because a remainder by 0 is undefined.
bool IsPassDue(uint32_t counter, uint32_t divider, uint32_t phase) {
  if (divider == 0) return true;
  return ((phase * divider) / 4 + counter) % divider == 0;
}

void DynamicsSoundState::ResetSteps() {
  runwayCount = 0;
  listedAirport = 0xFFFF;
  lastThumpPass = 0;
  noseLifted = 0;
  strutCountdown = 0;
  chainShake = 0.0;
  chainsOnGround = 1;
  gearMoving = 0;
  for (int i = 0; i < 3; ++i) touchdownHoldOff[i] = previousContact[i] = 0;
}

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

constexpr LookupCurve kChainsCurve = {{3, 10, 50, 80, 100, 170, 170, 170}, {0, 0.1, 0.3, 0.2, 0.1, 0, 0, 0}};
constexpr LookupCurve kGearWindCurve = {{0, 80, 100, 140, 170, 170, 170, 170}, {0, 0.3, 0.6, 0.85, 1, 1, 1, 1}};
constexpr LookupCurve kAirframeWindCurve = {{0, 80, 100, 140, 170, 220, 220, 220},
                                            {0, 0.3, 0.6, 0.85, 1, 1.2, 1.2, 1.2}};

// A NaN fails both comparisons and comes back unchanged, so inputs go through Finite first.
double Limit(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A non-finite input counts as 0, so that no level or ratio is worked out
// from it.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

double Compression(float v) { return Limit(Finite(v), 0.0, 1.0); }

double Wrap360(double degrees) {
  if (degrees >= 360.0) degrees -= 360.0;
  if (degrees < 0.0) degrees += 360.0;
  return degrees;
}

// Degrees as a 32-bit binary angle; values out of range saturate instead
// of overflowing the conversion.
uint32_t BinaryAngle(double degrees) {
  // One degree is 11930173.44 units, so a full turn nearly fills 32 bits. The step through int64_t
  // lets a negative angle wrap; converting it straight from double to unsigned would be undefined.
  const double v = Limit(Finite(degrees), -720.0, 720.0) * 182.04 * 65536.0;
  return static_cast<uint32_t>(static_cast<int64_t>(v));
}

// The absolute difference of two headings in degrees, 0..180.
double HeadingDifference(double runway, double aircraft) {
  // The unsigned subtraction wraps: 10 against 350 gives about 20, while 350 against 10 gives 340,
  // which becomes -20 below.
  const uint32_t diff = BinaryAngle(Wrap360(runway)) - BinaryAngle(Wrap360(aircraft));
  double d = diff / 11930173.44;
  if (d > 180.0) d -= 360.0;
  return std::fabs(d);
}

}  // namespace

void CSoundSystem::LoadDynamicsSounds() {
  for (int i = 0; i < kDynamicsSoundCount; ++i) {
    const DynamicsSoundBankEntry& entry = DynamicsSoundBank[i];
    CreateRoutedVoice(dynamics_.voices[i], entry.file, group(entry.group).voice, entry.flags, 0);
  }
  dynamics_.ResetSteps();
}

void CSoundSystem::UpdateDynamicsSounds() {
  if (!Sound_ || !fdeData_ || !FlightControls_ || !Hydraulical_ || !Nav_ || !NavData_) return;
  const uint32_t pass = PassCounter();
  if (pass % 8 == 0) {
    UpdateRollingSounds();
    UpdateRunwayLightThumps();
    UpdateNoseStrutSound();
    UpdateGearWindSound(ViewPitchFactor);
    UpdateGearTravelSounds();
    UpdateAirframeWindSounds(ViewPitchFactor);
    UpdateTouchdownSounds();
    UpdateWingCrashSound();
  }
  if (IsPassDue(pass, 4, 0)) UpdateChainsSound();
}

void CSoundSystem::UpdateRollingSounds() {
  SoundVoice* v = dynamics_.voices;
  const FlightControlsOutType& out = FlightControls_->out;
  const double nose = Compression(out.GearContactC);
  // The summed gear load is held to 1.5, so 0.4, 0.6 and 0.6 count as 1.5, not 1.6.
  const double d = std::min(nose + Compression(out.GearContactL) + Compression(out.GearContactR), 1.5);
  if (d == 0.0) {
    StopSound(&v[kRollingSound]);
    StopSound(&v[kRollingCrashSound]);
    StopSound(&v[kNoseWheelRollingSound]);
    return;
  }
  const double gs = Finite(fdeData_->GS);
  const double g3 = std::max(gs - 3.0, 0.0);
  const double g20 = std::max(gs - 20.0, 0.0);
  const FlightControlsOutType& collapse = FlightControls_->out;
  const bool nose_collapsed = AtomicLoad(collapse.GearCollapsedC) != 0;
  if (AtomicLoad(collapse.GearCollapsedL) != 0 || AtomicLoad(collapse.GearCollapsedR) != 0 || nose_collapsed) {
    PlaySound(&v[kRollingCrashSound], static_cast<float>(std::min(0.035 * g3, 1.2)),
              static_cast<float>(std::min(0.00136 * g3 + 0.8, 1.5)));
  } else {
    StopSound(&v[kRollingCrashSound]);
  }
  const uint8_t view = AtomicLoad(Sound_->viewType);
  const float ratio = static_cast<float>(std::min(0.01 * g3 + 0.75, 2.5));
  const double level = std::min(0.035 * g3, 1.0) * d;
  // View 1 goes by the nose gear contact, view 4 by the main gear contacts. Other views do not
  // touch this voice, so it keeps its state until d is 0.
  if (view == 1) {
    if (AtomicLoad(fdeData_->gearContactC) != 0)
      PlaySound(&v[kRollingSound], static_cast<float>(level * 1.15), ratio);
    else
      StopSound(&v[kRollingSound]);
  } else if (view == 4) {
    if (AtomicLoad(fdeData_->gearContactL) != 0 || AtomicLoad(fdeData_->gearContactR) != 0)
      PlaySound(&v[kRollingSound], static_cast<float>(level * 1.25), ratio);
    else
      StopSound(&v[kRollingSound]);
  }
  if (view == 1) {
    if (!nose_collapsed && nose != 0.0)
      PlaySound(&v[kNoseWheelRollingSound],
                static_cast<float>(std::min(0.02 * g20, 1.0) * std::min(5.0 * nose, 1.25) * 1.2),
                static_cast<float>(std::min(0.016 * g3 + 0.1, 3.5)));
    else
      StopSound(&v[kNoseWheelRollingSound]);
  }
}

void CSoundSystem::UpdateRunwayLightThumps() {
  DynamicsSoundState& s = dynamics_;
  if (AtomicLoad(fdeData_->gearContactC) == 0 || AtomicLoad(FlightControls_->out.GearCollapsedC) != 0) return;
  const double gs = Finite(fdeData_->GS);
  const uint32_t pass = PassCounter();
  // This is 5000 / GS passes, which spaces the thumps evenly along the ground: 50 passes at a GS
  // of 100, in practice 56 because the step runs every eighth pass. The floor of 1 avoids a
  // division by 0.
  const double interval = 125.0 / (std::max(gs, 1.0) / 40.0);
  if (static_cast<double>(pass) < static_cast<double>(s.lastThumpPass) + interval) return;
  s.lastThumpPass = pass;
  if (gs < 30.0) return;

  const _10Nearest_stations_data_type& nearest = Nav_->_10Nearest_Airports[0];
  const uint16_t airport = static_cast<uint16_t>(static_cast<uint32_t>(nearest.list_index) & 0xFFFF);
  // The runway table is searched only when the nearest airport changes; later thumps use the copy.
  // While no nearest airport is valid, the last list stays in use.
  if (AtomicLoad(nearest.valid) != 0 && airport != s.listedAirport) {
    s.runwayCount = 0;
    const NavDataRunwayType* table = NavDataRunwayHandles::Resolve(NavData_->Runways);
    const uint32_t count = table ? NavData_->RunwaysCount : 0;
    for (uint32_t i = 0; i < count && s.runwayCount < DynamicsSoundState::kMaxRunways; ++i)
      if (table[i].airport_index == airport) s.runways[s.runwayCount++] = table[i];
    s.listedAirport = airport;
  }

  const double psi = Finite(fdeData_->position.heading_rad) * kDegreesPerRadian;
  // 99 lies above the limit of 20, so an empty list ends the step. Each runway is compared with
  // the heading and its reverse, as it can be used from both ends.
  double d = 99.0;
  for (int i = 0; i < s.runwayCount; ++i) {
    const double h = Finite(s.runways[i].heading);
    d = std::min({d, HeadingDifference(h, psi), HeadingDifference(h, Wrap360(Wrap360(psi) + 180.0))});
  }
  if (d > 20.0) return;
  // Full strength up to 7 degrees off the runway, then falling: 9 degrees gives 0.33, while 9.5
  // gives 0.17, which the next line makes silent.
  double e = Limit((10.0 - d) / 3.0, 0.0, 1.0);
  if (e < 0.2) e = 0.0;
  if (e == 0.0) return;
  const double m = Limit((gs - 20.0) / 40.0, 0.0, 1.0) * e;
  const double ratio = 0.65 + Limit(gs / 400.0, 0.0, 0.25);
  SoundVoice* thump = &dynamics_.voices[kRunwayLightThumpSound];
  StopSound(thump);
  PlaySound(thump, static_cast<float>(2.0 * m), static_cast<float>(ratio));
  // The chains step runs later in this same pass and takes 0.1 off first, so the shake starts at
  // 0.5 unless its own draw sets a full one.
  if (m > 0.5) s.chainShake = 0.6;
}

void CSoundSystem::UpdateNoseStrutSound() {
  DynamicsSoundState& s = dynamics_;
  // A change of nose load starts the countdown at 15 on lifting or 5 on touching down, and the
  // sound comes at 2, so 13 or 3 steps later. A change while it still runs is recorded but starts
  // nothing.
  if (s.strutCountdown != 0) {
    --s.strutCountdown;
    if (s.strutCountdown == 2) PlaySound(&s.voices[kNoseStrutSound], 3.5f, 1.0f);
  }
  const uint8_t lifted = Compression(FlightControls_->out.GearContactC) < 0.01 ? 1 : 0;
  if (lifted != s.noseLifted) {
    s.noseLifted = lifted;
    if (Finite(fdeData_->GS) >= 60.0 && s.strutCountdown == 0) s.strutCountdown = lifted ? 15 : 5;
  }
}

void CSoundSystem::UpdateChainsSound() {
  DynamicsSoundState& s = dynamics_;
  const uint8_t contact = AtomicLoad(fdeData_->gearContactR);
  double level;
  if (contact != 0) {
    double r = ModuleRandom().Next() / 32768.0;
    // On the first run after touchdown the draw counts as 0, so the chains shake wherever the
    // curve is above 0. On later runs the draw has to fall below the curve.
    if (s.chainsOnGround == 0) r = 0.0;
    s.chainsOnGround = 1;
    if (kChainsCurve.Evaluate(Finite(fdeData_->GS)) > r) s.chainShake = 1.0;
    if (s.chainShake != 0.0) s.chainShake -= 0.1;
    level = s.chainShake < 0.3 ? 0.0 : s.chainShake;
  } else {
    level = std::min(AtomicLoad(fdeData_->environmentalData.turbulenceLevel) / 255.0, 1.0);
    if (level < 0.3) level = 0.0;
  }
  s.chainsOnGround = contact;
  // Levels under 0.3 were set to 0 above, so the ratio is either 0.75 at silence or its upper
  // limit of 1.25.
  PlaySound(&s.voices[kChainsSound], static_cast<float>(level), static_cast<float>(std::min(level / 0.5 + 0.75, 1.25)));
}

void CSoundSystem::UpdateGearWindSound(float p) {
  const FlightControlsOutType& out = FlightControls_->out;
  // One leg fully down gives 0.8, and two already reach the limit of 1.
  const double a = std::min(0.8 * (Finite(out.GearPosL) + Finite(out.GearPosR) + Finite(out.GearPosC)), 1.0);
  const double cas = Finite(fdeData_->flightInstrumentData.IAS_kt);
  const double c = kGearWindCurve.Evaluate(cas);
  SoundVoice* wind = &dynamics_.voices[kGearWindSound];
  if (a * c < 0.2) {
    StopSound(wind);
    return;
  }
  const double f = 0.95 + Limit(cas - 1.0 / 6.0, 0.0, 0.1);
  PlaySound(wind, static_cast<float>(1.5 * a * c), static_cast<float>(p * f));
}

void CSoundSystem::UpdateGearTravelSounds() {
  DynamicsSoundState& s = dynamics_;
  if (AtomicLoad(fdeData_->gearContactC) != 0) return;
  const float position = FlightControls_->out.GearPosC;
  const uint8_t moving = position > 0.0f && position < 1.0f ? 1 : 0;
  if (moving) {
    const double pressure = Limit((Finite(Hydraulical_->systemN2.LDG_GEAR_ACT.Pressure) - 800.0) / 1200.0, 0.0, 1.0);
    // The sound can start only on the first step of a travel, since gearMoving is set below even
    // without pressure. A pressure of 800 or less gives no sound, 1400 gives 0.5 and still the
    // weaker, slower variant, 1500 gives 0.58 and the full one.
    if (pressure > 0.0 && s.gearMoving == 0) {
      SoundVoice* voice =
          &s.voices[AtomicLoad(FlightControls_->sensors.GearHandlePos) != 0 ? kGearExtendSound : kGearRetractSound];
      StopSound(voice);
      if (pressure > 0.5)
        PlaySound(voice, 1.65f, 1.0f);
      else
        PlaySound(voice, 1.35f, 0.6f);
    }
  }
  s.gearMoving = moving;
}

void CSoundSystem::UpdateAirframeWindSounds(float p) {
  const double cas = Finite(fdeData_->flightInstrumentData.IAS_kt);
  const float c = static_cast<float>(kAirframeWindCurve.Evaluate(cas));
  const float ratio = static_cast<float>(p * (0.95 + Limit(cas - 1.0 / 6.0, 0.0, 0.1)));
  PlaySound(&dynamics_.voices[kLeftAirframeWindSound], c, ratio);
  PlaySound(&dynamics_.voices[kRightAirframeWindSound], c, ratio);
}

void CSoundSystem::UpdateTouchdownSounds() {
  DynamicsSoundState& s = dynamics_;
  // Feet per second become feet per minute over 500: 10 ft/s gives 600 / 500 = 1.2.
  const double a = Limit(std::fabs(Finite(fdeData_->position.vDown_fps)) * 60.0 / 500.0, 1.0, 1.5);
  const uint8_t contact[3] = {AtomicLoad(fdeData_->gearContactC), AtomicLoad(fdeData_->gearContactL),
                              AtomicLoad(fdeData_->gearContactR)};
  static constexpr int kInside[3] = {kNoseTouchdownInsideSound, kLeftTouchdownInsideSound,
                                     kRightTouchdownInsideSound};
  static constexpr int kOutside[3] = {kNoseTouchdownOutsideSound, kLeftTouchdownOutsideSound,
                                      kRightTouchdownOutsideSound};
  const bool outside = AtomicLoad(Sound_->viewType) == 2;
  for (int g = 0; g < 3; ++g) {
    // After a touchdown sound the wheel is muted for 30 steps, or 240 passes, so that a bounce is
    // not heard again. Contact is still recorded meanwhile, so a wheel that lands in that time and
    // stays down makes no late sound.
    if (s.touchdownHoldOff[g] != 0) --s.touchdownHoldOff[g];
    if (contact[g] != s.previousContact[g]) {
      if (s.touchdownHoldOff[g] == 0 && contact[g] != 0) {
        if (outside)
          PlaySound(&s.voices[kOutside[g]], static_cast<float>(1.25 * a), 1.0f);
        else
          PlaySound(&s.voices[kInside[g]], static_cast<float>(a), 1.0f);
        s.touchdownHoldOff[g] = 30;
      }
      s.previousContact[g] = contact[g];
    }
  }
}

void CSoundSystem::UpdateWingCrashSound() {
  uint8_t& event = FlightControls_->out.GearCollapseSound;
  if (AtomicLoad(event) == 0) return;
  PlaySound(&dynamics_.voices[kWingCrashSound], 1.5f, 1.0f);
  // Cleared once the sound is started, so that one event is not played again on the next step.
  AtomicStore(event, 0);
}
