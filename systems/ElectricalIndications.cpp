#include "systems/ElectricalIndications.h"

#include <cstring>

#include "blocks/ElectricalSystemData.h"
#include "systems/ElectricalInputs.h"

namespace {

constexpr uint8_t kLandingLightLoad = 204;
constexpr uint8_t kSmallLightLoad = 12;
constexpr uint16_t kRedCycleLast = 21;    // red flashes on 4 passes of 22
constexpr uint16_t kWhiteCycleLast = 38;  // white strobes cycle over 39 passes
constexpr double kEssentialDarkVolts = 18.0;

// A switch-driven light: lit with the switch position while one of its cells is powered.
uint8_t Lit(uint8_t sw, bool powered) { return powered ? sw : 0; }

// A dimmed instrument light takes (dimmer / 256) - 1 and draws k from its cell
// while lit.
uint8_t DimmedLight(uint16_t dimmer, electricsCBType& cell, uint8_t k) {
  const int level = dimmer / 256 - 1;
  const uint8_t light = (cell.powered && level > 0) ? static_cast<uint8_t>(level) : 0;
  cell.load = light ? k : 0;
  return light;
}

uint8_t MapLight(uint16_t dimmer, const electricsCBType& cell) {
  return cell.powered ? static_cast<uint8_t>(dimmer / 256) : 0;
}

void StepAntiCollision(ElectricalSystemData& d, ElectricalMemory& m) {
  electricTypeLights& l = d.lights;
  const bool powered = d.CBs.RightDC[2][15].powered != 0;
  const uint8_t sw = d.control.acol_light_sw;

  l.ACOL_light_red = (sw == 1 && powered) ? 1 : 0;
  const uint16_t old = m.acol_red_count;
  m.acol_red_count = old > kRedCycleLast - 1 ? 0 : static_cast<uint16_t>(old + 1);
  if (m.acol_red_count > 3) l.ACOL_light_red = 0;

  // The lower strobe flashes first, the upper one ten passes later.
  l.ACOL_light_lower_white = l.ACOL_light_upper_white = (sw == 2 && powered) ? 1 : 0;
  const uint16_t b = m.acol_white_count;
  if (b > 3) l.ACOL_light_lower_white = 0;
  if (b < 10 || b > 13) l.ACOL_light_upper_white = 0;
  m.acol_white_count = b + 1 > kWhiteCycleLast ? 0 : static_cast<uint16_t>(b + 1);
}

}  // namespace

void StepIndications(ElectricalSystemData& d, ElectricalMemory& m) {
  electricTypeLights& l = d.lights;
  const electricTypeControls& c = d.control;
  auto& L = d.CBs.LeftDC;
  auto& R = d.CBs.RightDC;

  l.APPROACH_light = Lit(c.approach_light_sw, L[1][13].powered || R[2][13].powered);
  L[1][13].load = R[2][13].load = l.APPROACH_light ? kLandingLightLoad : 0;
  l.FLARE_light = Lit(c.flare_light_sw, L[2][4].powered || R[1][3].powered);
  L[2][4].load = l.FLARE_light ? kLandingLightLoad : 0;
  l.WINGINSP_light = Lit(c.winginsp_light_sw, L[1][14].powered || R[1][4].powered);
  l.TAXI_light = Lit(c.taxi_light_sw, L[2][1].powered && L[2][2].powered);

  StepAntiCollision(d, m);

  l.LOGO_light = Lit(c.logo_light_sw, R[7][2].powered || R[7][3].powered);
  l.POSN_light = Lit(c.posn_light_sw, R[2][12].powered);

  l.OH_light = DimmedLight(c.instlight_ovhd, L[3][1], 63);
  l.GLARESHIELD_light = DimmedLight(c.instlight_glareshield, L[3][2], 12);
  l.CENTER_AFT_light = DimmedLight(c.instlight_center_aft, R[3][16], 5);
  l.CENTER_FWD_light = DimmedLight(c.instlight_center_fwd, R[3][17], 5);
  l.CPTSIDE_light = DimmedLight(c.instlight_cptside, L[3][3], 5);
  l.FOSIDE_light = DimmedLight(c.instlight_foside, R[3][15], 5);
  // The copies keep the block order: ovhd, glareshield, center_fwd, center_aft, cptside, foside.
  const uint16_t dimmers[6] = {c.instlight_ovhd, c.instlight_glareshield, c.instlight_center_fwd,
                               c.instlight_center_aft, c.instlight_cptside, c.instlight_foside};
  std::memcpy(d.control.dimmer_copy, dimmers, sizeof dimmers);

  l.LEFTMAP_light = MapLight(c.instlight_leftmap, L[3][4]);
  l.RIGHTMAP_light = MapLight(c.instlight_rightmap, R[3][14]);
  l.AUX1_light = MapLight(c.instlight_aux1, R[1][15]);
  l.AUX2_light = MapLight(c.instlight_aux2, R[1][16]);
  l.AUX3_light = MapLight(c.instlight_aux3, R[3][14]);

  l.STORM_light = (c.stormlight_sw && L[1][11].powered) ? 255 : 0;
  l.DOME_light = ((c.domelight_sw && R[1][9].powered) || (c.stormlight_sw == 2 && L[2][13].powered)) ? 1 : 0;
  l.CB_CPT_light = (c.instlight_cb_cpt && L[1][11].powered) ? 255 : 0;
  l.CB_FO_light = (c.instlight_cb_fo && R[4][11].powered) ? 255 : 0;
  L[1][11].load = (l.STORM_light || l.CB_CPT_light) ? kSmallLightLoad : 0;
  R[1][9].load = L[2][13].load = l.DOME_light ? kSmallLightLoad : 0;
  R[4][11].load = l.CB_FO_light ? kSmallLightLoad : 0;

  electricTypeOutputs& o = d.out;
  if (c.lightsbrightness_sw == 2) o.advcau_bright = 255;
  else if (c.lightsbrightness_sw == 1) o.advcau_bright = 128;
  if (o.advcau_bright == 0) o.advcau_bright = 255;
  if (o.LeftEssentialBus.Voltage < kEssentialDarkVolts && o.RightEssentialBus.Voltage < kEssentialDarkVolts)
    o.advcau_bright = 0;
  o.adv_test = c.lightstest_sw == 1 ? 1 : 0;
}
