#pragma once
#include <cstdio>

#include "fms/cdu/CduEntryEditor.h"
#include "framework/Random.h"
#include "tests/fms/cdu/CduTestBed.h"

// A facility at a position in degrees.
inline NavSearchResult FacilityAt(const char* ident, double lat_deg, double lon_deg, uint8_t kind = 1) {
  constexpr double kRadiansPerDegree = 0.017453292519943295;
  NavSearchResult r{};
  std::snprintf(r.ident, sizeof r.ident, "%s", ident);
  r.lat = lat_deg * kRadiansPerDegree;
  r.lon = lon_deg * kRadiansPerDegree;
  r.kind = kind;
  return r;
}

// The direct-to, PVOR, MANEUVER, HOLD FIX and HOLDING keys: unit 0 switched
// on, its plan-entry ids drawn from a generator of the given seed (which a
// test may seed again, so that it repeats the plan's ids); the shown page's
// handler called with a key or a completed entry.
class CduLateralKeysTestBed : public CduTestBed {
 protected:
  explicit CduLateralKeysTestBed(uint32_t seed) : rng_(seed) {
    system_->SetRandom(rng_);
    Operate();
  }
  ~CduLateralKeysTestBed() override { system_->SetRandom(ModuleRandom()); }

  FMCNavType& Nav() { return Unit().nav; }
  FMCCoursorsType& Fields() { return Unit().coursors; }
  tFMS_flight_plan& Plan() { return Unit().mainFlightPlan; }

  // En-route entries W1..Wn a minute of latitude apart, put in as FPL does.
  void AppendPlanEntries(int n) {
    for (int i = 0; i < n; ++i) {
      char ident[16];
      std::snprintf(ident, sizeof ident, "W%d", i + 1);
      NavSearchResult r = FacilityAt(ident, 47.0 + i / 60.0, 11.0);
      tFMS_waypoint w;
      system_->MakeFixLegEntry(r, w);
      w.course = 10.0f * (i + 1);
      w.distance = 1.5f * (i + 1);
      system_->InsertPlanEntry(Plan(), Plan().count, w);
    }
    Plan().changed = 0;
  }
  bool IsPlanId(int32_t id) {
    for (int i = 0; i < Plan().count; ++i)
      if (Plan().entries[i].id == id) return true;
    return false;
  }

  // One call of the shown page's handler, with a completed entry or a key.
  void Handle() {
    const CduUnderTest::CduPage* page = CduUnderTest::FindCduPage(Events().page_id);
    if (page && page->keys) (system_.get()->*page->keys)(Unit());
    Events().entry_status = cdu_entry::kNothing;
    Events().key_edge = 0;
  }
  void Complete(uint16_t field_id, double value, const char* text = "") {
    Events().entry_status = cdu_entry::kCompleted;
    Fields().entry_id = field_id;
    Fields().entry_value = value;
    std::snprintf(Fields().edit_text, sizeof Fields().edit_text, "%s", text);
    Handle();
  }
  void Press(uint8_t key) {
    Events().key_edge = key;
    Handle();
  }
  // ACCEPT's pick of a facility the database search listed.
  void Pick(const NavSearchResult& r) {
    nav_->searchResults[0][0] = r;
    nav_->searchCount[0] = 1;
    Cdu().list_pick = 0;
    Handle();
  }

  Random15 rng_;
};
