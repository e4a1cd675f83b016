/*
 * Turns mouse events on the overhead panel into writes to the system blocks. Each click area is
 * one constant Control entry, and the entry's number also picks its rectangle, event mask and
 * handler. A handler passes its entry to RunControl, which finds the field from block and offset
 * and acts by the entry's kind, posting a click where the entry asks for one. Guards, hold
 * counters, temperature positions and the brightness picture's position are kept in one panel
 * state outside the blocks. The hold counters fall only through LowerOhdPanelHoldCounters, which
 * has to be called repeatedly for a long press to be recognised.
 */
#include "panels/2d/OhdPanel.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "blocks/AirSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "panels/2d/OhdPanelLayout.h"
#include "panels/2d/PanelControls.h"

namespace {

using gauge::MOUSE_LEAVE;
using gauge::MOUSE_LEFTSINGLE;
using gauge::MOUSE_RIGHTSINGLE;
using gauge::MOUSE_WHEEL_DOWN;
using gauge::MOUSE_WHEEL_UP;
constexpr uint32_t kL = MOUSE_LEFTSINGLE, kR = MOUSE_RIGHTSINGLE, kWd = MOUSE_WHEEL_DOWN, kWu = MOUSE_WHEEL_UP;
constexpr uint32_t kRelease = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE;

// The rows' event masks.
constexpr uint32_t kPress = 0xA0000000;
// Given to the controls that act on release as well, such as the momentary and push-on-off ones.
constexpr uint32_t kPressRelease = 0xA00A0000;
constexpr uint32_t kPressHeldWheel = 0xA0206000;
constexpr uint32_t kPressWheel = 0xA0006000;
constexpr uint32_t kPressReleaseWheelLeave = 0xA00A6800;

// A field the panel writes: its block and byte offset. The blocks are packed,
// so the panel never binds a reference to a field: bytes go through
// the atomic byte helpers, words through memcpy.
enum class Block : uint8_t { kElectrics, kAntiice, kFire, kFadec, kStall, kAir, kFdr, kEfis, kAudio };
// Holds no pointer, so the control table can be a compile-time constant. The block's address is
// looked up at each click instead, which also lets a block be missing.
struct Field {
  Block block = Block::kElectrics;
  uint32_t offset = 0;
};

// Looks the pointer up afresh on each call, so a block that appears or goes away later is noticed.
// The result is null for a missing block, and callers have to test for that.
uint8_t* BlockBase(Block b) {
  const ModuleBlockPointers& m = ModuleBlocks();
  switch (b) {
    case Block::kElectrics: return reinterpret_cast<uint8_t*>(m.electricsData_);
    case Block::kAntiice: return reinterpret_cast<uint8_t*>(m.Antiice_);
    case Block::kFire: return reinterpret_cast<uint8_t*>(m.Fire_);
    case Block::kFadec: return reinterpret_cast<uint8_t*>(m.FADEC_);
    case Block::kStall: return reinterpret_cast<uint8_t*>(m.Stall_);
    case Block::kAir: return reinterpret_cast<uint8_t*>(m.Air_);
    case Block::kFdr: return reinterpret_cast<uint8_t*>(m.FDR_);
    case Block::kEfis: return reinterpret_cast<uint8_t*>(m.EFISdata_);
    case Block::kAudio: return reinterpret_cast<uint8_t*>(m.Audio_);
  }
  return nullptr;
}
// A null base has to stay null: adding the offset would give a non-null pointer to nothing, which
// would pass RunControl's test.
uint8_t* FieldAddress(Field f) {
  uint8_t* base = BlockBase(f.block);
  return base ? base + f.offset : nullptr;
}
uint16_t LoadWord(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void StoreWord(uint8_t* p, uint16_t v) { std::memcpy(p, &v, sizeof v); }

// The macros differ in where they start. ELEC, ANTIICE, FIRE and AIR add the block's control
// structure themselves, while FADEC and FDR start at the block's root, so a FADEC control is
// written with its own "controls." prefix.
#define ELEC(m) Field{Block::kElectrics, offsetof(ElectricalSystemData, control.m)}
#define ANTIICE(m) Field{Block::kAntiice, offsetof(AntiiceSystemData, controls.m)}
#define FIRE(m) Field{Block::kFire, offsetof(FireSystemData, controls.m)}
#define FADEC(m) Field{Block::kFadec, offsetof(FADECSystemData, m)}
#define AIR(m) Field{Block::kAir, offsetof(AirSystemData, controls.m)}
#define FDR(m) Field{Block::kFdr, offsetof(FDRSystemData, m)}

// When a control posts its click.
enum class Sounds : uint8_t { kNever, kAlways, kOnChange, kOnChangeNotOnLeave };

// A transition rule: on `events` (0: every event that no earlier main rule
// took), each pair maps the value before the event; `then` rules run after
// the main ones, on the value those left. from -1 matches any value.
struct Pair {
  // Wider than the byte it is compared with, so that -1 lies outside 0 to 255 and cannot be
  // mistaken for a real value.
  int16_t from = -1;
  uint8_t to = 0;
};
// The count matters because pairs past it hold the default, from -1 to 0, which would match any
// value and turn it into 0. A rule has room for eight pairs.
struct Rule {
  uint32_t events = 0;
  bool then = false;
  uint8_t count = 0;
  std::array<Pair, 8> pairs{};
};
// A main rule. ApplyRules lets at most one of these act on an event, so their order within a
// control is part of its behaviour.
template <typename... P>
constexpr Rule On(uint32_t events, P... pairs) {
  return Rule{events, false, static_cast<uint8_t>(sizeof...(P)), {pairs...}};
}
// A following rule, for switches that spring back. It needs its events named: with 0 it would
// never run, as no flag matches 0.
template <typename... P>
constexpr Rule Then(uint32_t events, P... pairs) {
  return Rule{events, true, static_cast<uint8_t>(sizeof...(P)), {pairs...}};
}
constexpr Pair Any(uint8_t to) { return {-1, to}; }
constexpr Pair P(int16_t from, uint8_t to) { return {from, to}; }

enum class Kind : uint8_t {
  kNone,
  kToggle,
  kMomentary,
  kPushOnOff,
  kHeldRequest,
  kGuarded,
  kTransitions,
  kStartSelector,
  kPressureButtons,
  kBrightness,
  kWord,
  kTemperature,
};
enum Guard : uint8_t { kNoGuard, kApuGuard, kAftGuard, kFwdGuard };

// One structure serves every kind, and members a kind does not read stay at their defaults. The
// counter's default of -1 is not a valid index, so the two kinds that use a hold counter,
// push-on-off and held request, must set it.
struct Control {
  Kind kind = Kind::kNone;
  uint32_t mask = 0;
  Field field{};
  PanelClick click{};
  Sounds sounds = Sounds::kNever;
  int8_t counter = -1;  // hold counter
  Guard guard = kNoGuard;       // guarded buttons; the aft baggage test closes its guard
  std::array<Rule, 3> rules{};  // transitions
  uint8_t rule_count = 0;
  // Words: a step for `first_events`, another for every other event, and
  // the upper limit.
  uint32_t first_events = 0;
  int32_t first_step = 0, other_step = 0, limit = 0;
  uint8_t selector = 0;  // temperature: 0 cabin, 1 flight compartment
};

constexpr PanelClick kNoClick{};
constexpr PanelClick Click(uint16_t id, ClickSoundPlace place) { return {id, place}; }
constexpr auto kLeftUpper = ClickSoundPlace::kOverheadLeftUpper;
constexpr auto kLeftLower = ClickSoundPlace::kOverheadLeftLower;
constexpr auto kRightUpper = ClickSoundPlace::kOverheadRightUpper;
constexpr auto kRightLower = ClickSoundPlace::kOverheadRightLower;

constexpr Control Toggle(Field f, uint32_t mask = kPress) { return {.kind = Kind::kToggle, .mask = mask, .field = f}; }
// The sound follows from the click: an id of 0 means silence, any other id posts on every event,
// so a button with a click is heard both going in and coming out.
constexpr Control Momentary(Field f, PanelClick click = kNoClick) {
  return {.kind = Kind::kMomentary,
          .mask = kPressRelease,
          .field = f,
          .click = click,
          .sounds = click.sound_id ? Sounds::kAlways : Sounds::kNever};
}
// Needs a counter that no other control uses, since the counter remembers between press and
// release how this button was pressed.
constexpr Control PushOnOff(Field f, int8_t counter) {
  return {.kind = Kind::kPushOnOff, .mask = kPressRelease, .field = f, .counter = counter};
}
constexpr Control HeldRequest(Field f, int8_t counter) {
  return {.kind = Kind::kHeldRequest, .mask = kPressRelease, .field = f, .counter = counter};
}
constexpr Control Guarded(Field f, Guard g) { return {.kind = Kind::kGuarded, .mask = kPress, .field = f, .guard = g}; }
// Up to three rules fit. They are kept in the order given, which is the order ApplyRules tries
// them in.
template <typename... R>
constexpr Control Transitions(Field f, uint32_t mask, PanelClick click, Sounds sounds, R... rules) {
  return {.kind = Kind::kTransitions,
          .mask = mask,
          .field = f,
          .click = click,
          .sounds = sounds,
          .rules = {rules...},
          .rule_count = static_cast<uint8_t>(sizeof...(R))};
}
// The first step applies to the events named and the other step to whatever else the mask lets
// through. The signs decide the direction, so the same kind serves knobs that turn either way.
constexpr Control Word(Field f, uint32_t first_events, int32_t first_step, int32_t other_step, int32_t limit) {
  return {.kind = Kind::kWord,
          .mask = kPressHeldWheel,
          .field = f,
          .first_events = first_events,
          .first_step = first_step,
          .other_step = other_step,
          .limit = limit};
}
// Left press and wheel down dim, other events brighten. From 0, 31 steps reach 63488 and the 32nd
// would be 65536, so it stops at 65535. Going down, 31 steps leave 2047 and the 32nd stops at 0.
constexpr Control Rheostat(Field f) { return Word(f, kL | kWd, -2048, 2048, 65535); }
constexpr Control Temperature(Field f, uint8_t selector) {
  return {.kind = Kind::kTemperature, .mask = kPressHeldWheel, .field = f, .selector = selector};
}

// The three-way rules several switches share.
constexpr Rule kLeftUpRightDown[] = {On(kL, P(0, 1), P(2, 0)), On(kR, P(1, 0), P(0, 2))};
// Position 0 is the middle, between 2 and 1. Left clicks from 2 go to 0, then to 1, and stay there
// because no pair starts from 1; right clicks go back the same way.
constexpr Control LeftUpRightDown(Field f) {
  return Transitions(f, kPress, kNoClick, Sounds::kNever, kLeftUpRightDown[0], kLeftUpRightDown[1]);
}
// The same travel as LeftUpRightDown with the buttons swapped: right clicks go 2, 0, 1 and left
// clicks 1, 0, 2.
constexpr Control Pack(Field f) {
  return Transitions(f, kPress, kNoClick, Sounds::kNever, On(kR, P(2, 0), P(0, 1)), On(kL, P(1, 0), P(0, 2)));
}
// Held in 1 or 2 only as long as the button is down, whatever the value was before. A guard named
// in `closes` is shut by each event on the control, the release included.
constexpr Control LeftOneRightTwoReleaseZero(Field f, PanelClick click, Sounds sounds, Guard closes = kNoGuard) {
  Control c = Transitions(f, kPressRelease, click, sounds, On(kL, Any(1)), On(kR, Any(2)), On(kRelease, Any(0)));
  c.guard = closes;
  return c;
}

// Row n of the mouse-area table is entry n (entry 0 unused).
constexpr std::array<Control, kOhdPanelClickAreas + 1> kControls = {
    Control{},
    Toggle(ELEC(stbyBat)),     // 1
    Toggle(ELEC(auxBat)),      // 2
    Toggle(ELEC(mainBat)),     // 3
    Toggle(ELEC(batMaster)),   // 4
    Toggle(ELEC(dcGen1)),      // 5
    Toggle(ELEC(dcGen2)),      // 6
    Toggle(ELEC(mainBusTie)),  // 7
    Momentary(ELEC(busFaultReset)),  // 8
    Toggle(ELEC(dcExtPower)),        // 9
    Transitions(ANTIICE(airframe_mode_select_sw), kPressHeldWheel, Click(6, kLeftUpper), Sounds::kOnChange,  // 10
                On(kL | kWd, P(2, 1), P(1, 0), P(0, 3)), On(kR | kWu, P(3, 0), P(0, 1), P(1, 2))),
    Transitions(ANTIICE(airframe_manual_select_sw), kPressHeldWheel, Click(6, kLeftUpper), Sounds::kAlways,  // 11
                On(kL | kWd, P(0, 7), P(1, 0), P(2, 1), P(3, 2), P(4, 3), P(5, 4), P(6, 5), P(7, 6)),
                On(0, P(7, 0), P(0, 1), P(1, 2), P(2, 3), P(3, 4), P(4, 5), P(5, 6), P(6, 7))),
    Transitions(ANTIICE(prop_timer_sw), kPressReleaseWheelLeave, Click(6, kLeftUpper),  // 12
                Sounds::kOnChangeNotOnLeave, On(kL | kWd, P(1, 0), P(0, 2)), On(kR | kWu, P(2, 0), P(0, 1)),
                Then(kRelease | MOUSE_LEAVE, P(2, 0))),
    PushOnOff(ANTIICE(engine_intake_sw_1), kOhdHoldIntake1),  // 13
    PushOnOff(ANTIICE(engine_intake_sw_2), kOhdHoldIntake2),  // 14
    Toggle(Field{Block::kStall, offsetof(StallSystemData, REF_SPEED_switch)}),  // 15
    Toggle(ANTIICE(boot_air_sw)),                                              // 16
    Toggle(ANTIICE(stby_pitot_static_sw)),                                     // 17
    Toggle(ANTIICE(L_PitotHeat_SW)),                                           // 18
    Toggle(ANTIICE(R_PitotHeat_SW)),                                           // 19
    Transitions(ANTIICE(Windshield_heat_sw), kPressHeldWheel, Click(6, kLeftLower), Sounds::kOnChange,  // 20
                On(kL | kWd, P(2, 1), P(1, 0)), On(0, P(0, 1), P(1, 2))),
    Transitions(ANTIICE(Wiper_sw), kPressReleaseWheelLeave, Click(6, kLeftLower), Sounds::kOnChange,  // 21
                On(kL | kWd, P(1, 0), P(2, 1), P(3, 2)), On(kR | kWu, P(0, 1), P(1, 2), P(2, 3)),
                Then(kRelease | MOUSE_LEAVE, P(0, 1))),
    Toggle(ANTIICE(plt_side_wdo_ht_sw)),                          // 22
    Toggle(FIRE(handle1_pulled)),                                 // 23
    Toggle(FIRE(handle2_pulled)),                                 // 24
    Guarded(FIRE(APU_EXTG_SW), kApuGuard),                        // 25
    Momentary(FIRE(APU_FIRE_TEST_SW), Click(4, kLeftUpper)),      // 26
    Transitions(FIRE(ENGINE_1_EXTG_SW), kPress, kNoClick, Sounds::kNever, On(kL, Any(1)), On(kR, Any(2))),  // 27
    Transitions(FIRE(ENGINE_2_EXTG_SW), kPress, kNoClick, Sounds::kNever, On(kL, Any(1)), On(kR, Any(2))),  // 28
    LeftOneRightTwoReleaseZero(FIRE(ENGINE_TEST_DETECTION_SW), Click(1, kRightUpper), Sounds::kAlways),      // 29
    Guarded(FIRE(BAGGAGE_AFT_EXTG_SW), kAftGuard),                                                          // 30
    Guarded(FIRE(BAGGAGE_FWD_EXTG_SW), kFwdGuard),                                                          // 31
    Momentary(FIRE(BAGGAGE_FWD_TEST_SW), Click(4, kRightUpper)),                                            // 32
    LeftOneRightTwoReleaseZero(FIRE(BAGGAGE_AFT_TEST_SW), kNoClick, Sounds::kNever, kAftGuard),             // 33
    Transitions(FDR(ELT_switch), kPressRelease, kNoClick, Sounds::kNever, On(kL, P(0, 2)),                  // 34
                On(kR, P(2, 0), P(0, 1)), On(kRelease, P(1, 0))),
    Momentary(FDR(FDR_test_button_pressed)),                                    // 35
    Toggle(Field{Block::kEfis, offsetof(EFISSystemData, PFD_Units_SW)}),        // 36
    Toggle(ELEC(approach_light_sw)),                                            // 37
    Toggle(ELEC(flare_light_sw)),                                               // 38
    Toggle(ELEC(taxi_light_sw)),                                                // 39
    Rheostat(ELEC(instlight_ovhd)),                                             // 40
    Rheostat(ELEC(instlight_glareshield)),                                      // 41
    Rheostat(ELEC(instlight_center_fwd)),                                       // 42
    Rheostat(ELEC(instlight_center_aft)),                                       // 43
    Toggle(ELEC(domelight_sw)),                                                 // 44
    LeftUpRightDown(ELEC(stormlight_sw)),                                       // 45
    PushOnOff(ELEC(APU_PWR_SW), kOhdHoldApuPower),                              // 46
    HeldRequest(ELEC(APU_STARTER_SW), kOhdHoldApuStarter),                      // 47
    PushOnOff(ELEC(APU_GEN_SW), kOhdHoldApuGenerator),                          // 48
    PushOnOff(ELEC(APU_BLAIR_SW), kOhdHoldApuBleedAir),                         // 49
    Toggle(FADEC(controls.ignition1), kPressWheel),                             // 50
    Toggle(FADEC(controls.ignition2), kPressWheel),                             // 51
    HeldRequest(FADEC(controls.start_button_trigger), kOhdHoldStartButton),     // 52
    Control{.kind = Kind::kStartSelector, .mask = kPressRelease, .field = FADEC(start_selector)},  // 53
    Word(AIR(landing_altitude_input), kR | kWd, 512, -512, 65535),                                // 54
    Control{.kind = Kind::kPressureButtons,                                                       // 55
            .mask = kPressRelease,
            .field = AIR(manual_pressure_inc_pressed),
            .click = Click(4, kRightLower),
            .sounds = Sounds::kAlways},
    LeftUpRightDown(AIR(pressureMode_Switch)),                    // 56
    Word(AIR(fwd_valve_pos_input), kR | kWu, 2048, -2048, 63488),  // 57
    Toggle(ELEC(winginsp_light_sw)),                              // 58
    LeftUpRightDown(ELEC(acol_light_sw)),                         // 59
    Toggle(ELEC(posn_light_sw)),                                  // 60
    Toggle(ELEC(logo_light_sw)),                                  // 61
    Toggle(ELEC(acExtPower)),                                     // 62
    Toggle(ELEC(acGen1)),                                         // 63
    Toggle(ELEC(acGen2)),                                         // 64
    Toggle(AIR(recirc_sw)),                                       // 65
    Toggle(AIR(bleed1_sw)),                                       // 66
    Toggle(AIR(bleed2_sw)),                                       // 67
    Transitions(AIR(bleed_mode_sw), kPressWheel, Click(6, kRightUpper), Sounds::kOnChange,  // 68
                On(kR | kWu, P(1, 0), P(0, 2)), On(0, P(2, 0), P(0, 1))),
    Transitions(AIR(cabin_duct_gauge_sw), kPressWheel, Click(6, kRightUpper), Sounds::kOnChange,  // 69
                On(kR | kWu, P(0, 2), P(2, 1)), On(0, P(1, 2), P(2, 0))),
    Pack(AIR(AC_pack_1_sw)),                   // 70
    Pack(AIR(AC_pack_2_sw)),                   // 71
    Temperature(AIR(cabin_temp_regulator), 0),    // 72
    Temperature(AIR(fltcomp_temp_regulator), 1),  // 73
    Toggle(Field{Block::kAudio, offsetof(AudioSystemData, audioPASystem.controls_SEATBELT_SWITCH_position)}),   // 74
    Toggle(Field{Block::kAudio, offsetof(AudioSystemData, audioPASystem.controls_NOSMOKING_SWITCH_position)}),  // 75
    Transitions(ELEC(lightstest_sw), kPressRelease, kNoClick, Sounds::kNever, On(kL, Any(2)), On(kR, Any(1)),  // 76
                On(0, Any(0))),
    Control{.kind = Kind::kBrightness, .mask = kPressRelease, .field = ELEC(lightsbrightness_sw)},  // 77
    Transitions(ELEC(emerg_lights_sw), kPress, kNoClick, Sounds::kNever, On(kL, P(1, 0), P(0, 2)),   // 78
                On(kR, P(2, 0), P(0, 1))),
};

#undef ELEC
#undef ANTIICE
#undef FIRE
#undef FADEC
#undef AIR
#undef FDR

// Shared by all the handlers and handed out by reference through OhdPanelControls, so changes made
// there take effect at the next event.
OhdPanelControlState g_state;

// The default branch answers for the forward guard and also for kNoGuard. Callers must therefore
// rule out kNoGuard first, as the transitions do; the guarded buttons always name a guard.
uint8_t& GuardByte(Guard g) {
  switch (g) {
    case kApuGuard: return g_state.apu_extinguisher_guard;
    case kAftGuard: return g_state.aft_baggage_guard;
    default: return g_state.fwd_baggage_guard;
  }
}

// Takes one step at most: the first matching pair returns, so with pairs 2 to 1 and 1 to 0 a value
// of 2 becomes 1 and not 0. A value with no pair comes back unchanged, which is what makes the end
// stops.
uint8_t ApplyPairs(const Rule& rule, uint8_t value) {
  for (uint8_t i = 0; i < rule.count; ++i)
    if (rule.pairs[i].from < 0 || rule.pairs[i].from == value) return rule.pairs[i].to;
  return value;
}

// Main rules act on the old value, following rules on the result. The wiper at 1 goes to 0 on a
// left press; the release matches no main rule, and the following rule takes it from 0 back to 1.
uint8_t ApplyRules(const Control& c, uint8_t value, uint32_t flags) {
  bool taken = false;
  for (uint8_t i = 0; i < c.rule_count; ++i) {
    const Rule& r = c.rules[i];
    if (r.then) {
      if (flags & r.events) value = ApplyPairs(r, value);
    } else if (!taken && (r.events == 0 || (flags & r.events))) {
      value = ApplyPairs(r, value);
      // Set even when no pair matched. With the windshield heat at 0, a left press finds no pair
      // and must stay at 0; without this the catch-all rule after it would take the same event and
      // move the switch to 1.
      taken = true;
    }
  }
  return value;
}

// Only the two change-dependent modes look at `changed`. The propeller timer uses the last one, so
// its spring-back is silent when the mouse leaves the area but heard when the button is released.
void Sound(const Control& c, bool changed, uint32_t flags) {
  switch (c.sounds) {
    case Sounds::kNever: return;
    case Sounds::kAlways: break;
    case Sounds::kOnChange:
      if (!changed) return;
      break;
    case Sounds::kOnChangeNotOnLeave:
      if (!changed || (flags & MOUSE_LEAVE)) return;
      break;
  }
  PostPanelClick(c.click);
}

// Counts single left and right presses only. Wheel turns, repeats, releases and leaving are not
// presses.
bool IsPress(uint32_t flags) { return (flags & (kL | kR)) != 0; }

// Stored as the unsigned word after a step in signed 32-bit arithmetic.
uint16_t SteppedWord(uint16_t value, int32_t step, int32_t limit) {
  // The wider type lets the step pass either end before it is clamped. 65535 plus 2048 is 67583
  // and becomes the limit, where 16 bits would wrap to 2047; 1000 minus 2048 is -1048 and becomes
  // 0.
  const int32_t v = static_cast<int32_t>(value) + step;
  if (v >= limit) return static_cast<uint16_t>(limit);
  if (v <= 0) return 0;
  return static_cast<uint16_t>(v);
}

// The panel's index decides, not the stored word, which is overwritten without being read. There
// are 15 positions: index 0 stands at 140 degrees and stores 0, index 7 at 0 degrees and stores
// 32767, index 14 at -140 degrees and stores 65534.
void StepTemperature(const Control& c, uint8_t* word, uint32_t flags) {
  int32_t& index = c.selector == 0 ? g_state.cabin_index : g_state.fltcomp_index;
  float& angle = c.selector == 0 ? g_state.cabin_angle_rad : g_state.fltcomp_angle_rad;
  // Right press and wheel up raise the index; whatever else the mask lets through lowers it. The
  // clamps after it keep the angle and the word in range.
  index += (flags & (kR | kWu)) ? 1 : -1;
  if (index < 0) index = 0;
  if (index > 14) index = 14;
  angle = static_cast<float>((140 - 20 * index) * 0.017453292519943295);
  StoreWord(word, static_cast<uint16_t>(index * 4681));
}

// A missing block ends the event here, before any panel state is touched, so guards, counters and
// positions do not move either and no click is posted.
void RunControl(const Control& c, uint32_t flags) {
  uint8_t* field = FieldAddress(c.field);
  if (!field) return;
  switch (c.kind) {
    case Kind::kNone: return;
    // Flips on each event that arrives, so the entry's mask alone keeps a release from undoing the
    // press. For the ignition switches the mask includes the wheel, and a turn either way flips
    // them.
    case Kind::kToggle: AtomicStore(*field, ToggledValue(AtomicLoad(*field))); return;
    case Kind::kMomentary:
      if (IsPress(flags)) AtomicStore(*field, 1);
      else if (flags & kRelease) AtomicStore(*field, 0);
      Sound(c, true, flags);
      return;
    // Pressed while off, the button goes to 1 and the counter to 255; a quick release finds the
    // counter still running and leaves it on. Pressed while on, the counter stays 0, so the
    // release switches it off. A first press held until the counter runs out also ends in off.
    case Kind::kPushOnOff: {
      uint8_t& hold = g_state.hold[c.counter];
      if (IsPress(flags)) {
        if (AtomicLoad(*field) == 0) hold = 255;
        AtomicStore(*field, 1);
      } else if (flags & kRelease) {
        // Tested before the counter is cleared on the next line; the other way round every release
        // would switch the button off.
        if (hold == 0) AtomicStore(*field, 0);
        hold = 0;
      }
      return;
    }
    // Only raises the request. The release stops the counter but leaves the field at 1, since
    // nothing in this branch writes 0.
    case Kind::kHeldRequest:
      if (IsPress(flags)) {
        g_state.hold[c.counter] = 255;
        AtomicStore(*field, 1);
      } else {
        g_state.hold[c.counter] = 0;
      }
      return;
    // A right press opens or shuts the guard and never touches the button. A left press counts
    // only with the guard open, sets the field to 1 and shuts the guard, so a second discharge
    // needs the guard opened again. The right button is tested first and wins if both flags are
    // set.
    case Kind::kGuarded: {
      uint8_t& guard = GuardByte(c.guard);
      if (flags & kR) {
        guard = guard ? 0 : 1;
      } else if ((flags & kL) && guard) {
        AtomicStore(*field, 1);
        guard = 0;
      }
      return;
    }
    case Kind::kTransitions: {
      const uint8_t before = AtomicLoad(*field);
      const uint8_t after = ApplyRules(c, before, flags);
      if (after != before) AtomicStore(*field, after);
      // Done whether or not the value changed, so a release closes the guard as well as a press.
      if (c.guard != kNoGuard) GuardByte(c.guard) = 0;
      Sound(c, after != before, flags);
      return;
    }
    case Kind::kStartSelector: {
      // The selector, its trigger and the byte after the selector.
      uint8_t* fadec = BlockBase(Block::kFadec);
      // Needs no null test of its own: the selector's field lies in the same block, and the lookup
      // at the top has already returned if that block is missing.
      uint8_t* trigger = fadec + offsetof(FADECSystemData, controls.start_selector_trigger);
      uint8_t* spare = fadec + offsetof(FADECSystemData, spare_2034);
      const uint8_t selected = AtomicLoad(*field);
      // The left button belongs to position 2 and the right to position 1. Pressing a position's
      // own button returns the selector to 0 and clears the trigger and the byte after it.
      const uint8_t returns_from = (flags & kL) ? 2 : (flags & kR) ? 1 : 0;
      if (returns_from == 0) return;
      if (selected == returns_from) {
        AtomicStore(*field, 0);
        AtomicStore(*trigger, 0);
        AtomicStore(*spare, 0);
      } else {
        // Here only the trigger is written, 1 for left and 2 for right, and the selector keeps its
        // value. With the selector at 2, for example, a right press sets the trigger to 2.
        AtomicStore(*trigger, returns_from == 2 ? 1 : 2);
      }
      return;
    }
    // The entry's field is the increase button, and the decrease button is found in the same
    // block. Both are written on each event so that they are never left at 1 together: left gives
    // 1 and 0, right gives 0 and 1, a release clears both.
    case Kind::kPressureButtons: {
      uint8_t* dec = BlockBase(Block::kAir) + offsetof(AirSystemData, controls.manual_pressure_dec_pressed);
      AtomicStore(*field, (flags & kL) ? 1 : 0);
      AtomicStore(*dec, (flags & kL) ? 0 : (flags & kR) ? 1 : 0);
      Sound(c, true, flags);
      return;
    }
    case Kind::kBrightness:
      if (flags & kL) {
        AtomicStore(*field, 1);
        g_state.brightness_position = 1;
      } else if (flags & kR) {
        AtomicStore(*field, 2);
        g_state.brightness_position = 2;
      } else {
        // A release brings only the switch's picture back to the middle. The block's field keeps
        // the 1 or 2 of the last press.
        g_state.brightness_position = 0;
      }
      return;
    case Kind::kWord:
      StoreWord(field,
                SteppedWord(LoadWord(field), (flags & c.first_events) ? c.first_step : c.other_step, c.limit));
      return;
    case Kind::kTemperature: StepTemperature(c, field, flags); return;
  }
}

// The host's callback receives a point and flags but no row number, so the row is fixed as a
// template argument and each area gets a function of its own. It returns false for every event.
template <size_t I>
bool ControlHandler(gauge::PixelPoint*, uint32_t flags) {
  RunControl(kControls[I], flags);
  return false;
}
template <size_t... I>
constexpr auto MakeHandlers(std::index_sequence<I...>) {
  return std::array<gauge::MouseCallback, sizeof...(I)>{ControlHandler<I>...};
}
// Includes entry 0 so that a handler's index equals its row. That entry's kind is kNone, so its
// handler would do nothing.
constexpr auto kHandlers = MakeHandlers(std::make_index_sequence<kOhdPanelClickAreas + 1>{});

constexpr int32_t kPanelCursor = 5;
// The children must stand between the parent row and its end, with the end-of-table row last. That
// makes three rows more than there are click areas, and kOhdPanelMouseRows has to allow for them.
constexpr std::array<gauge::MouseRect, kOhdPanelMouseRows> MakeMouseTable() {
  using gauge::MouseRectType;
  std::array<gauge::MouseRect, kOhdPanelMouseRows> t{};
  t[0] = {MouseRectType::Parent, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0};
  for (int row = 1; row <= kOhdPanelClickAreas; ++row) {
    // Rectangle, mask and handler are all taken by the same row number, so moving an entry in the
    // control table means moving its rectangle in the layout too.
    const ohd_layout::Rect r = ohd_layout::kLayout.click[row];
    t[row] = {MouseRectType::Child, r.x, r.y, r.w, r.h, kPanelCursor, 0, kControls[row].mask, 0, nullptr, kHandlers[row], 0};
  }
  t[kOhdPanelClickAreas + 1] = {MouseRectType::EndParent, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0};
  t[kOhdPanelClickAreas + 2] = {MouseRectType::End, 0, 0, 0, 0, -1, 0, 0, 0, nullptr, nullptr, 0};
  return t;
}

}  // namespace

std::array<gauge::MouseRect, kOhdPanelMouseRows> OhdPanelMouseRows = MakeMouseTable();

// Rows that are not click areas give null, including row 0, although the handler array has an
// entry for it.
gauge::MouseCallback OhdPanelHandler(int row) {
  return row >= 1 && row <= kOhdPanelClickAreas ? kHandlers[row] : nullptr;
}
uint32_t OhdPanelEventMask(int row) { return row >= 1 && row <= kOhdPanelClickAreas ? kControls[row].mask : 0; }
const gauge::MouseRect* OhdPanelMouseTable() { return OhdPanelMouseRows.data(); }

OhdPanelControlState& OhdPanelControls() { return g_state; }
// Puts the panel's own state back to its defaults and leaves the blocks alone. A button already on
// therefore stays on, and the next full press switches it off.
void ResetOhdPanelControls() { g_state = {}; }

// A press lasts 255 calls before it counts as held. The test keeps a counter at 0, because
// lowering an unsigned 0 would wrap to 255 and start a new hold.
void LowerOhdPanelHoldCounters() {
  for (uint8_t& h : g_state.hold)
    if (h) --h;
}

// The middle position computes to 7 times 4681, which is 32767, one short of the exact centre
// 0x8000. While a knob stands at 7 each call writes the exact value over whatever the word holds;
// at other positions the word is left alone.
void HoldOhdPanelTemperatureCentres() {
  uint8_t* air = BlockBase(Block::kAir);
  if (!air) return;
  if (g_state.cabin_index == 7) StoreWord(air + offsetof(AirSystemData, controls.cabin_temp_regulator), 0x8000);
  if (g_state.fltcomp_index == 7) StoreWord(air + offsetof(AirSystemData, controls.fltcomp_temp_regulator), 0x8000);
}
