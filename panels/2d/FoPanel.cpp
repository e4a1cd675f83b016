/*
 * Runs the first officer's main panel as a single gauge, built from a compile-time table of
 * element places and one file-level object, g_fo, that holds its records and switch state.
 * Callback hands the host's service calls to the shared panel code together with kDesign, which
 * names Build and Update. Build makes the pictures and gives out addresses inside g_fo; Update
 * reads the system blocks, shows or hides elements and commits the frame last. Clicks run the
 * other way, from kAreas into the blocks, so a control's picture follows at a later Update. The
 * screens are drawn apart from this, through g_set.
 */
#include "panels/2d/FoPanel.h"

#include <array>
#include <atomic>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/DisplayEntries.h"
#include "display/PopupRenderers.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/PanelWindows.h"
#include "host/gauges/layer/MouseAreaTable.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "host/gauges/layer/PopupSides.h"
#include "panels/2d/MainPanelSide.h"

namespace {

// Elements 0 to 103 come from kPlaces and 104 to 115 are the head-up guidance lamps, which makes
// 104 + 12 = 116. A new element means changing these numbers, kPlaces and the element numbers
// written out further down together.
constexpr int32_t kElements = 116;
constexpr int32_t kRecords = 175;
constexpr int32_t kFloodMapResource = 25156;
constexpr int32_t kFirstResource = 31500;  // element n has resource kFirstResource + n
constexpr int32_t kBaseWidth = 1680, kBaseHeight = 1060;
constexpr int32_t kFirstHgsLamp = 104, kHgsLamps = 12;

struct Place {
  int32_t n, x, y, width, height;
};
// Where the panel art has each element and how big it is (the head-up
// guidance lamps are added below).
constexpr Place kPlaces[] = {
    {0, 0, 0, kBaseWidth, kBaseHeight},
    {1, 0, 0, kBaseWidth, kBaseHeight}, {2, 0, 0, kBaseWidth, kBaseHeight}, {3, 0, 0, kBaseWidth, kBaseHeight},
    {4, 0, 0, kBaseWidth, kBaseHeight}, {5, 0, 0, kBaseWidth, kBaseHeight}, {6, 0, 0, kBaseWidth, kBaseHeight},
    {7, 525, 712, 50, 40}, {8, 635, 726, 40, 40},
    {9, 625, 780, 40, 70}, {10, 625, 780, 40, 70}, {11, 625, 780, 40, 70}, {12, 625, 780, 40, 70},
    {13, 632, 797, 24, 20}, {14, 632, 806, 24, 20},
    {15, 534, 649, 30, 16}, {16, 573, 649, 30, 16}, {17, 614, 649, 30, 16},
    {18, 538, 669, 30, 16}, {19, 576, 669, 30, 16}, {20, 616, 669, 30, 16},
    {21, 538, 689, 30, 16}, {22, 576, 689, 30, 16}, {23, 616, 689, 30, 16},
    {24, 570, 701, 36, 70}, {25, 547, 803, 40, 50}, {26, 573, 702, 30, 24}, {27, 572, 768, 30, 24},
    {28, 570, 701, 36, 70},
    {29, 1052, 700, 272, 338}, {30, 720, 642, 272, 338}, {31, 204, 642, 272, 338}, {32, 50, 662, 86, 66},
    {33, 21, 635, 140, 120},
    {34, 168, 390, 300, 80}, {35, 17, 474, 100, 140}, {36, 244, 476, 240, 130}, {37, 245, 605, 200, 30},
    {38, 319, 474, 160, 130}, {39, 743, 568, 220, 60}, {40, 963, 419, 200, 130}, {41, 958, 556, 200, 60},
    {42, 1208, 535, 40, 50}, {43, 1206, 523, 40, 50},
    {44, 1207, 524, 44, 60}, {45, 1207, 524, 44, 60}, {46, 1207, 524, 44, 60},
    {47, 25, 492, 41, 41}, {48, 26, 568, 39, 39}, {49, 519, 492, 41, 41}, {50, 520, 568, 39, 39},
    {51, 252, 511, 30, 60}, {52, 252, 511, 30, 60}, {53, 252, 511, 30, 60},
    {54, 0, 0, kBaseWidth, 600},
    {55, 823, 409, 140, 140}, {56, 888, 470, 8, 8}, {57, 865, 447, 49, 13}, {58, 865, 486, 49, 13},
    {59, 823, 409, 140, 140}, {60, 829, 497, 30, 30}, {61, 829, 497, 30, 30}, {62, 829, 497, 30, 30},
    {63, 1396, 761, 140, 230}, {64, 1415, 947, 40, 20}, {65, 1415, 947, 40, 20}, {66, 1415, 947, 40, 20},
    {67, 611, 1006, 40, 44}, {68, 524, 879, 140, 30},
    {69, 571, 919, 40, 40}, {70, 571, 919, 40, 40}, {71, 571, 919, 40, 40},
    {72, 571, 919, 40, 40}, {73, 571, 919, 40, 40}, {74, 571, 919, 40, 40},
    // Autopilot lamps, flight-control push and off lamps, the rest of the lamps.
    {75, 450, 450, 28, 14}, {76, 300, 450, 28, 14}, {77, 420, 450, 28, 14}, {78, 360, 450, 28, 14},
    {79, 390, 450, 28, 14}, {80, 330, 450, 28, 14},
    {81, 1405, 616, 28, 14}, {82, 1405, 600, 28, 14}, {83, 1335, 656, 28, 14}, {84, 1335, 640, 28, 14},
    {85, 1300, 656, 28, 14}, {86, 1300, 640, 28, 14}, {87, 1370, 616, 28, 14}, {88, 1370, 600, 28, 14},
    {89, 700, 380, 34, 24}, {90, 490, 452, 34, 18}, {91, 528, 884, 28, 14}, {92, 660, 470, 34, 18},
    {93, 660, 500, 34, 18}, {94, 1335, 616, 28, 14}, {95, 1335, 600, 28, 14}, {96, 740, 430, 34, 24},
    {97, 1300, 600, 28, 14}, {98, 620, 1018, 24, 18}, {99, 568, 944, 28, 14}, {100, 528, 944, 28, 14},
    {101, 618, 884, 28, 14}, {102, 648, 884, 28, 14}, {103, 648, 900, 28, 14},
};
// Checks the number of rows only. A number used twice would pass and leave another element zeroed,
// so keep the numbers 0 to 103 unique.
static_assert(std::size(kPlaces) == kFirstHgsLamp);

// Stores each row under its own n, not under its position in the table. Element 24 gets resource
// 31500 + 24 = 31524; element 54 takes the flood map's resource instead, and element 0 is the one
// static image among icons.
constexpr std::array<PanelHostElement, kElements> MakeElements() {
  std::array<PanelHostElement, kElements> e{};
  for (const Place& p : kPlaces)
    e[p.n] = {p.n == 0 ? gauge::ELEMENT_TYPE_STATIC_IMAGE : gauge::ELEMENT_TYPE_ICON,
              p.n == 54 ? kFloodMapResource : kFirstResource + p.n, p.x, p.y, p.width, p.height};
  // The lamps are 30 pixels wide and 34 apart: element 104 stands at x = 1000, element 115 at 1000
  // + 34 * 11 = 1374.
  for (int32_t k = 0; k < kHgsLamps; ++k)
    e[kFirstHgsLamp + k] = {gauge::ELEMENT_TYPE_ICON, kFirstResource + kFirstHgsLamp + k, 1000 + 34 * k, 380, 30, 14};
  return e;
}
constexpr std::array<PanelHostElement, kElements> kHostElements = MakeElements();

// What the panel keeps between host calls. The addresses of its members go into kDesign, the gauge
// header and the built pictures, so the object has to stay in one place for the whole run.
struct FoPanel {
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements{kHostElements};
  PanelChangeDetectorSlots<128> detector;
  std::array<int32_t, kElements> records{};
  int32_t flood_map = -1;
  MainPanelOwnState own;
};
FoPanel g_fo;

// A pointer taken from here can be null, which is why the callers below test it before each use.
ModuleBlockPointers& B() { return ModuleBlocks(); }

// Declared ahead because g_set needs its address while its body needs g_set.
void Render();
// The first four rows have a renderer each and carry a size of their own, 1002 by 1336 for an
// element of 272 by 338. The clock's two windows have no renderer, since DrawClock fills both in
// one go. The table is not const: ResetFoPanel puts the standard renderers back into it.
PanelScreen g_screens[6] = {
    {29, 1002, 1336, RenderPfd2}, {30, 1002, 1336, RenderMfd2}, {31, 1002, 1336, RenderEd},
    {32, 200, 196, RenderStby, -1, -1, 33}, {57, 49, 13, nullptr, -1, 5}, {58, 49, 13, nullptr, -1, 4},
};
bool DrawClock(DisplaySurface& upper, DisplaySurface& lower);
PanelScreens g_set{g_screens, kRenderSlotFoPanel, Render, DrawClock};
void Render() { PanelRender(g_set); }
// Clock 1, through RenderClock, which raises the display busy byte around
// its drawing.
bool DrawClock(DisplaySurface& upper, DisplaySurface& lower) {
  // Element 57 is the upper window and 58 the lower. The 1 is the clock index, and it has to agree
  // with the one in Update and with clock[1] in the click areas.
  return DrawMainPanelClockPair(g_set, 57, 58, 1, upper, lower);
}

// Element 24 must be placed before 26, because b.record(24) looks up the record that placing it
// stored. That record becomes the day picture element 26 is lit against.
void BuildGear(MainPanelBuilder& b, const MainPanelLevels& levels) {
  b.Placed(24);
  b.Placed(25);
  b.Placed(26, levels.gear_light, b.record(24));
  b.Placed(27, levels.gear_light);
  b.Placed(28, levels.gear_light);
}

void BuildGlareshield(MainPanelBuilder& b, const MainPanelLevels& levels) {
  for (int32_t n = 34; n <= 41; ++n) b.Placed(n, levels.glareshield);
  b.Placed(42);
  b.Placed(43);
  for (int32_t n = 44; n <= 46; ++n) b.Placed(n, levels.glareshield);
  struct Cap {
    int32_t n;
    float centre;
    int knob;
  };
  MainPanelKnobs& knobs = SharedMainPanelKnobs();
  // The centre is half the cap's picture, 41 / 2 = 20.5 or 39 / 2 = 19.5, so that the cap turns
  // about its middle. A cap of another size needs another value here.
  for (const Cap& c : {Cap{47, 20.5f, kKnobCourseLeft}, Cap{48, 19.5f, kKnobHeadingLeft},
                       Cap{49, 20.5f, kKnobCourseRight}, Cap{50, 19.5f, kKnobHeadingRight}}) {
    PanelElementSource s = b.At(c.n, nullptr, -1);
    // The picture gets the address of the angle, not a copy, so a later turn of the knob needs no
    // rebuild. The shared knobs are reset by assignment in place, which keeps the address good.
    s.rotation = &knobs.angle_rad[c.knob];
    s.rotation_centre_x = s.rotation_centre_y = c.centre;
    b.Make(c.n, s);
  }
  for (int32_t n = 51; n <= 53; ++n) b.Placed(n);
}

// Elements 64 and 69 to 71 are made as source pictures first, because the lit elements that follow
// take their records as day pictures: 66 uses 64, 72 uses 69, 73 uses 70 and 74 uses 71. Moving a
// lit element ahead of its source would pick up a record not yet made.
void BuildSideLamps(MainPanelBuilder& b, const MainPanelLevels& levels) {
  b.Placed(63, levels.side);
  b.DayPicture(64);
  b.Placed(65, levels.side);
  b.Placed(66, levels.side, b.record(64));
  b.Placed(67);
  b.Placed(68, levels.centre_fwd);
  for (int32_t n = 69; n <= 71; ++n) b.DayPicture(n, false);
  for (int32_t n = 72; n <= 74; ++n) b.Placed(n, levels.centre_fwd, b.record(69 + (n - 72)));
}

// What the shared panel code has to know about this side: element numbers, some of them the first
// of a run, and the three builders above. Nothing checks the numbers against kPlaces at compile
// time, so renumbering there has to be repeated here.
constexpr MainPanelSide kSide{.bitmap_prefix = "panel/FoPanel/bmp/fo_panel",
                              .is_first_officer = true,
                              .flood_map_element = 54,
                              .flood_map_resource = kFloodMapResource,
                              .clock_first = 55,
                              .first_plain_lamp = 75,
                              .n3_lamp = 98,
                              .build_gear = BuildGear,
                              .build_glareshield = BuildGlareshield,
                              .build_side_lamps = BuildSideLamps};

// Element numbers by lamp. The autopilot six are in the order UpdateAutopilotLamps takes them: AP
// bit 0, YD bit 0, HSI left, AP bit 1, YD bit 1, HSI right. That is not their order on the panel,
// where element 76 is leftmost at x = 300.
constexpr MainPanelLamps kLamps{.stby_hydr_on = 100, .ptu_operating = 99, .gpws_flaps_35 = 101, .gpws_flaps_15 = 102,
                                .gpws_flaps_10 = 103, .stick_pusher = 97, .elev_trim_push = 95, .elev_trim_off = 94,
                                .rudder_H_push = 88, .rudder_H_off = 87, .spoiler_1_push = 86, .spoiler_1_off = 85,
                                .spoiler_2_push = 84, .spoiler_2_off = 83, .rudder_L_push = 82, .rudder_L_off = 81,
                                .gpws_pullup = 93, .gpws_gs = 92, .autopilot = {80, 78, 76, 79, 77, 75},
                                .terrain_inhibit = 91, .master_light = 89, .engine_fire = 96, .ap_diseng = 90};

// Passes the addresses of the second-hand angle and the lamp level inside g_fo.own, the same two
// values Update hands on each pass. ResetFoPanel therefore clears own in place.
void Build(gauge::GaugeHeader* gauge) {
  OpenMainPanelPlaceholders(kSide, g_fo.elements);
  BuildMainPanel(kSide, gauge, {g_fo.frame, g_fo.records, g_fo.flood_map, &g_fo.own.second_hand_rad,
                                &g_fo.own.n3_level, g_screens});
}

void Update(gauge::GaugeHeader* g) {
  FoPanel& p = g_fo;
  PanelChangeDetector& det = p.detector;
  SetMainPanelLightMap(p.frame);
  // Opens the pass for the detector and so has to precede its first call. The detector is handed a
  // bare value with nothing to name it, so keep the sequence of calls below steady.
  det.StartPass();
  MainPanelOwnState& own = p.own;
  const FlightControlsSystemData* fc = B().FlightControls_;
  const EFISSystemData* efis = B().EFISdata_;
  const ClocksSystemData* clocks = B().Clocks_;
  // Without the flight-control block the gear and anti-skid pictures stay as they are, while the
  // clock, minimums and lamps below are still updated.
  if (fc) {
    UpdateGearWarningAndLamps(g, det, p.frame, p.records);
    const uint8_t handle = AtomicLoad(fc->sensors.GearHandlePos);
    // Elements 24, 26 and 28 belong to handle position 0 and element 27 to any other position. For
    // example, a change from 0 to 1 hides the first three and shows 27.
    if (det(handle)) {
      PanelShowElement(g, 24, handle == 0);
      PanelShowElement(g, 28, handle == 0);
    }
    if (det(handle)) {
      PanelShowElement(g, 26, handle == 0);
      PanelShowElement(g, 27, handle != 0);
    }
    // Step is outside the change tests because it counts passes: it has to run on each one for
    // element 25 to disappear again after the handle has moved.
    ShowOnChange(g, det, own.transit.Step(handle), 25);
    const uint8_t antiskid = AtomicLoad(fc->FCECU.gaugedata.antiskid_sw);
    if (det(antiskid)) {
      // All five are hidden first, so exactly the pictures of the new position remain: 42 and 44
      // for 0, 45 alone for 1, 43 and 46 for 2. Any other value leaves none showing.
      for (int32_t n = 42; n <= 46; ++n) PanelShowElement(g, n, false);
      if (antiskid == 0) {
        PanelShowElement(g, 42, true);
        PanelShowElement(g, 44, true);
      } else if (antiskid == 1) {
        PanelShowElement(g, 45, true);
      } else if (antiskid == 2) {
        PanelShowElement(g, 43, true);
        PanelShowElement(g, 46, true);
      }
    }
  }
  UpdateMainPanelClock(g, det, clocks, 1, own.second_hand_rad, {62, 61, 60});
  // With no EFIS block this is false, so elements 64 and 66 show. Element 66 is lit over 64 as its
  // day picture, and the two have to switch together.
  const bool is_mda = efis && AtomicLoad(efis->minimumsMode_R) != 0;
  PanelShowElement(g, 64, !is_mda);
  PanelShowElement(g, 65, is_mda);
  PanelShowElement(g, 66, !is_mda);
  UpdateMainPanelN3AndFlaps(g, det, p.frame, p.records, own.n3_guard, own.n3_level, 67, {72, 73, 74}, 98);
  UpdateMainPanelLamps(kSide, g, det, kLamps);
  // Every pass: annunciator k lights element 115 - k.
  const HGSSystemData* hgs = B().HGS_;
  // The order is mirrored: annunciator 0 lights element 104 + 12 - 1 - 0 = 115, the rightmost
  // lamp, and annunciator 11 lights 104. Without the block all twelve are hidden.
  for (int32_t k = 0; k < kHgsLamps; ++k)
    PanelShowElement(g, kFirstHgsLamp + kHgsLamps - 1 - k, hgs && AtomicLoad(hgs->HUDOutput.annunciators[k]) != 0);
  // Comes last so that the commit takes in every show and hide of this pass.
  PanelCommitElements(p.frame, g);
}

const PanelGaugeDesign kDesign{&g_fo.frame, Build, Update, &g_set, &g_fo.elements};
// Ties the frame to its detector before the shared code runs. The two are separate members of g_fo
// and nothing else here links them, so this is repeated on each call.
void Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  g_fo.frame.detector = &g_fo.detector;
  PanelGaugeCallback(kDesign, gauge, service_id);
}

// ---- controls: silent but for the autopilot mode buttons ----

constexpr PanelClick kSilent{};
constexpr PanelClick kGlareLeft{kMicroSingleClickSound, ClickSoundPlace::kGlareshieldLeft};

using gauge::PixelPoint;
// Wraps a body in a lambda without captures, so a body can use only f, the mouse flags, and
// file-level names. The macro is not variadic: a comma in a body must stand inside parentheses, or
// it is read as a further argument.
#define KVZ_AREA(x, y, w, h, mask, body) \
  PanelClickArea { x, y, w, h, mask, [](PixelPoint*, [[maybe_unused]] uint32_t f) { body; return false; } }

// The code is a template argument because the handler has no place to carry a value. Code 5 alone
// asks for its sound on press and release only; its area has the held mask, where the others have
// the press mask.
template <int Code>
bool ModeButton(PixelPoint*, uint32_t f) {
  ModeButtonControl(Code, f, Code == 5, kGlareLeft);
  return false;
}
// Includes both releases and the pointer leaving the area, because AntiSkidValue uses these to
// bring the switch back from 2 to 1. Without them it would stay at 2 after the button is let go.
constexpr uint32_t kAntiSkidMask = gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_LEFTRELEASE |
                                   gauge::MOUSE_RIGHTRELEASE | gauge::MOUSE_LEAVE;

// Areas are in the same panel pixels as kPlaces, so a control that moves there must move here too;
// the four caps 47 to 50 and the four screens 29 to 32 use their element's exact rectangle. A body
// whose block is missing does nothing. The gear area does not write the handle: it sends the
// gear-up key event when the position is non-zero and gear-down when it is 0. The minimums knob
// counts by 1 when minimumsMode_R is set and by 5 otherwise.
const PanelClickArea kAreas[] = {
    KVZ_AREA(524, 687, 96, 175, kMainPressMask, if (auto* fc = B().FlightControls_) HostControl(
        AtomicLoad(fc->sensors.GearHandlePos) ? kGearUpKeyEvent : kGearDownKeyEvent, 1, kSilent)),
    KVZ_AREA(621, 789, 37, 58, kMainThreeWayMask,
             if (auto* fc = B().FlightControls_) ThreeWayControl(fc->sensors.GearWarnSwitch, f, kSilent)),
    KVZ_AREA(25, 492, 41, 41, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->CRS_L_bug_delta, f, 10, kKnobCourseLeft, kSilent)),
    KVZ_AREA(26, 568, 39, 39, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->HDG_L_bug_delta, f, 10, kKnobHeadingLeft, kSilent)),
    KVZ_AREA(75, 492, 30, 30, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->NAVSource_L_bug_delta, f, 1, -1, kSilent)),
    KVZ_AREA(250, 440, 40, 30, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->sel_altitude_bug_delta, f, 10, -1, kSilent)),
    KVZ_AREA(470, 492, 30, 30, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->NAVSource_R_bug_delta, f, 1, -1, kSilent)),
    KVZ_AREA(519, 492, 41, 41, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->CRS_R_bug_delta, f, 10, kKnobCourseRight, kSilent)),
    KVZ_AREA(520, 568, 39, 39, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->HDG_R_bug_delta, f, 10, kKnobHeadingRight, kSilent)),
    KVZ_AREA(252, 511, 30, 60, kMainKnobMask,
             if (auto* e = B().EFISdata_) PitchWheelControl(e->sel_pitch_bug_delta, f)),
    KVZ_AREA(740, 430, 34, 24, kMainPressMask, if (auto* fi = B().Fire_)
        AtomicStore(fi->controls.ENGINE_FIRE_WARN_RESET_SW, 255)),
    KVZ_AREA(1300, 600, 30, 30, kMainPressMask,
             if (auto* s = B().Stall_) ToggleControl(s->StickPusherOFFSwitch1, f, kSilent)),
    KVZ_AREA(1335, 600, 30, 30, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.elev_trim_shutoff1_cmd, f, kSilent)),
    KVZ_AREA(618, 900, 30, 30, kMainHeldMask,
             if (auto* e = B().EGPWS_) HeldValueControl(e->GPWS_test_button_pressed, f, 255, kSilent)),
    KVZ_AREA(618, 940, 30, 30, kMainPressMask,
             if (auto* e = B().EGPWS_) PushControl(e->GPWS_GS_cancel_button_pressed, f, 255, kSilent)),
    KVZ_AREA(1370, 600, 30, 30, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.rudder_H_PCU_shutoff_button, f, kSilent)),
    KVZ_AREA(1405, 600, 30, 30, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.rudder_L_PCU_shutoff_button, f, kSilent)),
    KVZ_AREA(1300, 640, 30, 30, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.spoiler_1_shutoff_button, f, kSilent)),
    KVZ_AREA(1335, 640, 30, 30, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.spoiler_2_shutoff_button, f, kSilent)),
    KVZ_AREA(450, 474, 40, 30, kMainPressMask,
             if (auto* a = B().AFCS_) PushControl(a->inputs.AP_disengage, f, 1, kSilent)),
    KVZ_AREA(140, 700, 35, 35, kMainKnobMask,
             if (auto* e = B().EFISdata_) StandbyQnhControl(*e, f, kSilent)),
    KVZ_AREA(22, 659, 27, 44, kMainHeldMask,
             if (auto* e = B().EFISdata_) HeldValueControl(e->STBY_brightness_button, f, 1, kSilent)),
    KVZ_AREA(24, 706, 25, 44, kMainHeldMask,
             if (auto* e = B().EFISdata_) HeldValueControl(e->STBY_brightness_button, f, 2, kSilent)),
    KVZ_AREA(528, 960, 30, 30, kMainPressMask,
             if (auto* h = B().Hydraulical_) ToggleControl(h->controls_.stby_hyd_switch, f, kSilent)),
    KVZ_AREA(568, 960, 30, 30, kMainPressMask,
             if (auto* h = B().Hydraulical_) ToggleControl(h->controls_.ptu_switch, f, kSilent)),
    {300, 473, 45, 32, kMainPressMask, ModeButton<1>},
    {300, 505, 45, 27, kMainPressMask, ModeButton<2>},
    {300, 532, 45, 28, kMainPressMask, ModeButton<3>},
    {300, 560, 45, 28, kMainPressMask, ModeButton<4>},
    {300, 588, 45, 31, kMainHeldMask, ModeButton<5>},
    {350, 474, 45, 30, kMainPressMask, ModeButton<6>},
    {350, 504, 45, 28, kMainPressMask, ModeButton<7>},
    {350, 532, 45, 28, kMainPressMask, ModeButton<8>},
    {350, 560, 45, 28, kMainPressMask, ModeButton<9>},
    {350, 588, 45, 31, kMainPressMask, ModeButton<10>},
    {400, 474, 45, 30, kMainPressMask, ModeButton<11>},
    {400, 504, 45, 30, kMainPressMask, ModeButton<12>},
    {400, 587, 45, 31, kMainPressMask, ModeButton<13>},
    KVZ_AREA(1430, 850, 40, 40, kMainKnobMask,
             if (auto* e = B().EFISdata_) CountingKnobControl(e->speed_bugs_R_delta, f, kSilent)),
    KVZ_AREA(1480, 850, 40, 40, kMainKnobMask | gauge::MOUSE_MIDDLESINGLE, if (auto* a = B().airData_) BaroKnobControl(
        a->ADC[1].controls.barometricCorrectionRotaryDelta, a->ADC[1].controls.barometricCorrectionSTDPush, f, kSilent)),
    KVZ_AREA(1430, 900, 40, 40, kMainKnobMask, if (auto* e = B().EFISdata_)
        CountingKnobByControl(e->dh_mda_R_delta, f, AtomicLoad(e->minimumsMode_R) ? 1 : 5, kSilent)),
    KVZ_AREA(1430, 800, 30, 30, kMainPressMask,
             if (auto* e = B().EFISdata_) AtomicStore(e->bug_selector_knob_R_pressed, 1)),
    KVZ_AREA(1480, 800, 30, 30, kMainPressMask,
             if (auto* e = B().EFISdata_) PushControl(e->mda_dh_R_switch_pressed, f, 1, kSilent)),
    KVZ_AREA(528, 900, 30, 30, kMainPressMask,
             if (auto* e = B().EGPWS_) ToggleControl(e->GPWS_terrain_inhibit_sw_R, f, kSilent)),
    KVZ_AREA(700, 400, 34, 24, kMainPressMask, if (auto* c = B().CautionWarning_)
        PushControl(c->controls_.master_caution_reset_button, f, 255, kSilent)),
    KVZ_AREA(829, 497, 30, 30, kMainKnobMask, if (auto* c = B().Clocks_)
        SteppedSelectorControl(c->clock[1].controls_.modeSwitchPos, f, 0, 3, kSilent)),
    KVZ_AREA(918, 420, 25, 25, kMainPressMask,
             if (auto* c = B().Clocks_) PushControl(c->clock[1].controls_.ET_pressed, f, 1, kSilent)),
    KVZ_AREA(828, 420, 25, 25, kMainHeldMask,
             if (auto* c = B().Clocks_) HeldValueControl(c->clock[1].controls_.CHR_pressed, f, 1, kSilent)),
    KVZ_AREA(571, 919, 40, 40, kMainKnobMask, if (auto* e = B().EGPWS_) FlapOverrideControl(
        e->GPWS_flaps_selector, f, gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_WHEEL_UP)),
    KVZ_AREA(611, 984, 39, 66, kMainGuardMask, if (auto* h = B().Hydraulical_)
        GuardedSwitchControl(g_fo.own.n3_guard, h->controls_.n3_isol_vlv_open_switch, f, kSilent)),
    KVZ_AREA(1212, 536, 70, 67, kAntiSkidMask, if (auto* fc = B().FlightControls_) {
      // The next position depends on the present one as well as on the event: a left click takes 1
      // to 2, a right click takes 1 to 0.
      std::atomic_ref<uint8_t> s(fc->FCECU.gaugedata.antiskid_sw);
      s.store(AntiSkidValue(s.load(), f));
    }),
    KVZ_AREA(1052, 700, 272, 338, kMainPressMask, MainPanelScreenArea(f, kPfdPopupWindow, &PfdPopupSide, 1)),
    KVZ_AREA(720, 642, 272, 338, kMainPressMask, MainPanelScreenArea(f, kMfdPopupWindow, &MfdPopupSide, 1)),
    KVZ_AREA(204, 642, 272, 338, kMainPressMask, MainPanelScreenArea(f, kEdPopupWindow, nullptr, 0)),
    KVZ_AREA(50, 662, 86, 66, kMainPressMask, MainPanelScreenArea(f, kStbyPopupWindow, nullptr, 0)),
};
#undef KVZ_AREA
// Catches an area dropped or added by accident; change the number along with the table.
static_assert(std::size(kAreas) == 55);

auto g_mouse = MakePanelMouseTable(kAreas, kCursorHand);

}  // namespace

// Has to stay below g_fo and g_mouse. Objects in one source file are initialised in the order they
// are defined, so list() and data() are called here on objects already built. The default width
// equals kBaseWidth.
gauge::GaugeHeader FoPanel_gauge{.gauge_name = "FoPanel_gauge",
                                 .elements_list = g_fo.elements.list(),
                                 .gauge_callback = Callback,
                                 .mouse_rect = g_mouse.data(),
                                 .default_width = 1680};

PanelScreens& FoPanelScreens() { return g_set; }

MainPanelState FoPanelStateNow() { return g_fo.own.Now(); }

// Clears the switch state and the frame's update state and puts the standard PFD and MFD renderers
// back. The records and the flood map are left as they are, so the pictures already built remain
// known.
void ResetFoPanel() {
  g_fo.own = {};
  g_fo.frame.update_state = 0;
  ResetMainPanelScreens(g_screens, RenderPfd2, RenderMfd2);
}
