#pragma once
// The building and the update steps the captain's and the first officer's
// main panels share, over a descriptor of what differs between the sides:
// the art, the side lights, where the shared groups lie and the side's own
// groups. Host thread only.
#include <array>
#include <cstdint>
#include <span>

#include "panels/2d/MainPanelShared.h"

struct ClocksSystemData;
namespace gauge {
struct GaugeHeader;
}  // namespace gauge

// The levels a main panel's records are lit by.
struct MainPanelLevels {
  const uint8_t* centre_fwd;
  const uint8_t* glareshield;
  const uint8_t* side;  // the side's own panel lights
  const uint8_t* gear_light;
};

// A main panel is built in this order (a record's place in the table is its
// order of making): the light maps and the base, elements 7 to 23 (gear
// warning and gear lamps, the same on both sides), the side's gear group,
// element 33, the side's glareshield group, the clock group's flood map and
// parts, the side's own lamps, then every element from first_plain_lamp to
// the last, lit by the panel brightness but for the N3 lamp.
struct MainPanelSide {
  const char* bitmap_prefix;  // "panel/.../bmp/..." of LightMapsAndBase
  bool is_first_officer;      // lit by the first officer's side lights, else the captain's
  int32_t flood_map_element, flood_map_resource;
  // The clock group: its face; the digit windows (the screens 4 and 5) at +2
  // and +3, the second hand at +4, the mode pictures at +5 to +7.
  int32_t clock_first;
  int32_t first_plain_lamp;
  int32_t n3_lamp;
  void (*build_gear)(MainPanelBuilder& b, const MainPanelLevels& levels);
  void (*build_glareshield)(MainPanelBuilder& b, const MainPanelLevels& levels);
  void (*build_side_lamps)(MainPanelBuilder& b, const MainPanelLevels& levels);
};

// What the building fills and what the records read: the panel's records
// (one per element, -1 unmade), its flood-map record, the second hand and the
// N3 lamp's level; the digit windows' screens get their target records.
struct MainPanelParts {
  PanelFrameState& frame;
  std::span<int32_t> records;
  int32_t& flood_map;
  const float* second_hand_rad;
  const uint8_t* n3_level;
  std::span<PanelScreen> screens;
};
void BuildMainPanel(const MainPanelSide& side, gauge::GaugeHeader* gauge, const MainPanelParts& parts);
// The placeholder art's standby bezel (33), clock face and second hand leave
// the screen (32) and the digit windows under them whole; called before the
// building loads the pictures.
void OpenMainPanelPlaceholders(const MainPanelSide& side, const PanelHostElements& elements);

// The lamps both main panels have, by their element on the side's panel, in
// the order they are looked at. The terrain-inhibit lamp and the master
// light are the side's own: the captain's master warning, the first
// officer's master caution.
struct MainPanelLamps {
  int32_t stby_hydr_on, ptu_operating, gpws_flaps_35, gpws_flaps_15, gpws_flaps_10;
  int32_t stick_pusher, elev_trim_push, elev_trim_off, rudder_H_push, rudder_H_off;
  int32_t spoiler_1_push, spoiler_1_off, spoiler_2_push, spoiler_2_off, rudder_L_push, rudder_L_off;
  int32_t gpws_pullup, gpws_gs;
  std::array<int32_t, 6> autopilot;  // as UpdateAutopilotLamps takes them
  int32_t terrain_inhibit, master_light, engine_fire, ap_diseng;
};
void UpdateMainPanelLamps(const MainPanelSide& side, gauge::GaugeHeader* gauge, PanelChangeDetector& detector,
                          const MainPanelLamps& n);
// The side's screens back on their own renderers (tests put theirs in): its
// PFD and MFD, the engine display and the standby.
void ResetMainPanelScreens(std::span<PanelScreen> screens, DisplayRenderer pfd, DisplayRenderer mfd);

// The side's clock: its second hand and, for mode 1 to 3, one of the three
// mode pictures.
void UpdateMainPanelClock(gauge::GaugeHeader* gauge, PanelChangeDetector& detector, const ClocksSystemData* clocks,
                          int clock, float& second_hand_rad, const std::array<int32_t, 3>& mode_elements);
// The N3 guard's picture, the flap-override selector's pictures (0 to 2),
// the N3 lamp and its level by the guard.
void UpdateMainPanelN3AndFlaps(gauge::GaugeHeader* gauge, PanelChangeDetector& detector, PanelFrameState& frame,
                               std::span<const int32_t> records, uint8_t n3_guard, uint8_t& n3_level,
                               int32_t guard_element, const std::array<int32_t, 3>& flap_elements, int32_t n3_lamp);
