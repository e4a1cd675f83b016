/*
 * Turns mode, navigation, runway and wind data into the short texts and small symbols of the
 * annunciation group. DrawHudModeGroup asks HudVisibleIn which items apply and calls their drawing
 * functions, which read the blocks through DisplayBlocks() and draw on Hud().canvas in the frame's
 * colour. The four text functions choose wording and return an empty string when there is nothing
 * to show; DrawHudFlightModes places their results. Flashing and timed texts keep their last value
 * and start tick in Hud().values from frame to frame, so the frame's tick and snapshot must be set
 * before the group is drawn.
 */
#include "display/HudAnnunciations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DrawingRoutines.h"
#include "display/HgsPanelDisplay.h"
#include "display/HudFrame.h"
#include "display/VectorCanvas.h"
#include "framework/SaturatingCast.h"

namespace hud {
namespace {

constexpr uint16_t kVorBit = 0x1;
constexpr uint16_t kLocBit = 0x10;
// These periods are in units of Hud().tick and are compared with an unsigned difference, which
// stays right when the counter wraps.
constexpr uint32_t kFlashTicks = 500;
constexpr uint32_t kEntryTicks = 625;
constexpr uint32_t kIdleTicks = 369;
constexpr uint8_t kFmsMessageBit = 0x4;
constexpr uint8_t kLnavApproachActive = 2;
constexpr int kTakeoffCautionLamp = 9;  // take-off guidance lost between 40 and 80 kt

// Indexed directly by PFD1's source number, so the order must follow the NavSystem_NAVSOURCE_
// values. Entries for NAV1 and NAV2 need a three-letter prefix, because DrawHudNavSource replaces
// the first three characters.
const char* const kNavSourceNames[] = {"", "VOR1", "ADF1", "VOR2", "ADF2", "", "", "FMS1", "FMS2", "AUX"};

void Text(double x, double y, const char* text, int alignment) {
  Hud().canvas->DrawText(x, y, text, Hud().colour, alignment);
}
// Skips empty strings, which lets callers pass "" for nothing to show. The overload for plain
// pointers has no such test.
void Text(double x, double y, const std::string& text, int alignment) {
  if (!text.empty()) Text(x, y, text.c_str(), alignment);
}

const FGMType& Fgm() { return DisplayBlocks().AFCS_->FGM[0]; }
// Dereferenced without a test, so the snapshot's nav_source must point to a source before anything
// here runs.
const NavSourceType& Source() { return *Hud().snapshot.nav_source; }

// Replaces NaN and infinity by 0, so that clamping, rounding and integer conversion get a number.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// A stamp of 0 means none; a tick count of 0 is taken as 1.
uint32_t Stamp(uint32_t tick) { return tick == 0 ? 1 : tick; }

// Whether a text under a flash stamp is drawn this frame.
bool FlashVisible(uint8_t changed, uint8_t& last, uint32_t& stamp) {
  const uint32_t tick = Hud().tick;
  // A flash starts when the value becomes non-zero and differs from the last frame's. Going back
  // to 0 starts none, but it resets last, so the same value coming again flashes again.
  if (changed != 0 && changed != last) stamp = Stamp(tick);
  last = changed;
  // Clearing the stamp ends the flash for good; a stamp left standing would match again once the
  // tick counter had wrapped.
  if (stamp != 0 && tick - stamp > kFlashTicks) stamp = 0;
  // Bit 6 of the elapsed ticks switches the text: hidden for 0 to 63, shown for 64 to 127 and so
  // on. The window ends in a shown phase (448 to 500), so the text passes to steady without a
  // jump.
  return stamp == 0 || ((tick - stamp) & 0x40) != 0;
}

// Draws the entry's label and value while it is new; value 0 is no entry.
void TimedEntry(int32_t value, int32_t& last, uint32_t& stamp, const char* label) {
  const uint32_t tick = Hud().tick;
  // A different value restarts the period at once; the same value in later frames leaves the stamp
  // alone, so the entry times out.
  if (value != last) {
    stamp = Stamp(tick);
    last = value;
  }
  if (stamp == 0 || tick - stamp > kEntryTicks) return;
  SelectNormalFont();
  Text(174, 274, label, 0);
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  Text(171, 274, text, 2);
}

}  // namespace

std::string HudActiveLateralText() {
  const FGMType& f = Fgm();
  const uint16_t kind = Source().navsource_type;
  switch (f.current_lat_mode) {
    case 1: return "WING LVL";
    case 2: return "ROLL HOLD";
    case 3: return "HDG HOLD";
    case 4: return "HDG  SEL";
    // The source type picks the wording here, not the mode number alone. A source with neither bit
    // gives an empty text.
    case 5: {
      std::string text;
      if ((kind & kVorBit) != 0) {
        const char* base = f.lat_submode == 0 ? "VOR" : f.lat_submode == 1 ? "VOR APP" : nullptr;
        // Capture outranks station passage: submode 1 gives "VOR APP*" when captured, "VOR APP OS"
        // when over the station and not captured, otherwise "VOR APP".
        if (base != nullptr) text = std::string(base) + (f.lat_capture ? "*" : f.over_station ? " OS" : "");
      }
      // Comes second, so with both type bits set the localizer wording replaces the VOR one.
      if ((kind & kLocBit) != 0) text = std::string(f.lat_submode == 2 ? "BC" : "LOC") + (f.lat_capture ? "*" : "");
      return text;
    }
    case 6: {
      if (f.lat_submode == 1) return "LNAV HDG SEL";
      if (f.lat_submode == 2) return "LNAV HDG INT";
      if (f.lat_submode != 0) return "";
      const FMCSystemData* fmc = DisplayBlocks().FMC_;
      // FMS2 reads the second unit; any other source, FMS1 included, reads the first.
      const int unit = Source().slot_index == NavSystem_NAVSOURCE_FMS2 ? 1 : 0;
      // Without an FMC block the mode still reads "LNAV"; the null test must stay ahead of the
      // access.
      const bool approach = fmc != nullptr && fmc->FMC[unit].nav.approach_state == kLnavApproachActive;
      return approach ? "LNAV APPR" : "LNAV";
    }
    default: return "";
  }
}

std::string HudActiveVerticalText() {
  const FGMType& f = Fgm();
  // While TCS is active the speed targets are replaced by dashes; the other vertical modes read
  // the same either way.
  const bool tcs = DisplayBlocks().AFCS_->outputs.TCS_active != 0;
  char text[32];
  switch (f.current_vert_mode) {
    case 1: return "PITCH HOLD";
    case 2: return f.vert_capture ? "ALT*" : "ALT";
    case 3:
      if (tcs) return "VS ----";
      // The sign is printed and the number padded to four places: 500 gives "VS +500", -1200 gives
      // "VS -1200".
      std::snprintf(text, sizeof text, "VS %+4d", f.current_vertcmd_vspeed);
      return text;
    case 4:
      if (tcs) return "IAS ---";
      std::snprintf(text, sizeof text, "IAS %3d", f.ias_to_maintain);
      return text;
    case 5: return f.vert_capture ? "GS*" : "GS";
    case 6:
      if (f.vnav_submode == 0) return "VNAV PATH";
      if (f.vnav_submode == 1) return "VNAV FLC";
      if (f.vnav_submode == 2) return f.vert_capture ? "VNAV ALT*" : "VNAV ALT";
      return "";
    case 7: return "GA";
    default: return "";
  }
}

std::string HudArmedLateralText() {
  const FGMType& f = Fgm();
  if (f.lat_armed != 1) return "";
  const uint16_t kind = Source().navsource_type;
  std::string text;
  // The armed submode must be 0, but the active lat_submode decides between the two VOR wordings.
  if ((kind & kVorBit) != 0 && f.lat_armed_submode == 0) text = f.lat_submode == 1 ? "VOR APP" : "VOR";
  if ((kind & kLocBit) != 0) text = f.lat_armed_submode == 2 ? "BC" : "LOC";
  return text;
}

std::string HudArmedVerticalText() {
  const uint8_t armed = Fgm().vert_armed;
  return armed == 1 ? "GS" : armed == 2 ? "VNAV" : "";
}

// The numbers in braces are the modes HudVisibleIn is asked about. The source name and the marker
// are called without such a test and decide for themselves. Flash and timer state moves on only in
// frames where the owning function is called, so narrowing a list also stops its timers.
void DrawHudModeGroup() {
  if (HudVisibleIn({1, 2, 3, 6})) DrawHudFlightModes();
  const bool all = HudVisibleIn({1, 2, 3, 4, 5, 6, 7});
  if (all) DrawHudHgsModes();
  if (all) DrawHudAutopilotStatus();
  if (HudVisibleIn({1, 2, 3, 4, 6, 7})) DrawHudCourse();
  DrawHudNavSource();
  if (HudVisibleIn({2, 3, 4, 6, 7})) DrawHudDme();
  DrawHudMarker();
  if (HudVisibleIn({3})) DrawHudGlideslopeScale();
  if (HudVisibleIn({2, 3, 6, 7})) DrawHudMessageFlag();
  if (HudVisibleIn({1, 2, 3, 4, 6, 7})) DrawHudRunwayLengthEntry();
  if (HudVisibleIn({1, 2, 3, 4, 6, 7})) DrawHudRunwayElevationEntry();
  if (HudVisibleIn({1, 5})) DrawHudRunwayRemaining();
  if (HudVisibleIn({4, 6})) DrawHudRunwayOutline();
  if (HudVisibleIn({4, 5})) DrawHudIdleCue();
  if (HudVisibleIn({3, 4, 6, 7})) DrawHudLandingAttitude();
  if (HudVisibleIn({3, 4, 6, 7})) DrawHudWind();
}

void DrawHudFlightModes() {
  HudGroupValues& v = Hud().values;
  const FGMType& f = Fgm();
  const std::string lateral = HudActiveLateralText();
  const std::string vertical = HudActiveVerticalText();
  const std::string armed_lateral = HudArmedLateralText();
  const std::string armed_vertical = HudArmedVerticalText();
  // Both calls run whether or not there is text to draw, so that each stamp and last value follows
  // the block in each call. The armed texts below do not flash.
  const bool lateral_on = FlashVisible(f.lat_mode_highlight, v.last_lat_changed, v.lat_flash_stamp);
  const bool vertical_on = FlashVisible(f.vert_mode_highlight, v.last_vert_changed, v.vert_flash_stamp);
  SelectLargeFont();
  if (lateral_on) Text(-193, -267, lateral, 0);
  if (vertical_on) Text(130, -267, vertical, 0);
  SelectNormalFont();
  Text(-193, -248, armed_lateral, 0);
  Text(247, -248, armed_vertical, 2);
  if (f.ALTSEL_armed != 0) Text(130, -248, "ALT SEL", 0);
}

void DrawHudHgsModes() {
  const HUDOutputType& out = DisplayBlocks().HGS_->HUDOutput;
  const char* first = "";
  // The first line is chosen by rank. In the primary mode it stays blank unless take-off guidance
  // is active. In IMC, rollout beats "NO AIII", then comes the rollout caution, then "AIII", and
  // plain "IMC" is what remains.
  if (out.HUDActiveMode == kModePri) {
    if (TOActive(out)) first = out.annunciators[kTakeoffCautionLamp] != 0 ? "TO CTN" : "TO";
  } else if (out.HUDActiveMode == kModeImc) {
    first = "IMC";
    if (RolloutActive(out)) first = "RO";
    else if (hgs_panel::HUDNoAIII(out)) first = "NO AIII";
    else if (HUDRolloutCaution(out)) first = "RO CTN";
    else if (out.HUDCATIIIActive != 0) first = "AIII";
  } else if (out.HUDActiveMode == kModeVmc) {
    first = "VMC";
  }
  SelectLargeFont();
  // Wrapping in std::string picks the Text overload that skips empty text.
  Text(188, -200, std::string(first), 0);
  const char* second = "";
  if (out.HUDActiveMode == kModePri || out.HUDActiveMode == kModeImc) {
    // Later tests overwrite earlier ones, so the rank rises downwards: with all three set, "RO
    // ARM" is shown.
    if (out.takeoffArmed != 0) second = "TO ARM";
    if (hgs_panel::HUDCATIIIArmed(out)) second = "AIII ARM";
    if (RolloutArmed(out)) second = "RO ARM";
  }
  SelectNormalFont();
  Text(188, -181, std::string(second), 0);
}

void DrawHudAutopilotStatus() {
  const AFCSSystemData& afcs = *DisplayBlocks().AFCS_;
  const AFCSOutputsType& o = afcs.outputs;
  const char* text = nullptr;
  // The chain runs from most to least urgent and one text is shown. With failure equal to 3 both
  // bits are set and "AP/YD FAIL" wins; a disengage indication hides "TCS" and "AP".
  if ((afcs.failure & 0x2) != 0) text = "AP/YD FAIL";
  else if ((afcs.failure & 0x1) != 0 || afcs.FGM[0].failed != 0) text = "AP FAIL";
  else if (o.YD_inhibit != 0) text = "YD INHIBIT";
  else if (o.AP_inhibit != 0) text = "AP INHIBIT";
  else if (o.AP_diseng_indicator != 0) text = o.YD_engaged != 0 ? "AP DIS" : "AP/YD DIS";
  else if (o.TCS_active != 0) text = "TCS";
  else if (o.AP_engaged != 0) text = "AP";
  if (text == nullptr) return;
  SelectNormalFont();
  Text(-193, -210, text, 0);
}

void DrawHudCourse() {
  // Rounds half up and then limits: 359.6 gives "360", 0.4 gives "000", and a course that is not a
  // number also gives "000".
  const double course = std::clamp(std::floor(Finite(Source().selected_course) + 0.5), 0.0, 360.0);
  char text[16];
  std::snprintf(text, sizeof text, "%03d", static_cast<int>(course));
  SelectLargeFont();
  Text(242, 195, text, 2);
}

void DrawHudNavSource() {
  const DisplayBlockPointers& b = DisplayBlocks();
  const uint8_t slot = b.EFISdata_->PFD1_.NAVSource;
  // Guards the name table. Slots inside it with an empty name pass, but Text draws nothing for
  // them.
  if (slot >= std::size(kNavSourceNames)) return;
  std::string name = kNavSourceNames[slot];
  // The tuned frequency decides, not a received signal: on an ILS frequency "VOR1" becomes "ILS1".
  // The slot is known to be NAV1 or NAV2 before NavSources is indexed with it.
  if ((slot == NavSystem_NAVSOURCE_NAV1 || slot == NavSystem_NAVSOURCE_NAV2) &&
      IsIlsFrequency(b.Nav_->NavSources[slot].freq_value))
    name.replace(0, 3, "ILS");
  SelectLargeFont();
  Text(112, 195, name, 0);
}

void DrawHudDme() {
  const NavSourceType& s = Source();
  // The dashes stay when the distance is not valid.
  char text[32] = "---";
  const double d = Finite(s.dme_distance);
  if (s.dme_valid != 0) {
    // Tenths are shown below 100, as in "12.3"; from 100 on the fraction is cut off, so 123.9
    // shows as 123.
    if (d < 100) std::snprintf(text, sizeof text, "%2.1f", d);
    else std::snprintf(text, sizeof text, "%4d", SaturatingCast<int>(d));
  }
  SelectNormalFont();
  Text(143, 219, text, 2);
  Text(157, 219, "NM", 0);
}

void DrawHudMarker() {
  const MarkerBeaconSourceType& m = DisplayBlocks().Nav_->MarkerBeaconSource;
  // One marker is shown at a time; OM outranks MM, which outranks IM.
  const char* text = m.OM_receiving ? "OM" : m.MM_receiving ? "MM" : m.IM_receiving ? "IM" : nullptr;
  if (text == nullptr) return;
  SelectLargeFont();
  Text(0, -137, text, 1);
}

void DrawHudGlideslopeScale() {
  HudFrameState& h = Hud();
  VectorCanvas& c = *h.canvas;
  const DisplayBlockPointers& b = DisplayBlocks();
  const NavSourceType& s = Source();
  // Written as a negated comparison so that a radio altitude that is NaN also hides the scale.
  if (!(b.Nav_->RadioAltimeters[0].altitude >= 70) || s.gs_avail == 0) return;
  c.BeginPath();
  AddPolyline({243, 12, 251, 12, 251, 16, 243, 16, 243, 12});
  // Leaves out 0, where the small box marks the centre at y 14; the dots fall at -24, -5, 33 and
  // 52.
  for (int i : {-2, -1, 1, 2}) c.AddEllipse(247, 19 * i + 14, 3.5, 3.5, 0);
  // Full deflection moves the pointer 40 units, just past the outer dot at 38; a needle of 0.5
  // gives y 34. Positive needle values move it down.
  const double y = 40 * std::clamp(Finite(s.gs_needle), -1.0, 1.0) + 14;
  AddPolyline({228, y - 4, 240, y - 2, 240, y + 2, 228, y + 4, 228, y - 4});
  c.RenderPath(h.colour, 0);
  const uint8_t slot = b.EFISdata_->PFD1_.NAVSource;
  SelectNormalFont();
  Text(247, -34, slot == NavSystem_NAVSOURCE_FMS1 || slot == NavSystem_NAVSOURCE_FMS2 ? "V" : "G", 1);
}

void DrawHudMessageFlag() {
  const FMCSystemData* fmc = DisplayBlocks().FMC_;
  if (fmc == nullptr || (fmc->FMC[0].interfce.annunciators & kFmsMessageBit) == 0) return;
  SelectNormalFont();
  Text(114, 237, "MSG", 0);
}

void DrawHudRunwayLengthEntry() {
  HudGroupValues& v = Hud().values;
  const uint16_t length = DisplayBlocks().HGS_->HUDOutput.RWYLength;
  // A length of 0 never reaches TimedEntry, so it neither draws nor replaces the remembered value.
  if (length != 0) TimedEntry(length, v.last_rwy_length, v.rwy_length_stamp, "LN");
}

void DrawHudRunwayElevationEntry() {
  HudGroupValues& v = Hud().values;
  const int32_t elevation = DisplayBlocks().HGS_->HUDOutput.RWYElevation;
  // The upper limit keeps the number to five digits; negative elevations pass.
  if (elevation != 0 && elevation < 100000) TimedEntry(elevation, v.last_rwy_elevation, v.rwy_elevation_stamp, "ELV");
}

void DrawHudRunwayRemaining() {
  const int32_t v = DisplayBlocks().HGS_->HUDOutput.remainingRunway;
  char text[16];
  SelectLargeFont();
  Text(199, 69, "RWY", 0);
  // Thousands go in the large font ending at x 212 and the rest follows in the normal font, padded
  // with zeros: 8050 is drawn as "8" and "050". Below 1000 the small number stands alone.
  if (v >= 1000) {
    std::snprintf(text, sizeof text, "%d", v / 1000);
    Text(212, 96, text, 2);
    std::snprintf(text, sizeof text, "%03d", v % 1000);
  } else {
    std::snprintf(text, sizeof text, "%d", v);
  }
  SelectNormalFont();
  Text(215, 99.5, text, 0);
}

void DrawHudRunwayOutline() {
  HudFrameState& h = Hud();
  const HUDOutputType& out = DisplayBlocks().HGS_->HUDOutput;
  if (out.runwayVisible == 0) return;
  // All four corners are checked before anything is drawn, so one bad corner drops the whole
  // outline.
  for (int i = 0; i < 4; ++i)
    // Also refuses values that are not numbers.
    if (!(std::fabs(out.runwayX[i]) <= 1000) || !(std::fabs(out.runwayY[i]) <= 1000)) return;
  VectorCanvas& c = *h.canvas;
  c.BeginPath();
  // Corners 0-1 and 2-3 form the two lines; the ends between them stay open.
  c.AddLine(out.runwayX[0], out.runwayY[0], out.runwayX[1], out.runwayY[1], 0);
  c.AddLine(out.runwayX[2], out.runwayY[2], out.runwayX[3], out.runwayY[3], 0);
  c.RenderPath(h.colour, 0);
}

void DrawHudIdleCue() {
  HudFrameState& h = Hud();
  const PSEUSystemData& pseu = *DisplayBlocks().PSEU_;
  // While either WOW sensor reads 0 the stamp follows the tick, so the cue's time counts from the
  // last such frame.
  if (pseu.sensors.WOW_L == 0 || pseu.sensors.WOW_R == 0) {
    h.values.touchdown_stamp = h.tick;
    return;
  }
  if (h.tick - h.values.touchdown_stamp > kIdleTicks) return;
  SelectNormalFont();
  Text(0, 25, "IDLE", 1);
}

void DrawHudLandingAttitude() {
  const DisplayBlockPointers& b = DisplayBlocks();
  const AHRSOutputsType& ahrs = b.AHRS_->AHRS[0].outputs;
  if (b.PSEU_->sensors.WOW_C != 0 || !(b.Nav_->RadioAltimeters[0].altitude <= 100)) return;
  // Pitch_rad is negative nose up: -0.08 rad gives 4.58 degrees and passes. DrawHudPitchLimitBar
  // uses the same limits for its bar in other modes, so change both together.
  if (!(-kDegPerRad * ahrs.Pitch_rad >= 4.25) || !(ahrs.vSpeed <= -50)) return;
  SelectNormalFont();
  Text(0, -25, "LDG ATT", 1);
}

void DrawHudWind() {
  HudFrameState& h = Hud();
  const DisplayBlockPointers& b = DisplayBlocks();
  const FDEEnvironmentalData& env = b.fdeData_->environmentalData;
  const double speed = env.windSpeed_kt;
  if (!(speed >= 3) || !std::isfinite(speed)) return;
  // The arrow points where the wind blows to, relative to the nose: wind from 270 on heading 0
  // gives 450, a quarter turn right from straight up.
  const double a = Finite(env.windDirection_dgr - kDegPerRad * b.AHRS_->AHRS[0].outputs.THDG_rad + 180);
  VectorCanvas& c = *h.canvas;
  SelectNormalFont();
  c.ResetTransform();
  // Rotating before translating turns the arrow about its own centre; the other order would swing
  // it round the canvas origin.
  c.Rotate(a);
  c.Translate(-281, -200);
  c.BeginPath();
  c.AddLine(0, 18, 0, -18, 0);
  AddPolyline({-5, -9, 0, -18, 5, -9});
  c.RenderPath(h.colour, 0);
  // Needed before the speed is drawn, or the number would be turned and moved with the arrow.
  c.ResetTransform();
  char text[16];
  std::snprintf(text, sizeof text, "%3d", SaturatingCast<int>(speed));
  Text(-281, -162, text, 1);
}

}  // namespace hud
