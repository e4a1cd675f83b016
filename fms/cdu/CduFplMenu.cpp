#include <algorithm>
#include <cmath>
#include <cstring>

#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"

namespace {

using namespace cdu_screen;

constexpr uint8_t kEnRouteEntry = 4;
constexpr uint8_t kDeleteArmed = 1;
constexpr uint8_t kInvertArmed = 2;
constexpr uint8_t kXfillHighlightDrawings = 2;
constexpr uint16_t kFplMenuSubPages = 2;

// FPL WIND: five entries a sub-page, the wind fields beside each one's line
// key. The field ids carry the line in their low byte.
constexpr int kWindLinesPerSubPage = 5;
constexpr uint8_t kDirectionField = 11;
constexpr uint8_t kSpeedField = 12;
constexpr uint16_t kDirectionFieldId = 0x400;
constexpr uint16_t kSpeedFieldId = 0x800;
constexpr uint8_t kDirectionColumn = 15;
constexpr uint8_t kSpeedColumn = 20;
constexpr uint8_t kWindFieldLength = 3;
constexpr int kFullCircle_deg = 360;
constexpr int kFastestWind_kt = 250;
constexpr double kLargestWholeEntry = 999999.0;

// The pages the menu's line keys open, by sub-page.
struct MenuLink {
  uint16_t sub_page;
  uint8_t key;
  uint16_t page;
};
constexpr MenuLink kMenuLinks[] = {
    {1, cdu_key::kL1, 7},   // COMPRESS
    {1, cdu_key::kL2, 8},   // FPL CLR
    {1, cdu_key::kL3, 10},  // PPOS TO WPT
    {1, cdu_key::kL4, 14},  // DEPARTURE
    {1, cdu_key::kR1, 16},  // PLT RTE, where the plan is stored as a pilot route
    {1, cdu_key::kR4, 15},  // ARRIVAL
    {2, cdu_key::kL2, 11},  // WPT TO DEST
    {2, cdu_key::kL3, 12},  // WPT DEFN
    {2, cdu_key::kL4, 9},   // FPL WIND
    {2, cdu_key::kL5, 50},  // APPR PLAN
};

// One text of the menu, white; armed names the function whose confirmation
// shows it in reverse video (0 never).
struct MenuText {
  const char* text;
  uint8_t column;
  uint8_t row;
  uint8_t size;
  uint8_t armed;
};
constexpr MenuText kSubPage1[] = {
    {"qCOMPRESSED", 0, 2, kLarge, 0},  {"STORE FPLw", 14, 2, kLarge, 0}, {"qCLEARANCE", 0, 4, kLarge, 0},
    {"qPPOS TO WPT", 0, 6, kLarge, 0}, {"RAIM PRED", 14, 6, kSmall, 0},  {"qDEPART", 0, 8, kLarge, 0},
    {"ARRIVEw", 17, 8, kLarge, 0},     {"qDELETE FPL", 0, 10, kLarge, kDeleteArmed},
    {"RETURNw", 17, 10, kLarge, 0},
};
constexpr MenuText kSubPage2[] = {
    {"INVERT FPLw", 13, 2, kLarge, kInvertArmed}, {"qWPT TO DEST", 0, 4, kLarge, 0},
    {"qWPT DEFN", 0, 6, kLarge, 0},               {"FLT LOG ", 16, 6, kSmall, 0},
    {" FPL WINDS", 0, 8, kSmall, 0},              {"qAPPR PLAN", 0, 10, kLarge, 0},
    {"RETURNw", 17, 10, kLarge, 0},
};
constexpr uint8_t kXfillColumn = 14;
constexpr uint8_t kXfillRow = 4;


// A typed number as a whole number; what the editor cannot give
// (non-finite, negative, too large) is held to the field's range.
int WholeEntry(double v) {
  if (!(v >= 0.0)) return 0;
  return static_cast<int>(std::min(v, kLargestWholeEntry));
}

}  // namespace

void CFMSSystem::DrawFplMenuPage(FMCUnitType& unit, bool) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  ClearCduScreen(unit);
  e.sub_page_count = kFplMenuSubPages;

  const auto write = [&](const MenuText& t, bool reversed) {
    cduWriteReverse = reversed ? 1 : 0;
    WriteCduText(unit, t.text, t.column, t.row, kWhite, t.size);
    cduWriteReverse = 0;
  };
  const auto write_all = [&](const auto& texts) {
    for (const MenuText& t : texts) write(t, t.armed != 0 && t.armed == s.fpl_menu_confirm);
  };
  if (e.sub_page == 1) {
    WriteCduText(unit, "FPL MENU 1/2", 5, 0, kGreen, kLarge);
    write_all(kSubPage1);
    // The highlight confirms a cross-fill for a few drawings of this sub-page.
    write({"XFILL FPLw", kXfillColumn, kXfillRow, kLarge, 0}, s.xfill_highlight > 0);
    if (s.xfill_highlight > 0) --s.xfill_highlight;
  } else if (e.sub_page == 2) {
    WriteCduText(unit, "FPL MENU 2/2", 5, 0, kGreen, kLarge);
    write_all(kSubPage2);
  }
}

void CFMSSystem::HandleFplMenuKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  const uint8_t key = e.key_edge;
  if (key == 0) return;
  if (key == cdu_key::kR5) {
    PopPage(unit);
    return;
  }
  for (const MenuLink& link : kMenuLinks) {
    if (link.sub_page == e.sub_page && link.key == key) {
      e.page_call_request = link.page;
      return;
    }
  }

  // DELETE FPL and INVERT FPL each ask for a second press. They share the
  // armed byte, so arming one disarms the other, and it outlives the visit:
  // a function armed before leaving the menu acts on the first press back.
  if (e.sub_page == 1 && key == cdu_key::kL5) {
    if (s.fpl_menu_confirm == kDeleteArmed) {
      ClearFlightPlan(unit);
      s.fpl_menu_confirm = 0;
    } else {
      s.fpl_menu_confirm = kDeleteArmed;
    }
  } else if (e.sub_page == 1 && key == cdu_key::kR2) {
    s.xfill_highlight = kXfillHighlightDrawings;
    CrossFillFlightPlan(unit);
  } else if (e.sub_page == 2 && key == cdu_key::kR1) {
    if (s.fpl_menu_confirm == kInvertArmed) {
      InvertFlightPlan(unit);
      s.fpl_menu_confirm = 0;
    } else {
      s.fpl_menu_confirm = kInvertArmed;
    }
  } else if (key == cdu_key::kMenu) {
    e.sub_page = e.sub_page + 1 > e.sub_page_count ? 1 : static_cast<uint16_t>(e.sub_page + 1);
  }
  MarkPageChanged(unit);
}

void CFMSSystem::InvertFlightPlan(FMCUnitType& unit) {
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  plan.departure.set = 0;
  plan.arrival.set = 0;
  plan.approach.set = 0;

  // The procedures belong to the airports at the ends: only the en-route
  // entries (route gaps among them) are flown back.
  const int count = PlanCount(plan);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (plan.entries[i].entry_kind != kEnRouteEntry) continue;
    if (kept != i) plan.entries[kept] = plan.entries[i];
    ++kept;
  }
  std::reverse(plan.entries, plan.entries + kept);
  const size_t unused = static_cast<size_t>(tFMS_flight_plan::kMaxEntries - kept);
  std::memset(plan.entries + kept, 0, unused * sizeof(tFMS_waypoint));
  plan.count = static_cast<uint16_t>(kept);

  // The leg being flown is gone with the old order.
  FMCNavType& nav = unit.nav;
  nav.direct_to_entry_id = -1;
  nav.active_to.entry_kind = 0;
  nav.active_from.entry_kind = 0;
  nav.FMCToChunk = -1;
  nav.FMCPathChunksCount = 0;
  plan.changed = 1;
}

void CFMSSystem::CrossFillFlightPlan(FMCUnitType& unit) {
  const FMCUnitType& other = block_->FMC[1 - UnitIndex(unit)];
  if (!unit.eventState.init_accepted || !other.eventState.init_accepted) return;
  // The whole record, as the other unit holds it; the leg this unit flies
  // (FROM and TO) stays, found again in the new plan so that the unit
  // sequences on through it.
  unit.mainFlightPlan = other.mainFlightPlan;
  unit.nav.direct_to_entry_id = -1;
  unit.mainFlightPlan.changed = 1;
  RelinkActiveLeg(unit);
}

namespace {

// The plan entry that ends at the same fix as the given one: the same ident
// at the same place. -1 when the plan has none.
int FindSameFix(const tFMS_flight_plan& plan, const tFMS_waypoint& w) {
  constexpr double kSamePlace_rad = 1e-6;  // about 6 m
  if (w.entry_kind == 0 || w.fix.ident[0] == 0) return -1;
  for (int i = 0; i < PlanCount(plan); ++i) {
    const NavSearchResult& f = plan.entries[i].fix;
    if (std::strncmp(f.ident, w.fix.ident, sizeof f.ident) == 0 && std::fabs(f.lat - w.fix.lat) < kSamePlace_rad &&
        std::fabs(f.lon - w.fix.lon) < kSamePlace_rad)
      return i;
  }
  return -1;
}

}  // namespace

// A new plan took the place of the one the active leg came from: its ids
// are the other unit's. The TO keeps its place in the new plan and the NEXT
// is the entry after it; a FROM that is not the entry before the TO there
// (deleted, or other entries put between) leaves the unit flying direct to
// its TO from the present position, as after a direct-to.
void CFMSSystem::RelinkActiveLeg(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int to = FindSameFix(plan, nav.active_to);
  if (to < 0) return;
  nav.active_to.id = plan.entries[to].id;
  nav.direct_to_entry_id = to + 1 < PlanCount(plan) ? plan.entries[to + 1].id : -1;
  const int from = FindSameFix(plan, nav.active_from);
  if (from >= 0 && from == to - 1) {
    nav.active_from.id = plan.entries[from].id;
  } else {
    FlyDirectFromPresentPosition(unit);
  }
  nav.load_flag = 1;
}

void CFMSSystem::HandleFplWindKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int count = PlanCount(plan);
  const int first_entry = (static_cast<int>(e.sub_page) - 1) * kWindLinesPerSubPage;

  if (e.entry_status == cdu_entry::kCompleted && (c.entry_id & (kDirectionFieldId | kSpeedFieldId)) != 0) {
    const int line = std::max(0, std::min<int>(c.entry_id & 0xff, count - 1));
    const int index = first_entry + line;
    // The fields stay declared across a sub-page change: an entry the
    // sub-page shown has no line for takes nothing.
    if (index < 0 || index >= count) {
      ForgetLineSelectFields(c);
    } else {
      tFMS_waypoint& w = plan.entries[index];
      const bool typed = c.edit_text[2] != ' ';
      if (!typed) {
        w.windSource = 0;
        ForgetLineSelectFields(c);
      } else if (c.entry_id & kDirectionFieldId) {
        w.windSource = 1;
        w.windDirection = static_cast<uint16_t>(WholeEntry(c.entry_value) % kFullCircle_deg);
        c.active_field = kSpeedField;
      } else {
        w.windSource = 1;
        w.windSpeed = static_cast<uint8_t>(std::min(WholeEntry(c.entry_value), kFastestWind_kt));
        ForgetLineSelectFields(c);
      }
    }
    MarkPageChanged(unit);
  }

  const uint8_t key = e.key_edge;
  if (key >= cdu_key::kR1 && key <= cdu_key::kR5) {
    const int line = key - cdu_key::kR1;
    ForgetLineSelectFields(c);
    if (first_entry + line >= 0 && first_entry + line < count) {
      const uint8_t row = static_cast<uint8_t>(2 * line + 2);
      SetLineSelectField(unit, kDirectionField, cdu_field::kWhole, kDirectionColumn, row, kWindFieldLength,
                         static_cast<uint16_t>(kDirectionFieldId + line), -1);
      SetLineSelectField(unit, kSpeedField, cdu_field::kWhole, kSpeedColumn, row, kWindFieldLength,
                         static_cast<uint16_t>(kSpeedFieldId + line), -1);
      c.active_field = kDirectionField;
    }
  }
}
