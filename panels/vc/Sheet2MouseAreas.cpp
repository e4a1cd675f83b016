/*
 * Builds the second sheet's mouse-area table once, while the module loads. One builder receives
 * the glareshield, flight-guidance, overhead, engine and lever entries in a fixed order, on which
 * every row number depends. Interleaved controls are named in lists that pair a lookup function
 * with a control number and are resolved during the fill. Areas with only a tooltip come last, and
 * the row count returned by the builder is kept for the accessor.
 */
#include "panels/vc/Sheet2MouseAreas.h"

#include "host/gauges/layer/MouseAreaTable.h"
#include "panels/vc/Sheet2FlightGuidance.h"
#include "panels/vc/Sheet2EnginePanels.h"
#include "panels/vc/Sheet2Glareshield.h"
#include "panels/vc/Sheet2Levers.h"
#include "panels/vc/Sheet2Overhead.h"

gauge::MouseRect VCSheet2MouseAreaTable[kVCSheet2MouseAreaRows] = {};

namespace {

// The overhead, engine and pedestal controls stand interleaved in the table,
// in the order of the sheet's panel areas.
struct Row {
  // Holding a function and a number instead of the entry itself lets the row lists be constexpr;
  // the entry is fetched only when the table is filled.
  const MouseAreaEntry& (*area)(int);
  int control;
  const MouseAreaEntry& entry() const { return area(control); }
};
const MouseAreaEntry& Ovhd(int c) { return VCSheet2OverheadArea(static_cast<Sheet2OverheadControl>(c)); }
const MouseAreaEntry& Eng(int c) { return VCSheet2EngineArea(static_cast<Sheet2EngineControl>(c)); }
const MouseAreaEntry& Lev(int c) { return VCSheet2LeverArea(static_cast<Sheet2LeverControl>(c)); }
using O = Sheet2OverheadControl;
using E = Sheet2EngineControl;
using L = Sheet2LeverControl;
// Overloading on the enum type picks the matching lookup, so a control number cannot be paired
// with another family's function.
constexpr Row R(O c) { return {Ovhd, static_cast<int>(c)}; }
constexpr Row R(E c) { return {Eng, static_cast<int>(c)}; }
constexpr Row R(L c) { return {Lev, static_cast<int>(c)}; }

// These 45 controls take 180 rows, 157 to 336, between the first officer's side and the
// autopilot-cancel areas.
constexpr Row kOverheadAndPedestalRows[] = {
    R(O::kOverheadLighting), R(O::kGlareshieldLighting), R(O::kConsoleFwdLighting), R(O::kConsoleAftLighting),
    R(O::kTemperatureIndicator), R(O::kFlightCompartmentTemperature), R(O::kCabinTemperature),
    R(O::kLandingAltitude), R(O::kLeftIntake), R(O::kRightIntake),
    R(E::kApuFireExtinguish), R(E::kApuFireTest), R(E::kAftBaggageExtinguish), R(E::kFwdBaggageExtinguish),
    R(E::kFwdBaggageFireTest), R(E::kDcBusReset), R(E::kRecorderTest), R(E::kEngineStarter), R(E::kApuPower),
    R(E::kApuStarter), R(E::kApuGenerator), R(E::kApuBleedAir), R(E::kFuelCutoff1), R(E::kFuelCutoff2),
    R(L::kFlapsOverride), R(O::kWipers), R(E::kLocator), R(E::kClock1ElapsedTime), R(E::kClock2ElapsedTime),
    R(E::kClock1Chronometer), R(E::kClock2Chronometer), R(O::kAirframeDeiceMode), R(O::kAirframeManualDeice),
    R(O::kPropDeiceTimer), R(O::kWindshieldDeice), R(E::kIgnition1), R(E::kIgnition2), R(O::kOutflowValve),
    R(O::kBleedMode), R(E::kFireLoopTest), R(E::kCautionTest), R(E::kAntiskid), R(O::kDimBright),
    R(L::kGoAround), R(L::kControlLock),
};
constexpr Row kLeverRows[] = {
    R(L::kPowerLever1), R(L::kPowerLever2), R(L::kConditionLever1), R(L::kConditionLever2), R(L::kTiller),
};

// Texts over groups of the sheet's lamps; they take no clicks.
struct TooltipArea {
  MouseAreaRect area;
  const char* tooltip;
};
constexpr const char* kBootLights = "AIRFRAME DEICE BOOT LIGHTS";
constexpr const char* kPropLights = "PROP DEICE LIGHTS";
constexpr const char* kHydraulicLights = "ENGINES HYDRAULIC VALVE LIGHTS";
constexpr const char* kLoopLights = "ENGINE FIRE DETECTION LOOP FAULT LIGHTS";
// Each of these takes three rows where a control takes four.
constexpr TooltipArea kTooltipAreas[] = {
    {{415, 7, 309, 125}, "PRESSURE COMPUTER"},
    {{686, 124, 107, 16}, kBootLights},
    {{710, 277, 261, 35}, kBootLights},
    {{775, 321, 29, 28}, kPropLights},
    {{876, 321, 29, 28}, kPropLights},
    {{284, 756, 199, 32}, "ENGINES FUEL VALVE LIGHTS"},
    {{283, 803, 82, 31}, kHydraulicLights},
    {{402, 803, 82, 31}, kHydraulicLights},
    {{193, 848, 42, 26}, kLoopLights},
    {{318, 848, 42, 26}, kLoopLights},
    {{409, 848, 42, 26}, kLoopLights},
    {{534, 848, 42, 26}, kLoopLights},
    {{650, 882, 39, 40}, "BAGGAGE COMPARTMENT FIRE BOTTLES LIGHTS"},
};

// The calls must stay in this order and add up to the table size: 1 outer row, 91 controls at 4
// rows (364), 13 tooltip areas at 3 (39) and 2 closing rows make 406. A new control therefore also
// needs kVCSheet2MouseAreaRows raised by 4.
size_t FillVCSheet2MouseAreaTable() {
  MouseAreaTableBuilder table(VCSheet2MouseAreaTable, kVCSheet2MouseAreaRows);
  table.Controls(VCSheet2GlareshieldFirstAreas());
  table.Controls(VCSheet2FlightGuidanceAreas());
  table.Controls(VCSheet2GlareshieldSecondAreas());
  for (const Row& r : kOverheadAndPedestalRows) table.Controls({&r.entry(), 1});
  table.Controls(VCSheet2AutopilotCancelAreas());
  for (const Row& r : kLeverRows) table.Controls({&r.entry(), 1});
  for (const TooltipArea& t : kTooltipAreas) table.TooltipOnly(t.area, t.tooltip);
  return table.Finish();
}

// The module's load fills the table (static initialisation, before the
// host can call the linkage).
const size_t g_rows = FillVCSheet2MouseAreaTable();

}  // namespace

// Reads 0 until the fill has run, since g_rows is zero-initialised before its dynamic initialiser.
size_t VCSheet2MouseAreaRowCount() { return g_rows; }
