#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"
#include "framework/Units.h"

namespace {

using units::kPi;
constexpr const char* kNoIntercept = "NO INTERCEPT";

}  // namespace

void CFMSSystem::CheckIntercept(FMCUnitType& unit) {
  FMCNavType& nav = unit.nav;
  const int u = UnitIndex(unit);

  // A held heading is checked again every 128 passes (about 4 s), so a leg
  // change or the aircraft passing the leg is noticed; a new heading at once.
  if (nav.hdg_sel_mode && ((fmsChangedBits & 0x80) || nav.commandedHeading != lastInterceptHeading[u])) {
    nav.interceptValid = 0;
    const int active = ActiveChunk(nav);
    if (nav.FMCToChunk != -1 && active >= 0) {
      const FMCPathChunk& c = nav.FMCPathChunks[active];
      bool has_point = true;
      GeoPosition p{};
      if (c.endLat != 0.0) {
        p = {c.endLat, c.endLon};
      } else if (c.startLat != 0.0) {
        p = {c.startLat, c.startLon};
      } else {
        has_point = false;
      }
      if (has_point) {
        const double mag_var_deg = fdeData ? fdeData->flightInstrumentData.magVar_rad * kDegreesPerRadian : 0.0;
        double heading_deg = nav.commandedHeading + mag_var_deg;
        if (heading_deg < 0.0) {
          heading_deg += 360.0;
        } else if (heading_deg > 360.0) {
          heading_deg -= 360.0;
        }
        // Back along the leg from its reference point: a crossing found lies
        // on the leg before that point and ahead of the aircraft.
        const GeoPosition here{unit.sensorData.latitude, unit.sensorData.longitude};
        nav.interceptValid = IntersectRadials(here, heading_deg / kDegreesPerRadian, p, c.course + kPi) ? 1 : 0;
      }
    }
    lastInterceptHeading[u] = nav.commandedHeading;
  }
  if (!nav.hdg_sel_mode) nav.interceptValid = 0;
  if (!nav.interceptValid) nav.hdg_intercept = 0;

  if (interceptCaptureDue[u]) {
    if (nav.hdg_sel_mode && nav.hdg_intercept) nav.hdg_sel_mode = 0;
    interceptCaptureDue[u] = 0;
  }

  if (nav.hdg_sel_mode && !nav.interceptValid && nav.active_to.entry_kind != 0) {
    PostFmsMessage(unit, kNoIntercept);
  } else {
    ClearFmsMessage(unit, kNoIntercept);
  }
}
