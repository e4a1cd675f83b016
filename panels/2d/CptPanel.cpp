/*
 * Draws the captain's 2D main panel and handles its mouse clicks. A table of numbered places
 * becomes the host's element list at compile time, and those same numbers then identify the
 * pictures in the build functions, the update and the lamp tables. Callback passes host service
 * calls on with a design that names Build, Update and the screen set; Build lays out the pictures
 * and Update shows or hides them from the system blocks. Clicks go the other way: an area's
 * handler writes a switch or delta into a block, or sends a host key event, and a later update
 * picks up the new block value. Block pointers may be null, so handlers and updates test them
 * first. Layout, clock and lamp work common to main panels is delegated through kSide and kLamps.
 */
#include "panels/2d/CptPanel.h"

#include <array>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/PCUSystemData.h"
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

// Element numbers run from 0 to 98 and index both the host element array and the records array, so
// a new element needs this count raised and a row in kPlaces.
constexpr int32_t kElements = 99;
constexpr int32_t kRecords = 175;
// Element 46 takes this resource instead of kFirstResource + 46, which would be 31346. The same
// number goes into kSide, so both uses follow this constant.
constexpr int32_t kFloodMapResource = 25156;
constexpr int32_t kFirstResource = 31300;  // element n has resource kFirstResource + n
constexpr int32_t kBaseWidth = 1680, kBaseHeight = 1060;

// One row of the art table, in panel pixels on the 1680 by 1060 base. n is the array index as well
// as the resource offset, so renumbering a row also changes which bitmap it loads.
struct Place {
  int32_t n, x, y, width, height;
};
// Where the panel art has each element and how big it is.
constexpr Place kPlaces[] = {
    {0, 0, 0, kBaseWidth, kBaseHeight},
    {1, 0, 0, kBaseWidth, kBaseHeight}, {2, 0, 0, kBaseWidth, kBaseHeight}, {3, 0, 0, kBaseWidth, kBaseHeight},
    {4, 0, 0, kBaseWidth, kBaseHeight}, {5, 0, 0, kBaseWidth, kBaseHeight}, {6, 0, 0, kBaseWidth, kBaseHeight},
    {7, 1517, 712, 50, 40}, {8, 1627, 726, 40, 40},
    {9, 1617, 780, 40, 70}, {10, 1617, 780, 40, 70}, {11, 1617, 780, 40, 70}, {12, 1617, 780, 40, 70},
    {13, 1624, 797, 24, 20}, {14, 1624, 806, 24, 20},
    {15, 1526, 649, 30, 16}, {16, 1565, 649, 30, 16}, {17, 1606, 649, 30, 16},
    {18, 1530, 669, 30, 16}, {19, 1568, 669, 30, 16}, {20, 1608, 669, 30, 16},
    {21, 1530, 689, 30, 16}, {22, 1568, 689, 30, 16}, {23, 1608, 689, 30, 16},
    {24, 1578, 704, 36, 70}, {25, 1573, 771, 40, 80}, {26, 1542, 802, 40, 50},
    {27, 1578, 704, 36, 24}, {28, 1578, 774, 36, 24},
    {29, 354, 702, 272, 338}, {30, 684, 642, 272, 338}, {31, 1200, 642, 272, 338}, {32, 1040, 660, 92, 72},
    {33, 1015, 635, 140, 120},
    {34, 410, 420, 280, 120}, {35, 888, 568, 220, 60}, {36, 1262, 388, 240, 250}, {37, 1112, 472, 560, 140},
    {38, 1123, 493, 41, 41}, {39, 1125, 568, 39, 39}, {40, 1620, 493, 41, 41}, {41, 1622, 568, 39, 39},
    {42, 1349, 510, 30, 60}, {43, 1349, 510, 30, 60}, {44, 1349, 510, 30, 60},
    {45, 597, 480, 30, 50}, {46, 0, 0, kBaseWidth, 600},
    {47, 725, 409, 140, 140}, {48, 790, 470, 8, 8}, {49, 767, 447, 49, 13}, {50, 767, 486, 49, 13},
    {51, 725, 409, 140, 140}, {52, 731, 497, 30, 30}, {53, 731, 497, 30, 30}, {54, 731, 497, 30, 30},
    {55, 211, 761, 140, 230}, {56, 233, 954, 40, 20}, {57, 233, 954, 40, 20},
    {58, 1603, 1006, 40, 44}, {59, 1516, 879, 140, 30},
    {60, 1563, 919, 40, 40}, {61, 1563, 919, 40, 40}, {62, 1563, 919, 40, 40},
    {63, 1563, 919, 40, 40}, {64, 1563, 919, 40, 40}, {65, 1563, 919, 40, 40},
    // Autopilot lamps, flight-control push and off lamps, the rest of the lamps.
    {66, 1470, 450, 28, 14}, {67, 1290, 450, 28, 14}, {68, 1440, 450, 28, 14}, {69, 1350, 450, 28, 14},
    {70, 1410, 450, 28, 14}, {71, 1320, 450, 28, 14},
    {72, 515, 616, 28, 14}, {73, 515, 600, 28, 14}, {74, 445, 656, 28, 14}, {75, 445, 640, 28, 14},
    {76, 410, 656, 28, 14}, {77, 410, 640, 28, 14}, {78, 480, 616, 28, 14}, {79, 480, 600, 28, 14},
    {80, 340, 400, 34, 24}, {81, 1520, 452, 34, 18}, {82, 1520, 884, 28, 14}, {83, 380, 470, 34, 18},
    {84, 380, 500, 34, 18}, {85, 445, 616, 28, 14}, {86, 445, 600, 28, 14}, {87, 515, 640, 28, 14},
    {88, 480, 640, 28, 14}, {89, 380, 430, 34, 24}, {90, 410, 600, 28, 14}, {91, 585, 600, 28, 14},
    {92, 550, 600, 28, 14}, {93, 1612, 1018, 24, 18}, {94, 1560, 944, 28, 14}, {95, 1520, 944, 28, 14},
    {96, 1610, 884, 28, 14}, {97, 1640, 884, 28, 14}, {98, 1640, 900, 28, 14},
};
// This checks the number of rows, not their numbering. A number used twice with another left out
// still passes: the later row wins and the missing element stays zero-initialised.
static_assert(std::size(kPlaces) == kElements);

// Rows are stored by their own n, so their order in kPlaces does not matter. Row {7, 1517, 712,
// 50, 40} becomes entry 7, an icon with resource 31307 at (1517, 712). Element 0, the background,
// is the one static image.
constexpr std::array<PanelHostElement, kElements> MakeElements() {
  std::array<PanelHostElement, kElements> e{};
  for (const Place& p : kPlaces)
    e[p.n] = {p.n == 0 ? gauge::ELEMENT_TYPE_STATIC_IMAGE : gauge::ELEMENT_TYPE_ICON,
              p.n == 46 ? kFloodMapResource : kFirstResource + p.n, p.x, p.y, p.width, p.height};
  return e;
}
// Being constexpr, the conversion runs in the compiler, so a row numbered 99 or more stops the
// build instead of writing past the array.
constexpr std::array<PanelHostElement, kElements> kHostElements = MakeElements();

// Everything the panel changes while running, apart from the screens and the knob state it shares
// through SharedMainPanelKnobs. Other objects hold addresses into the single instance, so it must
// stay where it is.
struct CptPanel {
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements{kHostElements};
  PanelChangeDetectorSlots<128> detector;
  // One slot per element number, filled through Build. Update passes it to the shared gear and
  // flap code.
  std::array<int32_t, kElements> records{};
  int32_t flood_map = -1;  // the clock group's second light map
  // Values that persist between updates: the clock's second-hand angle, the N3 guard and level,
  // and the gear lever's transit state.
  MainPanelOwnState own;
};
// Defined ahead of the screen set, the design and the gauge header, because objects in one source
// file are initialised in order and the header calls elements.list() on this one.
CptPanel g_cpt;

// Short access to the shared block pointers. A block can be absent, so callers test the pointer
// they take from here before using it.
ModuleBlockPointers& B() { return ModuleBlocks(); }

// Declared early because g_set stores Render while Render itself draws g_set.
void Render();
// Rows start with the element that shows the screen, then the size of the drawing, which can
// differ from the element: element 29 is 272 by 338 on the panel but is drawn at 1002 by 1336. The
// last two rows are the clock's upper and lower readouts. They have no renderer of their own
// because DrawClock fills both, and their closing 5 and 4 are each other's row index, so
// reordering the table means changing those too.
PanelScreen g_screens[6] = {
    {29, 1002, 1336, RenderPfd1}, {30, 1002, 1336, RenderMfd1}, {31, 1002, 1336, RenderEd},
    {32, 200, 196, RenderStby, -1, -1, 33}, {49, 49, 13, nullptr, -1, 5}, {50, 49, 13, nullptr, -1, 4},
};
bool DrawClock(DisplaySurface& upper, DisplaySurface& lower);
PanelScreens g_set{g_screens, kRenderSlotCptPanel, Render, DrawClock};
void Render() { PanelRender(g_set); }
// Elements 49 and 50 are the upper and lower readouts, and 0 selects the captain's clock. Update
// and the clock's mouse areas use index 0 as well, and the three must agree.
bool DrawClock(DisplaySurface& upper, DisplaySurface& lower) {
  return DrawMainPanelClockPair(g_set, 49, 50, 0, upper, lower);
}

// The loop has to run first: 27 and 28 are the lit parts of 24 and 25 and are attached to the
// records those two receive when placed.
void BuildGear(MainPanelBuilder& b, const MainPanelLevels& levels) {
  for (int32_t n = 24; n <= 26; ++n) b.Placed(n);
  b.Placed(27, levels.gear_light, b.record(24));
  b.Placed(28, levels.gear_light, b.record(25));
}

// Places the glareshield and its turning knobs. Element 37 must be placed before the caps, since
// they are attached to its record.
void BuildGlareshield(MainPanelBuilder& b, const MainPanelLevels& levels) {
  for (int32_t n = 34; n <= 37; ++n) b.Placed(n, levels.glareshield);
  // x and y are offsets from element 37, not panel positions, and centre is half the cap's side.
  // Cap 38 is at (1123, 493) and element 37 at (1112, 472), giving (11, 21); its 41 pixel side
  // gives 20.5. If either element moves in kPlaces, these numbers must be worked out again.
  struct Cap {
    int32_t n, x, y;
    float centre;
    int knob;
  };
  MainPanelKnobs& knobs = SharedMainPanelKnobs();
  for (const Cap& c : {Cap{38, 11, 21, 20.5f, kKnobCourseLeft}, Cap{39, 13, 96, 19.5f, kKnobHeadingLeft},
                       Cap{40, 508, 21, 20.5f, kKnobCourseRight}, Cap{41, 510, 96, 19.5f, kKnobHeadingRight}}) {
    PanelElementSource s;
    // The element keeps a pointer to the shared angle, not a copy, so a turn of the knob moves the
    // picture without any work in Update. The source s is a local, but the angle it points to
    // lives in the shared knob state.
    s.rotation = &knobs.angle_rad[c.knob];
    s.rotation_centre_x = s.rotation_centre_y = c.centre;
    b.OnRecord(c.n, b.record(37), c.x, c.y, s);
  }
  // 42 to 44 are three pictures of the pitch wheel in the same spot, and Update chooses between
  // them. 45 is the flight/taxi switch picture. None of them is given a light level here.
  for (int32_t n = 42; n <= 45; ++n) b.Placed(n);
}

// Lit pictures are attached to the record of the day picture below them, so the day pictures come
// first. 57 goes on 56.
void BuildSideLamps(MainPanelBuilder& b, const MainPanelLevels& levels) {
  b.Placed(55, levels.side);
  b.DayPicture(56);
  b.Placed(57, levels.side, b.record(56));
  b.Placed(58);
  b.Placed(59, levels.centre_fwd);
  for (int32_t n = 60; n <= 62; ++n) b.DayPicture(n, false);
  // Pairs each lit selector picture with its day picture: 63 goes on 60, 64 on 61 and 65 on 62.
  // All six share one position.
  for (int32_t n = 63; n <= 65; ++n) b.Placed(n, levels.centre_fwd, b.record(60 + (n - 63)));
}

// What the shared main-panel code needs to know about this side: the bitmap prefix, the element
// numbers and the three build functions above. The numbers refer to kPlaces and must change with
// it.
constexpr MainPanelSide kSide{.bitmap_prefix = "panel/CPTPanel/bmp/cpt_panel",
                              .is_first_officer = false,
                              .flood_map_element = 46,
                              .flood_map_resource = kFloodMapResource,
                              .clock_first = 47,
                              .first_plain_lamp = 66,
                              .n3_lamp = 93,
                              .build_gear = BuildGear,
                              .build_glareshield = BuildGlareshield,
                              .build_side_lamps = BuildSideLamps};

// The element number for each lamp driven by the shared lamp update. Of elements 66 to 98, five
// are left out: 93 is the N3 lamp named in kSide, and 87, 88, 91 and 92 are shown by Update
// itself. The autopilot numbers are listed by position, so their order carries meaning.
constexpr MainPanelLamps kLamps{.stby_hydr_on = 95, .ptu_operating = 94, .gpws_flaps_35 = 96, .gpws_flaps_15 = 97,
                                .gpws_flaps_10 = 98, .stick_pusher = 90, .elev_trim_push = 86, .elev_trim_off = 85,
                                .rudder_H_push = 79, .rudder_H_off = 78, .spoiler_1_push = 77, .spoiler_1_off = 76,
                                .spoiler_2_push = 75, .spoiler_2_off = 74, .rudder_L_push = 73, .rudder_L_off = 72,
                                .gpws_pullup = 84, .gpws_gs = 83, .autopilot = {71, 69, 67, 70, 68, 66},
                                .terrain_inhibit = 82, .master_light = 80, .engine_fire = 89, .ap_diseng = 81};

// The placeholders are opened before the layout is built. The layout receives the addresses of
// second_hand_rad and n3_level, so later writes to those fields reach the pictures without a
// rebuild.
void Build(gauge::GaugeHeader* gauge) {
  OpenMainPanelPlaceholders(kSide, g_cpt.elements);
  BuildMainPanel(kSide, gauge, {g_cpt.frame, g_cpt.records, g_cpt.flood_map, &g_cpt.own.second_hand_rad,
                                &g_cpt.own.n3_level, g_screens});
}

// One pass from the system blocks to the pictures. Sections whose block is missing are skipped,
// which leaves their pictures as they were, or are handed a null pointer.
void Update(gauge::GaugeHeader* g) {
  CptPanel& p = g_cpt;
  PanelChangeDetector& det = p.detector;
  // Opens the detector's pass, so it must come before the first det call and before the shared
  // functions that take det.
  det.StartPass();
  MainPanelOwnState& own = p.own;
  const FlightControlsSystemData* fc = B().FlightControls_;
  const EFISSystemData* efis = B().EFISdata_;
  const ClocksSystemData* clocks = B().Clocks_;
  if (fc) {
    UpdateGearWarningAndLamps(g, det, p.frame, p.records);
    // Read once into a local, so the four lever pictures and the transit step below all work from
    // the same position even if the block changes meanwhile.
    const uint8_t handle = AtomicLoad(fc->sensors.GearHandlePos);
    if (det(handle)) {
      // The lever has two positions, each with a base and a lit picture: 24 and 27 for zero, 25
      // and 28 for any other value. Both members of a pair must switch together.
      PanelShowElement(g, 24, handle == 0);
      PanelShowElement(g, 27, handle == 0);
      PanelShowElement(g, 25, handle != 0);
      PanelShowElement(g, 28, handle != 0);
    }
    // Step runs on each update that has the block, not just when the handle changes, so it stays
    // outside the test above. Its result decides whether element 26 is shown.
    ShowOnChange(g, det, own.transit.Step(handle), 26);
  }
  // Reduces the shared wheel count to a four-step cycle: a count of 6 gives 2.
  const uint16_t wheel = static_cast<uint16_t>(SharedMainPanelKnobs().pitch_wheel % 4);
  // Steps 1, 2 and 3 select 42, 43 and 44. Step 0 gives index -1, which names none of the three.
  // The subtraction is done in int, so it really is -1 and not 65535.
  if (det(wheel)) PanelShowOneOf(g, std::array<int32_t, 3>{42, 43, 44}, wheel - 1);
  // Tested again, separately from the gear section, so that the pitch wheel between them is
  // updated without the flight-controls block.
  if (fc) {
    const uint8_t taxi = AtomicLoad(fc->FCECU.gaugedata.spoilers_flighttaxi_switch);
    if (det(taxi)) PanelShowElement(g, 45, taxi == 0);
  }
  UpdateMainPanelClock(g, det, clocks, 0, own.second_hand_rad, {54, 53, 52});
  // Set on every update without the change detector. A missing EFIS block counts as zero and hides
  // the picture.
  PanelShowElement(g, 57, efis && AtomicLoad(efis->minimumsMode_L) != 0);
  // The N3 guard state is the one the guarded-switch mouse area changes. The selector pictures are
  // passed in descending order, 65, 64, 63.
  UpdateMainPanelN3AndFlaps(g, det, p.frame, p.records, own.n3_guard, own.n3_level, 58, {65, 64, 63}, 93);
  UpdateMainPanelLamps(kSide, g, det, kLamps);
  // The captain's own: the propellers' ground-range lamps and the roll
  // channels' advisory lamps.
  const auto* gd = fc ? &fc->FCECU.gaugedata : nullptr;
  // For a missing block the lamps below get a null pointer. The test is needed because taking a
  // member's address through a null block pointer would not give null. PCU 0 drives lamp 92 and
  // PCU 1 drives lamp 91.
  const PCUSystemData* pcu = B().PCU_;
  ShowLamps(g, det, {{pcu ? &pcu->PCUs[0].indications_.prop_groundrange_light : nullptr, 92},
                     {pcu ? &pcu->PCUs[1].indications_.prop_groundrange_light : nullptr, 91},
                     {gd ? &gd->roll_inbd_adv_light : nullptr, 88},
                     {gd ? &gd->roll_outbd_adv_light : nullptr, 87}});
  SetMainPanelLightMap(p.frame);
  // The commit comes last, after all the show and hide calls and the light map, so that it covers
  // the whole pass.
  PanelCommitElements(p.frame, g);
}

// Ties the panel's parts together for the shared gauge callback. It holds addresses of file-level
// objects, which last as long as the module.
const PanelGaugeDesign kDesign{&g_cpt.frame, Build, Update, &g_set, &g_cpt.elements};
void Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  // The frame's initialiser sets just the capacity, so the detector is attached here, before the
  // shared callback can reach any code that uses it. Repeating this is harmless because the
  // address never changes.
  g_cpt.frame.detector = &g_cpt.detector;
  PanelGaugeCallback(kDesign, gauge, service_id);
}

// ---- controls ----

constexpr PanelClick kSilent{};
// These pair a click sound with the part of the cockpit it comes from. Controls that make no sound
// take the default-constructed kSilent.
constexpr PanelClick kCentreSwitch{kSmallSwitchClickSound, ClickSoundPlace::kCentreMainPanel};
constexpr PanelClick kCentreMicro{kMicroOnOffClickSound, ClickSoundPlace::kCentreMainPanel};
constexpr PanelClick kGlareLeft{kMicroSingleClickSound, ClickSoundPlace::kGlareshieldLeft};
constexpr PanelClick kCptMicro{kMicroOnOffClickSound, ClickSoundPlace::kCaptainMainPanel};
constexpr PanelClick kCptRotary{kRotaryClickSound, ClickSoundPlace::kCaptainMainPanel};
constexpr PanelClick kCentreRotary{kRotaryClickSound, ClickSoundPlace::kCentreMainPanel};
constexpr PanelClick kGlareRotary{kRotaryClickSound, ClickSoundPlace::kGlareshieldCentre};

using gauge::PixelPoint;
// Builds one table row whose handler runs body with the mouse flags in f, ignores the mouse
// position and returns false. The lambda captures nothing, so body can use just f and names
// visible at file level. The preprocessor splits arguments at commas, so a comma in body must
// stand inside round brackets; braces or template brackets do not protect it.
#define KVZ_AREA(x, y, w, h, mask, body) \
  PanelClickArea { x, y, w, h, mask, [](PixelPoint*, [[maybe_unused]] uint32_t f) { body; return false; } }

// The button code is a template argument because a table row holds a plain handler with no room
// for data, so each code gets its own function.
template <int Code>
bool ModeButton(PixelPoint*, uint32_t f) {
  // Code 5 alone passes true here, and its table row is also the one mode button using
  // kMainHeldMask instead of kModeMask. Keep the two in step.
  ModeButtonControl(Code, f, Code == 5, kGlareLeft);
  return false;
}
// Releases are included along with presses, so ModeButtonControl is called at both ends of a
// click.
constexpr uint32_t kModeMask =
    gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE;

// Positions are panel pixels, and several repeat a rectangle from kPlaces, such as (1123, 493, 41,
// 41) for knob 38, so moving the art means editing both tables. The gear area writes no block: it
// reads the handle and sends the opposite key event, up when the value is non-zero. Two
// overlapping areas work the same flight/taxi switch, one with the knob mask and one with the
// press mask. The minimums knob steps by 1 when minimumsMode_L is set, otherwise by 5. A knob
// index of -1 marks glareshield knobs that have no turning cap.
const PanelClickArea kAreas[] = {
    KVZ_AREA(1575, 695, 41, 164, kMainPressMask, if (auto* fc = B().FlightControls_) HostControl(
        AtomicLoad(fc->sensors.GearHandlePos) ? kGearUpKeyEvent : kGearDownKeyEvent, 1, kSilent)),
    KVZ_AREA(1613, 789, 37, 58, kMainThreeWayMask,
             if (auto* fc = B().FlightControls_) ThreeWayControl(fc->sensors.GearWarnSwitch, f, kCentreSwitch)),
    KVZ_AREA(584, 477, 56, 61, kMainKnobMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.spoilers_flighttaxi_switch, f, kSilent)),
    KVZ_AREA(557, 447, 82, 112, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.spoilers_flighttaxi_switch, f, kSilent)),
    KVZ_AREA(410, 600, 30, 30, kMainPressMask,
             if (auto* s = B().Stall_) ToggleControl(s->StickPusherOFFSwitch1, f, kSilent)),
    KVZ_AREA(445, 600, 30, 30, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.elev_trim_shutoff1_cmd, f, kSilent)),
    KVZ_AREA(1520, 900, 30, 30, kMainPressMask,
             if (auto* e = B().EGPWS_) ToggleControl(e->GPWS_terrain_inhibit_sw_L, f, kSilent)),
    KVZ_AREA(480, 600, 30, 30, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.rudder_H_PCU_shutoff_button, f, kSilent)),
    KVZ_AREA(515, 600, 30, 30, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.rudder_L_PCU_shutoff_button, f, kSilent)),
    KVZ_AREA(410, 640, 30, 30, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.spoiler_1_shutoff_button, f, kSilent)),
    KVZ_AREA(445, 640, 30, 30, kMainPressMask, if (auto* fc = B().FlightControls_)
        ToggleControl(fc->FCECU.gaugedata.spoiler_2_shutoff_button, f, kSilent)),
    KVZ_AREA(1520, 960, 30, 30, kMainPressMask,
             if (auto* h = B().Hydraulical_) ToggleControl(h->controls_.stby_hyd_switch, f, kSilent)),
    KVZ_AREA(1560, 960, 30, 30, kMainPressMask,
             if (auto* h = B().Hydraulical_) ToggleControl(h->controls_.ptu_switch, f, kSilent)),
    KVZ_AREA(1610, 900, 30, 30, kMainHeldMask,
             if (auto* e = B().EGPWS_) HeldValueControl(e->GPWS_test_button_pressed, f, 255, kSilent)),
    KVZ_AREA(1610, 940, 30, 30, kMainPressMask,
             if (auto* e = B().EGPWS_) PushControl(e->GPWS_GS_cancel_button_pressed, f, 255, kSilent)),
    KVZ_AREA(340, 400, 34, 24, kMainPressMask, if (auto* c = B().CautionWarning_)
        PushControl(c->controls_.master_warning_reset_button, f, 255, kCentreMicro)),
    KVZ_AREA(380, 430, 34, 24, kMainPressMask | gauge::MOUSE_LEFTRELEASE,
             if (auto* fi = B().Fire_) PushControl(fi->controls.ENGINE_FIRE_WARN_RESET_SW, f, 255, kGlareLeft)),
    KVZ_AREA(1520, 474, 40, 30, kMainPressMask,
             if (auto* a = B().AFCS_) PushControl(a->inputs.AP_disengage, f, 1, kSilent)),
    KVZ_AREA(1520, 510, 40, 30, kMainPressMask,
             if (auto* a = B().AFCS_) PushControl(a->inputs.AP_disengage, f, 1, kSilent)),
    KVZ_AREA(820, 420, 25, 25, kMainPressMask,
             if (auto* c = B().Clocks_) PushControl(c->clock[0].controls_.ET_pressed, f, 1, kSilent)),
    KVZ_AREA(730, 420, 25, 25, kMainHeldMask,
             if (auto* c = B().Clocks_) HeldValueControl(c->clock[0].controls_.CHR_pressed, f, 1, kGlareLeft)),
    KVZ_AREA(250, 800, 30, 30, kMainPressMask,
             if (auto* e = B().EFISdata_) PushControl(e->bug_selector_knob_L_pressed, f, 1, kCptMicro)),
    KVZ_AREA(300, 800, 30, 30, kMainPressMask,
             if (auto* e = B().EFISdata_) PushControl(e->mda_dh_L_switch_pressed, f, 1, kSilent)),
    {1271, 473, 45, 31, kModeMask, ModeButton<1>},
    {1271, 505, 45, 27, kModeMask, ModeButton<2>},
    {1271, 532, 45, 28, kModeMask, ModeButton<3>},
    {1271, 560, 45, 28, kModeMask, ModeButton<4>},
    {1271, 588, 45, 31, kMainHeldMask, ModeButton<5>},
    {1406, 474, 45, 30, kModeMask, ModeButton<6>},
    {1406, 504, 45, 28, kModeMask, ModeButton<7>},
    {1406, 532, 45, 28, kModeMask, ModeButton<8>},
    {1406, 560, 45, 28, kModeMask, ModeButton<9>},
    {1406, 588, 45, 31, kModeMask, ModeButton<10>},
    {1468, 474, 45, 30, kModeMask, ModeButton<11>},
    {1468, 504, 45, 30, kModeMask, ModeButton<12>},
    {1469, 587, 45, 31, kModeMask, ModeButton<13>},
    KVZ_AREA(1012, 659, 27, 44, kMainHeldMask,
             if (auto* e = B().EFISdata_) HeldValueControl(e->STBY_brightness_button, f, 1, kSilent)),
    KVZ_AREA(1014, 706, 25, 44, kMainHeldMask,
             if (auto* e = B().EFISdata_) HeldValueControl(e->STBY_brightness_button, f, 2, kSilent)),
    KVZ_AREA(731, 497, 30, 30, kMainKnobMask, if (auto* c = B().Clocks_)
        SteppedSelectorControl(c->clock[0].controls_.modeSwitchPos, f, 0, 3, kSilent)),
    KVZ_AREA(1563, 919, 40, 40, kMainKnobMask, if (auto* e = B().EGPWS_) FlapOverrideControl(
        e->GPWS_flaps_selector, f, gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_WHEEL_DOWN)),
    KVZ_AREA(250, 850, 40, 40, kMainKnobMask,
             if (auto* e = B().EFISdata_) CountingKnobControl(e->speed_bugs_L_delta, f, kCptRotary)),
    KVZ_AREA(300, 850, 40, 40, kMainKnobMask | gauge::MOUSE_MIDDLESINGLE, if (auto* a = B().airData_) BaroKnobControl(
        a->ADC[0].controls.barometricCorrectionRotaryDelta, a->ADC[0].controls.barometricCorrectionSTDPush, f, kCptRotary)),
    KVZ_AREA(250, 900, 40, 40, kMainKnobMask, if (auto* e = B().EFISdata_)
        CountingKnobByControl(e->dh_mda_L_delta, f, AtomicLoad(e->minimumsMode_L) ? 1 : 5, kCptRotary)),
    KVZ_AREA(1140, 700, 35, 35, kMainKnobMask,
             if (auto* e = B().EFISdata_) StandbyQnhControl(*e, f, kCentreRotary)),
    KVZ_AREA(1123, 493, 41, 41, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->CRS_L_bug_delta, f, 10, kKnobCourseLeft, kGlareRotary)),
    KVZ_AREA(1125, 568, 39, 39, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->HDG_L_bug_delta, f, 10, kKnobHeadingLeft, kGlareRotary)),
    KVZ_AREA(1175, 493, 30, 30, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->NAVSource_L_bug_delta, f, 1, -1, kGlareRotary)),
    KVZ_AREA(1350, 440, 40, 30, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->sel_altitude_bug_delta, f, 10, -1, kGlareRotary)),
    KVZ_AREA(1570, 493, 30, 30, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->NAVSource_R_bug_delta, f, 1, -1, kGlareRotary)),
    KVZ_AREA(1620, 493, 41, 41, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->CRS_R_bug_delta, f, 10, kKnobCourseRight, kGlareRotary)),
    KVZ_AREA(1622, 568, 39, 39, kMainKnobMask,
             if (auto* e = B().EFISdata_) GlareshieldKnobControl(e->HDG_R_bug_delta, f, 10, kKnobHeadingRight, kGlareRotary)),
    KVZ_AREA(1349, 510, 30, 60, kMainKnobMask,
             if (auto* e = B().EFISdata_) PitchWheelControl(e->sel_pitch_bug_delta, f)),
    KVZ_AREA(1603, 984, 39, 66, kMainGuardMask, if (auto* h = B().Hydraulical_)
        GuardedSwitchControl(g_cpt.own.n3_guard, h->controls_.n3_isol_vlv_open_switch, f, kSilent)),
    KVZ_AREA(354, 702, 272, 338, kMainPressMask, MainPanelScreenArea(f, kPfdPopupWindow, &PfdPopupSide, 0)),
    KVZ_AREA(684, 642, 272, 338, kMainPressMask, MainPanelScreenArea(f, kMfdPopupWindow, &MfdPopupSide, 0)),
    KVZ_AREA(1200, 642, 272, 338, kMainPressMask, MainPanelScreenArea(f, kEdPopupWindow, nullptr, 0)),
    KVZ_AREA(1040, 660, 92, 72, kMainPressMask, MainPanelScreenArea(f, kStbyPopupWindow, nullptr, 0)),
};
#undef KVZ_AREA
// Catches a row added or dropped by accident; change the count along with the table.
static_assert(std::size(kAreas) == 57);

// Built from kAreas, so it follows that table, and it comes before the gauge header, which takes
// its data pointer.
auto g_mouse = MakePanelMouseTable(kAreas, kCursorHand);

}  // namespace

// The header the host works from. It points into g_cpt and g_mouse, so both must outlive it. The
// width repeats kBaseWidth, the scale on which the positions in this file are given.
gauge::GaugeHeader CptPanel_gauge{.gauge_name = "CptPanel_gauge",
                                  .elements_list = g_cpt.elements.list(),
                                  .gauge_callback = Callback,
                                  .mouse_rect = g_mouse.data(),
                                  .default_width = 1680};

// Returns the live screen set, not a copy, so changes made through the reference affect what is
// drawn.
PanelScreens& CptPanelScreens() { return g_set; }

MainPanelState CptPanelStateNow() { return g_cpt.own.Now(); }

// Puts the panel's own values, the update state and the screens back to their starting point. The
// element list and the records are left alone, so the layout made by Build stands.
void ResetCptPanel() {
  // Assigned in place, so the addresses of second_hand_rad and n3_level that Build handed out
  // remain valid.
  g_cpt.own = {};
  g_cpt.frame.update_state = 0;
  // Passes in the renderers that g_screens starts with for elements 29 and 30, the captain's PFD
  // and MFD.
  ResetMainPanelScreens(g_screens, RenderPfd1, RenderMfd1);
}
