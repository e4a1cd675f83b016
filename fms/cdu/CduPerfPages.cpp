// PERF (page 37): ground speed and wind, still-air distance, temperature
// deviation, specific ranges and, for now and overhead the TO waypoint,
// weight, fuel, endurance and range. PERF MENU (38) leads on to ETP/PNR.
// Neither page keeps state of its own: every drawing recomputes every value.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduFuelFormat.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace cdu_screen;

constexpr uint16_t kPagePerfMenu = 38;
constexpr uint16_t kPageEtpPnr = 39;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kLowestShownGroundSpeed_kt = 100.0;
constexpr double kLowestEsadTas_kt = 50.0;  // ESAD needs more, the AIR figure at least this

struct Label {
  const char* text;
  uint8_t column;
  uint8_t row;
};
constexpr Label kPerfLabels[] = {
    {"GS", 0, 1},   {"ESAD", 0, 2}, {"TEMP", 11, 2}, {"DIST", 0, 3},        {"ETE", 0, 4},
    {"ETA", 5, 5},  {"LCL", 15, 5}, {"NOW", 3, 6},   {"OVHD", 14, 6},       {"WT", 7, 7},
    {"FUEL ONBRD", 7, 8}, {"ENDURANCE", 7, 9}, {"RANGE", 7, 10},
};

}  // namespace

void CFMSSystem::DrawPerfPage(FMCUnitType& unit, bool first_drawing) {
  const int u = UnitIndex(unit);
  const CduUnitState& s = cduState[u];
  FMCInterfaceType& screen = unit.interfce;
  const bool kilograms = efisData && efisData->FUEL_KG_UNITS;
  if (first_drawing) {
    ClearCduScreen(unit);
    // The page count is fixed text: PERF has one page.
    WriteCduText(unit, "PERF 1/1   M", 7, 0, kGreen, kLarge);
    for (const Label& l : kPerfLabels) WriteCduText(unit, l.text, l.column, l.row, kWhite, kSmall);
    WriteCduText(unit, kilograms ? "GND NM/KG" : "GND NM/LB", 11, 3, kWhite, kSmall);
    WriteCduText(unit, kilograms ? "AIR NM/KG" : "AIR NM/LB", 11, 4, kWhite, kSmall);
    WriteCduText(unit, kilograms ? "KGS" : "LBS", 10, 7, kGreen, kLarge);
  }

  const FMC_fuel_type f = unit.fuel;
  const double k = weightUnitFactor;
  const double gs = unit.sensorData.groundSpeed;
  const double tas = unit.sensorData.trueAirspeed;
  char text[cdu_format::kTextSize];

  if (gs >= kLowestShownGroundSpeed_kt) {
    snprintf(text, sizeof text, "%4d", SaturatingCast<int32_t>(gs));
    WriteValueEndingAt(screen, text, 9, 1);
  } else {
    WriteValue(screen, "----", 6, 1);
  }

  UpdateFuelPredictions(unit, first_drawing || s.sub_page_redraw);

  const double headwind = fdeData ? fdeData->environmentalData.headwind_kt : 0.0;
  ::WriteCduText(screen, headwind > 0.0 ? "HEADWIND" : "TAILWIND", 11, 1, kWhite, kSmall, 0);
  FormatValueOrDashes(text, sizeof text, std::isfinite(headwind) ? SaturatingCast<int32_t>(std::fabs(headwind)) : -1,
                      3);
  WriteValueEndingAt(screen, text, 23, 1);

  const double airborne_s = fdeData ? fdeData->airborneTime_s : 0.0;
  const bool esad_shown = tas > kLowestEsadTas_kt && airborne_s > 0.0;
  if (esad_shown) {
    WriteMiles(screen, true, airborne_s / kSecondsPerHour * tas, 6, 9, 2);
  } else {
    WriteValue(screen, " -----", 4, 2);
  }

  const airdataDataOutputType adc = airData ? airData->ADC[u].outputs : airdataDataOutputType{};
  FormatIsaDeviation(text, sizeof text, !airData || adc.invalid, adc.SAT, adc.altitude);
  WriteValue(screen, text, 18, 2);

  if (s.to_distance > 0.0) {
    WriteMiles(screen, true, s.to_distance, 5, 9, 3);
  } else {
    WriteValue(screen, " -----", 4, 3);
  }
  WriteDuration(screen, s.to_ete > 0.0, s.to_ete, 5, 4);

  // Miles per display unit over the ground and through the air, both per
  // the total flow; the air figure also asks for a flow estimate. Without a
  // total flow of 1 or more both show ".---".
  const double total_flow = f.total_fuel_flow;
  const double flow_units = total_flow / k;
  const double ground = total_flow > 0.0 && s.fuel_ground_speed > 0.0 ? s.fuel_ground_speed / flow_units : -1.0;
  const double air =
      s.fuel_flow_estimate > 0.0 && tas >= kLowestEsadTas_kt && total_flow >= 1.0 ? tas / flow_units : -1.0;
  FormatSpecificRange(text, sizeof text, ground);
  WriteValue(screen, text, 20, 3);
  FormatSpecificRange(text, sizeof text, air);
  WriteValue(screen, text, 20, 4);

  WriteValue(screen, s.to_eta_local > 0 ? FormatTimeHm(s.to_eta_local) : "--:--", 9, 5);

  if (s.to_waypoint_ident[0] != '\0') {
    WriteValue(screen, "      ", 18, 6);
    WriteValueEndingAt(screen, s.to_waypoint_ident, 23, 6);
  } else {
    WriteValue(screen, " -----", 18, 6);
  }

  // NOW: what is on board at the present flow and speed.
  const bool confirmed = f.fuel_onboard_confirmed != 0;
  const double fob = f.fuel_onboard_lbs;
  const double flow = s.fuel_flow_estimate;
  FuelPrediction p = PredictFuelAt(unit, 0.0, s.fuel_ground_speed, flow, fob);
  WriteFuelQuantity(screen, confirmed && f.gross_weight >= 0, f.gross_weight, k, 5, 7);
  WriteFuelQuantity(screen, confirmed && fob > 0.0, fob, k, 5, 8);
  WriteDuration(screen, confirmed && p.endurance_s > 0.0, p.endurance_s, 1, 9);
  WriteMiles(screen, confirmed && p.range_nm > 0.0, p.range_nm, 5, 5, 10);

  // OVHD: the weight at the TO waypoint burns the measured total flow, the
  // fuel and what follows from it the flow estimate.
  const bool ahead = s.to_ete > 0.0;
  const double to_go =
      confirmed && fob > 0.0 && ahead && total_flow > 0.0 ? total_flow * s.to_ete / kSecondsPerHour : -1.0;
  WriteFuelQuantity(screen, f.zero_fuel_weight >= 1 && confirmed && to_go > 0.0,
                    f.zero_fuel_weight + std::max(fob - to_go, 0.0), k, 23, 7);
  if (ahead) p = PredictFuelAt(unit, s.to_ete, s.fuel_ground_speed, flow, fob);
  WriteFuelQuantity(screen, confirmed && ahead && flow > 0.0, ClampWeight(p.fuel_after_lbs, k), k, 23, 8,
                    !(p.fuel_after_lbs > 0.0));
  WriteDuration(screen, confirmed && ahead && p.endurance_s > 0.0, p.endurance_s, 19, 9);
  WriteMiles(screen, confirmed && ahead && flow > 0.0 && p.range_nm > 0.0, p.range_nm, 5, 23, 10);
}

void CFMSSystem::HandlePerfKeys(FMCUnitType& unit) {
  if (unit.eventState.key_edge == cdu_key::kMenu) unit.eventState.page_call_request = kPagePerfMenu;
}

void CFMSSystem::DrawPerfMenuPage(FMCUnitType& unit, bool first_drawing) {
  if (!first_drawing) return;
  for (int i = 0; i <= cdu_key::kLastLineSelect; ++i) unit.coursors.fields[i].kind = 0;
  unit.coursors.active_field = 0;
  unit.coursors.editing = 0;
  ClearCduScreen(unit);
  WriteCduText(unit, "PERF MENU", 7, 0, kGreen, kLarge);
  WriteCduText(unit, "qETP/PNR", 0, 2, kGreen, kLarge);
  WriteCduText(unit, "RETURNw", 17, 10, kGreen, kLarge);
}

void CFMSSystem::HandlePerfMenuKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  if (e.key_edge == cdu_key::kR5) {
    PopPage(unit);
  } else if (e.key_edge == cdu_key::kL1) {
    e.page_call_request = kPageEtpPnr;
  }
}
