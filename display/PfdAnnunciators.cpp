/*
 * Draws the text and symbols around the PFD's attitude picture: flight-director bars, mode line,
 * source, marker, DME and FMS annunciations. Each Draw function fetches the blocks it needs and
 * draws nothing if one it depends on is absent. DrawFlightModeAnnunciator is the centre: it finds
 * the navigation source coupled to the side's FGM and hands it to the lateral and armed mode
 * helpers. Two alerts carry over between pictures in g_fma, one entry per side, so that function
 * has to run for every picture of a side for changes to be noticed and flashes to advance. The
 * remaining functions depend on the current snapshot and blocks alone.
 */
#include "display/PfdAnnunciators.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/GraphicalSubsystem.h"
#include "display/PfdFormat.h"
#include "display/PfdLook.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusGraphics.h"

namespace {

// Converts a director command to a bar's shift in screen units: a command of 0.5 moves the bar 92
// units.
constexpr double kBarUnitsPerCommand = 184.72;
constexpr float kBarHalfLength = 154;      // the roll bar, above and below the centre
constexpr float kBarHalfWidth = 195;       // the pitch bar, left and right of the centre
// Losing dual coupling flashes its alert for 5 s (625 ticks), then holds it.
constexpr uint32_t kDualAlertFlashTicks = 625;
constexpr uint32_t kFlashBit = 0x10;        // 16 ticks or pictures on, 16 off
// The value matters beyond its length: 144 is 0x90, which contains kFlashBit, so a counter that
// stops here leaves the message lit. A limit of 128 would leave it dark.
constexpr uint16_t kMessageFlashLimit = 144;  // then the message stays on
constexpr uint8_t kNoAlert = 0;
// The steady form of an alert is its flashing code plus one, 5 here and 7 for the next.
// DrawCoupling relies on this when it increments the code.
constexpr uint8_t kDualOffFlashing = 4;
constexpr uint8_t kCat2FailFlashing = 6;
constexpr uint16_t kVorType = 0x01;
constexpr uint16_t kLocalizerType = 0x10;
constexpr uint8_t kFms2Slot = 8;
constexpr uint8_t kApproachActive = 2;

// Per side, for the module's life.
struct FmaState {
  // Holds kNoAlert, a flashing code or the steady code that follows it.
  uint8_t DualFdAlert = kNoAlert;
  uint32_t DualFdAlertStart = 0;
  // Whether the previous picture had dual coupling; the alert is raised on the change, not on the
  // condition.
  uint8_t WasDualFd = 0;
  // Counts pictures, whereas DualFdAlertStart is in ticks.
  uint16_t MessageFlash = 0;
};
// Indexed by a side already reduced to 0 or 1.
FmaState g_fma[2];

GraphicalSubsystem* Drawing() { return LoadDisplayPointer(DisplayBlocks().graphics); }

void Text(GraphicalSubsystem& d, gdiplus::Graphics* g, int pair, const char* text, float x, float y, uint32_t colour,
          uint8_t alignment, uint32_t background = 0) {
  d.DrawTextN(g, PfdFont(pair), text, static_cast<int32_t>(std::strlen(text)), x, y, colour, alignment, background);
}

void WideText(GraphicalSubsystem& d, gdiplus::Graphics* g, int pair, const char16_t* text, float x, float y,
              uint32_t colour) {
  d.DrawText(g, PfdFont(pair), text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)), x, y, colour,
             kAlignLeft, 0);
}

// Reduces a nonzero side to 1, so that it can index the two-element arrays.
uint8_t Side(uint8_t side) { return side != 0 ? 1 : 0; }

// The modes' line and the armed modes' line below it.
constexpr float kModeLineY = 4;
// Also sets the height of the highlight box, 50 - 4 = 46 units; moving either line changes the
// box.
constexpr float kArmedLineY = 50;

// A mode in green, or black on a green box while it is shown highlighted.
// The box is the text's measured width; it ends at the armed modes' line,
// since the face's cell reaches further below the baseline than the modes'
// capitals and digits do, and would cover the top of an armed mode.
void ModeText(GraphicalSubsystem& d, gdiplus::Graphics* g, const char* text, float x, uint8_t alignment,
              bool is_inverse) {
  if (!is_inverse) {
    Text(d, g, kPfdFont30, text, x, kModeLineY, kPfdGreen, alignment);
    return;
  }
  d.DrawTextN(g, PfdFont(kPfdFont30), text, static_cast<int32_t>(std::strlen(text)), x, kModeLineY, kPfdBlack,
              alignment, kPfdGreen, kArmedLineY - kModeLineY);
}

// One annunciation is shown at a time and the order of the tests is its priority: failures, then
// inhibits, then TCS, which hides AP while it is active. Bit 0x2 is tested before 0x1, so the
// wider failure wins when both are set.
void DrawAutopilotStatus(GraphicalSubsystem& d, gdiplus::Graphics* g, const AFCSSystemData& afcs, const FGMType& fgm) {
  const AFCSOutputsType& out = afcs.outputs;
  if (afcs.failure & 0x2)
    Text(d, g, kPfdFont28, "AP/YD FAIL", 190, 134, kPfdYellow, kAlignLeft);
  else if ((afcs.failure & 0x1) || fgm.failed)
    Text(d, g, kPfdFont28, "AP FAIL", 190, 134, kPfdYellow, kAlignLeft);
  else if (out.YD_inhibit)
    Text(d, g, kPfdFont28, "YD INHIBIT", 190, 134, kPfdWhite, kAlignLeft);
  else if (out.AP_inhibit)
    Text(d, g, kPfdFont28, "AP INHIBIT", 190, 134, kPfdWhite, kAlignLeft);
  else if (out.TCS_active)
    Text(d, g, kPfdFont28, "TCS", 210, 134, kPfdWhite, kAlignLeft);
  else if (out.AP_engaged)
    Text(d, g, kPfdFont28, "AP", 210, 134, kPfdGreen, kAlignLeft);
}

// Chooses the coupling annunciation and runs the alert for the loss of dual coupling. The alert
// starts when HSISEL leaves 3, flashes for its full time, then turns steady and stays until the
// lateral mode no longer calls for it.
void DrawCoupling(GraphicalSubsystem& d, gdiplus::Graphics* g, const AFCSSystemData& afcs, const FGMType& fgm,
                  uint8_t side, FmaState& state, uint32_t tick) {
  const uint8_t hsi = afcs.outputs.HSISEL_side_indicator;
  uint8_t c = 0;
  // Value 2 is announced on side 0 and value 1 on side 1; on the opposite side these values show
  // nothing. Value 3 is shown on both.
  if (hsi == 2 && side == 0) c = 1;
  else if (hsi == 1 && side == 1) c = 2;
  else if (hsi == 3) c = 3;

  if (hsi != 3 && state.WasDualFd) {
    const int32_t dh = PfdSnapshotData().DH_ft;
    // The decision height at the moment of the loss settles which alert it is: 50 to 200 ft
    // inclusive gives CAT2 FAIL, other values give DUAL OFF.
    state.DualFdAlert = dh >= 50 && dh <= 200 ? kCat2FailFlashing : kDualOffFlashing;
    state.DualFdAlertStart = tick;
  }
  // Has to follow the test above, which compares the present value with the last picture's.
  state.WasDualFd = hsi == 3;
  const bool is_steady = state.DualFdAlert == kDualOffFlashing + 1 || state.DualFdAlert == kCat2FailFlashing + 1;
  // Clears the steady form alone, once the FGM is out of mode 5 with submode 1. A flashing alert
  // runs out its time whatever the mode. As is_steady is read before the step below, an alert that
  // has just turned steady is still shown in that picture.
  if (is_steady && (fgm.current_lat_mode != 5 || fgm.lat_submode != 1)) state.DualFdAlert = kNoAlert;
  const bool is_flashing = state.DualFdAlert == kDualOffFlashing || state.DualFdAlert == kCat2FailFlashing;
  // The unsigned difference stays right when the tick counter wraps past zero.
  if (is_flashing && tick - state.DualFdAlertStart > kDualAlertFlashTicks) ++state.DualFdAlert;
  if (state.DualFdAlert < kDualOffFlashing) state.DualFdAlert = kNoAlert;
  // A standing alert takes the place of the coupling annunciation chosen above.
  if (state.DualFdAlert != kNoAlert) c = state.DualFdAlert;

  // The flash phase comes from the running tick count and not from the alert's start, so an alert
  // may begin in its dark half.
  const bool is_on = (c != kDualOffFlashing && c != kCat2FailFlashing) || (tick & kFlashBit) != 0;
  if (!is_on) return;
  switch (c) {
    case 1: WideText(d, g, kPfdFont28, u"HSI\u00E8", 570, 134, kPfdGreen); break;
    case 2: WideText(d, g, kPfdFont28, u"\u00E9HSI", 570, 134, kPfdGreen); break;
    case 3: Text(d, g, kPfdFont28, "DUAL FD", 565, 134, kPfdGreen, kAlignLeft); break;
    case 4:
    case 5: Text(d, g, kPfdFont28, "DUAL OFF", 560, 134, kPfdYellow, kAlignLeft); break;
    case 6:
    case 7: Text(d, g, kPfdFont28, "CAT2 FAIL", 555, 134, kPfdYellow, kAlignLeft); break;
    default: break;
  }
}

void DrawLateralModes(GraphicalSubsystem& d, gdiplus::Graphics* g, const FGMType& fgm, const NavSourceType* coupled) {
  const bool is_inverse = fgm.lat_mode_highlight != 0;
  // Without a coupled source the type is 0, so mode 5 matches neither bit and writes nothing.
  const uint16_t type = coupled ? coupled->navsource_type : 0;
  switch (fgm.current_lat_mode) {
    case 1: ModeText(d, g, "WING LVL", 130, kAlignCentre, is_inverse); break;
    case 2: ModeText(d, g, "ROLL HOLD", 130, kAlignCentre, is_inverse); break;
    case 3: ModeText(d, g, "HDG HOLD", 130, kAlignCentre, is_inverse); break;
    case 4: ModeText(d, g, "HDG  SEL", 130, kAlignCentre, is_inverse); break;
    case 5:
      if (type & kVorType) {
        const bool is_app = fgm.lat_submode == 1;
        // Capture outranks station passage: with both set the star is shown and not OS.
        const char* text = fgm.lat_capture ? (is_app ? "VOR APP*" : "VOR*")
                           : fgm.over_station ? (is_app ? "VOR APP OS" : "VOR OS")
                                              : (is_app ? "VOR APP" : "VOR");
        if (fgm.lat_submode <= 1) ModeText(d, g, text, 130, kAlignCentre, is_inverse);
      }
      if (type & kLocalizerType) {
        const char* text = fgm.lat_submode == 2 ? (fgm.lat_capture ? "BC*" : "BC") : (fgm.lat_capture ? "LOC*" : "LOC");
        ModeText(d, g, text, 130, kAlignCentre, is_inverse);
      }
      break;
    case 6: {
      const FMCSystemData* fmc = DisplayBlocks().FMC_;
      // Slot 8 selects the second FMC; other slots, or no source, use the first.
      const int unit = coupled && coupled->slot_index == kFms2Slot ? 1 : 0;
      if (fgm.lat_submode == 0) {
        // Without an FMC block the approach state is unknown and plain LNAV is shown.
        const bool is_approach = fmc && fmc->FMC[unit].nav.approach_state == kApproachActive;
        ModeText(d, g, is_approach ? "LNAV APPR" : "LNAV", 130, kAlignCentre, is_inverse);
      } else if (fgm.lat_submode == 1) {
        ModeText(d, g, "LNAV HDG SEL", 132, kAlignCentre, is_inverse);
      } else if (fgm.lat_submode == 2) {
        ModeText(d, g, "LNAV HDG INT", 132, kAlignCentre, is_inverse);
      }
      break;
    }
    default: break;
  }
}

void DrawVerticalModes(GraphicalSubsystem& d, gdiplus::Graphics* g, const AFCSSystemData& afcs, const FGMType& fgm) {
  const bool is_inverse = fgm.vert_mode_highlight != 0;
  // While TCS is active the VS and IAS targets are replaced by dashes; the mode names stay.
  const bool is_tcs = afcs.outputs.TCS_active != 0;
  char target[16];
  switch (fgm.current_vert_mode) {
    case 1: ModeText(d, g, "PITCH HOLD", 865, kAlignCentre, is_inverse); break;
    case 2: ModeText(d, g, fgm.vert_capture ? "ALT*" : "ALT", 865, kAlignCentre, is_inverse); break;
    case 3:
      ModeText(d, g, "VS", 728, kAlignLeft, is_inverse);
      // The sign is written for climbs too, so 500 reads "+500".
      std::snprintf(target, sizeof target, "%+4d", static_cast<int>(fgm.current_vertcmd_vspeed));
      ModeText(d, g, is_tcs ? "----" : target, 845, kAlignLeft, is_inverse);
      break;
    case 4:
      ModeText(d, g, "IAS", 728, kAlignLeft, is_inverse);
      std::snprintf(target, sizeof target, "%3d", static_cast<int>(fgm.ias_to_maintain));
      ModeText(d, g, is_tcs ? "---" : target, 865, kAlignLeft, is_inverse);
      break;
    case 5: ModeText(d, g, fgm.vert_capture ? "GS*" : "GS", 895, kAlignRight, is_inverse); break;
    case 6:
      if (fgm.vnav_submode == 0) ModeText(d, g, "VNAV PATH", 865, kAlignCentre, is_inverse);
      else if (fgm.vnav_submode == 1) ModeText(d, g, "VNAV FLC", 865, kAlignCentre, is_inverse);
      else if (fgm.vnav_submode == 2)
        ModeText(d, g, fgm.vert_capture ? "VNAV ALT*" : "VNAV ALT", 865, kAlignCentre, is_inverse);
      break;
    case 7: ModeText(d, g, "GA", 895, kAlignRight, is_inverse); break;
    default: break;
  }
}

// Writes the white line below the active modes. Lateral names depend on the coupled source's type,
// as in DrawLateralModes, so an armed lateral mode without a source shows nothing.
void DrawArmedModes(GraphicalSubsystem& d, gdiplus::Graphics* g, const FGMType& fgm, const NavSourceType* coupled) {
  const uint16_t type = coupled ? coupled->navsource_type : 0;
  if (fgm.lat_armed == 1) {
    if (type & kVorType) {
      if (fgm.lat_armed_submode == 0) Text(d, g, kPfdFont28, "VOR", 130, 50, kPfdWhite, kAlignCentre);
      if (fgm.lat_submode == 1) Text(d, g, kPfdFont28, "VOR APP", 130, 50, kPfdWhite, kAlignCentre);
    }
    if (type & kLocalizerType)
      Text(d, g, kPfdFont28, fgm.lat_armed_submode == 2 ? "BC" : "LOC", 130, 50, kPfdWhite, kAlignCentre);
  }
  if (fgm.vert_armed == 1) Text(d, g, kPfdFont28, "GS", 915, 50, kPfdWhite, kAlignLeft);
  else if (fgm.vert_armed == 2) Text(d, g, kPfdFont28, "VNAV", 895, 50, kPfdWhite, kAlignLeft);
  // Ends at x = 895, where VNAV begins and left of GS, so it can stand beside either.
  if (fgm.ALTSEL_armed) Text(d, g, kPfdFont28, "ALT SEL", 895, 50, kPfdWhite, kAlignRight);
}

// The flight-director failure flashes 16 pictures on, 16 off, for 144
// pictures and then stays; a sensor mismatch takes its place while it lasts.
void PostMessages(const AFCSSystemData& afcs, FmaState& state) {
  const AirdataSystemData* air = DisplayBlocks().airData_;
  const bool is_ias_mismatch = air && (air->ADC[0].outputs.IASdisagree || air->ADC[1].outputs.IASdisagree);
  const bool is_alt_mismatch = air && (air->ADC[0].outputs.ALTdisagree || air->ADC[1].outputs.ALTdisagree);
  // Stepping up to the limit instead of wrapping ends the flashing: counts 1 to 15 are dark, 16 to
  // 31 lit, and so on until the count rests at 144.
  state.MessageFlash = std::min<uint16_t>(state.MessageFlash + 1, kMessageFlashLimit);
  const bool is_on = (state.MessageFlash & kFlashBit) != 0;
  if (afcs.FGM[0].failed) SetPfdMessage(is_on ? u"L FD FAIL" : u"");
  if (afcs.FGM[1].failed) SetPfdMessage(is_on ? u"R FD FAIL" : u"");
  // Posted after the failure messages so that a mismatch takes precedence over them; IAS comes
  // before ALT when both disagree.
  if (is_ias_mismatch)
    SetPfdMessage(u"IAS  MISMATCH");
  else if (is_alt_mismatch)
    SetPfdMessage(u"ALT  MISMATCH");
  // The count restarts once no failure or mismatch is left, so the next failure flashes from the
  // beginning.
  if (!afcs.FGM[0].failed && !afcs.FGM[1].failed && !is_ias_mismatch && !is_alt_mismatch) state.MessageFlash = 0;
}

// DME 2's readout is DME 1's moved 690 units to the right.
constexpr float kDme2Shift = 690;

}  // namespace

// Decides on the rounded text and not on the number, so the layout agrees with what would be
// printed: 99.94 gives "99.9" and keeps its tenth, 99.97 gives "100.0" and does not.
bool DmeReadsTenths(float distance_nm) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(distance_nm));
  return std::strtod(text, nullptr) < 100;
}

// Splits a distance into the parts that DrawDme places separately, since the tenth has its own
// smaller font. Invalid distances give dashes and take the same layout as whole miles.
DmeReadoutText FormatDmeReadout(bool is_valid, float distance_nm) {
  DmeReadoutText r;
  if (!is_valid) {
    std::snprintf(r.whole, sizeof r.whole, "---");
  } else if (DmeReadsTenths(distance_nm)) {
    char text[32];
    // The lower limit keeps the text to five characters, "-99.9", and so the whole part to three.
    std::snprintf(text, sizeof text, "%2.1f", static_cast<double>(std::max(distance_nm, -99.9f)));
    const size_t n = std::max<size_t>(std::strlen(text), 2);
    // For 12.34 the text is "12.3": the first two characters go to whole, the last to tenth, and
    // the point is dropped because DrawDme writes it itself. No terminator is copied, so r's
    // arrays have to start out zeroed.
    std::memcpy(r.whole, text, n - 2);
    r.tenth[0] = text[n - 1];
    r.in_tenths = true;
  } else {
    // 99.95 and more: rounded to 100 like its tenths.
    const float miles = std::clamp(distance_nm, 100.0f, 1.0e9f);
    // From 100 miles up the fraction is cut off, so 123.7 reads 123. Without the lower clamp,
    // 99.97 would be cut to 99.
    std::snprintf(r.whole, sizeof r.whole, "%4lld", static_cast<long long>(std::trunc(miles)));
  }
  return r;
}

namespace {

void DrawDme(GraphicalSubsystem& d, gdiplus::Graphics* g, const char* name, bool is_valid, float distance_nm,
             bool is_held, float dx) {
  Text(d, g, kPfdFont22, name, 20 + dx, 1286, kPfdWhite, kAlignLeft);
  Text(d, g, kPfdFont24, "NM", 208 + dx, 1284, kPfdWhite, kAlignLeft);
  const DmeReadoutText r = FormatDmeReadout(is_valid, distance_nm);
  // With a tenth, the whole miles move 30 units left to make room for the point and the small
  // digit.
  if (r.in_tenths) {
    Text(d, g, kPfdFont24, r.whole, 170 + dx, 1284, kPfdWhite, kAlignRight);
    Text(d, g, kPfdFont24, ".", 182 + dx, 1284, kPfdWhite, kAlignRight);
    Text(d, g, kPfdFont22, r.tenth, 172 + dx, 1287, kPfdWhite, kAlignLeft);
  } else {
    Text(d, g, kPfdFont24, r.whole, 200 + dx, 1284, kPfdWhite, kAlignRight);
  }
  if (is_held) Text(d, g, kPfdFont22, "H", 95 + dx, 1286, kPfdAmber, kAlignLeft);
}

}  // namespace

void DrawFlightDirector(gdi::HDC, gdiplus::Graphics* graphics, uint8_t side, int slot) {
  GraphicalSubsystem* d = Drawing();
  const AFCSSystemData* afcs = DisplayBlocks().AFCS_;
  const PfdSnapshot& s = PfdSnapshotData();
  // The bars are hidden while TCS is active or the attitude is invalid.
  if (!d || !afcs || afcs->outputs.TCS_active || !s.AttValid) return;
  const FGMType& fgm = afcs->FGM[Side(side)];
  // One active mode, lateral or vertical, is enough for both bars to be drawn.
  if (!fgm.valid || (fgm.current_lat_mode == 0 && fgm.current_vert_mode == 0)) return;
  // A NaN or infinite command would otherwise become a coordinate.
  if (!std::isfinite(fgm.FD_lat_cmd) || !std::isfinite(fgm.FD_vert_cmd)) return;
  // The commands have no limit of their own, so the clip is what keeps a far-deflected bar inside
  // the attitude picture; the region depends on whether the radio altitude box is in use.
  ClipPfd(graphics, slot, RadioAltitudeBoxInUse(s) ? ClipLadderLowAltitude : ClipLadder);
  d->Translate(graphics, static_cast<float>(fgm.FD_lat_cmd * kBarUnitsPerCommand), 0);
  d->DrawLineF(graphics, kSphereCentreX, kSphereCentreY - kBarHalfLength, kSphereCentreX,
               kSphereCentreY + kBarHalfLength, kPfdMagenta);
  // The sideways shift is taken back before the vertical one, so that each bar moves along one
  // axis.
  d->Translate(graphics, 0, 0);
  // Screen y grows downwards, so a positive vertical command lowers the pitch bar.
  d->Translate(graphics, 0, static_cast<float>(fgm.FD_vert_cmd * kBarUnitsPerCommand));
  d->DrawLineF(graphics, kSphereCentreX - kBarHalfWidth, kSphereCentreY, kSphereCentreX + kBarHalfWidth,
               kSphereCentreY, kPfdMagenta);
  d->Translate(graphics, 0, 0);
  d->ResetClip(graphics);
}

void DrawSourceAnnunciations(gdi::HDC, gdiplus::Graphics* graphics) {
  GraphicalSubsystem* d = Drawing();
  if (!d) return;
  const PfdSnapshot& s = PfdSnapshotData();
  // Six units above the other annunciations' line, so that it clears the
  // glide-slope scale's "G" below its end.
  if (s.AdcSourceSelector != 0)
    Text(*d, graphics, kPfdFont28, s.AdcSourceSelector == 1 ? "ADC1" : "ADC2", 618, 204, kPfdYellow, kAlignLeft);
  // Zero means no annunciation. One selector covers attitude and heading, so both labels appear
  // together with the same number.
  if (s.AttHdgSourceSelector != 0) {
    const bool is_one = s.AttHdgSourceSelector == 1;
    Text(*d, graphics, kPfdFont28, is_one ? "ATT1" : "ATT2", 164, 210, kPfdYellow, kAlignLeft);
    Text(*d, graphics, kPfdFont28, is_one ? "HDG1" : "HDG2", 164, 816, kPfdYellow, kAlignLeft);
  }
}

void DrawFlightModeAnnunciator(gdi::HDC, gdiplus::Graphics* graphics, uint8_t side) {
  GraphicalSubsystem* d = Drawing();
  const AFCSSystemData* afcs = DisplayBlocks().AFCS_;
  if (!d || !afcs) return;
  side = Side(side);
  const FGMType& fgm = afcs->FGM[side];
  d->DrawLine(graphics, 265, 13, 265, 95, kPfdSeparator);
  d->DrawLine(graphics, 719, 13, 719, 95, kPfdSeparator);
  DrawAutopilotStatus(*d, graphics, *afcs, fgm);
  // Runs before the navigation source is looked up, so its alert advances even when the EFIS or
  // navigation block is absent.
  DrawCoupling(*d, graphics, *afcs, fgm, side, g_fma[side], DisplayTickCount());

  const NavSourceType* coupled = nullptr;
  const EFISSystemData* efis = DisplayBlocks().EFISdata_;
  const NavSystemData* nav = DisplayBlocks().Nav_;
  if (efis && nav) {
    // The source follows the side named in the FGM itself, which need not be the side being drawn.
    const uint8_t source = fgm.side == 0 ? efis->PFD1_.NAVSource : efis->PFD2_.NAVSource;
    // A source number beyond the table falls back to entry 0 rather than reading past its end.
    coupled = &nav->NavSources[source < NavSystemData::kSourceCount ? source : 0];
  }
  DrawLateralModes(*d, graphics, fgm, coupled);
  DrawVerticalModes(*d, graphics, *afcs, fgm);
  DrawArmedModes(*d, graphics, fgm, coupled);
  PostMessages(*afcs, g_fma[side]);
}

void DrawMarkerBeacon(gdi::HDC, gdiplus::Graphics* graphics, uint8_t) {
  GraphicalSubsystem* d = Drawing();
  const NavSystemData* nav = DisplayBlocks().Nav_;
  if (!d || !nav) return;
  const MarkerBeaconSourceType& marker = nav->MarkerBeaconSource;
  const char* letter = nullptr;
  uint32_t colour = 0;
  // One marker is shown at a time; if several are received, the order is outer, middle, inner.
  if (marker.OM_receiving) {
    letter = "O";
    colour = kPfdCyan;
  } else if (marker.MM_receiving) {
    letter = "M";
    colour = kPfdYellow;
  } else if (marker.IM_receiving) {
    letter = "I";
    colour = kPfdWhite;
  }
  if (!letter) return;
  // The box is filled first because the black letter is drawn on top of it.
  d->FillRect(graphics, 610, 640, 49, 49, colour);
  Text(*d, graphics, kPfdFont40, letter, 638, 626, kPfdBlack, kAlignCentre);
}

void DrawDmeReadouts(gdi::HDC, gdiplus::Graphics* graphics, uint8_t) {
  GraphicalSubsystem* d = Drawing();
  if (!d) return;
  const PfdSnapshot& s = PfdSnapshotData();
  DrawDme(*d, graphics, "DME1", s.Dme1Valid, s.Dme1Distance_nm, s.Dme1Hold, 0);
  // Same layout as DME 1; the shift is added to each x position.
  DrawDme(*d, graphics, "DME2", s.Dme2Valid, s.Dme2Distance_nm, s.Dme2Hold, kDme2Shift);
}

void DrawFmsAlerts(gdi::HDC, gdiplus::Graphics* graphics, uint8_t) {
  GraphicalSubsystem* d = Drawing();
  if (!d) return;
  const PfdSnapshot& s = PfdSnapshotData();
  // The flags are independent and have separate places, so several alerts can show at once.
  if (s.FmsWptAlert) Text(*d, graphics, kPfdFont24, "WPT ALRT", 190, 747, kPfdYellow, kAlignLeft);
  if (s.FmsVertAlert) Text(*d, graphics, kPfdFont24, "VERT ALRT", 502, 747, kPfdYellow, kAlignLeft);
  if (s.FmsMsg) Text(*d, graphics, kPfdFont24, "MSG", 680, 897, kPfdYellow, kAlignLeft);
  if (s.FmsXtk) Text(*d, graphics, kPfdFont28, "XTK", 752, 1072, kPfdWhite, kAlignLeft);
  if (s.FmsGpsInteg) {
    Text(*d, graphics, kPfdFont22, "GPS", 680, 823, kPfdYellow, kAlignLeft);
    Text(*d, graphics, kPfdFont22, "INTEG", 680, 850, kPfdYellow, kAlignLeft);
  }
}
