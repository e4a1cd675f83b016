#pragma once
// The lighting, air-conditioning and ice-protection controls of the second
// cockpit sheet: the panel-lighting and temperature dimmers, the landing
// altitude and outflow valve knobs, the duct, bleed, wiper and de-ice
// selectors, the engine intake switches and the dim-bright switch. Host
// thread.
#include "host/gauges/layer/MouseAreaTable.h"

enum class Sheet2OverheadControl {
  kOverheadLighting, kGlareshieldLighting, kConsoleFwdLighting, kConsoleAftLighting, kTemperatureIndicator,
  kFlightCompartmentTemperature, kCabinTemperature, kLandingAltitude, kLeftIntake, kRightIntake, kWipers,
  kAirframeDeiceMode, kAirframeManualDeice, kPropDeiceTimer, kWindshieldDeice, kOutflowValve, kBleedMode,
  kDimBright, kCount
};
const MouseAreaEntry& VCSheet2OverheadArea(Sheet2OverheadControl c);
