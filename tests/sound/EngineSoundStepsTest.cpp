// The power-plant sound steps over a recording voice port: curves, filters,
// start-up and shut-down, view dependence and the equaliser's limits.
#include "sound/EngineSoundSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

namespace {

namespace c = engine_curves;

struct PlayCall {
  int sound;
  float level;
  float ratio;
};

// Keeps calls in the order they arrive and makes no sound. The equalisers map holds just the
// latest record for a sound, while equaliser_sounds keeps the order in which the records were
// sent, so a test can check both content and sequence.
class RecordingEngineVoices : public EngineVoicePort {
 public:
  void Play(int sound, float level, float ratio) override { plays.push_back({sound, level, ratio}); }
  void SetEqualiser(int sound, const audio::EqualiserParameters& parameters) override {
    equalisers[sound] = parameters;
    equaliser_sounds.push_back(sound);
  }
  // The last call on the sound in this record, or null.
  const PlayCall* Last(int sound) const {
    // Walks backwards so that the newest call on the sound wins. The pointer goes into plays, so
    // it must not be used after the next Play or Clear, either of which may move or destroy the
    // elements.
    for (auto it = plays.rbegin(); it != plays.rend(); ++it)
      if (it->sound == sound) return &*it;
    return nullptr;
  }
  int Count(int sound) const {
    int n = 0;
    for (const PlayCall& p : plays) n += p.sound == sound;
    return n;
  }
  // Leaves equalisers filled: a record sent in an earlier table row is still found there
  // afterwards.
  void Clear() {
    plays.clear();
    equaliser_sounds.clear();
  }

  std::vector<PlayCall> plays;
  std::map<int, audio::EqualiserParameters> equalisers;
  std::vector<int> equaliser_sounds;
};

class EngineSoundStepsTest : public ::testing::Test {
 protected:
  EngineSoundStepsTest() { in_.view_type = 1; }
  // One step of the group (the pass counter at a multiple of 8).
  void Step(int n = 1, float p = 1.0f) {
    // A new EngineSoundSteps is made for each step, so whatever must last from one step to the
    // next, such as filters and hold-offs, has to live in state_. Resetting state_ therefore gives
    // a test a cold start. Pass 0 counts as a multiple of 8, so each call here does a full step.
    for (int i = 0; i < n; ++i) EngineSoundSteps(in_, state_, voices_).Update(0, p);
  }
  void SetBoth(double nh, int16_t rpm, double torque, double beta_rad) {
    for (int e = 0; e < 2; ++e) {
      in_.nh_pct[e] = nh;
      in_.prop_rpm[e] = rpm;
      in_.prop_torque_pct[e] = torque;
      in_.blade_angle_rad[e] = beta_rad;
    }
  }
  const EngineChannelState& E(int e) const { return state_.engines[e]; }

  EngineSoundInputs in_;
  EngineStepState state_;
  RecordingEngineVoices voices_;
};

TEST(EngineSoundCurvesTest, CurvesGiveTheirEndsBreakpointsAndInterpolations) {
  struct Row {
    const LookupCurve* curve;
    double x;
    double expected;
    const char* note;
  };
  // Interpolated rows spell out their arithmetic: kN1Ratio at 70 lies a third of the way from 65
  // to 80, which gives 0.68 + 0.227 / 3, about 0.7557. Beyond its last point a curve holds the end
  // value, as kN1Ratio does at 200.
  const Row rows[] = {
      {&c::kN1LevelInside, 0, 0, "below x0"},
      {&c::kN1LevelInside, 40, 0.4, "between 15 and 65"},
      {&c::kN1LevelInside, 120, 0.35, "above x7"},
      {&c::kN1Ratio, 70, 0.68 + (0.907 - 0.68) / 3, "between 65 and 80"},
      {&c::kN1Ratio, 200, 1.0907, "end"},
      {&c::kFeatherLevel, 5, 0, "at x0"},
      {&c::kFeatherLevel, 170, 1, "plateau"},
      {&c::kFeatherLevel, 660, 0, "silent from 660 rpm"},
      {&c::kFeatherRatio, 175, 1 + 0.04535 / 2, "between 150 and 200"},
      {&c::kFlightLevelByB, 15, 0.6 + 0.3 * 4 / 9, "11..20 ignores the point at 16"},
      {&c::kFlightLevelByB, 18, 0.6 + 0.3 * 7 / 9, "still between 11 and 20"},
      {&c::kFlightLevelByB, 21, 1, "between the second 20 and 22"},
      {&c::kFlightLevelByB, 31, 1.05, "between 22 and 40"},
      {&c::kIdleLevelByR, 350, 0, "silent up to 350 rpm"},
      {&c::kIdleLevelByR, 525, 0.5, "rising to 700"},
      {&c::kIdleLevelByF, -0.2, 0.9, "negative F gives y0"},
      {&c::kBand1Centre, 835, (0.00777 + 0.00977) / 2, "between 650 and 1020"},
      {&c::kBand0GainOutside, 20, 4, "between 18 and 22"},
  };
  for (const Row& r : rows) EXPECT_NEAR(r.curve->Evaluate(r.x), r.expected, 1e-9) << r.note << " at " << r.x;
}

TEST_F(EngineSoundStepsTest, FiltersStartAtZeroAndSettleWithTheAccelerationTermOfOppositeSignOnEachSide) {
  SetBoth(70, 1000, 50, 0.3);
  // The acceleration of 10 shifts the speed target by 25 rpm, up for engine 1 and down for engine
  // 2, so the filters head for 1025 and 975.
  in_.ax_fps2 = 10;
  Step();
  // Truncated toward zero: (0 + 1000 + 25) / 9 and (0 + 1000 - 25) / 7.
  EXPECT_EQ(E(0).prop_rpm_filtered, 113);
  EXPECT_EQ(E(1).prop_rpm_filtered, 139);
  EXPECT_NEAR(E(0).blade_angle_filtered, 0.3 / 17, 1e-12);
  Step(400);
  // The tolerances follow from the divisors: an integer average over 9 stops moving once it is
  // less than 9 short, so it can rest as low as 1017, and one over 7 can rest at 969.
  EXPECT_NEAR(E(0).prop_rpm_filtered, 1025, 8);  // truncation holds it a few rpm short
  EXPECT_LE(E(0).prop_rpm_filtered, 1025);
  EXPECT_NEAR(E(1).prop_rpm_filtered, 975, 6);
  EXPECT_LE(E(1).prop_rpm_filtered, 975);
  EXPECT_NEAR(E(0).blade_angle_filtered, 0.3, 1e-6);
}

TEST_F(EngineSoundStepsTest, BladeAirspeedFactorFollowsAirspeedAndBladeAngleAndGoesNegativeInReverse) {
  struct Row {
    double cas_kt, beta_rad, expected;
  };
  // The factor grows with airspeed up to 120 kt and with blade angle up to 0.42105 rad, which is
  // 24 degrees at 57 to the radian. So 60 kt at the full angle gives 0.5. Airspeed below zero
  // counts as none, whereas a negative blade angle keeps its sign: 120 kt at minus half the angle
  // gives -0.5.
  const Row rows[] = {
      {0, 0.42105263157894735, 0},  {60, 0.42105263157894735, 0.5}, {120, 0.42105263157894735, 1},
      {400, 1.0, 1},                {120, 0.21052631578947367, 0.5}, {120, -0.21052631578947367, -0.5},
      {-50, 0.42105263157894735, 0}};
  for (const Row& r : rows) {
    state_ = EngineStepState{};
    in_.cas_kt = r.cas_kt;
    SetBoth(70, 1000, 50, r.beta_rad);
    Step(600);
    EXPECT_NEAR(E(0).blade_airspeed, r.expected, 1e-3) << r.cas_kt << " kt " << r.beta_rad << " rad";
    EXPECT_NEAR(E(1).blade_airspeed, r.expected, 1e-3);
  }

  // Each engine follows its own blades: engine 2 at half the full angle.
  state_ = EngineStepState{};
  in_.cas_kt = 120;
  SetBoth(70, 1000, 50, 0.42105263157894735);
  in_.blade_angle_rad[1] = 0.21052631578947367;
  Step(600);
  EXPECT_NEAR(E(0).blade_airspeed, 1, 1e-3);
  EXPECT_NEAR(E(1).blade_airspeed, 0.5, 1e-3);
}

TEST_F(EngineSoundStepsTest, ExcessTorqueIsLowPassedInSinglePrecision) {
  in_.excess_torque_ftlb[0] = 2600;
  in_.excess_torque_ftlb[1] = -2600;
  Step();
  EXPECT_FLOAT_EQ(E(0).excess_torque_filtered, 100.0f);
  EXPECT_FLOAT_EQ(E(1).excess_torque_filtered, -100.0f);
}

TEST_F(EngineSoundStepsTest, OnlyEveryEighthPassSteps) {
  SetBoth(70, 1000, 50, 0.3);
  // Passes 1 to 7 must leave both the voices and the filters untouched; the filtered speed still
  // being zero shows that the whole step is skipped and not just the Play calls.
  for (uint32_t pass = 1; pass < 8; ++pass) EngineSoundSteps(in_, state_, voices_).Update(pass, 1.0f);
  EXPECT_TRUE(voices_.plays.empty());
  EXPECT_EQ(E(0).prop_rpm_filtered, 0);
  EngineSoundSteps(in_, state_, voices_).Update(16, 1.0f);
  EXPECT_FALSE(voices_.plays.empty());
}

TEST_F(EngineSoundStepsTest, N1LevelAndRatioFollowNhAndTheView) {
  struct Row {
    uint8_t view;
    double nh;
    double heading_rad;
    double cas_kt;
    double level;  // settled
    double ratio;
    const char* note;
  };
  const double r70 = 0.68 + (0.907 - 0.68) / 3;
  // Outside, the curve gives 0.75 - 0.025 = 0.725 at an Nh of 70. Airspeed then weights it by
  // listener heading: at 300 kt the level is doubled to 1.45 straight ahead and falls to zero
  // straight behind, while abeam or at rest it is unchanged.
  const Row rows[] = {
      {1, 70, 0, 0, 0.35, r70, "cockpit, N1-a"},
      {4, 40, 0, 0, 0.4, 0.408 + (0.68 - 0.408) * 25 / 50, "other inside view, N1-a"},
      {2, 70, 0, 0, 0.75 - 0.1 * 5 / 20, r70, "outside at rest: N1-b unscaled"},
      {2, 70, 0, 300, 2 * (0.75 - 0.1 * 5 / 20), r70, "outside ahead at speed: twice"},
      {2, 70, std::numbers::pi, 300, 0, r70, "outside behind at speed: silent"},
      {2, 70, std::numbers::pi / 2, 125, 0.75 - 0.1 * 5 / 20, r70, "outside abeam"},
  };
  for (const Row& r : rows) {
    state_ = EngineStepState{};
    voices_.Clear();
    in_.view_type = r.view;
    in_.listener_heading_rad = r.heading_rad;
    in_.cas_kt = r.cas_kt;
    SetBoth(r.nh, 0, 0, 0);  // F = 0: the level factor is 1
    Step(300, 0.9f);
    for (int e = 0; e < 2; ++e) {
      const PlayCall* n1 = voices_.Last(EngineSoundIndex(e, kN1Sound));
      ASSERT_NE(n1, nullptr) << r.note;
      EXPECT_NEAR(n1->level, r.level, 1e-4) << r.note;
      EXPECT_NEAR(n1->ratio, r.ratio * 0.9, 1e-4) << r.note;
    }
  }
}

TEST_F(EngineSoundStepsTest, N1LevelRisesGraduallyAtStartUp) {
  SetBoth(70, 0, 0, 0);
  Step();
  const PlayCall* n1 = voices_.Last(EngineSoundIndex(0, kN1Sound));
  ASSERT_NE(n1, nullptr);
  // Each step closes one eleventh of the remaining gap: 0.35 / 11 is about 0.0318 after the first
  // step, and after eleven steps the level is 0.35 x (1 - 0.3505), about 0.227.
  EXPECT_NEAR(n1->level, 0.35 / 11, 1e-6);
  Step(10);
  EXPECT_NEAR(voices_.Last(EngineSoundIndex(0, kN1Sound))->level, 0.35 * (1 - std::pow(10.0 / 11, 11)), 1e-5);
}

TEST_F(EngineSoundStepsTest, OutsideViewOfCameraClassTwoLeavesTheN1VoicesAlone) {
  SetBoth(70, 1000, 50, 0.3);
  in_.view_type = 2;
  in_.camera_class = 2;
  Step(5);
  EXPECT_EQ(voices_.Count(EngineSoundIndex(0, kN1Sound)), 0);
  EXPECT_EQ(voices_.Count(EngineSoundIndex(1, kN1Sound)), 0);
  EXPECT_FLOAT_EQ(E(0).n1_level, 0.0f);  // not filtered either
  EXPECT_EQ(voices_.Count(EngineSoundIndex(0, kFlightSound)), 5);
}

TEST_F(EngineSoundStepsTest, PropellerSoundsStaySilentUntilTheirFirstBreakpointsAfterStart) {
  // The propeller winding up: the feather sound first, idle from 350 rpm,
  // flight from 375 rpm of the filtered speed.
  bool feather_heard = false, idle_heard = false;
  int feather_first_rpm = 0, idle_first_rpm = 0;
  for (int rpm = 0; rpm <= 1000; rpm += 5) {
    SetBoth(60, static_cast<int16_t>(rpm), 20, 0.1);
    Step(40);
    const int r = E(0).prop_rpm_filtered;
    // These pointers are read without a null check because the propeller sounds get a Play on each
    // step even at level zero, and 40 steps have just run.
    const PlayCall* feather = voices_.Last(EngineSoundIndex(0, kFeatherSound));
    const PlayCall* idle = voices_.Last(EngineSoundIndex(0, kIdleInsideSound));
    const PlayCall* flight = voices_.Last(EngineSoundIndex(0, kFlightSound));
    if (!feather_heard && feather->level > 0) feather_heard = true, feather_first_rpm = r;
    if (!idle_heard && idle->level > 0) idle_heard = true, idle_first_rpm = r;
    if (r <= 375) {
      EXPECT_EQ(flight->level, 0.0f) << r;
    }
    if (r >= 660) {
      EXPECT_EQ(feather->level, 0.0f) << r;
    }
    EXPECT_NEAR(feather->ratio, c::kFeatherRatio.Evaluate(r), 1e-5);
    EXPECT_NEAR(idle->ratio, r * 0.001515, 1e-5);
    EXPECT_NEAR(flight->ratio, r * 0.000985, 1e-5);
  }
  // The commanded speed climbs by 5 rpm at a time, so the first audible speed lands a few rpm past
  // the breakpoint and not exactly on it; the upper bounds allow for that.
  EXPECT_GT(feather_first_rpm, 5);
  EXPECT_LE(feather_first_rpm, 12);
  EXPECT_GT(idle_first_rpm, 350);
  EXPECT_LE(idle_first_rpm, 360);
  EXPECT_EQ(voices_.Count(EngineSoundIndex(0, kIdleOutsideSound)), 0);  // the cockpit view plays the inside one
}

TEST_F(EngineSoundStepsTest, IdleAndFlightLevelsFollowTorqueBladeAngleAndView) {
  // Settled at 1000 rpm, 10 degrees (of 57 to the radian), no airspeed.
  const double beta = 10.0 / 57.0;
  struct Row {
    uint8_t view;
    double torque;
    const char* note;
  };
  const Row rows[] = {{1, 0, "cockpit, no torque"}, {1, 75, "cockpit, 75 %"}, {2, 75, "outside, 75 %"}};
  for (const Row& r : rows) {
    state_ = EngineStepState{};
    voices_.Clear();
    in_.view_type = r.view;
    SetBoth(75, 1000, r.torque, beta);
    Step(400);
    // Expected values are built from the settled filter outputs, not from 1000 rpm, since the
    // truncated speed rests up to 8 rpm lower.
    const double rpm = E(0).prop_rpm_filtered;
    const double b = E(0).BladeDegrees();
    const double idle = 0.9 * c::kIdleLevelByR.Evaluate(rpm) * c::kIdleLevelByB.Evaluate(b) *
                        c::kIdleLevelByTorque.Evaluate(r.torque) * 1.0 * 1.45;
    const double s = r.view == 2 ? 2.5 : 1.5;
    const double flight = 1.0 * c::kFlightLevelByR.Evaluate(rpm) * c::kFlightLevelByB.Evaluate(b) *
                          c::kFlightLevelByTorque.Evaluate(r.torque) * s * 1.2;
    const int idle_sound = EngineSoundIndex(0, r.view == 2 ? kIdleOutsideSound : kIdleInsideSound);
    EXPECT_NEAR(voices_.Last(idle_sound)->level, idle, 1e-4) << r.note;
    EXPECT_NEAR(voices_.Last(EngineSoundIndex(0, kFlightSound))->level, flight, 1e-4) << r.note;
    // Dividing a sound index by the sounds per engine gives the engine, so this shows that engine
    // 2's record was sent last.
    EXPECT_EQ(voices_.equaliser_sounds.back() / kEngineSoundsPerEngine, 1);
    EXPECT_EQ(voices_.equalisers.count(idle_sound), 1u) << r.note;
  }
  // 75 % torque is louder than none.
  EXPECT_GT(c::kIdleLevelByTorque.Evaluate(75), c::kIdleLevelByTorque.Evaluate(0));
}

TEST_F(EngineSoundStepsTest, EqualiserBandsStayInsideTheirLimitsWhateverTheBladeAngle) {
  for (uint8_t view : {uint8_t{1}, uint8_t{2}}) {
    in_.view_type = view;
    for (double beta = -1.5; beta <= 1.5; beta += 0.05) {
      state_ = EngineStepState{};
      in_.cas_kt = 150;
      SetBoth(80, 1200, 60, beta);
      Step(200);
      for (int e = 0; e < 2; ++e) {
        const audio::EqualiserParameters& q = E(e).equaliser;
        EXPECT_GE(q.bands[0].frequency_center, 30.0f);
        EXPECT_LE(q.bands[0].frequency_center, 11000.0f);
        // Gains of the first two bands are limited to 0.33 to 7, while the last two are parked at
        // unity gain, so they have no say in the result.
        for (int band = 0; band < 2; ++band) {
          EXPECT_GE(q.bands[band].gain, 0.33f) << beta;
          EXPECT_LE(q.bands[band].gain, 7.0f) << beta;
        }
        for (int band = 2; band < 4; ++band) {
          EXPECT_EQ(q.bands[band].frequency_center, 35.0f);
          EXPECT_EQ(q.bands[band].gain, 1.0f);
          EXPECT_EQ(q.bands[band].bandwidth, 1.0f);
        }
        EXPECT_EQ(q.bands[0].bandwidth, 2.5f);
      }
    }
  }
  // At 1020 rpm and above band 1 sits at 0.00977 x 22050 Hz, engine 2 0.1 % higher.
  EXPECT_NEAR(E(0).equaliser.bands[1].frequency_center, 0.00977 * 22050, 1e-3);
  EXPECT_NEAR(E(1).equaliser.bands[1].frequency_center, 0.00977 * 22050 * 1.001, 1e-3);
}

TEST_F(EngineSoundStepsTest, PropellerStopPlaysOncePerHoldOffWhileRunningDownCoarse) {
  // Feathered blades (above 30 degrees) and 500 rpm: the propeller runs down.
  SetBoth(20, 500, 0, 35.0 / 57.29577951308232);
  in_.prop_rpm[1] = 700;  // engine 2 at the upper bound: never
  // The sound starts on the very first step although the filtered speed is then only 500 / 9,
  // truncated to 55, so the decision rests on the unfiltered speed and blade angle.
  Step();
  const int stop1 = EngineSoundIndex(0, kPropStopSound);
  ASSERT_EQ(voices_.Count(stop1), 1);
  EXPECT_NEAR(voices_.Last(stop1)->level, 0.666 * 1.5, 1e-6);
  EXPECT_NEAR(voices_.Last(stop1)->ratio, 1.045, 1e-6);
  EXPECT_EQ(voices_.Count(EngineSoundIndex(1, kPropStopSound)), 0);
  Step(255);
  EXPECT_EQ(voices_.Count(stop1), 1);
  Step();
  EXPECT_EQ(voices_.Count(stop1), 2);  // 256 steps later, while the conditions last

  struct Row {
    int16_t rpm;
    double blade_deg;
    bool plays;
  };
  // Both speed bounds are exclusive, so 271 and 699 play but 270 and 700 do not, and a blade angle
  // of 30 degrees is not yet coarse enough.
  const Row rows[] = {{270, 35, false}, {271, 35, true}, {699, 35, true}, {700, 35, false}, {500, 30, false}};
  for (const Row& r : rows) {
    state_ = EngineStepState{};
    voices_.Clear();
    // For the 30 degree row the angle is lowered by 1e-12 rad so that rounding in the conversion
    // can't carry it above the limit.
    SetBoth(20, r.rpm, 0, r.blade_deg / 57.29577951308232 + (r.blade_deg == 30 ? -1e-12 : 0));
    Step();
    EXPECT_EQ(voices_.Count(stop1), r.plays ? 1 : 0) << r.rpm << " rpm " << r.blade_deg << " deg";
  }
  // Heard from outside, with engine 2's ratio.
  state_ = EngineStepState{};
  voices_.Clear();
  in_.view_type = 2;
  SetBoth(20, 500, 0, 0.7);
  Step(1, 1.1f);
  EXPECT_NEAR(voices_.Last(EngineSoundIndex(1, kPropStopSound))->level, 0.666 * 2.5, 1e-6);
  EXPECT_NEAR(voices_.Last(EngineSoundIndex(1, kPropStopSound))->ratio, 1.1 * 1.04535, 1e-5);
}

TEST_F(EngineSoundStepsTest, AbsurdAccelerationHoldsTheFilteredSpeedInsideItsRange) {
  SetBoth(70, 1000, 50, 0.3);
  // The acceleration term has opposite signs on the two sides, so one filter runs far above the
  // 32-bit range and the other far below. Converting such a double to an integer without limiting
  // it first is undefined in C++, hence the exact checks against both ends.
  in_.ax_fps2 = 1e300;
  Step(3);
  EXPECT_EQ(E(0).prop_rpm_filtered, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(E(1).prop_rpm_filtered, std::numeric_limits<int32_t>::min());
  for (const PlayCall& p : voices_.plays) {
    EXPECT_TRUE(std::isfinite(p.level));
    EXPECT_TRUE(std::isfinite(p.ratio));
  }
}

}  // namespace
