// The flight controls' landing gear, gear warning and flight-control
// electronic unit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "tests/systems/FlightControlsTestBed.h"

namespace {

constexpr int kGearStep = 5;  // passes per gear step
// Degrees to radians, pi / 180; a bank of 11 degrees becomes about 0.192.
constexpr double kRadPerDeg = 0.017453292519943295;

// In flight at 1000 ft with the gear down, the gear hydraulics at full
// pressure and the gear lights, warning and electronic unit powered.
class GearBed : public FlightControlsBed {
 protected:
  // The blocks come from the registry of the base class, so these references see the same data as
  // the system under test. The base is constructed first, which makes registry_ usable here.
  GearBed() : nav(*GetNavSystemData(&registry_)), sound(*GetSoundSystemData(&registry_)) {
    hyd.systemN2.LDG_GEAR_ACT.Pressure = 3000.0;
    auto& cb = electrics.CBs;
    // The first of these breakers feeds the gear and alternate lamps, the second the gear warning.
    cb.RightDC[6][12].powered = cb.LeftDC[10][9].powered = 1;
    PowerFcecu();
    SetHeightFt(1000.0);
    // Parked doors may start ajar; these start shut.
    fc.out.GearDoorL = fc.out.GearDoorR = fc.out.GearDoorC = 0.0;
    // Stores a copy of the text, so Count does not rely on the pointer that the system handed in.
    system_->SetEventLog([this](CProp*, const char* text) { events.emplace_back(text); });
  }
  void SetHeightFt(double ft) {
    // The height is the difference between the altitude and this value. For 1000 ft the altitude
    // becomes 500 + 304.8 = 804.8 m.
    fde.reportedAGL_m = 500.0;
    fde.position.altitude_m = 500.0 + ft / 3.2808399;
  }
  // Places legs and handle directly, without running the sequence, and leaves the doors as they
  // are. The gear lights follow only at a later gear step, so a test that needs them has to run
  // kGearStep passes.
  void SetGearUp() {
    fc.out.GearPosL = fc.out.GearPosR = fc.out.GearPosC = 0.0f;
    fc.sensors.GearHandlePos = 0;
  }
  // Sets the combined weight-on-wheels output as well as the three sensors because both are in
  // use: the ground spoilers react to a single sensor, the antiskid test to the output.
  void OnGround() {
    pseu.outputs.WOW = pseu.sensors.WOW_L = pseu.sensors.WOW_R = pseu.sensors.WOW_C = 1;
    SetHeightFt(5.0);
  }
  // Passes until the condition holds; the pass count, or -1 after limit passes.
  template <class Condition>
  int PassesUntil(Condition done, int limit) {
    // The condition is checked after the pass, so the smallest result is 1 even if it held before
    // the call. A timeout gives -1, which matches none of the expected counts.
    for (int n = 1; n <= limit; ++n) {
      RunPasses(1);
      if (done()) return n;
    }
    return -1;
  }
  int Count(const char* text) const {
    int n = 0;
    for (const std::string& e : events) n += e == text;
    return n;
  }

  NavSystemData& nav;
  SoundSystemData& sound;
  std::vector<std::string> events;
};

TEST_F(GearBed, GearRetractsAndExtendsInSequenceWithItsDoorsAndLights) {
  // Given the gear down and locked, when the handle goes up in flight:
  RunPasses(kGearStep);
  EXPECT_EQ(+fc.out.gearL_locked_ind, kBright);
  EXPECT_EQ(+fc.out.GearLightOn, 0);
  fc.sensors.GearHandlePos = 0;
  // Gear steps 7 to 10 move the door, 4 steps of 0.0625 * 1.1 each, which makes 0.275. The legs
  // must not move yet because the door is not fully open.
  RunPasses(10 * kGearStep);
  // the doors open first (left from its 7th gear step), the legs wait for them,
  EXPECT_NEAR(+fc.out.GearDoorL, 4 * 0.0625 * 1.1, 1e-9);
  EXPECT_FLOAT_EQ(+fc.out.GearPosL, 1.0f);
  EXPECT_EQ(+fc.out.gearL_open_ind, kBright);
  EXPECT_EQ(+fc.out.gearL_unsafe_ind, kBright);
  EXPECT_EQ(+fc.out.GearLightOn, kBright);
  // then travel, taking fluid while they move,
  RunPasses(30 * kGearStep);
  EXPECT_LT(+fc.out.GearPosL, 1.0f);
  EXPECT_EQ(+fc.out.gearL_locked_ind, 0);
  // Three legs in transit take 0.0011 each, 0.0033 in all. The value must be back at 0 once they
  // rest.
  EXPECT_NEAR(+hyd.systemN2.LDG_GEAR_ACT.ConductanceReturn, 3 * 0.0011, 1e-12);
  EXPECT_EQ(+electrics.CBs.LeftDC[6][4].load, 2);
  // and once up the doors close and every light goes out.
  RunPasses(250 * kGearStep);
  for (float leg : {fc.out.GearPosL, fc.out.GearPosR, fc.out.GearPosC}) EXPECT_EQ(leg, 0.0f);
  for (double door : {+fc.out.GearDoorL, +fc.out.GearDoorR, +fc.out.GearDoorC}) EXPECT_EQ(door, 0.0);
  EXPECT_EQ(+fc.out.GearLightOn, 0);
  EXPECT_EQ(+hyd.systemN2.LDG_GEAR_ACT.ConductanceReturn, 0.0);

  // Extending: the left door starts in the 7th gear step, is open about 15
  // steps later, the leg is down about 143 steps after that and the door
  // starts closing 224 steps later.
  fc.sensors.GearHandlePos = 1;
  // The runs so far were whole gear steps, so the handle moves on a step boundary and the count is
  // exact: 7 * 5 = 35 passes.
  const int door_opens = PassesUntil([&] { return fc.out.GearDoorL > 0.0; }, 100 * kGearStep);
  EXPECT_EQ(door_opens, 7 * kGearStep);
  // The door already has one step of 0.06875 from the call above. Fourteen more make 15 * 0.06875
  // = 1.03, the first sum to reach 1.
  const int door_open = PassesUntil([&] { return fc.out.GearDoorL >= 1.0; }, 100 * kGearStep);
  EXPECT_EQ(door_open, 14 * kGearStep);
  // Counted from the open door, 143 steps are 715 passes, with one gear step of tolerance.
  const int leg_down = PassesUntil([&] { return fc.out.GearPosL >= 1.0f; }, 300 * kGearStep);
  EXPECT_NEAR(leg_down, 143 * kGearStep, kGearStep);
  EXPECT_EQ(+fc.out.gearL_locked_ind, kBright);
  const int door_closing = PassesUntil([&] { return fc.out.GearDoorL < 1.0; }, 300 * kGearStep);
  EXPECT_NEAR(door_closing, 224 * kGearStep, kGearStep);
  // Thirty steps are twice the 15 that the door needs for its travel, so it must be shut and its
  // lights out by then.
  RunPasses(30 * kGearStep);
  EXPECT_EQ(+fc.out.GearDoorL, 0.0);
  EXPECT_EQ(+fc.out.gearL_open_ind, 0);
  EXPECT_EQ(+fc.out.GearLightOn, 0);

  // Without power on their breakers the lights are dark.
  electrics.CBs.RightDC[6][12].powered = 0;
  RunPasses(kGearStep);
  EXPECT_EQ(+fc.out.gearL_locked_ind, 0);
}

TEST_F(GearBed, TheDoorRateFollowsGearPressureAndTheAlternateControlsFreezeTheSequence) {
  struct Row {
    double psi;
    bool is_selector_door_open, is_alternate_switch_on, is_on_ground;
    double door;  // left door after ten gear steps of retraction
    const char* note;
  };
  // The 1400 psi row lies midway between 800, where nothing moves, and 2000, where the rate is
  // full: (1400 - 800) / 1200 = 0.5. Its door therefore covers 2 full steps instead of 4, or
  // 0.1375.
  const Row rows[] = {
      {3000.0, false, false, false, 4 * 0.0625 * 1.1, "full pressure"},
      {2000.0, false, false, false, 4 * 0.0625 * 1.1, "full rate from 2000 psi"},
      {1400.0, false, false, false, 2 * 0.0625 * 1.1, "half rate at 1400 psi"},
      {800.0, false, false, false, 0.0, "nothing moves at 800 psi"},
      {3000.0, true, false, false, 0.0, "alternate selector door open"},
      {3000.0, false, true, false, 0.0, "alternate extension switch on"},
      {3000.0, false, false, true, 0.0, "handle up on the ground"},
  };
  for (const Row& r : rows) {
    // Puts legs, doors and handle back to gear down and doors shut, since a row starts its own
    // retraction on the shared system.
    fc.out.GearPosL = fc.out.GearPosR = fc.out.GearPosC = 1.0f;
    fc.out.GearDoorL = fc.out.GearDoorR = fc.out.GearDoorC = 0.0;
    fc.sensors.GearHandlePos = 1;
    hyd.systemN2.LDG_GEAR_ACT.Pressure = r.psi;
    hyd.controls_.alt_ldg_selector_door = r.is_selector_door_open;
    fc.sensors.alt_TOP_switch_on = r.is_alternate_switch_on;
    pseu.outputs.WOW = r.is_on_ground;
    RunPasses(kGearStep);  // the counters of the last row run out
    fc.sensors.GearHandlePos = 0;
    RunPasses(10 * kGearStep);
    EXPECT_NEAR(+fc.out.GearDoorL, r.door, 1e-9) << r.note;
    EXPECT_FLOAT_EQ(+fc.out.GearPosL, 1.0f) << r.note;
  }
}

TEST_F(GearBed, AFailedLegCollapsesNearTheGroundAndRequestsItsSoundOnce) {
  fc.failures.gear_failureL = 0x01;
  RunPasses(kGearStep);
  EXPECT_FLOAT_EQ(+fc.out.GearPosL, 1.0f) << "holds while high";

  SetHeightFt(10.0);
  // At 10 ft the failed leg folds to 0.545 but does not count as collapsed while the wings are
  // level. Leg position and collapse flag are two stages, and the second also needs the bank
  // towards the failed leg.
  RunPasses(kGearStep);
  EXPECT_FLOAT_EQ(+fc.out.GearPosL, 0.545f);
  EXPECT_EQ(+fc.out.GearCollapsedL, 0);
  EXPECT_EQ(+fc.out.GearCollapseSound, 0);

  fde.position.bank_rad = 11.0 * kRadPerDeg;  // leaning onto the failed leg
  RunPasses(kGearStep);
  EXPECT_EQ(+fc.out.GearCollapsedL, 1);
  EXPECT_EQ(+fc.out.GearCollapseSound, 1);
  fc.out.GearCollapseSound = 0;  // the sound system takes the request
  fc.sensors.GearHandlePos = 0;
  // Bank and failure remain for 20 gear steps, so the request would come back if it followed the
  // collapsed state and not its start.
  RunPasses(20 * kGearStep);
  EXPECT_EQ(+fc.out.GearCollapseSound, 0) << "raised once";
  EXPECT_FLOAT_EQ(+fc.out.GearPosL, 0.545f) << "whatever the handle";
  EXPECT_FLOAT_EQ(+fc.out.GearPosR, 1.0f);

  // The nose leg folds to 0.03 and gives way as the nose drops.
  fc.failures.gear_failureC = 0x01;
  // The nose leg depends on pitch where the main legs depend on bank. Its collapse raises a new
  // sound request although the left leg is already down.
  fde.position.pitch_rad = 3.5 * kRadPerDeg;
  RunPasses(kGearStep);
  EXPECT_FLOAT_EQ(+fc.out.GearPosC, 0.03f);
  EXPECT_EQ(+fc.out.GearCollapsedC, 1);
  EXPECT_EQ(+fc.out.GearCollapseSound, 1);

  // The climb from 10 to 14 ft is enough to clear the collapse flags, though the failures are
  // still set.
  SetHeightFt(14.0);
  RunPasses(kGearStep);
  EXPECT_EQ(+fc.out.GearCollapsedL, 0);
  EXPECT_EQ(+fc.out.GearCollapsedC, 0);

  // The right leg gives way as the aircraft banks right, not left.
  fc.failures.gear_failureL = fc.failures.gear_failureC = 0;
  fc.failures.gear_failureR = 0x01;
  fde.position.pitch_rad = 0.0;
  SetHeightFt(10.0);
  // The bank is still 11 degrees to the left from the earlier part, the wrong side for this leg.
  // Level wings and then -11 degrees follow, and only the last may set the flag.
  RunPasses(kGearStep);
  EXPECT_EQ(+fc.out.GearCollapsedR, 0) << "leaning left";
  fde.position.bank_rad = 0.0;
  RunPasses(kGearStep);
  EXPECT_EQ(+fc.out.GearCollapsedR, 0) << "wings level";
  fde.position.bank_rad = -11.0 * kRadPerDeg;
  RunPasses(kGearStep);
  EXPECT_EQ(+fc.out.GearCollapsedR, 1);
  EXPECT_FLOAT_EQ(+fc.out.GearPosR, 0.545f);
  EXPECT_EQ(+fc.out.GearCollapsedL, 0);
}

TEST_F(GearBed, TheHandPumpHandleStrokesOutAndBackUntilItRests) {
  fc.sensors.alt_BTM_box_open = 1;
  // Despite its name this field holds the travel of the handle: 1 starts the stroke, and 0 means
  // that it rests.
  fc.sensors.alt_BTM_pump_on = 1;
  std::vector<int> turns;  // travel where it changes direction, and where it stops
  int last = 1, direction = 1;
  // The limit of 1000 steps ends the loop should the handle never come to rest; the check for 0
  // then fails.
  for (int step = 0; step < 1000 && fc.sensors.alt_BTM_pump_on != 0; ++step) {
    RunPasses(kGearStep);
    const int travel = fc.sensors.alt_BTM_pump_on;
    const int d = travel > last ? 1 : -1;
    // A turn is noted with the value before the change: 100 followed by 99 stores 100, and 99
    // followed by a larger value stores 99.
    if (d != direction) turns.push_back(last);
    direction = d;
    last = travel;
  }
  EXPECT_EQ(+fc.sensors.alt_BTM_pump_on, 0);
  EXPECT_EQ(turns, (std::vector<int>{100, 99, 200, 100, 200}));

  // A closed box holds the handle stowed.
  fc.sensors.alt_BTM_box_open = 0;
  // 150 lies in the middle of a stroke, so the closed box must put the travel back to 0 at once
  // and not let it run out.
  fc.sensors.alt_BTM_pump_on = 150;
  fc.sensors.alt_BTM_handle_pulled = 1;
  fc.sensors.alt_TOP_handle_pulled = 1;  // the selector door is shut too
  RunPasses(kGearStep);
  EXPECT_EQ(+fc.sensors.alt_BTM_pump_on, 0);
  EXPECT_EQ(+fc.sensors.alt_BTM_handle_pulled, 0);
  EXPECT_EQ(+fc.sensors.alt_TOP_handle_pulled, 0);
}

TEST_F(GearBed, TheAlternateExtensionLowersAndLocksTheGearWithoutPressure) {
  // Given the gear up with its system dead and the handle down: nothing moves.
  SetGearUp();
  // At 0.09 the legs are neither up nor down, so a creep in either direction would show.
  fc.out.GearPosL = fc.out.GearPosR = fc.out.GearPosC = 0.09f;  // stopped where the pressure went
  fc.sensors.GearHandlePos = 1;
  hyd.systemN2.LDG_GEAR_ACT.Pressure = 0.0;
  auto legs = [&] { return std::vector<float>{fc.out.GearPosL, fc.out.GearPosR, fc.out.GearPosC}; };
  // Starts the pump at travel 100 and runs gear steps until it rests, at most 1000 of them. The
  // legs are compared only after the complete sequence.
  auto run_until_pump_rests = [&] {
    fc.sensors.alt_BTM_pump_on = 100;
    for (int step = 0; step < 1000 && fc.sensors.alt_BTM_pump_on != 0; ++step) RunPasses(kGearStep);
  };
  RunPasses(20 * kGearStep);
  EXPECT_EQ(legs(), (std::vector<float>{0.09f, 0.09f, 0.09f}));
  EXPECT_EQ(+fc.out.GearLightOn, kBright);

  // The pump alone, the verification switch on, the handles in: still nothing.
  fc.sensors.alt_BTM_box_open = 1;
  fc.sensors.alt_BTM_ver_switch_on = 1;
  run_until_pump_rests();
  EXPECT_EQ(legs(), (std::vector<float>{0.09f, 0.09f, 0.09f}));
  EXPECT_EQ(fc.out.gearL_alt_ind + fc.out.gearC_alt_ind + fc.out.gearR_alt_ind, 0);

  // The upper handle behind the open selector door lets the main legs fall
  // free within about 4 s; they hang short of their locks, unsafe.
  hyd.controls_.alt_ldg_selector_door = 1;
  fc.sensors.alt_TOP_handle_pulled = 1;
  // 120 steps are 600 passes, or 4.8 s at 8 ms a pass, a little more than the fall takes. The main
  // legs stop at 0.85 and need the pump to go further.
  RunPasses(120 * kGearStep);
  EXPECT_EQ(legs(), (std::vector<float>{0.85f, 0.85f, 0.09f}));
  EXPECT_EQ(+fc.out.GearDoorL, 1.0);
  EXPECT_EQ(+fc.out.gearL_locked_ind, 0);
  EXPECT_EQ(+fc.out.gearL_unsafe_ind, kBright);
  EXPECT_EQ(+fc.out.GearDoorC, 0.0) << "the nose's uplock holds";

  // The floor handle lets the nose leg fall and lock.
  fc.sensors.alt_BTM_handle_pulled = 1;
  // Only the floor handle is new here, and the nose leg reaches 1.0 without pumping. The main legs
  // still hang at 0.85, so their alternate lamps stay dark although the verification switch is on.
  RunPasses(120 * kGearStep);
  EXPECT_FLOAT_EQ(+fc.out.GearPosC, 1.0f);
  EXPECT_EQ(+fc.out.gearC_locked_ind, kBright);
  EXPECT_EQ(+fc.out.gearC_unsafe_ind, 0);
  EXPECT_EQ(+fc.out.gearC_alt_ind, kBright) << "the verification switch shows the locked nose";
  EXPECT_EQ(+fc.out.gearL_alt_ind, 0);

  // A pumping sequence pushes the main legs into their locks: three greens.
  run_until_pump_rests();
  EXPECT_EQ(legs(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
  // The bytes are added as int, so 3 * 128 = 384 does not overflow.
  EXPECT_EQ(fc.out.gearL_locked_ind + fc.out.gearR_locked_ind + fc.out.gearC_locked_ind, 3 * kBright);
  EXPECT_EQ(+fc.out.GearLightOn, 0);
  EXPECT_EQ(fc.out.gearL_alt_ind + fc.out.gearR_alt_ind, 2 * kBright);
  EXPECT_EQ(+hyd.systemN2.LDG_GEAR_ACT.ConductanceReturn, 0.0) << "no leg in transit";

  // The alternate lamps follow the switch and their power.
  fc.sensors.alt_BTM_ver_switch_on = 0;
  RunPasses(1);
  EXPECT_EQ(fc.out.gearL_alt_ind + fc.out.gearC_alt_ind + fc.out.gearR_alt_ind, 0);
  fc.sensors.alt_BTM_ver_switch_on = 1;
  // The switch goes back on before the power is taken, so the dark lamps are due to the breaker
  // alone.
  electrics.CBs.RightDC[6][12].powered = 0;
  RunPasses(1);
  EXPECT_EQ(fc.out.gearL_alt_ind + fc.out.gearC_alt_ind + fc.out.gearR_alt_ind, 0);
}

TEST_F(GearBed, TheAlternateLampsLightInTheLampTestAndAfterItOnlyForLockedLegsBeingVerified) {
  // Given the gear down and locked and the verification switch off.
  auto alternate_lamps = [&] {
    // The order is left, nose, right, so the nose is the middle value in the comparisons below.
    return std::vector<int>{fc.out.gearL_alt_ind, fc.out.gearC_alt_ind, fc.out.gearR_alt_ind};
  };
  const std::vector<int> dark{0, 0, 0}, lit{kBright, kBright, kBright};
  RunPasses(kGearStep);
  EXPECT_EQ(alternate_lamps(), dark);

  // The lamp test lights them; its end leaves them dark from the next pass on.
  electrics.out.adv_test = 1;
  // Lamp test on and lamp test off take one pass each, so these lamps do not wait for the
  // five-pass gear step.
  RunPasses(1);
  EXPECT_EQ(alternate_lamps(), lit);
  electrics.out.adv_test = 0;
  RunPasses(1);
  EXPECT_EQ(alternate_lamps(), dark);
  RunPasses(20 * kGearStep);
  EXPECT_EQ(alternate_lamps(), dark);
  EXPECT_EQ(+fc.out.gearL_locked_ind, kBright) << "the gear lights keep theirs";

  // A situation loaded with them lit: dark on the first pass.
  fc.out.gearL_alt_ind = fc.out.gearC_alt_ind = fc.out.gearR_alt_ind = 255;
  RunPasses(1);
  EXPECT_EQ(alternate_lamps(), dark);

  // The verification switch lights those of the legs locked down, through
  // the lamp test and after it.
  fc.failures.gear_failureC = 0x01;
  SetHeightFt(5.0);  // the nose leg collapses
  fc.sensors.alt_BTM_ver_switch_on = 1;
  // The failed nose leg is not locked at 5 ft, so its lamp alone stays dark: 128, 0, 128. The lamp
  // test lights it with the others, and the end of the test must bring back this same picture.
  RunPasses(kGearStep);
  EXPECT_EQ(alternate_lamps(), (std::vector<int>{kBright, 0, kBright}));
  electrics.out.adv_test = 1;
  RunPasses(1);
  EXPECT_EQ(alternate_lamps(), lit);
  electrics.out.adv_test = 0;
  RunPasses(1);
  EXPECT_EQ(alternate_lamps(), (std::vector<int>{kBright, 0, kBright}));
}

TEST_F(GearBed, TheGearWarningSoundsOnEachOfItsConditions) {
  // In warn_switch, 1 mutes the warning and 2 is the test position. Torque, like the other single
  // values, is given to both engines.
  struct Row {
    double pl0, pl1;
    uint8_t flaps;
    double torque, ias_kt, radio_ft;
    uint8_t warn_switch;
    bool is_gear_down, is_on_ground, is_powered;
    uint8_t warning;
    const char* note;
  };
  // The first row is the base case; the next two change only speed or height and silence it. The
  // muted rows show that 55 counts as a lever back and 70 as forward. The flap lever rows use 200
  // kt and 3000 ft, where the lever condition is silent, so their warning depends on the torque:
  // 30 warns, 60 does not.
  const Row rows[] = {
      {40, 40, 0, 20, 140, 500, 0, false, false, true, 1, "both levers back, slow and low"},
      {40, 40, 0, 20, 160, 500, 0, false, false, true, 0, "too fast"},
      {40, 40, 0, 20, 140, 1100, 0, false, false, true, 0, "too high"},
      {50, 70, 0, 20, 140, 500, 0, false, false, true, 1, "left lever back, right forward"},
      {65, 40, 0, 20, 140, 500, 0, false, false, true, 1, "right lever back, left forward"},
      {50, 70, 0, 20, 140, 500, 1, false, false, true, 0, "one lever back, muted"},
      {55, 40, 0, 20, 140, 500, 1, false, false, true, 1, "the mute leaves both levers back warning"},
      {70, 70, 2, 30, 200, 3000, 0, false, false, true, 1, "flap lever 2 at low torque"},
      {70, 70, 2, 60, 200, 3000, 0, false, false, true, 0, "flap lever 2 with torque"},
      {40, 40, 0, 20, 140, 500, 0, true, false, true, 0, "gear down and locked"},
      {40, 40, 0, 20, 140, 500, 0, false, true, true, 0, "on the ground"},
      {90, 90, 0, 80, 250, 5000, 2, true, true, true, 1, "the test position warns anyway"},
      {90, 90, 0, 80, 250, 5000, 2, false, false, false, 0, "no power, no warning"},
  };
  for (const Row& r : rows) {
    fc.out.GearPosL = fc.out.GearPosR = fc.out.GearPosC = r.is_gear_down ? 1.0f : 0.0f;
    fc.sensors.GearHandlePos = r.is_gear_down;
    fadec.FADEC_engines[0].PL_in_dgr = r.pl0;
    fadec.FADEC_engines[1].PL_in_dgr = r.pl1;
    fadec.FADEC_engines[0].sensors.prop_trq = fadec.FADEC_engines[1].sensors.prop_trq = r.torque;
    fc.sensors.FlapsInput = r.flaps;
    air_data.ADC[0].outputs.IAS = r.ias_kt;
    nav.RadioAltimeters[0].altitude_prev = r.radio_ft;
    pseu.outputs.WOW = r.is_on_ground;
    electrics.CBs.LeftDC[10][9].powered = r.is_powered;
    // The switch rests at 0 while the row settles, so the mute or test of the row before has no
    // part in this one.
    fc.sensors.GearWarnSwitch = 0;
    RunPasses(2 * kGearStep);  // the gear lights follow the legs
    fc.sensors.GearWarnSwitch = r.warn_switch;
    // Six passes are the shortest run that shows a new warning: it waits five and sounds on the
    // sixth.
    RunPasses(6);
    EXPECT_EQ(+fc.out.GearWarning, r.warning) << r.note;
  }
}

TEST_F(GearBed, TheGearWarningWaitsFivePassesAndItsTestPositionSpringsBack) {
  SetGearUp();
  fadec.FADEC_engines[0].PL_in_dgr = fadec.FADEC_engines[1].PL_in_dgr = 40.0;
  air_data.ADC[0].outputs.IAS = 140.0;
  nav.RadioAltimeters[0].altitude_prev = 500.0;
  EXPECT_EQ(PassesUntil([&] { return fc.out.GearWarning != 0; }, 20), 6);

  fadec.FADEC_engines[0].PL_in_dgr = fadec.FADEC_engines[1].PL_in_dgr = 90.0;
  // Going silent has no delay: one pass with both levers at 90 is enough, against six for the
  // warning to start.
  RunPasses(1);
  EXPECT_EQ(+fc.out.GearWarning, 0);
  fc.sensors.GearWarnSwitch = 2;
  // 1151 passes are about 9.2 s at 8 ms. With the levers at 90 the warning has no other cause, so
  // it must end with the switch.
  EXPECT_EQ(PassesUntil([&] { return fc.sensors.GearWarnSwitch == 0; }, 2000), 1151);
  RunPasses(1);
  EXPECT_EQ(+fc.out.GearWarning, 0);
}

TEST_F(GearBed, PitchTrimRateFollowsAirspeedThenFlapsAndItsCautionShowsWhatIsMissing) {
  struct Row {
    bool adc0_valid, adc1_valid;
    double ias0, ias1;
    bool flap_l_valid, flap_r_valid;
    uint8_t flap_dgr;
    bool is_shut_off, is_trim_breaker_off, is_on_ground;
    double rate;
    uint8_t caution;
    const char* note;
  };
  // The rate is 0.0009375 at 150 kt and 0.000125 at 250 kt; 200 kt lies halfway and gives their
  // mean, (0.0009375 + 0.000125) / 2 = 0.00053125. The first computer's speed is used, then the
  // second's, then the flaps of the side that is valid. With none of these the fast rate applies,
  // and the caution for it comes only on the ground.
  const Row rows[] = {
      {true, true, 100, 0, true, true, 0, false, false, false, 0.0009375, 0, "slow"},
      {true, true, 150, 0, true, true, 0, false, false, false, 0.0009375, 0, "150 kt"},
      {true, true, 200, 0, true, true, 0, false, false, false, 0.00053125, 0, "200 kt, half way"},
      {true, true, 250.9, 0, true, true, 0, false, false, false, 0.000125, 0, "whole knots: 250 kt"},
      {true, true, 251, 0, true, true, 0, false, false, false, 0.000125, 0, "251 kt"},
      {false, true, 300, 200, true, true, 0, false, false, false, 0.00053125, 0, "second computer's speed"},
      {false, false, 300, 300, true, false, 10, false, false, false, 0.0009375, 0, "no air data, flaps 10"},
      {false, false, 300, 300, false, true, 3, false, false, false, 0.000125, 0, "no air data, right flaps 3"},
      {false, false, 300, 300, false, false, 3, false, false, false, 0.0009375, 0, "neither, in the air"},
      {false, false, 300, 300, false, false, 3, false, false, true, 0.0009375, 1, "neither, on the ground"},
      {true, true, 100, 0, true, true, 0, true, false, false, 0.0, 1, "shut off"},
      {true, true, 100, 0, true, true, 0, false, true, false, 0.0009375, 1, "a trim breaker out"},
  };
  for (const Row& r : rows) {
    air_data.ADC[0].outputs.invalid = !r.adc0_valid;
    air_data.ADC[1].outputs.invalid = !r.adc1_valid;
    air_data.ADC[0].outputs.IAS = r.ias0;
    air_data.ADC[1].outputs.IAS = r.ias1;
    // The flap unit rewrites its record each pass from its channels' breakers.
    electrics.CBs.LeftDC[7][12].powered = r.flap_l_valid;
    electrics.CBs.RightDC[7][6].powered = r.flap_r_valid;
    electrics.CBs.LeftDC[7][11].powered = 1;
    fc.FCU.FlapAngleL_dgr = fc.FCU.FlapAngleR_dgr = r.flap_dgr;
    // 0.001 rad is about 0.06 degrees, so the position lies just above the whole degree: 10
    // becomes about 10.06. Cutting off the fraction still gives 10, where an exact value could end
    // up as 9.
    fc.out.FlapL_pos = fc.out.FlapR_pos = static_cast<float>(r.flap_dgr * kRadPerDeg + 0.001);
    fc.sensors.FlapsInput = r.flap_dgr == 10 ? 2 : 0;
    fc.FCU.FlapAsymmetry = 1;  // the flaps hold where the row puts them
    fc.FCECU.gaugedata.elev_trim_shutoff2_cmd = r.is_shut_off;
    electrics.CBs.RightDC[4][7].powered = !r.is_trim_breaker_off;
    pseu.outputs.WOW = r.is_on_ground;
    RunPasses(1);
    EXPECT_NEAR(+fc.FCECU.pitch_trim_rate, r.rate, 1e-12) << r.note;
    EXPECT_EQ(+fc.FCECU.pitch_trim_CL, r.caution) << r.note;
    EXPECT_EQ(+fc.FCECU.pitch_trim_shutoff, r.is_shut_off) << r.note;
  }
}

TEST_F(GearBed, TrimSwitchesRunThePitchTrimAtTheScheduledRate) {
  air_data.ADC[0].outputs.IAS = 200.0;
  // Lets the unit work out the 200 kt rate first, since a pass trims at the rate left by the one
  // before. Without it the first of the 100 trim passes could use another rate.
  RunPasses(1);
  fc.sensors.ElevatorTrimUp = 1;
  RunPasses(100);
  EXPECT_NEAR(+fc.out.ElevatorTrim_cmd, 100 * 0.00053125, 1e-6);
  EXPECT_EQ(+afcs.inputs.AP_disengage, 1);
  fc.sensors.ElevatorTrimUp = 0;
  fc.sensors.ElevatorTrimDn = 1;
  fc.FCECU.gaugedata.elev_trim_shutoff1_cmd = 1;
  RunPasses(1);  // the rate of this pass's unit step applies from the next pass
  RunPasses(50);
  // 100 passes up and one down at the old rate leave 99. The other 50 add nothing although the
  // switch is still held.
  EXPECT_NEAR(+fc.out.ElevatorTrim_cmd, 99 * 0.00053125, 1e-6) << "shut off";
  EXPECT_EQ(+fc.FCECU.gaugedata.elev_trim_off_light, kBright);
}

TEST_F(GearBed, ContinuousTrimLightsThePushLightUnlessPausedOrFlownByTheAutopilot) {
  fc.sensors.ElevatorTrimUp = 1;
  // The two waits are about equal, some 336 passes or 2.7 s each. PassesUntil counts from zero
  // again on the second call, so the sum is the time since the trimming began.
  const int in_motion = PassesUntil([&] { return fc.FCECU.pitch_trim_in_motion != 0; }, 1000);
  const int push = PassesUntil([&] { return fc.FCECU.gaugedata.elev_trim_push_light != 0; }, 1000);
  EXPECT_NEAR(in_motion, 337, 2);
  EXPECT_NEAR(in_motion + push, 673, 2);
  EXPECT_EQ(+fc.FCECU.gaugedata.elev_trim_push_light, kBright);

  // A pause of a little over the hold-off starts the count again.
  fc.sensors.ElevatorTrimUp = 0;
  RunPasses(62);
  EXPECT_EQ(+fc.FCECU.pitch_trim_in_motion, 0);
  fc.sensors.ElevatorTrimDn = 1;
  // 300 passes stay below the 337 needed to set the motion flag. A count carried over the pause
  // would set it here.
  RunPasses(300);
  EXPECT_EQ(+fc.FCECU.pitch_trim_in_motion, 0);

  // The autopilot trims as long as it needs to.
  EngageAutopilot();
  fc.sensors.ElevatorTrimDn = 0;
  afcs.outputs.pitch_trim_cmd = 0.0005;
  // 800 passes exceed the 673 after which manual trimming lights the push light. The command
  // changes sign on each pass, so the trim keeps moving without travelling far.
  for (int i = 0; i < 800; ++i) {
    afcs.outputs.pitch_trim_cmd = i % 2 ? 0.0005 : -0.0005;
    RunPasses(1);
    ASSERT_EQ(+fc.FCECU.gaugedata.elev_trim_push_light, 0) << i;
  }
}

TEST_F(GearBed, RudderPcuButtonsShutTheirActuatorOffAndTheLightsShowFightingOrOff) {
  struct Row {
    uint8_t upper_button, lower_button, upper_failure;
    double pedal;
    uint8_t upper_off, lower_off, upper_off_light, lower_off_light, upper_push, lower_push, load;
    const char* note;
  };
  // A failed PCU that is still on lights its push light only with the pedals well off centre: 0.5
  // does, 0.1 does not. Pressing both buttons shuts neither PCU off and lights both push lights
  // instead, even without a failure.
  const Row rows[] = {
      {0, 0, 0, 0.5, 0, 0, 0, 0, 0, 0, 0, "normal"},
      {0, 0, 1, 0.5, 0, 0, 0, 0, 1, 0, 0, "failed upper PCU against the pedals"},
      {0, 0, 1, 0.1, 0, 0, 0, 0, 0, 0, 0, "failed, pedals near centre"},
      {1, 0, 1, 0.5, 1, 0, 1, 0, 0, 0, 2, "failed upper PCU shut off"},
      {0, 1, 0, 0.5, 0, 1, 0, 1, 0, 0, 2, "lower PCU shut off"},
      {1, 1, 0, 0.5, 0, 0, 0, 0, 1, 1, 0, "both buttons: both stay on"},
  };
  for (const Row& r : rows) {
    fc.FCECU.gaugedata.rudder_H_PCU_shutoff_button = r.upper_button;
    fc.FCECU.gaugedata.rudder_L_PCU_shutoff_button = r.lower_button;
    fc.failures.induced_rudderH_failure = r.upper_failure;
    fc.sensors.Rudder0_ADC = fc.sensors.Rudder1_ADC = Word(r.pedal);
    RunPasses(1);
    const auto& g = fc.FCECU.gaugedata;
    EXPECT_EQ(+fc.FCECU.rudder_H_PCU_off, r.upper_off) << r.note;
    EXPECT_EQ(+fc.FCECU.rudder_L_PCU_off, r.lower_off) << r.note;
    EXPECT_EQ(+g.rudder_H_PCU_off_light, r.upper_off_light * kBright) << r.note;
    EXPECT_EQ(+g.rudder_L_PCU_off_light, r.lower_off_light * kBright) << r.note;
    EXPECT_EQ(+g.rudder_H_PCU_push_light, r.upper_push * kBright) << r.note;
    EXPECT_EQ(+g.rudder_L_PCU_push_light, r.lower_push * kBright) << r.note;
    EXPECT_EQ(+electrics.CBs.LeftDC[7][5].load, r.load) << r.note;
  }
}

TEST_F(GearBed, SpoilerPairButtonsAndFailuresShutPairsOffAndJamsShowWhileRolling) {
  // The captain's wheel rolls right; each seat keeps its own wheel.
  fc.sensors.AileronDisconnect_switch = 1;
  fc.sensors.Aileron0_ADC = Word(0.5);
  fc.failures.induced_spoilerLI_failure = 0x01;
  fc.failures.induced_spoilerRO_failure = 0x01;
  air_data.ADC[1].outputs.IAS = 180.0;
  // Both jams are set, but at 180 kt only the inboard pair shows one. At 160 kt the outboard pair
  // takes part in the roll again, and its light comes on.
  RunPasses(1);
  const auto& g = fc.FCECU.gaugedata;
  EXPECT_EQ(+g.spoiler_1_push_light, kBright);
  EXPECT_EQ(+g.spoiler_2_push_light, 0) << "outboard pair locked at speed";
  air_data.ADC[1].outputs.IAS = 160.0;
  RunPasses(1);
  EXPECT_EQ(+g.spoiler_2_push_light, kBright);

  // Pair 1 is shut off by its button and pair 2 by the failure alone, in the same pass. Shutting
  // pair 1 off also puts out its push light, though the jam is still set.
  fc.FCECU.gaugedata.spoiler_1_shutoff_button = 1;
  fc.failures.induced_spoilerRO_failure = 0x04;  // this failure shuts its pair off
  RunPasses(1);
  EXPECT_EQ(+fc.FCECU.spoiler_1_off, 1);
  EXPECT_EQ(+fc.FCECU.spoiler_2_off, 1);
  EXPECT_EQ(+g.spoiler_1_off_light, kBright);
  EXPECT_EQ(+g.spoiler_1_push_light, 0);
  EXPECT_EQ(+g.spoiler_2_off_light, 0) << "the light shows the button";
}

TEST_F(GearBed, ElevatorMonitorFlagsAsymmetryAndLostChannelsAndLogsTheirTexts) {
  fc.sensors.ElevatorDisconnect_switch = 1;
  fc.sensors.Elevator0_ADC = Word(0.04);
  air_data.ADC[0].outputs.IAS = air_data.ADC[1].outputs.IAS = 200.0;
  // Gives the split elevators time to reach their places. Before that the split could be smaller
  // than 0.04, and the check would pass for the wrong reason.
  RunPasses(kElevatorTravelPasses);
  EXPECT_EQ(+fc.FCECU.failure_flags, 0) << "a 0.04 split is allowed slow";
  air_data.ADC[0].outputs.IAS = air_data.ADC[1].outputs.IAS = 220.0;
  // The split is unchanged and only the speed has risen from 200 to 220 kt, so the allowed
  // difference must be smaller at the higher speed.
  RunPasses(1);
  EXPECT_EQ(+fc.FCECU.failure_flags, 0x01);
  EXPECT_EQ(Count("ELEV ASYM FAILURE"), 1);

  // Centring the input takes the split away, so the exact comparison with 0x04 shows a lost right
  // channel and nothing else. The left one gives 0x02 below.
  fc.sensors.Elevator0_ADC = kCentre;
  electrics.CBs.RightDC[6][11].powered = 0;
  RunPasses(1);
  EXPECT_EQ(+fc.FCECU.failure_flags, 0x04);
  EXPECT_EQ(Count("RT ELEVATOR FAILURE"), 1);
  electrics.CBs.RightDC[6][11].powered = 1;
  electrics.CBs.LeftDC[3][12].powered = 0;
  RunPasses(1);
  EXPECT_EQ(+fc.FCECU.failure_flags, 0x02);
  EXPECT_EQ(Count("LT ELEVATOR FAILURE"), 1);
  electrics.CBs.LeftDC[3][12].powered = 1;

  // Disagreeing air data blinks the marker and logs on each blink; a failed
  // computer logs on every pass.
  events.clear();
  // The first computer still reads 220 kt, so the two now differ by 10 kt.
  air_data.ADC[1].outputs.IAS = 210.0;
  std::vector<int> marker;
  for (int i = 0; i < 4; ++i) {
    RunPasses(1);
    marker.push_back(fc.FCECU.adc_disagree);
  }
  EXPECT_EQ(marker, (std::vector<int>{1, 0, 1, 0}));
  // Four passes turn the marker on twice, which gives two entries. The log is not cleared before
  // the next part, so three passes with an invalid computer bring the total to 5.
  EXPECT_EQ(Count("ADC FAILURE"), 2);
  air_data.ADC[1].outputs.invalid = 1;
  RunPasses(3);
  EXPECT_EQ(Count("ADC FAILURE"), 5);
}

TEST_F(GearBed, GroundSpoilersArmWithTakeOffPowerAndDeployOnTouchdownWithTheLeversBack) {
  OnGround();
  air_data.ADC[0].outputs.IAS = 20.0;
  RunPasses(2);
  EXPECT_EQ(+fc.FCECU.ground_spoilers_armed, 0) << "taxiing with the switch at taxi";
  EXPECT_EQ(+fc.FCECU.ground_spoilers_deploy, 0);

  fadec.FADEC_engines[0].PL_in_dgr = fadec.FADEC_engines[1].PL_in_dgr = 50.0;
  // With the levers advanced the system moves the flight/taxi switch itself, so it also asks for
  // the click at the position of the switch. Arming follows in the same pass.
  RunPasses(1);
  EXPECT_EQ(+fc.FCECU.gaugedata.spoilers_flighttaxi_switch, 1);
  EXPECT_EQ(+sound.request_switch_sound, 2);
  EXPECT_DOUBLE_EQ(+sound.request_switch_pos.x, -2.3);
  EXPECT_DOUBLE_EQ(+sound.request_switch_pos.y, -0.9);
  EXPECT_DOUBLE_EQ(+sound.request_switch_pos.z, -2.7);
  EXPECT_EQ(+fc.FCECU.ground_spoilers_armed, 1);
  EXPECT_EQ(+fc.FCECU.ground_spoilers_deploy, 0) << "not with the levers forward";
  // The test takes the request as the sound system would; if the system repeated the click on
  // later passes, the request would be set again.
  sound.request_switch_sound = 0;
  RunPasses(1);
  EXPECT_EQ(+sound.request_switch_sound, 0) << "one click";

  fadec.FADEC_engines[0].PL_in_dgr = fadec.FADEC_engines[1].PL_in_dgr = 30.0;
  RunPasses(2);
  EXPECT_EQ(+fc.FCECU.ground_spoilers_deploy, 1);
  // The panels run out together over about a second (125 passes of 8 ms),
  // not in one pass.
  EXPECT_GT(+fc.out.Spoilers_LI_cmd, 0.0f);
  // At 1/125 = 0.008 a pass a panel is far below 0.05 after two passes, while a jump to full
  // travel would fail here.
  EXPECT_LT(+fc.out.Spoilers_LI_cmd, 0.05f);
  EXPECT_EQ(PassesUntil([&] { return fc.out.Spoilers_RO_cmd >= 1.0f; }, 300), 124);
  for (float s : {fc.out.Spoilers_LI_cmd, fc.out.Spoilers_LO_cmd, fc.out.Spoilers_RI_cmd, fc.out.Spoilers_RO_cmd})
    EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(+fc.FCECU.gaugedata.roll_inbd_adv_light, kBright);
  EXPECT_EQ(+fc.FCECU.gaugedata.roll_outbd_adv_light, kBright);
  // Their indications follow them to full.
  EXPECT_EQ(PassesUntil([&] { return fc.FCECU.SpoilerRO_ind == 255; }, 100), 1);

  pseu.sensors.WOW_R = 0;
  // Only the right wheel sensor is cleared while the combined output still reports the ground. One
  // pass is enough to withdraw the deployment.
  RunPasses(1);
  EXPECT_EQ(+fc.FCECU.ground_spoilers_deploy, 0) << "needs both main wheels";

  // Without power the unit deploys nothing.
  pseu.sensors.WOW_R = 1;
  electrics.CBs.LeftDC[3][12].powered = electrics.CBs.RightDC[6][11].powered = 0;
  RunPasses(1);
  EXPECT_EQ(+fc.FCECU.ground_spoilers_deploy, 0);
  EXPECT_EQ(+electrics.CBs.LeftDC[3][12].load, 25);
}

TEST_F(GearBed, SurfaceIndicationsLeaveTheTrimOutOfTheElevator) {
  fc.sensors.Elevator0_ADC = fc.sensors.Elevator1_ADC = Word(0.5);
  fc.sensors.Rudder0_ADC = fc.sensors.Rudder1_ADC = Word(-0.4);
  fc.out.ElevatorTrim_cmd = 0.25f;
  RunPasses(kElevatorTravelPasses);
  // 127 is the factor for full travel. The input 0.5 less the trim share 0.66 * 0.25 = 0.165
  // leaves 0.335, and 127 * 0.335 = 42.5 is cut to 42.
  EXPECT_EQ(+fc.FCECU.Elevator0_ind, static_cast<int>(127 * (0.5 - 0.66 * 0.25)));
  EXPECT_EQ(+fc.FCECU.Elevator1_ind, +fc.FCECU.Elevator0_ind);
  // Compared with the command that the system reached, not with the input of -0.4, so the rudder's
  // own travel does not matter. The sign check after it would fail for an unsigned indication.
  EXPECT_EQ(+fc.FCECU.Rudder_ind, static_cast<int>(127 * fc.out.Rudder_cmd));
  EXPECT_LT(+fc.FCECU.Rudder_ind, 0);
}

TEST_F(GearBed, AntiskidTestLightsBothLightsAfterStartAndAfterTheTestPosition) {
  OnGround();
  fc.FCECU.gaugedata.antiskid_sw = 1;  // normal: lights dark
  std::vector<int> lit;
  // Records the number of each lit pass. First 2, last 750 and 749 entries together prove one
  // unbroken run, as 750 - 2 + 1 = 749; at 8 ms a pass it ends after 6 s.
  for (int pass = 1; pass <= 800; ++pass) {
    RunPasses(1);
    if (fc.FCECU.gaugedata.antiskid_light1) lit.push_back(pass);
    ASSERT_EQ(+fc.FCECU.gaugedata.antiskid_light1, +fc.FCECU.gaugedata.antiskid_light2);
  }
  ASSERT_FALSE(lit.empty());
  EXPECT_EQ(lit.front(), 2);
  EXPECT_EQ(lit.back(), 750);
  EXPECT_EQ(lit.size(), 749u);

  auto lit_passes_after_test = [&] {
    fc.FCECU.gaugedata.antiskid_sw = 2;
    // The pass in the test position is not counted; counting starts once the switch is back at
    // normal. The 1000 passes leave room beyond the longest expected run of 749.
    RunPasses(1);
    fc.FCECU.gaugedata.antiskid_sw = 1;
    int n = 0;
    for (int i = 0; i < 1000; ++i) {
      RunPasses(1);
      n += fc.FCECU.gaugedata.antiskid_light1 != 0;
    }
    return n;
  };
  EXPECT_EQ(lit_passes_after_test(), 749) << "on the ground";
  // Only the combined output changes, which is enough to cut the test from 749 to 374 passes.
  pseu.outputs.WOW = 0;
  EXPECT_EQ(lit_passes_after_test(), 374) << "in the air, right gear down and locked";
  SetGearUp();
  RunPasses(kGearStep);  // the gear lights follow
  EXPECT_EQ(lit_passes_after_test(), 0) << "in the air, gear up";

  fc.FCECU.gaugedata.antiskid_sw = 0;
  RunPasses(1);
  EXPECT_EQ(+fc.FCECU.gaugedata.antiskid_light1, 1);
}

TEST_F(GearBed, ARejectedTakeOffDeploysTheGroundSpoilersAndHeatsTheBrakes) {
  // Lined up with take-off flaps, the levers advanced; the test plays the
  // flight model's part: airspeed, wheel speed and weight on the wheels.
  OnGround();
  hyd.outs_.N1_EDP_PRESS_PSI = 3000.0;  // engines running
  fc.sensors.FlapsInput = 1;
  fc.FCECU.gaugedata.antiskid_sw = 1;
  // 2000 passes, or 16 s, bring the flaps to 5 degrees and outlast the antiskid test after the
  // start, which ends at pass 750.
  RunPasses(2000);
  EXPECT_NEAR(+fc.out.FlapL_pos, 5.0 * kRadPerDeg, 1e-3);
  fadec.FADEC_engines[0].PL_in_dgr = fadec.FADEC_engines[1].PL_in_dgr = 80.0;
  double ias_kt = 0.0;
  for (; ias_kt < 100.0; ias_kt += 0.05) {
    air_data.ADC[0].outputs.IAS = air_data.ADC[1].outputs.IAS = ias_kt;
    fde.flightInstrumentData.IAS_kt = ias_kt;
    // One foot per second is 0.592483801 kt, so 100 kt is about 168.8 ft/s. The wheels turn at
    // exactly the airspeed, as with no wind and no skid.
    fde.wheelSpeed_fps[1] = fde.wheelSpeed_fps[2] = ias_kt / 0.592483801;
    RunPasses(1);
  }
  EXPECT_EQ(+fc.FCECU.gaugedata.spoilers_flighttaxi_switch, 1);
  EXPECT_EQ(+fc.FCECU.ground_spoilers_deploy, 0);
  // Taken before the brakes are applied, as the reference for the rise checked after the stop.
  const float cold_brake = fc.out.brake_L_temp_dgr;

  // Reject: levers to idle, full braking on both seats, decelerating to a stop.
  fadec.FADEC_engines[0].PL_in_dgr = fadec.FADEC_engines[1].PL_in_dgr = 35.0;
  // 65535 is the top of a 16-bit input, so both pedals of both seats are fully pressed.
  fc.sensors.BrakeL0_ADC = fc.sensors.BrakeR0_ADC = fc.sensors.BrakeL1_ADC = fc.sensors.BrakeR1_ADC = 65535;
  RunPasses(2);
  EXPECT_EQ(+fc.FCECU.ground_spoilers_deploy, 1);
  // Gives the panels the 125 passes of their full travel while the speed is still held near 100
  // kt.
  RunPasses(125);
  for (float s : {fc.out.Spoilers_LI_cmd, fc.out.Spoilers_LO_cmd, fc.out.Spoilers_RI_cmd, fc.out.Spoilers_RO_cmd})
    EXPECT_EQ(s, 1.0f);
  // 0.02 kt a pass is 2.5 kt a second, about 5000 passes to a stop. Deployment is checked on each
  // of them, so it must not lapse at low speed. The assertion ends the test at the first lapse
  // instead of repeating it thousands of times.
  for (; ias_kt > 0.0; ias_kt -= 0.02) {
    air_data.ADC[0].outputs.IAS = air_data.ADC[1].outputs.IAS = ias_kt;
    fde.flightInstrumentData.IAS_kt = ias_kt;
    fde.wheelSpeed_fps[1] = fde.wheelSpeed_fps[2] = ias_kt / 0.592483801;
    RunPasses(1);
    ASSERT_EQ(+fc.FCECU.ground_spoilers_deploy, 1) << ias_kt;
  }
  EXPECT_GT(+fc.out.brake_L_temp_dgr, cold_brake + 0.5f);
  // Both sides get the same pedals and wheel speed, so a difference would mean that left and right
  // are worked out differently.
  EXPECT_NEAR(+fc.out.brake_R_temp_dgr, +fc.out.brake_L_temp_dgr, 1e-6);
  EXPECT_FLOAT_EQ(+fc.out.BrakeL_cmd, 1.0f);
  EXPECT_EQ(+fc.out.GearWarning, 0) << "on the ground";
  EXPECT_EQ(+fc.FCECU.ground_spoilers_armed, 1) << "the switch stays at flight";
}

}  // namespace
