// The airframe sounds on the sound system's own voices, with the stand-in
// recordings in a headless mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/NavSystemData.h"
#include "tests/sound/SoundTestBed.h"
#include "tools/SoundBankWriter.h"

namespace {

class DynamicsSoundsTest : public SoundTestBed {
 protected:
  ~DynamicsSoundsTest() override {
    if (runway_handle_) NavDataRunwayHandles::Release(runway_handle_);
  }
  void InitWithSounds() {
    std::string error;
    ASSERT_TRUE(WriteStandInSounds((folder_ / "sound").string(), &error)) << error;
    Init();
    sound_->viewType = 1;
  }
  // Runs updates up to and including the next one whose pass counter is a
  // multiple of 8 (the next eight-pass step).
  void RunEightPassStep() {
    while (system_->PassCounter() % 8 != 0) RunUpdates(1);
    RunUpdates(1);
  }
  void RunEightPassSteps(int n) {
    for (int i = 0; i < n; ++i) RunEightPassStep();
  }
  SoundVoice& V(int sound) { return system_->dynamics_.voices[sound]; }
  static float Volume(const SoundVoice& v) {
    float volume = 0;
    v.voice->GetVolume(&volume);
    return volume;
  }
  static float Ratio(const SoundVoice& v) {
    float ratio = 0;
    v.voice->GetFrequencyRatio(&ratio);
    return ratio;
  }
  static bool Started(const SoundVoice& v) { return v.voice && v.voice->is_started(); }
  static uint32_t Plays(const SoundVoice& v) { return v.voice ? v.voice->submit_count() : 0; }

  FDESystemData& Fde() { return *system_->fdeData_; }
  FlightControlsOutType& Out() { return system_->FlightControls_->out; }

  // On the ground on all three wheels, struts half compressed.
  void OnGround(double gs) {
    Fde().GS = gs;
    Fde().gearContactC = Fde().gearContactL = Fde().gearContactR = 1;
    Out().GearContactC = Out().GearContactL = Out().GearContactR = 0.5f;
  }
  void Airborne() {
    Fde().gearContactC = Fde().gearContactL = Fde().gearContactR = 0;
    Out().GearContactC = Out().GearContactL = Out().GearContactR = 0.0f;
  }

  // The nearest airport is number `airport`; the runway table holds the
  // given runways.
  void SetRunways(uint16_t airport, const std::vector<NavDataRunwayType>& runways) {
    runways_ = runways;
    if (runway_handle_) NavDataRunwayHandles::Release(runway_handle_);
    runway_handle_ = NavDataRunwayHandles::Register(runways_.data());
    system_->NavData_->Runways = runway_handle_;
    system_->NavData_->RunwaysCount = static_cast<uint32_t>(runways_.size());
    system_->Nav_->_10Nearest_Airports[0].list_index = airport;
    system_->Nav_->_10Nearest_Airports[0].valid = 1;
  }
  static NavDataRunwayType Runway(float heading, uint16_t airport) {
    NavDataRunwayType r{};
    r.heading = heading;
    r.airport_index = airport;
    return r;
  }

  std::vector<NavDataRunwayType> runways_;
  uint32_t runway_handle_ = 0;
};

TEST(IsPassDueTest, FollowsTheRateRuleWithItsPhase) {
  struct Case {
    uint32_t counter, divider, phase;
    bool due;
  } cases[] = {{5, 0, 0, true}, {8, 4, 0, true}, {6, 4, 0, false}, {6, 4, 2, true}, {7, 8, 4, false},
               {0, 8, 4, true}, {0, 32, 0, true}, {31, 32, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsPassDue(c.counter, c.divider, c.phase), c.due) << c.counter << " " << c.divider << " " << c.phase;
}

TEST_F(DynamicsSoundsTest, TheBankMakesEighteenRoutedVoicesAndAMissingFileStaysSilent) {
  std::string error;
  ASSERT_TRUE(WriteStandInSounds((folder_ / "sound").string(), &error)) << error;
  std::filesystem::remove(folder_ / "sound" / "dynamics" / "roll_chains.wav");
  Init();
  sound_->viewType = 1;
  for (int i = 0; i < kDynamicsSoundCount; ++i) {
    const DynamicsSoundBankEntry& e = DynamicsSoundBank[i];
    if (i == kChainsSound) {
      EXPECT_EQ(V(i).voice, nullptr);
      continue;
    }
    ASSERT_NE(V(i).voice, nullptr) << e.file;
    ASSERT_EQ(V(i).voice->sends().size(), 1u) << e.file;
    EXPECT_EQ(V(i).voice->sends()[0], system_->group(e.group).voice) << e.file;
    EXPECT_EQ(V(i).flags, e.flags);
  }
  EXPECT_EQ(LogLines("CSoundSystem:wav.Open fail: "), 1);
  // The steps go on without the chains.
  Fde().environmentalData.turbulenceLevel = 255;
  RunEightPassSteps(3);
  EXPECT_EQ(system_->dynamics_.listedAirport, 0xFFFF);
}

TEST_F(DynamicsSoundsTest, RollingFollowsTheNoseWheelInTheCockpitAndTheMainWheelsInTheCabin) {
  InitWithSounds();
  OnGround(50);
  RunEightPassStep();
  ASSERT_TRUE(Started(V(kRollingSound)));
  const double d = 1.5;  // three struts at 0.5, at most 1.5
  EXPECT_NEAR(Volume(V(kRollingSound)), 1.0 * d * 1.15, 1e-5);
  EXPECT_NEAR(Ratio(V(kRollingSound)), 0.01 * 47 + 0.75, 1e-5);
  EXPECT_NEAR(Volume(V(kNoseWheelRollingSound)), std::min(0.02 * 30, 1.0) * 1.25 * 1.2, 1e-5);
  EXPECT_FALSE(Started(V(kRollingCrashSound)));

  // The cabin views follow the main wheels, with the nose wheel in the air.
  sound_->viewType = 4;
  RunEightPassStep();
  Fde().gearContactC = 0;
  RunEightPassStep();
  EXPECT_TRUE(Started(V(kRollingSound)));
  EXPECT_NEAR(Volume(V(kRollingSound)), 1.0 * d * 1.25, 1e-5);

  // Below 3 kt the level is 0 and the loop stops.
  Fde().GS = 2.5;
  RunEightPassStep();
  EXPECT_FALSE(Started(V(kRollingSound)));

  // With no strut compressed everything stops, a collapse or not.
  Fde().GS = 40;
  Out().GearCollapsedL = 1;
  RunEightPassStep();
  EXPECT_TRUE(Started(V(kRollingCrashSound)));
  EXPECT_NEAR(Volume(V(kRollingCrashSound)), std::min(0.035 * 37, 1.2), 1e-5);
  Airborne();
  RunEightPassStep();
  EXPECT_FALSE(Started(V(kRollingCrashSound)));
  EXPECT_FALSE(Started(V(kRollingSound)));
  EXPECT_FALSE(Started(V(kNoseWheelRollingSound)));
}

TEST_F(DynamicsSoundsTest, RunwayLightsThumpOnlyAlongARunwayOfTheNearestAirport) {
  InitWithSounds();
  SetRunways(7, {Runway(120, 3), Runway(45, 7)});
  OnGround(100);
  Fde().position.heading_rad = 225.0 / 57.29577951308232;  // the runway's other direction
  const uint32_t before = Plays(V(kRunwayLightThumpSound));
  RunEightPassSteps(60);  // 480 passes
  const uint32_t thumps = Plays(V(kRunwayLightThumpSound)) - before;
  // A check is due every 50 passes; the step runs every 8th: every 56 passes.
  EXPECT_GE(thumps, 8u);
  EXPECT_LE(thumps, 9u);
  EXPECT_EQ(system_->dynamics_.runwayCount, 1);
  EXPECT_NEAR(Volume(V(kRunwayLightThumpSound)), 2.0, 1e-5);
  EXPECT_NEAR(Ratio(V(kRunwayLightThumpSound)), 0.9, 1e-5);
  // A strong thump shakes the chains (0.6, less the decay of the chains
  // step on the same pass, or a fresh rattle's 0.9).
  const uint32_t last = Plays(V(kRunwayLightThumpSound));
  while (Plays(V(kRunwayLightThumpSound)) == last) RunEightPassStep();
  EXPECT_GE(system_->dynamics_.chainShake, 0.5 - 1e-9);

  // Ten degrees off the runway nothing thumps (e falls below 0.2 at 9.4).
  Fde().position.heading_rad = 55.0 / 57.29577951308232;
  const uint32_t off = Plays(V(kRunwayLightThumpSound));
  RunEightPassSteps(30);
  EXPECT_EQ(Plays(V(kRunwayLightThumpSound)), off);
  // Nor below 30 kt on the runway.
  Fde().position.heading_rad = 45.0 / 57.29577951308232;
  Fde().GS = 29;
  RunEightPassSteps(60);
  EXPECT_EQ(Plays(V(kRunwayLightThumpSound)), off);
}

TEST_F(DynamicsSoundsTest, AnAirportWithMoreThanThirtyTwoRunwaysListsItsFirstThirtyTwo) {
  InitWithSounds();
  std::vector<NavDataRunwayType> runways(40, Runway(10, 2));
  runways[35].heading = 90;  // beyond the list: never thumps
  SetRunways(2, runways);
  OnGround(100);
  Fde().position.heading_rad = 90.0 / 57.29577951308232;
  RunEightPassSteps(20);
  EXPECT_EQ(system_->dynamics_.runwayCount, 32);
  EXPECT_EQ(system_->dynamics_.listedAirport, 2);
  EXPECT_EQ(Plays(V(kRunwayLightThumpSound)), 1u);  // the bank's first queueing only
}

TEST_F(DynamicsSoundsTest, TheNoseStrutSoundsThirteenStepsAfterLiftOffAtSixtyKnotsOrMore) {
  InitWithSounds();
  OnGround(80);
  RunEightPassSteps(2);
  const uint32_t before = Plays(V(kNoseStrutSound));
  Out().GearContactC = 0.0f;  // the nose wheel leaves the ground
  RunEightPassSteps(13);
  EXPECT_EQ(Plays(V(kNoseStrutSound)), before);
  RunEightPassStep();
  EXPECT_EQ(Plays(V(kNoseStrutSound)), before + 1);
  // Below 60 kt a nose-down makes no sound.
  Fde().GS = 50;
  Out().GearContactC = 0.5f;
  RunEightPassSteps(20);
  EXPECT_EQ(Plays(V(kNoseStrutSound)), before + 1);
}

TEST_F(DynamicsSoundsTest, AirborneChainsFollowTheTurbulence) {
  InitWithSounds();
  Airborne();
  struct Case {
    uint8_t turbulence;
    bool sounds;
    float level, ratio;
  } cases[] = {{76, false, 0, 0}, {255, true, 1.0f, 1.25f}, {128, true, 128 / 255.0f, 128 / 255.0f / 0.5f + 0.75f}};
  for (const Case& c : cases) {
    Fde().environmentalData.turbulenceLevel = c.turbulence;
    RunEightPassStep();
    EXPECT_EQ(Started(V(kChainsSound)), c.sounds) << int(c.turbulence);
    if (c.sounds) {
      EXPECT_NEAR(Volume(V(kChainsSound)), c.level, 1e-5);
      EXPECT_NEAR(Ratio(V(kChainsSound)), std::min(c.ratio, 1.25f), 1e-5);
    }
  }
}

TEST_F(DynamicsSoundsTest, TheFirstChainsStepAfterTouchdownRattles) {
  InitWithSounds();
  Airborne();
  Fde().GS = 60;
  RunEightPassSteps(2);
  Fde().gearContactR = 1;
  Out().GearContactR = 0.5f;
  // One four-pass step: the draw is replaced by 0 and the curve is above 0.
  while (system_->PassCounter() % 4 != 0) RunUpdates(1);
  RunUpdates(1);
  EXPECT_NEAR(system_->dynamics_.chainShake, 0.9, 1e-9);
  EXPECT_TRUE(Started(V(kChainsSound)));
}

TEST_F(DynamicsSoundsTest, GearAndAirframeWindFollowTheAirspeed) {
  InitWithSounds();
  Airborne();
  Out().GearPosL = Out().GearPosR = Out().GearPosC = 1.0f;
  Fde().flightInstrumentData.IAS_kt = 140;
  RunEightPassStep();
  ASSERT_TRUE(Started(V(kGearWindSound)));
  EXPECT_NEAR(Volume(V(kGearWindSound)), 1.5 * 0.85, 1e-5);
  EXPECT_NEAR(Ratio(V(kGearWindSound)), 1.05, 1e-5);
  EXPECT_NEAR(Volume(V(kLeftAirframeWindSound)), 0.85, 1e-5);
  EXPECT_NEAR(Volume(V(kRightAirframeWindSound)), 0.85, 1e-5);
  Fde().flightInstrumentData.IAS_kt = 300;
  RunEightPassStep();
  EXPECT_NEAR(Volume(V(kLeftAirframeWindSound)), 1.2, 1e-5);
  // Gear up: the gear wind stops; at rest the airframe wind too.
  Out().GearPosL = Out().GearPosR = Out().GearPosC = 0.0f;
  Fde().flightInstrumentData.IAS_kt = 0;
  RunEightPassStep();
  EXPECT_FALSE(Started(V(kGearWindSound)));
  EXPECT_FALSE(Started(V(kLeftAirframeWindSound)));
}

TEST_F(DynamicsSoundsTest, GearTravelSoundsStartWithTheTravelAndNeedPressure) {
  InitWithSounds();
  Airborne();
  // The block is packed: its doubles are written in place, never bound.
  auto set_pressure = [this](double psi) { system_->Hydraulical_->systemN2.LDG_GEAR_ACT.Pressure = psi; };
  system_->FlightControls_->sensors.GearHandlePos = 0;
  set_pressure(1000);  // slow version
  Out().GearPosC = 0.5f;
  const uint32_t retract = Plays(V(kGearRetractSound));
  RunEightPassStep();
  EXPECT_EQ(Plays(V(kGearRetractSound)), retract + 1);
  EXPECT_NEAR(Volume(V(kGearRetractSound)), 1.35, 1e-5);
  RunEightPassSteps(3);  // still travelling: no new start
  EXPECT_EQ(Plays(V(kGearRetractSound)), retract + 1);

  // Travel down with full pressure: the normal version of the extension.
  Out().GearPosC = 1.0f;
  RunEightPassStep();
  system_->FlightControls_->sensors.GearHandlePos = 1;
  set_pressure(3000);
  Out().GearPosC = 0.4f;
  const uint32_t extend = Plays(V(kGearExtendSound));
  RunEightPassStep();
  EXPECT_EQ(Plays(V(kGearExtendSound)), extend + 1);
  EXPECT_NEAR(Volume(V(kGearExtendSound)), 1.65, 1e-5);

  // A travel that starts without pressure stays silent when it comes later.
  Out().GearPosC = 1.0f;
  RunEightPassStep();
  set_pressure(0);
  Out().GearPosC = 0.6f;
  RunEightPassStep();
  set_pressure(3000);
  RunEightPassSteps(2);
  EXPECT_EQ(Plays(V(kGearExtendSound)), extend + 1);
}

TEST_F(DynamicsSoundsTest, TouchdownsFollowTheSinkRateAndABounceMakesNoSecondSound) {
  InitWithSounds();
  Airborne();
  RunEightPassStep();
  Fde().position.vDown_fps = 10;  // 600 ft/min
  const uint32_t before = Plays(V(kLeftTouchdownInsideSound));
  Fde().gearContactL = 1;
  RunEightPassStep();
  EXPECT_EQ(Plays(V(kLeftTouchdownInsideSound)), before + 1);
  EXPECT_NEAR(Volume(V(kLeftTouchdownInsideSound)), 1.2, 1e-5);
  // Bounce within 30 steps.
  Fde().gearContactL = 0;
  RunEightPassSteps(3);
  Fde().gearContactL = 1;
  RunEightPassStep();
  EXPECT_EQ(Plays(V(kLeftTouchdownInsideSound)), before + 1);

  // Outside, the outside voice at 1.25 x, here at the limit of 1.5.
  sound_->viewType = 2;
  Fde().position.vDown_fps = -20;
  const uint32_t outside = Plays(V(kRightTouchdownOutsideSound));
  Fde().gearContactR = 1;
  RunEightPassStep();
  EXPECT_EQ(Plays(V(kRightTouchdownOutsideSound)), outside + 1);
  EXPECT_NEAR(Volume(V(kRightTouchdownOutsideSound)), 1.875, 1e-5);
}

TEST_F(DynamicsSoundsTest, AWingCrashPlaysOncePerCollapseEvent) {
  InitWithSounds();
  const uint32_t before = Plays(V(kWingCrashSound));
  Out().GearCollapseSound = 1;
  RunEightPassSteps(3);
  EXPECT_EQ(Plays(V(kWingCrashSound)), before + 1);
  EXPECT_EQ(+Out().GearCollapseSound, 0);
}

}  // namespace
