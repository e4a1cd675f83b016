// The overhead panel's callback, element records and per-pass indications:
// every switch, lamp, guard, needle and pointer shown from the system blocks
// and the panel's own control state (OhdPanel.cpp).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "blocks/AirSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/LookupCurves.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/2d/OhdPanel.h"
#include "panels/2d/OhdPanelIndications.h"
#include "panels/2d/OhdPanelLayout.h"
#include "panels/2d/PanelFrame.h"

namespace {

// Record capacity handed to the frame. It must stay at least as large as the number of records
// Build creates, which is at most one for each of the 332 elements.
constexpr int32_t kRecords = 350;
constexpr int32_t kElements = 332;
constexpr double kDegrees = 0.017453292519943295;

constexpr const std::array<PanelHostElement, kElements>& kHostElements = ohd_layout::kLayout.elements;

// The element kinds by host element.
enum class Kind : uint8_t {
  // The zero value, so an element that MakeKinds does not assign silently becomes this kind and
  // BuildOne creates no record for it.
  kLightMap,
  kBackground,
  // Cut from the background and lit by the overhead panel light level, with the background as its
  // level map.
  kBacklitPiece,
  kAlternative,  // the first of a pair, a source picture
  kShown,        // the second of a pair
  kRotatingAlternative,
  kRotatingShown,
  kNeedleFirst,  // a needle pair's first record, shown
  kRotatingPlain,
  // Cut from the background like a backlit piece, but its level comes from PanelBrightnessLevel
  // rather than from the overhead light.
  kLamp,
  // Lit like kLamp, but created through CreateSourceElement.
  kSourceLamp,
  // Lit like kLamp, but its level map is the picture of the pressed control, found through
  // PressedPicture, instead of the background.
  kPressedLamp,
  // Cut from the background with no level source at all; the pressed button pictures 228 to 231
  // and 253 are of this kind.
  kPlain,
};

struct OhdIndicationState;

// Assigns a kind to each element number at compile time, so that the layout check below can read
// the table. The ranges together cover 0 to 331; a new element needs an entry here, because an
// unassigned one keeps the zero kind and is never built.
constexpr std::array<Kind, kElements> MakeKinds() {
  std::array<Kind, kElements> k{};
  k[0] = Kind::kBackground;
  k[1] = Kind::kLightMap;
  for (int n = 2; n <= 30; ++n) k[n] = Kind::kBacklitPiece;
  auto pair = [&k](int alternative, int shown) {
    k[alternative] = Kind::kAlternative;
    k[shown] = Kind::kShown;
  };
  // The loop variable is the alternative picture and the next number is the shown one, so 31 to 47
  // in steps of two covers elements 31 to 48.
  for (int a = 31; a <= 47; a += 2) pair(a, a + 1);
  for (int a = 55; a <= 67; a += 2) pair(a, a + 1);
  for (int a = 69; a <= 93; a += 2) pair(a, a + 1);
  for (int a = 125; a <= 149; a += 2) pair(a, a + 1);
  for (int a : {191, 193, 195, 198, 200, 208, 210, 212, 222, 224, 226, 245, 247, 249, 251, 258, 260, 262, 264})
    pair(a, a + 1);
  for (int a = 272; a <= 284; a += 2) pair(a, a + 1);
  for (int a = 292; a <= 330; a += 2) pair(a, a + 1);
  // These three pairs are numbered the other way round, with the shown picture before its
  // alternative. Build and the pair lookups in LayoutFitsTheRecords and BuildOne name 49, 51 and
  // 53 explicitly for this reason, so a further reversed pair has to be added in all of those
  // places.
  pair(50, 49);
  pair(52, 51);
  pair(54, 53);
  for (int a : {214, 216, 218, 220, 267, 269, 288, 290}) {
    k[a] = Kind::kRotatingAlternative;
    k[a + 1] = Kind::kRotatingShown;
  }
  for (int a : {202, 204, 206}) {
    k[a] = Kind::kNeedleFirst;
    k[a + 1] = Kind::kRotatingShown;
  }
  for (int a : {266, 286, 287}) k[a] = Kind::kRotatingPlain;
  for (int n = 97; n <= 124; ++n) k[n] = Kind::kLamp;
  for (int n = 153; n <= 186; ++n) k[n] = Kind::kLamp;
  for (int n = 232; n <= 238; ++n) k[n] = Kind::kLamp;
  for (int n : {188, 190, 197, 271}) k[n] = Kind::kLamp;
  k[254] = k[255] = Kind::kSourceLamp;
  for (int n : {187, 189, 239, 240, 241, 242, 243, 244, 256, 257}) k[n] = Kind::kPressedLamp;
  for (int n : {95, 96, 151, 152, 228, 229, 230, 231, 253}) k[n] = Kind::kPlain;
  return k;
}
constexpr std::array<Kind, kElements> kKinds = MakeKinds();

// The pressed picture a lamp on a pressed control is lit against.
constexpr int32_t PressedPicture(int32_t lamp) {
  switch (lamp) {
    case 187: return 143;
    case 189: return 145;
    case 239: case 240: return 228;
    case 241: return 229;
    case 242: case 243: return 230;
    case 244: return 231;
    default: return 253;
  }
}

// Rotation values, one per rotating record pair.
enum Rotation : int {
  kRheostatOvhd, kRheostatGlareshield, kRheostatCentreFwd, kRheostatCentreAft,
  kPressureDiffNeedle, kAltitudeNeedle, kRateNeedle, kLandingKnob, kOutflowKnob,
  kSelectedLandingNeedle, kDuctSelector, kDuctNeedle, kRotations
};
// Ties a turning element to its angle and to the centre it turns about, in pixels of its own
// picture. With pair set, one row serves two elements: the row for 202 also turns 203.
struct RotationOf {
  int32_t element;
  int rotation;  // -1 cabin selector, -2 flight-compartment selector
  float cx, cy;
  bool pair = true;  // element + 1 turns with it
};
constexpr RotationOf kRotationOf[] = {
    {214, kRheostatOvhd, 23.5f, 23.5f},        {216, kRheostatGlareshield, 23.5f, 23.5f},
    {218, kRheostatCentreFwd, 23.5f, 23.5f},   {220, kRheostatCentreAft, 23.5f, 23.5f},
    {202, kPressureDiffNeedle, 37.5f, 39.0f},  {204, kAltitudeNeedle, 37.5f, 39.0f},
    {206, kRateNeedle, 37.5f, 39.0f},          {266, kLandingKnob, 11.5f, 11.5f, false},
    {267, kOutflowKnob, 32.0f, 32.5f},         {269, kSelectedLandingNeedle, 37.5f, 39.0f},
    {288, kDuctSelector, 21.5f, 21.5f},        {290, kDuctNeedle, 37.5f, 39.0f},
    {286, -2, 16.0f, 15.75f, false},           {287, -1, 16.0f, 15.75f, false},
};

// The panel's state for the whole module. Element sources are given addresses inside it (the light
// map index and the rotation values), so it must have static lifetime and must not be moved or
// copied while records exist.
struct OhdIndicationState {
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements{kHostElements};
  PanelChangeDetectorSlots<512> detector;
  int32_t background_record = -1;
  // Record index by element number. Build resets it to -1 first, so that an element without a
  // record can be told from record 0.
  std::array<int32_t, kElements> record{};
  std::array<float, kRotations> rotation{};
};
OhdIndicationState g_ohd;

// Returns the address of the angle rather than its value, so a change to the angle needs no
// rebuild. The two temperature selectors point straight into the panel's control state, where the
// angle is kept with the step index; the others point into g_ohd.rotation, which Pass::Needle
// writes.
const float* RotationValue(int rotation) {
  if (rotation == -1) return &OhdPanelControls().cabin_angle_rad;
  if (rotation == -2) return &OhdPanelControls().fltcomp_angle_rad;
  return &g_ohd.rotation[rotation];
}
// Finds the row for either half of a pair, so 202 and 203 give the same row, while 267 does not
// match the unpaired row of 266. Elements that do not turn give null.
constexpr const RotationOf* FindRotation(int32_t element) {
  for (const RotationOf& r : kRotationOf)
    if (r.element == element || (r.pair && r.element + 1 == element)) return &r;
  return nullptr;
}

// The placeholder layout keeps every pair at one place and sizes each
// turning picture at twice its centre.
constexpr bool LayoutFitsTheRecords() {
  for (int32_t n = 2; n < kElements; ++n) {
    if (kKinds[n] == Kind::kShown || kKinds[n] == Kind::kRotatingShown) {
      const int32_t alternative = (n == 49 || n == 51 || n == 53) ? n + 1 : n - 1;
      if (kHostElements[n].x != kHostElements[alternative].x || kHostElements[n].y != kHostElements[alternative].y)
        return false;
    }
    if (const RotationOf* r = FindRotation(n))
      if (kHostElements[n].width != static_cast<int32_t>(2 * r->cx) ||
          kHostElements[n].height != static_cast<int32_t>(2 * r->cy + 0.5f))
        return false;
  }
  return true;
}
static_assert(LayoutFitsTheRecords());

// Creates the record of one element according to its kind and stores its index. Level maps and cut
// sources are passed as record indices read at this moment, so the background, the alternative of
// a pair and the pressed picture under a lamp must already have been built.
void BuildOne(gauge::GaugeHeader* gauge, int32_t n) {
  const ElectricalSystemData* e = ModuleBlocks().electricsData_;
  // Without the electrical block the level pointer stays null. It is taken once at build time, so
  // it is not looked up again when a later pass runs.
  const uint8_t* oh_light = e ? &e->lights.OH_light : nullptr;
  const gauge::ElementHeader* host = PanelGaugeElement(PanelFirstElement(gauge), n);
  PanelElementSource s;
  // Passed by address, since Update switches the light map on every pass and the elements have to
  // follow.
  s.light_map = &g_ohd.frame.LightMapIndex;
  // Uses the element's own position as the cut offset, so the piece taken from the background is
  // the one lying under the element.
  auto cut_from_background = [&] {
    s.cut_source = g_ohd.background_record;
    s.cut_x = host ? host->x : 0;
    s.cut_y = host ? host->y : 0;
  };
  auto rotate = [&] {
    if (const RotationOf* r = FindRotation(n)) {
      s.rotation = RotationValue(r->rotation);
      s.rotation_centre_x = r->cx;
      s.rotation_centre_y = r->cy;
      s.rotation_flags = kRotateOverCutSource;
    }
  };
  int32_t& record = g_ohd.record[n];
  switch (kKinds[n]) {
    case Kind::kLightMap:
    case Kind::kBackground: return;
    case Kind::kBacklitPiece:
      cut_from_background();
      s.level = oh_light;
      s.level_map = g_ohd.background_record;
      record = CreatePanelElementFromSource(gauge, n, s);
      return;
    case Kind::kAlternative: record = CreateSourceElement(gauge, n, s); return;
    case Kind::kRotatingAlternative:
      rotate();
      record = CreateSourceElement(gauge, n, s);
      return;
    case Kind::kNeedleFirst:
      rotate();
      record = CreatePanelElementFromSource(gauge, n, s);
      return;
    case Kind::kShown:
    case Kind::kRotatingShown: {
      // The alternative is the preceding element except in the three reversed pairs. For 203 this
      // gives 202, and for 49 it gives 50.
      const int32_t alternative = (n == 49 || n == 51 || n == 53) ? n + 1 : n - 1;
      if (kKinds[n] == Kind::kRotatingShown) rotate();
      // The shown picture is lit by the overhead light against its alternative picture, not
      // against the background as the backlit pieces are.
      s.level = oh_light;
      s.level_map = g_ohd.record[alternative];
      record = CreatePanelElementFromSource(gauge, n, s);
      return;
    }
    case Kind::kRotatingPlain:
      rotate();
      record = CreatePanelElementFromSource(gauge, n, s);
      return;
    case Kind::kLamp:
    case Kind::kSourceLamp:
    case Kind::kPressedLamp:
      cut_from_background();
      s.level = &PanelBrightnessLevel;
      s.level_map = kKinds[n] == Kind::kPressedLamp ? g_ohd.record[PressedPicture(n)] : g_ohd.background_record;
      record = kKinds[n] == Kind::kSourceLamp ? CreateSourceElement(gauge, n, s)
                                              : CreatePanelElementFromSource(gauge, n, s);
      return;
    case Kind::kPlain:
      cut_from_background();
      record = CreatePanelElementFromSource(gauge, n, s);
      return;
  }
}

// Creates the light map, then the background, then elements 2 to 331 in ascending order apart from
// the reversed pairs. This order is a requirement, because the later records refer to earlier ones
// by index.
void Build(gauge::GaugeHeader* gauge) {
  PanelBeginBuild(g_ohd.frame);
  g_ohd.record.fill(-1);
  const PanelElementSource plain;
  // The mask is created before anything else, and Update later selects it as record 0. Creating
  // another record ahead of it would make that number point to the wrong picture.
  g_ohd.frame.LightMapIndex =
      CreateSourceElementFromFile(gauge, 1, "panel/OHDPanel/bmp/ohd_panel_dome_mask_24.bmp", plain);
  // Update overwrites LightMapIndex on each pass, so the mask's own index is kept separately here.
  g_ohd.frame.dome_record = g_ohd.frame.LightMapIndex;
  g_ohd.record[1] = g_ohd.frame.LightMapIndex;
  PanelElementSource background;
  background.light_map = &g_ohd.frame.LightMapIndex;
  g_ohd.background_record = CreatePanelElement(gauge, 0, "panel/OHDPanel/bmp/ohd_panel_24.bmp", background);
  g_ohd.record[0] = g_ohd.background_record;
  for (int32_t n = 2; n < kElements; ++n) {
    // The three reversed pairs: the alternative picture (n + 1) first.
    if (n == 49 || n == 51 || n == 53) {
      BuildOne(gauge, n + 1);
      BuildOne(gauge, n);
      // Together with the loop's own increment this steps over both halves of the pair: after 49
      // the loop goes on at 51.
      ++n;
      continue;
    }
    BuildOne(gauge, n);
  }
}

// Reading the blocks' bytes and words without binding to packed fields.

// A double as a 16-bit key: truncated toward zero, kept when not finite.
bool TruncatedKey(double v, uint16_t& key) {
  if (!std::isfinite(v)) return false;
  if (v > 2147483647.0) v = 2147483647.0;
  if (v < -2147483648.0) v = -2147483648.0;
  key = static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(v)));
  return true;
}

float Radians(double degrees) { return static_cast<float>(degrees * kDegrees); }

// Applies block values to the pictures and needles, doing work only when a value's key has
// changed. The detector tells the values apart by the position of the call within the pass, so
// each method makes the same number of detector calls whatever the value is. A call skipped on
// some passes would make the later values be compared with the wrong slots.
class Pass {
 public:
  explicit Pass(gauge::GaugeHeader* gauge) : gauge_(gauge), d_(g_ohd.detector) {}

  // A picture shown while the value is nonzero.
  void TwoPicture(uint8_t value, int32_t picture) {
    if (d_(value)) PanelShowElement(gauge_, picture, value != 0);
  }
  void Inverted(uint8_t value, int32_t picture) {
    // The value is reduced to 0 or 1 before the comparison, so a change from one nonzero value to
    // another causes no update.
    const uint16_t key = value == 0 ? 1 : 0;
    if (d_(key)) PanelShowElement(gauge_, picture, key != 0);
  }
  // Every picture of the row hidden, then the one for the value (-1 none).
  void OneOf(uint16_t key, std::initializer_list<int32_t> pictures, int32_t shown) {
    if (!d_(key)) return;
    for (int32_t p : pictures) PanelShowElement(gauge_, p, false);
    if (shown >= 0) PanelShowElement(gauge_, shown, true);
  }
  // Picture by value from a (value, picture) list.
  void ByValue(uint8_t value, std::initializer_list<std::array<int32_t, 2>> map) {
    if (!d_(value)) return;
    for (const auto& m : map) PanelShowElement(gauge_, m[1], false);
    for (const auto& m : map)
      if (m[0] == value) PanelShowElement(gauge_, m[1], true);
  }
  // A lamp on a control: its lit picture follows the control.
  void LampOnControl(uint16_t key, uint8_t lamp, bool pressed, int32_t released_picture, int32_t pressed_picture) {
    OneOf(key, {released_picture, pressed_picture}, lamp ? (pressed ? pressed_picture : released_picture) : -1);
  }
  // An engine intake's three lamps (first picture `first`), lit on the
  // pressed pictures (first + 3 on) while its button is on.
  void IntakeLamps(uint8_t button, std::array<uint8_t, 3> lamps, int32_t first) {
    if (!d_(static_cast<uint16_t>(button + lamps[0] + lamps[1] + lamps[2]))) return;
    for (int32_t i = 0; i < 3; ++i) {
      PanelShowElement(gauge_, first + i, false);
      PanelShowElement(gauge_, first + 3 + i, false);
      // With first = 113, a lit second lamp shows picture 114 while the button is off and 117
      // while it is on.
      if (lamps[i]) PanelShowElement(gauge_, button ? first + 3 + i : first + i, true);
    }
  }
  // Shows the guard's picture and also changes what the lamps beneath it are lit against: the open
  // picture's record while the guard is open, the background while it is closed. It uses two
  // detector slots, since the call inside TwoPicture has already recorded the change in its own
  // slot.
  void Guard(uint8_t guard, int32_t picture, int32_t open_picture, std::initializer_list<int32_t> lamps) {
    TwoPicture(guard, picture);
    // The detector call stands first in the condition so that it is made even when there is no
    // background record; with the order reversed, the slots of all later calls would shift.
    if (!d_(guard) || g_ohd.background_record < 0) return;
    const int32_t day = guard ? g_ohd.record[open_picture] : g_ohd.background_record;
    for (int32_t lamp : lamps)
      if (PanelElementRecord* r = PanelElementAt(g_ohd.record[lamp])) r->levelMap = day;
  }
  // A detector call that reports no change: a value that is not finite
  // leaves its needle where it was.
  void Keep() { d_(static_cast<uint16_t>(d_.slot(d_.position()) - 0x1234)); }
  // Only stores the angle. The turning records were given the address of this value when they were
  // built, so no picture has to be shown or hidden.
  void Needle(uint16_t key, int rotation, float angle_rad) {
    if (d_(key)) g_ohd.rotation[rotation] = angle_rad;
  }

  gauge::GaugeHeader* gauge_;
  PanelChangeDetector& d_;
};

// Brings every picture and needle up to date from the blocks. The blocks tested by HasBlocks are
// used here without a check, so the caller must test them first; only the fuel and hydraulic
// blocks may be null. Calls may be added or reordered, but none may be made conditional without a
// matching call on the other branch.
void Indications(gauge::GaugeHeader* gauge, const ModuleBlockPointers& b) {
  Pass p(gauge);
  const auto& ec = b.electricsData_->control;
  const auto& el = b.electricsData_->lights;
  const auto& ai = b.Antiice_->controls;
  const auto& ao = b.Antiice_->outputs;
  const auto& fc = b.Fire_->controls;
  const auto& fo = b.Fire_->outputs;
  const auto& air = b.Air_->controls;
  const auto& logic = b.Air_->logic;
  OhdPanelControlState& s = OhdPanelControls();

  const uint8_t elec_switches[] = {AtomicLoad(ec.stbyBat),    AtomicLoad(ec.auxBat),    AtomicLoad(ec.mainBat),
                                   AtomicLoad(ec.dcGen1),     AtomicLoad(ec.dcGen2),    AtomicLoad(ec.busFaultReset),
                                   AtomicLoad(ec.dcExtPower), AtomicLoad(ec.batMaster), AtomicLoad(ec.mainBusTie)};
  // The shown pictures are the even numbers 32 to 48, so the order of the array above decides
  // which switch each one belongs to.
  for (int i = 0; i < 9; ++i) p.TwoPicture(elec_switches[i], 32 + 2 * i);
  p.TwoPicture(AtomicLoad(b.Stall_->REF_SPEED_switch), 74);
  p.TwoPicture(AtomicLoad(ai.boot_air_sw), 76);
  p.TwoPicture(AtomicLoad(ai.stby_pitot_static_sw), 78);
  p.TwoPicture(AtomicLoad(ai.L_PitotHeat_SW), 80);
  p.TwoPicture(AtomicLoad(ai.R_PitotHeat_SW), 82);
  p.TwoPicture(AtomicLoad(ai.plt_side_wdo_ht_sw), 94);
  p.TwoPicture(AtomicLoad(ai.engine_intake_sw_1), 95);
  p.TwoPicture(AtomicLoad(ai.engine_intake_sw_2), 96);
  constexpr int32_t kBootL[] = {97, 98, 99, 100, 101, 102, 103};
  // The right-hand pictures do not follow the order of the lamps in the block: lamp 0 is picture
  // 105 and lamp 2 is picture 109.
  constexpr int32_t kBootR[] = {105, 104, 109, 108, 107, 106, 110};
  for (int i = 0; i < 7; ++i) p.TwoPicture(AtomicLoad(ao.boot_inflation_L_lt[i]), kBootL[i]);
  for (int i = 0; i < 7; ++i) p.TwoPicture(AtomicLoad(ao.boot_inflation_R_lt[i]), kBootR[i]);
  p.TwoPicture(AtomicLoad(ao.prop_advisory_L_lt), 111);
  p.TwoPicture(AtomicLoad(ao.prop_advisory_R_lt), 112);
  p.Guard(s.apu_extinguisher_guard, 126, 125, {153});
  p.Guard(s.aft_baggage_guard, 148, 147, {162, 161});
  p.Guard(s.fwd_baggage_guard, 150, 149, {168, 167});
  p.TwoPicture(AtomicLoad(fc.handle1_pulled), 144);
  p.TwoPicture(AtomicLoad(fc.handle2_pulled), 146);
  p.TwoPicture(AtomicLoad(fc.APU_FIRE_TEST_SW), 151);
  p.TwoPicture(AtomicLoad(fc.BAGGAGE_FWD_TEST_SW), 152);
  // One light drives two pictures, and each has its own call and slot. Picture 153 is also the
  // lamp whose level map the extinguisher guard changes above.
  p.TwoPicture(AtomicLoad(fo.APU_FIRE_light), 153);
  p.TwoPicture(AtomicLoad(fo.APU_FIRE_light), 154);
  p.TwoPicture(AtomicLoad(fo.APU_BottleLow_light), 155);
  p.TwoPicture(AtomicLoad(fo.APU_Fault_light), 156);
  p.TwoPicture(AtomicLoad(fo.FaultA_L_light), 157);
  p.TwoPicture(AtomicLoad(fo.FaultB_L_light), 158);
  p.TwoPicture(AtomicLoad(fo.FaultA_R_light), 159);
  p.TwoPicture(AtomicLoad(fo.FaultB_R_light), 160);
  p.TwoPicture(AtomicLoad(fo.BaggageAft_Smoke_light), 161);
  p.TwoPicture(AtomicLoad(fo.BaggageAft_Extg_light), 162);
  p.TwoPicture(AtomicLoad(fo.Baggage_bottle_AftArm_light), 163);
  p.TwoPicture(AtomicLoad(fo.Baggage_bottle_ForwardArm_light), 164);
  p.TwoPicture(AtomicLoad(fo.Baggage_bottle_AftLow_light), 165);
  p.TwoPicture(AtomicLoad(fo.Baggage_bottle_ForwardLow_light), 166);
  p.TwoPicture(AtomicLoad(fo.BaggageFwd_Smoke_light), 167);
  p.TwoPicture(AtomicLoad(fo.BaggageFwd_Extg_light), 168);
  p.TwoPicture(AtomicLoad(b.electricsData_->APU.fuelValveOnLight), 169);
  p.TwoPicture(AtomicLoad(b.electricsData_->APU.fuelValveOffLight), 174);
  const auto* fuel = b.Fuel_;
  const auto* hyd = b.Hydraulical_;
  // A missing fuel or hydraulic block is read as a dark lamp instead of being skipped, which keeps
  // the number of detector calls constant.
  p.TwoPicture(fuel ? AtomicLoad(fuel->systems[0].FireShutoffValveOpenLight) : 0, 170);
  p.TwoPicture(hyd ? AtomicLoad(hyd->outs_.Hyd_FSOV_1_open_light) : 0, 171);
  p.TwoPicture(fuel ? AtomicLoad(fuel->systems[1].FireShutoffValveOpenLight) : 0, 172);
  p.TwoPicture(hyd ? AtomicLoad(hyd->outs_.Hyd_FSOV_2_open_light) : 0, 173);
  p.TwoPicture(fuel ? AtomicLoad(fuel->systems[0].FireShutoffValveClosedLight) : 0, 175);
  p.TwoPicture(hyd ? AtomicLoad(hyd->outs_.Hyd_FSOV_1_closed_light) : 0, 176);
  p.TwoPicture(fuel ? AtomicLoad(fuel->systems[1].FireShutoffValveClosedLight) : 0, 177);
  p.TwoPicture(hyd ? AtomicLoad(hyd->outs_.Hyd_FSOV_2_closed_light) : 0, 178);
  p.TwoPicture(AtomicLoad(fo.BaggageAft_VentInlt_light), 179);
  p.TwoPicture(AtomicLoad(fo.BaggageAft_VentOutlt_light), 180);
  p.TwoPicture(AtomicLoad(fo.APU_BottleArm_light), 181);
  p.TwoPicture(AtomicLoad(fo.Engine_1_BottleArmingAft_light), 182);
  p.TwoPicture(AtomicLoad(fo.Engine_1_BottleArmingFwd_light), 183);
  p.TwoPicture(AtomicLoad(fo.Engine_2_BottleArmingAft_light), 184);
  p.TwoPicture(AtomicLoad(fo.Engine_2_BottleArmingFwd_light), 185);
  p.TwoPicture(AtomicLoad(fo.Engine_BottleLow_light), 186);
  p.TwoPicture(AtomicLoad(b.FDR_->FDR_test_button_pressed), 196);
  p.TwoPicture(AtomicLoad(b.FDR_->ELT_test_indicator), 197);
  p.TwoPicture(AtomicLoad(ec.approach_light_sw), 209);
  p.TwoPicture(AtomicLoad(ec.flare_light_sw), 211);
  p.TwoPicture(AtomicLoad(ec.taxi_light_sw), 213);
  p.TwoPicture(AtomicLoad(ec.domelight_sw), 223);
  p.TwoPicture(AtomicLoad(ec.APU_PWR_SW), 228);
  // The hold counter stays nonzero for a while after a press. A press that sets it to 255 is seen
  // as 255 on the next full pass and as 1 on the 255th, and the pressed picture is hidden on the
  // pass after that.
  p.TwoPicture(s.hold[kOhdHoldApuStarter], 229);
  p.TwoPicture(AtomicLoad(ec.APU_GEN_SW), 230);
  p.TwoPicture(AtomicLoad(ec.APU_BLAIR_SW), 231);
  p.TwoPicture(AtomicLoad(el.APU_Oht_lt), 238);
  p.TwoPicture(s.hold[kOhdHoldStartButton], 253);
  p.TwoPicture(AtomicLoad(logic.pressurepanel_FAULT_light), 271);
  p.TwoPicture(AtomicLoad(ec.winginsp_light_sw), 273);
  p.TwoPicture(AtomicLoad(ec.posn_light_sw), 279);
  p.TwoPicture(AtomicLoad(ec.logo_light_sw), 281);
  p.TwoPicture(AtomicLoad(air.recirc_sw), 293);
  p.TwoPicture(AtomicLoad(air.bleed1_sw), 295);
  p.TwoPicture(AtomicLoad(air.bleed2_sw), 297);
  p.TwoPicture(AtomicLoad(ec.acExtPower), 311);
  p.TwoPicture(AtomicLoad(ec.acGen1), 313);
  p.TwoPicture(AtomicLoad(ec.acGen2), 315);
  p.TwoPicture(AtomicLoad(b.Audio_->audioPASystem.controls_SEATBELT_SWITCH_position), 317);
  p.TwoPicture(AtomicLoad(b.Audio_->audioPASystem.controls_NOSMOKING_SWITCH_position), 319);

  p.Inverted(AtomicLoad(b.FADEC_->controls.ignition1), 246);
  p.Inverted(AtomicLoad(b.FADEC_->controls.ignition2), 248);

  p.ByValue(AtomicLoad(ai.airframe_mode_select_sw), {{0, 51}, {1, 53}, {3, 49}});
  p.ByValue(AtomicLoad(ai.airframe_manual_select_sw), {{1, 56}, {2, 58}, {3, 60}, {4, 62}, {5, 64}, {6, 66}, {7, 68}});
  p.ByValue(AtomicLoad(ai.prop_timer_sw), {{2, 70}, {1, 72}});
  p.ByValue(AtomicLoad(ai.Windshield_heat_sw), {{1, 84}, {2, 86}});
  p.ByValue(AtomicLoad(ai.Wiper_sw), {{0, 88}, {2, 90}, {3, 92}});
  p.ByValue(AtomicLoad(fc.ENGINE_1_EXTG_SW), {{2, 128}, {1, 130}});
  p.ByValue(AtomicLoad(fc.ENGINE_2_EXTG_SW), {{2, 132}, {1, 134}});
  p.ByValue(AtomicLoad(fc.ENGINE_TEST_DETECTION_SW), {{1, 136}, {2, 138}});
  p.ByValue(AtomicLoad(fc.BAGGAGE_AFT_TEST_SW), {{1, 140}, {2, 142}});
  p.ByValue(AtomicLoad(b.FDR_->ELT_switch), {{2, 192}, {1, 194}});
  const uint8_t units = AtomicLoad(b.EFISdata_->PFD_Units_SW);
  // Unlike the other two-position switches, both positions have a picture to show: 199 for zero
  // and 201 for any other value.
  p.OneOf(units, {199, 201}, units ? 201 : 199);
  p.ByValue(AtomicLoad(ec.stormlight_sw), {{1, 225}, {2, 227}});
  p.ByValue(AtomicLoad(b.FADEC_->start_selector), {{1, 250}, {2, 252}});
  p.ByValue(AtomicLoad(air.pressureMode_Switch), {{1, 261}, {2, 259}});
  const uint8_t dec = AtomicLoad(air.manual_pressure_dec_pressed), inc = AtomicLoad(air.manual_pressure_inc_pressed);
  p.OneOf(static_cast<uint16_t>(dec + inc), {263, 265}, dec ? 263 : inc ? 265 : -1);
  p.ByValue(AtomicLoad(ec.acol_light_sw), {{1, 275}, {2, 277}});
  p.ByValue(AtomicLoad(air.bleed_mode_sw), {{1, 299}, {2, 301}});
  p.ByValue(AtomicLoad(air.AC_pack_1_sw), {{0, 303}, {1, 305}});
  p.ByValue(AtomicLoad(air.AC_pack_2_sw), {{0, 307}, {1, 309}});
  p.ByValue(AtomicLoad(ec.lightstest_sw), {{2, 321}, {1, 323}});
  p.ByValue(s.brightness_position, {{1, 325}, {2, 327}});
  p.ByValue(AtomicLoad(ec.emerg_lights_sw), {{1, 329}, {2, 331}});

  HoldOhdPanelTemperatureCentres();
  if (p.d_(static_cast<uint16_t>(s.cabin_index))) {
    PanelShowElement(gauge, 285, false);
    // Odd steps use the second picture of the pair, so the centre step 7 shows 285 and step 8
    // hides it. The selector's pointer needs no call here, as its record reads the angle directly
    // from the control state.
    if (s.cabin_index % 2) PanelShowElement(gauge, 285, true);
  }
  if (p.d_(static_cast<uint16_t>(s.fltcomp_index % 2))) PanelShowElement(gauge, 283, s.fltcomp_index % 2 != 0);

  p.IntakeLamps(AtomicLoad(ai.engine_intake_sw_1),
                {AtomicLoad(ao.engine_intake_L_OPN_lt), AtomicLoad(ao.engine_intake_L_HTR_lt),
                 AtomicLoad(ao.engine_intake_L_CLOSED_lt)},
                113);
  p.IntakeLamps(AtomicLoad(ai.engine_intake_sw_2),
                {AtomicLoad(ao.engine_intake_R_OPN_lt), AtomicLoad(ao.engine_intake_R_HTR_lt),
                 AtomicLoad(ao.engine_intake_R_CLOSED_lt)},
                119);
  const uint8_t h1 = AtomicLoad(fo.handle1_light), p1 = AtomicLoad(fc.handle1_pulled);
  // The pulled state is placed above the lamp byte so that each combination has its own key: a
  // lamp value of 1 gives 1 with the handle in and 257 with it pulled.
  p.LampOnControl(static_cast<uint16_t>(h1 + 256 * (p1 != 0)), h1, p1 != 0, 188, 187);
  const uint8_t h2 = AtomicLoad(fo.handle2_light), p2 = AtomicLoad(fc.handle2_pulled);
  p.LampOnControl(static_cast<uint16_t>(h2 + 256 * (p2 != 0)), h2, p2 != 0, 190, 189);
  // Ties a lamp to the button it sits on. The pressed picture is one of those that PressedPicture
  // maps to that button, so 239 and 240 belong to button picture 228.
  struct ApuLamp {
    uint8_t lamp, control;
    int32_t released, pressed;
  };
  const ApuLamp apu[] = {{AtomicLoad(el.APU_Run_lt), AtomicLoad(ec.APU_PWR_SW), 232, 239},
                         {AtomicLoad(el.APU_Fail_lt), AtomicLoad(ec.APU_PWR_SW), 233, 240},
                         {AtomicLoad(el.APU_Starter_lt), s.hold[kOhdHoldApuStarter], 234, 241},
                         {AtomicLoad(el.APU_GenOn_lt), AtomicLoad(ec.APU_GEN_SW), 235, 242},
                         {AtomicLoad(el.APU_GenWarn_lt), AtomicLoad(ec.APU_GEN_SW), 236, 243},
                         {AtomicLoad(el.APU_BleedOpen_lt), AtomicLoad(ec.APU_BLAIR_SW), 237, 244},
                         {AtomicLoad(b.FADEC_->outputs.light_SELECT), s.hold[kOhdHoldStartButton], 254, 256},
                         {AtomicLoad(b.FADEC_->outputs.light_START), s.hold[kOhdHoldStartButton], 255, 257}};
  for (const ApuLamp& a : apu)
    p.LampOnControl(static_cast<uint16_t>(a.lamp + a.control), a.lamp, a.control != 0, a.released, a.pressed);

  // Needles and pointers.
  uint16_t key = 0;
  const double diff = logic.cabinPressureDiffIndication;
  // Multiplying by 250 makes the key change in steps of 0.004, so the needle also moves for small
  // changes of the value.
  if (TruncatedKey(diff * 250, key)) {
    // The travel ends at 293 degrees, reached at about 6, and negative values rest at zero. A
    // difference of 3 gives 146.5 degrees, so the needle is set to 90 - 146.5 = -56.5 degrees.
    double v = std::min(diff * 48.8333, 293.0);
    if (!(v > 0)) v = 0;
    p.Needle(key, kPressureDiffNeedle, Radians(90 - v));
  } else {
    p.Keep();
  }
  const double rate = logic.cabinRateIndication;
  if (TruncatedKey(rate, key)) {
    // The needle stops 135 degrees to either side of zero, at a rate of about 3000. The angle
    // works out as 180 - r: a rate of 0 gives 180 degrees and 1000 gives about 135.
    const double r = std::clamp(rate / 22.2223, -135.0, 135.0);
    p.Needle(key, kRateNeedle, Radians(90 - (r - 90)));
  } else {
    p.Keep();
  }
  const double altitude = logic.cabinAltitudeIndication;
  if (TruncatedKey(altitude, key)) {
    p.Needle(key, kAltitudeNeedle, Radians(90 - CabinAltitudeNeedleCurve.Evaluate(altitude)));
  } else {
    p.Keep();
  }
  const int32_t selected = logic.selectedLandingAltitude;
  // The value is already an integer here, so it cannot be non-finite and no Keep branch is needed.
  p.Needle(static_cast<uint16_t>(selected), kSelectedLandingNeedle,
           Radians(90 - SelectedLandingAltitudeNeedleCurve.Evaluate(selected)));
  uint16_t word;
  // Copied bytewise, because the field lies in a packed structure and may not be aligned for a
  // 16-bit read.
  std::memcpy(&word, &reinterpret_cast<const uint8_t*>(b.Air_)[offsetof(AirSystemData, controls.landing_altitude_input)], 2);
  // The full range of the word is four turns of the knob: 0 gives -135 degrees and 65535 gives
  // about 1305.
  p.Needle(word, kLandingKnob, Radians(word / 45.51 - 135));
  std::memcpy(&word, &reinterpret_cast<const uint8_t*>(b.Air_)[offsetof(AirSystemData, controls.fwd_valve_pos_input)], 2);
  // The full range is a 270 degree sweep, from 45 degrees at 0 down to about -225 at 65535.
  p.Needle(word, kOutflowKnob, Radians(45 - word / 242.726));
  const uint8_t duct = AtomicLoad(logic.temperatureGaugeOutput);
  // The byte covers 202.5 degrees, from 135 at 0 to about -67.5 at 255.
  p.Needle(duct, kDuctNeedle, Radians(135 - duct * 0.79412));
  const uint8_t duct_sw = AtomicLoad(air.cabin_duct_gauge_sw);
  // The three positions lie 100 degrees apart, at 228, 128 and 28 degrees. Any value other than 0
  // and 2 takes the last one.
  p.Needle(duct_sw, kDuctSelector, duct_sw == 0 ? 3.9793508f : duct_sw == 2 ? 2.2340214f : 0.4886922f);
  // The order must match the first four Rotation values, because the loop below uses one index for
  // both.
  constexpr size_t kRheostats[] = {offsetof(ElectricalSystemData, control.instlight_ovhd),
                                   offsetof(ElectricalSystemData, control.instlight_glareshield),
                                   offsetof(ElectricalSystemData, control.instlight_center_fwd),
                                   offsetof(ElectricalSystemData, control.instlight_center_aft)};
  for (int i = 0; i < 4; ++i) {
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(b.electricsData_) + kRheostats[i], 2);
    // Computed directly in radians. A word of 65535 gives one full turn, the same as no rotation,
    // and 0 adds about 4.712, or 270 degrees.
    p.Needle(word, kRheostatOvhd + i, static_cast<float>((65535 - word) / 13907.17137119137 + 6.2831872));
  }
}

// Lists the blocks that Indications uses without a null test. The fuel and hydraulic blocks are
// left out on purpose, since it copes without them; a newly used block must be added here or
// tested there.
bool HasBlocks(const ModuleBlockPointers& b) {
  return b.electricsData_ && b.Antiice_ && b.Fire_ && b.FADEC_ && b.Stall_ && b.Air_ && b.FDR_ && b.EFISdata_ &&
         b.Audio_;
}

// One pass of the panel. The detector has to be restarted before the first indication, and the
// indications have to be set before the elements are committed. If a block is missing the pictures
// stay as they were, but the elements are still committed and the hold counters still run down.
void Update(gauge::GaugeHeader* gauge) {
  const ModuleBlockPointers& b = ModuleBlocks();
  g_ohd.detector.StartPass();
  g_ohd.frame.LightMapIndex = -1;
  // Record 0 is the dome mask, the first one Build creates; -1 stands while the dome light is off
  // or the electrical block is missing.
  if (b.electricsData_ && AtomicLoad(b.electricsData_->lights.DOME_light)) g_ohd.frame.LightMapIndex = 0;
  if (HasBlocks(b)) Indications(gauge, b);
  PanelCommitElements(g_ohd.frame, gauge);
  // Lowered last, so that a press is shown at its full count before it begins to run down.
  LowerOhdPanelHoldCounters();
}

const PanelGaugeDesign kDesign{&g_ohd.frame, Build, Update, nullptr, &g_ohd.elements};
void Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  // Set on each call before the service is dispatched, so the frame already has its detector at
  // the first service the gauge receives.
  g_ohd.frame.detector = &g_ohd.detector;
  PanelGaugeCallback(kDesign, gauge, service_id);
}

}  // namespace

// The initialiser calls list() on g_ohd, so this definition must stay below that of g_ohd in the
// same file; objects in one file are initialised in the order they are defined.
gauge::GaugeHeader OhdPanel_gauge{.gauge_name = "OhdPanel_gauge",
                                  .elements_list = g_ohd.elements.list(),
                                  .gauge_callback = Callback,
                                  .mouse_rect = OhdPanelMouseRows.data(),
                                  .default_width = kOhdPanelDefaultWidth};

int32_t OhdPanelRecordOf(int32_t element) {
  return element >= 0 && element < kElements ? g_ohd.record[element] : -1;
}
// Gives the current angle in radians, the same for both halves of a pair. An element that does not
// turn gives 0, which cannot be told from a real angle of 0.
float OhdPanelRotation(int32_t element) {
  const RotationOf* r = FindRotation(element);
  return r ? *RotationValue(r->rotation) : 0.0f;
}
// The detector's call position after a pass. With all the required blocks present it should not
// vary from pass to pass, which makes it a check on the fixed call order.
uint16_t OhdPanelDetectorCalls() { return g_ohd.detector.position(); }
