/*
 * Builds and refreshes the records the two main panels have in common, steered by a MainPanelSide
 * that supplies element numbers and three callbacks for the groups that differ. Building fills the
 * caller's record table, flood-map record and screen targets in one fixed sequence, because later
 * records refer to earlier ones by record number. The update functions then read the system
 * blocks, let the change detector decide whether a value is new, and show or relight the elements
 * made before. A missing block skips its step or is passed on as a null lamp byte. Lasting state
 * stays with the caller and comes in by reference.
 */
#include "panels/2d/MainPanelSide.h"

#include <algorithm>

#include "blocks/AFCSSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/DisplayEntries.h"
#include "display/PopupRenderers.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"

// The numbers follow from the clock's first element: with clock_first at 100 the face is 100, the
// windows 102 and 103 and the hand 104, the same offsets BuildMainPanel uses. Changing the layout
// of the group means changing both functions.
void OpenMainPanelPlaceholders(const MainPanelSide& side, const PanelHostElements& elements) {
  const int32_t face = side.clock_first, hand = side.clock_first + 4;
  const int32_t upper_window = side.clock_first + 2, lower_window = side.clock_first + 3;
  elements.OpenPlaceholderOver(33, {32});
  elements.OpenPlaceholderOver(face, {upper_window, lower_window});
  // The hand turns about the face's middle: its opening is wide enough to
  // hold the windows at any angle.
  elements.OpenPlaceholderOver(hand, {upper_window, lower_window}, 14);
}

void BuildMainPanel(const MainPanelSide& side, gauge::GaugeHeader* gauge, const MainPanelParts& parts) {
  // Cleared before anything is made, so that a rebuild cannot leave a record number from an
  // earlier build. The builder holds a span over this same table, so its own lookups see the
  // cleared entries too.
  std::fill(parts.records.begin(), parts.records.end(), -1);
  MainPanelBuilder b(gauge, parts.frame, parts.records);
  b.LightMapsAndBase(side.bitmap_prefix);
  const ElectricalSystemData* e = ModuleBlocks().electricsData_;
  const FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  const uint8_t* side_light = nullptr;
  // The address of a member may be formed only from a block that exists, hence the test before
  // each one. The levels are addresses rather than values.
  if (e) side_light = side.is_first_officer ? &e->lights.FOSIDE_light : &e->lights.CPTSIDE_light;
  const MainPanelLevels levels{PanelLevelByte(e ? &e->lights.CENTER_FWD_light : nullptr),
                               PanelLevelByte(e ? &e->lights.GLARESHIELD_light : nullptr), PanelLevelByte(side_light),
                               PanelLevelByte(fc ? &fc->out.GearLightOn : nullptr)};

  b.Placed(7, levels.centre_fwd);
  b.Placed(8, levels.centre_fwd);
  // The pictures 9 to 11 come before element 12, which names record 9 as its day picture while it
  // is being made. UpdateGearWarningAndLamps later switches between the three.
  for (int32_t n = 9; n <= 11; ++n) b.DayPicture(n);
  b.Placed(12, levels.centre_fwd, b.record(9));
  b.Placed(13);
  b.Placed(14);
  for (int32_t n = 15; n <= 23; ++n) b.Placed(n, &PanelBrightnessLevel);
  side.build_gear(b, levels);
  b.Placed(33);
  side.build_glareshield(b, levels);
  PanelElementSource flood;
  flood.resource_id = side.flood_map_resource;
  // Made ahead of the clock parts, which are handed the address of this record number.
  parts.flood_map = b.Make(side.flood_map_element, flood, true);
  // The digit windows and the second hand change every second: their own
  // bitmaps, not cut from the base, so that relighting them does not relight
  // every record cut from the base after them.
  auto clock_part = [&](int32_t n, const float* rotation, bool is_own_bitmap = false) {
    BuildClockPart(b, n, &parts.flood_map, levels.glareshield, rotation, is_own_bitmap);
  };
  // The offsets here are those of MainPanelSide::clock_first. Element c + 1 is not made by this
  // group.
  const int32_t c = side.clock_first;
  clock_part(c, nullptr);
  clock_part(c + 2, nullptr, true);
  clock_part(c + 3, nullptr, true);
  clock_part(c + 4, parts.second_hand_rad, true);
  for (int32_t n = c + 5; n <= c + 7; ++n) clock_part(n, nullptr);
  side.build_side_lamps(b, levels);
  // The table's size sets the last lamp, so a panel with more elements needs a longer span, not a
  // change here. The N3 lamp is left out because it is made afterwards with a level byte of its
  // own instead of the panel brightness.
  for (int32_t n = side.first_plain_lamp; n < static_cast<int32_t>(parts.records.size()); ++n)
    if (n != side.n3_lamp) b.Placed(n, &PanelBrightnessLevel);
  b.Placed(side.n3_lamp, parts.n3_level);
  // Possible only once the windows' records exist. The span must hold at least six screens, as 4
  // and 5 are indexed without a check.
  parts.screens[4].target_record = b.record(c + 2);
  parts.screens[5].target_record = b.record(c + 3);
}

// The clock index is used unchecked, so the caller must pass one the block has. The hand's angle
// is worked out only when the seconds change: 15 seconds puts it 90 degrees clockwise of 12
// o'clock.
void UpdateMainPanelClock(gauge::GaugeHeader* g, PanelChangeDetector& det, const ClocksSystemData* clocks, int clock,
                          float& second_hand_rad, const std::array<int32_t, 3>& mode_elements) {
  if (!clocks) return;
  const uint8_t seconds = AtomicLoad(clocks->clock[clock].outputs_.arrow_output_sec);
  if (det(seconds)) second_hand_rad = SecondHandAngle(seconds);
  const uint8_t mode = AtomicLoad(clocks->clock[clock].controls_.modeSwitchPos);
  // Mode 1 selects the first picture. The subtraction is done in int, so mode 0 gives -1 and not
  // 255, and -1 is no place in the array.
  if (det(mode)) PanelShowOneOf(g, mode_elements, mode - 1);
}

// The guard and the level belong to the calling panel. n3_level is written through its reference,
// so it must be the byte the build was given as parts.n3_level for the lamp to follow it.
void UpdateMainPanelN3AndFlaps(gauge::GaugeHeader* g, PanelChangeDetector& det, PanelFrameState& frame,
                               std::span<const int32_t> records, uint8_t n3_guard, uint8_t& n3_level,
                               int32_t guard_element, const std::array<int32_t, 3>& flap_elements, int32_t n3_lamp) {
  ShowOnChange(g, det, n3_guard, guard_element);
  if (const EGPWSSystemData* gpws = ModuleBlocks().EGPWS_) {
    const uint8_t flaps = AtomicLoad(gpws->GPWS_flaps_selector);
    if (det(flaps)) PanelShowOneOf(g, flap_elements, flaps);
  }
  if (const HydraulicalSystemData* hyd = ModuleBlocks().Hydraulical_)
    ShowOnChange(g, det, AtomicLoad(hyd->outs_.N3_FSW_LIGHT), n3_lamp);
  // Runs even when both blocks are missing, since it depends only on the guard. Record 0 is the
  // base picture.
  UpdateN3Lamp(det, frame, n3_guard, n3_level, records[n3_lamp], records[guard_element], records[0]);
}

void UpdateMainPanelLamps(const MainPanelSide& side, gauge::GaugeHeader* g, PanelChangeDetector& det,
                          const MainPanelLamps& n) {
  const ModuleBlockPointers& b = ModuleBlocks();
  const HydraulicalSystemData* hyd = b.Hydraulical_;
  const EGPWSSystemData* gpws = b.EGPWS_;
  const StallSystemData* stall = b.Stall_;
  // The lights lie two structures deep, so one test here stands for the block test of each of the
  // ten rows that use gd.
  const auto* gd = b.FlightControls_ ? &b.FlightControls_->FCECU.gaugedata : nullptr;
  ShowLamps(g, det, {{hyd ? &hyd->outs_.stby_hydr_ON_indicator : nullptr, n.stby_hydr_on},
                     {hyd ? &hyd->outs_.PTU_Operating_light : nullptr, n.ptu_operating},
                     {gpws ? &gpws->GPWS_FLAPS_35_onscreen : nullptr, n.gpws_flaps_35},
                     {gpws ? &gpws->GPWS_FLAPS_15_onscreen : nullptr, n.gpws_flaps_15},
                     {gpws ? &gpws->GPWS_FLAPS_10_onscreen : nullptr, n.gpws_flaps_10},
                     {stall ? &stall->StickPusher_Light : nullptr, n.stick_pusher},
                     {gd ? &gd->elev_trim_push_light : nullptr, n.elev_trim_push},
                     {gd ? &gd->elev_trim_off_light : nullptr, n.elev_trim_off},
                     {gd ? &gd->rudder_H_PCU_push_light : nullptr, n.rudder_H_push},
                     {gd ? &gd->rudder_H_PCU_off_light : nullptr, n.rudder_H_off},
                     {gd ? &gd->spoiler_1_push_light : nullptr, n.spoiler_1_push},
                     {gd ? &gd->spoiler_1_off_light : nullptr, n.spoiler_1_off},
                     {gd ? &gd->spoiler_2_push_light : nullptr, n.spoiler_2_push},
                     {gd ? &gd->spoiler_2_off_light : nullptr, n.spoiler_2_off},
                     {gd ? &gd->rudder_L_PCU_push_light : nullptr, n.rudder_L_push},
                     {gd ? &gd->rudder_L_PCU_off_light : nullptr, n.rudder_L_off},
                     {gpws ? &gpws->GPWS_pullup_onscreen : nullptr, n.gpws_pullup},
                     {gpws ? &gpws->GPWS_GS_onscreen : nullptr, n.gpws_gs}});
  UpdateAutopilotLamps(g, det, n.autopilot);
  const CautionWarningSystemData* cw = b.CautionWarning_;
  const FireSystemData* fire = b.Fire_;
  const AFCSSystemData* afcs = b.AFCS_;
  const uint8_t* inhibit = nullptr;
  const uint8_t* master = nullptr;
  // Both choices stay null when their block is missing, and the rows below are still passed, so
  // the list has the same length and order whatever blocks exist.
  if (gpws) inhibit = side.is_first_officer ? &gpws->GPWS_terrain_inhibit_status_R : &gpws->GPWS_terrain_inhibit_status_L;
  if (cw)
    master = side.is_first_officer ? &cw->outs_.master_caution_light_blinking : &cw->outs_.master_warning_light_blinking;
  ShowLamps(g, det, {{inhibit, n.terrain_inhibit},
                     {master, n.master_light},
                     {fire ? &fire->outputs.EngineFire_glareshield_light : nullptr, n.engine_fire},
                     {afcs ? &afcs->outputs.AP_diseng_indicator : nullptr, n.ap_diseng}});
}

// Sets only the first four entries, so the digit windows' screens 4 and 5 keep what they have.
void ResetMainPanelScreens(std::span<PanelScreen> screens, DisplayRenderer pfd, DisplayRenderer mfd) {
  screens[0].renderer = pfd;
  screens[1].renderer = mfd;
  screens[2].renderer = RenderEd;
  screens[3].renderer = RenderStby;
}
