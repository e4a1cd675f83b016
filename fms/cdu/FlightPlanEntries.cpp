#include "fms/cdu/FlightPlanEntries.h"

#include <cmath>
#include <cstring>

#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/navdata/CNavDataSystem.h"
#include "fms/navdata/NavDataFields.h"
#include "framework/CProp.h"

namespace {

constexpr uint8_t kEnRouteEntry = 4;
constexpr uint8_t kEnRouteCategory = 5;
constexpr uint8_t kMarkerCategory = 1;
constexpr uint8_t kMarkerKind = 13;
constexpr double kFeetPerMetre = 3.28083989501;

void SetLegCode(tFMS_waypoint& entry, const char* code) { CopyText(entry.leg_code, sizeof entry.leg_code, code); }

}  // namespace

bool PlanHoldsEntryId(const tFMS_flight_plan& plan, int count, int32_t id) {
  for (int i = 0; i < count && i < tFMS_flight_plan::kMaxEntries; ++i)
    if (plan.entries[i].id == id) return true;
  return false;
}

void GiveUniqueEntryId(const tFMS_flight_plan& plan, tFMS_waypoint& entry, Random15& random) {
  GiveUniqueEntryId(plan, PlanCount(plan), entry, [&random] { return random.Next(); });
}

void RemovePlanEntry(int index, tFMS_flight_plan& plan) {
  const int count = PlanCount(plan);
  if (index < 0 || index >= count) return;
  std::memmove(&plan.entries[index], &plan.entries[index + 1],
               static_cast<size_t>(count - index - 1) * sizeof(tFMS_waypoint));
  plan.count = static_cast<uint16_t>(count - 1);
  plan.changed = 1;
}

CNavDataSystem* CFMSSystem::NavData() {
  if (!navDataLink) navDataLink = registry_->get<CNavDataSystem>("NavData Link");
  return navDataLink;
}

double CFMSSystem::GetMagneticVariationAt(double latitude, double longitude) {
  CNavDataSystem* nav = NavData();
  if (!nav) return 0.0;
  // The model takes whole feet in 16 bits; the flight model's altitude comes
  // with situations, so it is held to that range.
  double altitude_ft = fdeData ? fdeData->position.altitude_m * kFeetPerMetre : 0.0;
  if (!std::isfinite(altitude_ft)) altitude_ft = 0.0;
  altitude_ft = std::fmax(-32768.0, std::fmin(32767.0, altitude_ft));
  return nav->GetMagneticVariation(latitude, longitude, static_cast<int16_t>(altitude_ft));
}

void CFMSSystem::MakeFixLegEntry(NavSearchResult& result, tFMS_waypoint& out) {
  std::memset(&out, 0, sizeof out);
  if (result.kind == kMarkerKind) {
    // The route-gap choice of a list: a bare marker, without id or fix.
    SetLegCode(out, "GP");
    out.leg_category = kEnRouteCategory;
    out.entry_kind = kEnRouteEntry;
    return;
  }
  if (result.magVar == 0.0) result.magVar = GetMagneticVariationAt(result.lat, result.lon);
  out.entry_kind = kEnRouteEntry;
  out.fly_over = 0;
  out.id = random_->Next() + random_->Next() + kPlanEntryIdBase;
  SetLegCode(out, "TF");
  out.fix = result;
  out.leg_category = kEnRouteCategory;
}

tFMS_waypoint& CFMSSystem::MakeDiscontinuityEntry(tFMS_waypoint& out, const char* text, uint8_t entry_kind) {
  std::memset(&out, 0, sizeof out);
  out.entry_kind = entry_kind;
  out.fly_over = 0;
  out.id = random_->Next() + random_->Next() + kPlanEntryIdBase;
  SetLegCode(out, "GP");
  const char* t = text ? text : "";
  CopyText(out.fix.ident, sizeof out.fix.ident, t);
  CopyText(out.navaid.ident, sizeof out.navaid.ident, t);
  out.fix.kind = kMarkerKind;
  out.leg_category = kMarkerCategory;
  return out;
}

void CFMSSystem::InsertPlanEntry(tFMS_flight_plan& plan, int index, tFMS_waypoint& entry) {
  // A count beyond the array (a damaged record) counts as full.
  const int count = plan.count;
  if (index < 0 || index > count || count >= tFMS_flight_plan::kMaxEntries) return;

  if (entry.fix.lat != 0.0 && entry.fix.magVar == 0.0)
    entry.fix.magVar = GetMagneticVariationAt(entry.fix.lat, entry.fix.lon);
  if (entry.navaid.lat != 0.0 && entry.navaid.magVar == 0.0)
    entry.navaid.magVar = GetMagneticVariationAt(entry.navaid.lat, entry.navaid.lon);

  // Two draws give about 65,000 ids: a full plan would hold one twice about
  // once in seven, so an id already in the plan is drawn again, as is none.
  GiveUniqueEntryId(plan, count, entry, [this] { return random_->Next(); });

  std::memmove(&plan.entries[index + 1], &plan.entries[index], static_cast<size_t>(count - index) * sizeof entry);
  plan.entries[index] = entry;

  // The caller's buffer gets the next identity, so inserting it again gives
  // an entry of its own. The draws are taken one after the other: their order
  // decides the id.
  do {
    const int32_t scaled = random_->Next();
    const int32_t offset = random_->Next();
    entry.id = index * 6 + index * scaled + offset + kPlanEntryIdBase;
  } while (PlanHoldsEntryId(plan, count + 1, entry.id));
  entry.airwayRef = 0;

  plan.count = static_cast<uint16_t>(count + 1);
  plan.changed = 1;
}

void CFMSSystem::ClearFlightPlan(FMCUnitType& unit) {
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  plan.count = 0;
  plan.departure.set = 0;
  plan.arrival.set = 0;
  plan.approach.set = 0;
  plan.changed = 1;

  cduState[UnitIndex(unit)].reference_fix = NavSearchResult{};

  FMCNavType& nav = unit.nav;
  nav.active_from.entry_kind = 0;
  nav.active_from.id = -1;
  nav.active_to.entry_kind = 0;
  nav.active_to.id = -1;
  nav.direct_to_entry_id = -1;
  nav.FMCToChunk = -1;
  nav.FMCPathChunksCount = 0;
}
