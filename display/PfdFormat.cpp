/*
 * Composes one PFD picture. DrawPfdFormat sets the face and pens, has TakePfdSnapshot copy the
 * data blocks into one snapshot, brings the clip regions of its slot up to the viewport size, and
 * then calls the elements, which draw from that snapshot. The message the elements leave is
 * printed and emptied last. Snapshot, pen widths, face and message are single globals for both
 * sides, so one picture must be finished before the next is begun; only the readout filters and
 * minimums timers are kept per side, and the clip regions per slot.
 */
#include "display/PfdFormat.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/TCASSystemData.h"
#include "display/AttitudeIndicator.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/DrawingRoutines.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "display/PfdAltitudeTape.h"
#include "display/PfdAnnunciators.h"
#include "display/PfdDeviationScales.h"
#include "display/PfdHeadingIndicator.h"
#include "display/PfdLook.h"
#include "display/PfdSpeedTape.h"
#include "display/PfdVerticalSpeed.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/Region.h"

// The byte offsets the PFD reads in records it shares with their writers.
static_assert(offsetof(airdataDataADCType, outputs.invalid) == 115);
static_assert(offsetof(airdataDataADCType, outputs.VMO) == 107);
static_assert(offsetof(AHRSUnitType, headingStep) == 235);
static_assert(offsetof(NavSourceType, selected_course) == 131);
static_assert(offsetof(NavSourceType, pointer_valid) == 139);
static_assert(offsetof(NavSourceType, pointer_filtered) == 148);
static_assert(offsetof(NavSourceType, dme_valid) == 156);
static_assert(offsetof(NavSourceType, dme_distance) == 157);
static_assert(offsetof(NavSourceType, dme_hold) == 167);
static_assert(offsetof(RadioAltimeterType, valid) == 25);
static_assert(offsetof(AFCSSystemData, inputs.selected_altitude) == 54);
static_assert(offsetof(AFCSOutputsType, BC_source) == 49);
static_assert(offsetof(EFISSystemData, bugs.speedBugSelectTimer_L) == 509);
static_assert(offsetof(FMCNavType, positionUncertain) == 24321);

uint8_t UseGenericFace = 0;
float PfdPenWidth = 7.5f;
float PfdWidePenWidth = 10.5f;
char16_t PfdMessage[kPfdMessageLength] = {};

namespace {

constexpr int32_t kWindowWidth = 1002;
constexpr int32_t kWindowHeight = 1336;
constexpr double kRadToDeg = 57.295779;
constexpr double kRadToDegHeading = 57.295780490442965;
constexpr double kRadToDegDrift = 57.29577951308232;
// The readouts follow a step of air data smoothly, but take a jump of 50 or
// more (a source switched, a reposition) at once.
constexpr float kFilterJump = 50;
// The speed readout moves 1 kt per 8-ms tick: 1 kt per picture of a PFD
// drawn on every tick, as it is designed to be. Counted in ticks rather than
// pictures, it keeps up with a braking aircraft however seldom it is drawn.
constexpr float kSpeedStepPerTick_kts = 1;
// Applied once per snapshot, however many ticks have passed: a step of 40 ft takes eight pictures
// to follow.
constexpr float kAltitudeStepPerPicture_ft = 5;
// The minimums alerts flash with a 32-tick half period for 3 s, then stay on.
constexpr uint32_t kAlertSteadyAfterTicks = 375;
// Bit 5 of the elapsed ticks, so an alert begins with 32 ticks off and is first lit at tick 32.
constexpr uint32_t kAlertFlashBit = 0x20;
constexpr uint32_t kBlinkHalfPeriodTicks = 125;  // one second
// A value no mode commands, because 0 ft/min is itself a usable target.
constexpr int32_t kNoVsTarget = 99999;
// Also the slots of FMS1 and FMS2 in the name tables below; the two must stay in step.
constexpr uint8_t kFmsSource1 = 7;
constexpr uint8_t kFmsSource2 = 8;

// Kept between pictures: a field whose block is missing, or whose new value is not finite, mostly
// stays as it was last written.
PfdSnapshot g_snapshot;
PfdSideFilters g_side_filters[2];
PfdClipSlot g_clip_slots[kPfdClipSlotTableSize];

// Slots 5 and 6 give an empty text here, where NavSourceName gives DME1 and DME2. Both return
// string literals, so the snapshot can hold the pointers without owning them.
const char* BearingSourceName(uint8_t source) {
  static constexpr const char* kNames[NavSystemData::kSourceCount] = {"",     "VOR1", "ADF1", "VOR2", "ADF2",
                                                                      "",     "",     "FMS1", "FMS2", "AUX"};
  return source < NavSystemData::kSourceCount ? kNames[source] : "";
}

const char* NavSourceName(uint8_t source) {
  static constexpr const char* kNames[NavSystemData::kSourceCount] = {"",     "VOR1", "ADF1", "VOR2", "ADF2",
                                                                      "DME1", "DME2", "FMS1", "FMS2", "AUX"};
  return source < NavSystemData::kSourceCount ? kNames[source] : "";
}

// A source byte from the display record; one outside the table reads as
// slot 0 (none).
uint8_t SourceSlot(uint8_t source) { return source < NavSystemData::kSourceCount ? source : 0; }

float AsFloat(double value) { return static_cast<float>(value); }

// A value from a block is taken only when it is finite as a float; else the
// previous one stays.
void Take(float& field, double value) {
  const float f = static_cast<float>(value);
  if (std::isfinite(f)) field = f;
}

// The minimums alert of one height against its setting: flashing for the
// first 375 ticks below setting + 10, then steady; cleared above setting +
// 100; holding its state in between. Inactive heights restart the timer.
void StepMinimumsAlert(bool is_active, double height_ft, int32_t setting_ft, uint32_t tick, uint8_t& alert,
                       uint32_t& start) {
  // A setting below 5 ft counts as none set.
  if (!is_active || setting_ft < 5) {
    alert = 0;
    start = tick;
    return;
  }
  // With 200 ft set, the alert runs below 210, holds from 210 to 300 and clears above 300.
  if (height_ft < setting_ft + 10.0) {
    // Unsigned subtraction, so the elapsed time stays right when the tick count wraps.
    const uint32_t elapsed = tick - start;
    alert = elapsed >= kAlertSteadyAfterTicks ? 1 : static_cast<uint8_t>((elapsed & kAlertFlashBit) != 0);
  } else {
    // Moves the start along while the height is not below the band, so the next descent flashes
    // from the beginning.
    start = tick;
  }
  if (height_ft - 100.0 > setting_ft) alert = 0;
}

// Moves the shown value towards the target by at most one step: 250 shown, 253 wanted and a step
// of 1 give 251, while a target of 300 is taken at once. A target that is not finite leaves the
// readout where it is, and a step of 0 holds any difference below 50.
float RateLimited(float shown, double target, float step) {
  const float t = AsFloat(target);
  if (!std::isfinite(t)) return shown;
  const float d = t - shown;
  if (std::fabs(d) < kFilterJump) return shown + std::clamp(d, -step, step);
  return t;
}

// Multiplies in 64 bits before dividing, so no precision is lost early; the quotient is cut, not
// rounded. In a window 668 pixels high, 313 becomes 156 (from 156.5).
int64_t Scaled(int32_t value, int32_t extent, int32_t window) {
  return static_cast<int64_t>(value) * extent / window;
}

}  // namespace

PfdSnapshot& PfdSnapshotData() { return g_snapshot; }

PfdSideFilters& PfdFilters(int side) { return g_side_filters[side == 0 ? 0 : 1]; }

// Clamps where BuildPfdClipRegions and FreePfdClipRegions ignore a bad slot, because a reference
// has to be returned: slot 9 reads slot 7.
PfdClipSlot& PfdClipRegions(int slot) {
  return g_clip_slots[std::clamp(slot, 0, kPfdClipSlotTableSize - 1)];
}

// The generic face sits in the cell after the texture's, so UseGenericFace must be exactly 0 or 1
// and be set before any text of the picture is drawn.
const gdiplus::Font* PfdFont(int pair_cell) {
  const FontsSubsystem* fonts = LoadDisplayPointer(DisplayBlocks().fonts);
  return fonts ? fonts->Font(pair_cell + UseGenericFace) : nullptr;
}

// The record chooses the air-data computer, AHRS and navigation sources, while the side chooses
// the radio altimeter, flight guidance, bugs and filters, so a pilot on the other side's sensors
// keeps his own settings. Each block pointer may be null and is tested before use. Values that
// depend on others, such as the minimums alerts, come after them.
void TakePfdSnapshot(const EFIS_PFD_DataType& record, uint8_t side) {
  PfdSnapshot& s = g_snapshot;
  const DisplayBlockPointers& blocks = DisplayBlocks();
  const uint32_t tick = DisplayTickCount();
  const int unit = side != 0 ? 1 : 0;
  PfdSideFilters& f = g_side_filters[unit];
  const uint8_t nav_slot = SourceSlot(record.NAVSource);
  // Only 1 selects the second unit; any other value reads the first, which keeps the index in
  // range.
  const int adc_index = record.adcSource == 1 ? 1 : 0;
  const int ahrs_index = record.ahrsSource == 1 ? 1 : 0;

  // Keeps the address, not a copy, so the record must outlive the use of the snapshot.
  s.PfdRecord = &record;
  // Any source other than FMS2 reads the first unit, even when no FMS is selected.
  const int fms_unit = nav_slot == kFmsSource2 ? 1 : 0;

  const airdataDataADCType* adc = blocks.airData_ ? &blocks.airData_->ADC[adc_index] : nullptr;
  const AHRSUnitType* ahrs = blocks.AHRS_ ? &blocks.AHRS_->AHRS[ahrs_index] : nullptr;
  const NavSystemData* nav = blocks.Nav_;
  const EFISSystemData* efis = blocks.EFISdata_;
  const AFCSSystemData* afcs = blocks.AFCS_;
  const FGMType* fgm = afcs ? &afcs->FGM[unit] : nullptr;
  const FDESystemData* fde = blocks.fdeData_;
  const FMCUnitType* fms = blocks.FMC_ ? &blocks.FMC_->FMC[fms_unit] : nullptr;

  if (adc) {
    // The permitted step grows with the ticks since this side's last update: going from 120 to 112
    // kt after 4 ticks shows 116. A second picture in the same tick gets a step of 0, so drawing a
    // side twice does not speed up its readout.
    const uint32_t ticks = tick - f.IasTick;
    f.IAS_kts = RateLimited(f.IAS_kts, adc->outputs.IAS, kSpeedStepPerTick_kts * static_cast<float>(ticks));
    f.IasTick = tick;
  }
  // Copied even without air data, since the snapshot may still hold the other side's readout.
  s.IAS_kts = f.IAS_kts;

  if (ahrs) {
    const AHRSOutputsType& out = ahrs->outputs;
    s.VSpeedValid = out.vSpeed_Valid;
    s.HdgValid = out.hdg_Valid;
    s.AttValid = out.att_Valid;
    Take(s.Bank_dgr, out.Bank_rad * kRadToDeg);
    Take(s.Pitch_dgr, out.Pitch_rad * kRadToDeg);
    Take(s.VSpeed, out.vSpeed);
    // A low-pass filter that moves 1/31 of the way per picture and settles at -0.75 times the
    // lateral acceleration. With an input of -4 it goes from 0 to about 0.097 in the first picture
    // and ends at 3.
    const double slip = (f.SlipFilter * 30 + -out.accel_Lat * 0.75) / 31;
    // A result outside the range restarts the filter at 0 rather than at the limit. This also
    // removes a NaN, which would otherwise feed back into every later picture.
    f.SlipFilter = std::isfinite(slip) && slip <= 20 && slip >= -20 ? slip : 0;
  }
  s.SlipFilter = f.SlipFilter;
  if (adc) Take(s.BaroCorrection, adc->outputs.barometric_correction);

  const RadioAltimeterType* radio = nav ? &nav->RadioAltimeters[unit] : nullptr;
  if (radio) Take(s.RadioAltitude_ft, radio->altitude + 0.001);
  s.RadioAltitudeValid = radio && radio->valid != 0;
  if (efis) {
    const EFISBugsPositionsType& bugs = efis->bugs;
    s.DH_ft = unit == 0 ? bugs.dh_L : bugs.dh_R;
    s.MDA_ft = unit == 0 ? bugs.mda_L : bugs.mda_R;
  }
  // Needs the radio altitude and the setting taken just above. State and start tick live in the
  // side's filters because each side has its own minimums.
  StepMinimumsAlert(s.RadioAltitudeValid != 0, s.RadioAltitude_ft, s.DH_ft, tick, f.DhAlert, f.DhAlertStart);
  const double baro_altitude = adc ? adc->outputs.altitude : 0.0;
  // Works on the computer's altitude, not the rate-limited readout, which may lag behind it. An
  // altitude of exactly 0, as without air data, counts as inactive and clears the alert.
  StepMinimumsAlert(baro_altitude != 0.0, baro_altitude, s.MDA_ft, tick, f.MdaAlert, f.MdaAlertStart);
  s.DhAlert = f.DhAlert;
  s.MdaAlert = f.MdaAlert;

  // No air-data block reads as a failed computer.
  s.AdcFail = adc ? adc->outputs.invalid : 1;
  if (ahrs) {
    const double fde_ias = fde ? fde->flightInstrumentData.IAS_kt : 0.0;
    // Four times the acceleration, held to 25 kt: 3 gives 12, 8 gives 25. Below 2 kt, or without
    // the block that supplies this speed, the trend is 0.
    s.SpeedTrend_kts = std::fabs(fde_ias) < 2 ? 0.0f : AsFloat(std::clamp(ahrs->outputs.accel_Long * 4, -25.0, 25.0));
    // A NaN passes through the clamp, since its comparisons are all false, so it is caught here.
    if (!std::isfinite(s.SpeedTrend_kts)) s.SpeedTrend_kts = 0;
  }
  if (efis) {
    const EFISBugsPositionsType& bugs = efis->bugs;
    s.V1Shown = bugs.V1BugShown;
    s.VRShown = bugs.VRBugShown;
    s.V2Shown = bugs.V2BugShown;
    s.V1_kts = s.V1Shown ? bugs.debug_IAS_V1_bug : 0;
    s.VR_kts = s.VRShown ? bugs.debug_IAS_VR_bug : 0;
    s.V2_kts = s.V2Shown ? bugs.debug_IAS_V2_bug : 0;
    s.Ref1_kts = unit == 0 ? bugs.ref_bug_L_1_kts : bugs.ref_bug_R_1_kts;
    s.Ref2_kts = unit == 0 ? bugs.ref_bug_L_2_kts : bugs.ref_bug_R_2_kts;
    s.SpeedBugEdit = unit == 0 ? bugs.speedBugSelectTimer_L : bugs.speedBugSelectTimer_R;
    s.SpeedBugSelector = unit == 0 ? bugs.speed_bug_selector_L : bugs.speed_bug_selector_R;
    s.HeadingBug_dgr = static_cast<float>(unit == 0 ? bugs.HDG_L_bug : bugs.HDG_R_bug);
    s.AdcSourceSelector = efis->ESCP_controls.EFIS_adc_source_selector;
    s.AttHdgSourceSelector = efis->ESCP_controls.EFIS_atthdg_source_selector;
    // Compares both pilots' records, so the result is the same for either side's picture.
    s.SameNavSource = efis->PFD1_.NAVSource == efis->PFD2_.NAVSource;
  }
  s.IasTarget_kts = fgm && fgm->current_vert_mode == 4 ? fgm->ias_to_maintain : 0;

  if (adc) f.Altitude_ft = RateLimited(f.Altitude_ft, adc->outputs.altitude, kAltitudeStepPerPicture_ft);
  s.Altitude_ft = f.Altitude_ft;
  if (afcs) s.SelectedAltitude_ft = static_cast<float>(afcs->inputs.selected_altitude);
  if (ahrs) {
    Take(s.MagHeading_dgr, ahrs->outputs.MHDG_rad * kRadToDegHeading);
    if (s.MagHeading_dgr == 0) s.MagHeading_dgr = 360;
    s.SlaveError = static_cast<float>(ahrs->headingStep) / 126.0f;
  }
  if (fde) Take(s.WDA_dgr, fde->flightInstrumentData.WDA_rad * kRadToDegDrift);
  s.VsTarget = fgm && fgm->current_vert_mode == 3 ? fgm->current_vertcmd_vspeed : kNoVsTarget;

  if (nav) {
    const NavSourceType& src = nav->NavSources[nav_slot];
    Take(s.NavCourse, src.selected_course);
    // Keeps the bit in place: the flag is 0 or 0x80, not 0 or 1.
    s.NavTypeFlag = static_cast<uint8_t>(src.navsource_type & 0x80);

    const uint8_t brg1 = SourceSlot(record.brg1Source);
    const uint8_t brg2 = SourceSlot(record.brg2Source);
    s.Brg1Text = BearingSourceName(brg1);
    s.Brg1Valid = nav->NavSources[brg1].pointer_valid;
    Take(s.Brg1Bearing_dgr, nav->NavSources[brg1].pointer_filtered);
    // Validity and distance come from the DME slot, but the hold flag from the NAV slot of the
    // same number; the second DME is read the same way.
    const NavSourceType& dme1 = nav->NavSources[NavSystem_NAVSOURCE_DME1];
    s.Dme1Valid = dme1.dme_valid;
    s.Dme1Hold = nav->NavSources[NavSystem_NAVSOURCE_NAV1].dme_hold;
    Take(s.Dme1Distance_nm, dme1.dme_distance);
    s.Brg2Text = BearingSourceName(brg2);
    s.Brg2Valid = nav->NavSources[brg2].pointer_valid;
    Take(s.Brg2Bearing_dgr, nav->NavSources[brg2].pointer_filtered);
    const NavSourceType& dme2 = nav->NavSources[NavSystem_NAVSOURCE_DME2];
    s.Dme2Valid = dme2.dme_valid;
    s.Dme2Hold = nav->NavSources[NavSystem_NAVSOURCE_NAV2].dme_hold;
    Take(s.Dme2Distance_nm, dme2.dme_distance);

    const double frequency = src.freq_value;
    const bool is_ils = IsIlsFrequency(frequency);
    s.NavSourceText = NavSourceName(nav_slot);
    // Replaces the table's name, so it must follow the lookup. Other sources keep their name
    // whatever their frequency.
    if (is_ils && nav_slot == NavSystem_NAVSOURCE_NAV1) s.NavSourceText = "ILS1";
    if (is_ils && nav_slot == NavSystem_NAVSOURCE_NAV2) s.NavSourceText = "ILS2";
    Take(s.NavFrequency_MHz, frequency);
    s.NeedleAvail = src.needle_avail;
    // On a back course the needle changes sign, so 0.1 is drawn as -0.1 and the pointer goes to
    // the other side.
    const bool is_reversed = afcs && afcs->outputs.BC_source == nav_slot;
    Take(s.Needle, is_reversed ? -src.needle : src.needle);
    s.GsAvail = src.gs_avail;
    Take(s.GsNeedle, src.gs_needle);
    // Shares GsAvail's input, so the red cross and a glideslope pointer exclude each other.
    s.IlsWithoutGs = frequency >= 108 && is_ils && src.gs_avail == 0;
    s.VerticalSourceTuned = (src.navsource_type & 0x80) != 0 || (frequency > 108 && is_ils);
    s.ToFrom = src.to_from;
    s.NavDmeValid = src.dme_valid;
    Take(s.NavDmeDistance_nm, src.dme_distance);
    s.NavDmeHold = src.dme_hold;
    // The identifier is at most four characters and terminated; one that is
    // not is cut at its field's end.
    const void* end = std::memchr(src.ident, 0, sizeof src.ident);
    const size_t ident_length = end ? static_cast<size_t>(static_cast<const char*>(end) - src.ident) : sizeof src.ident;
    std::memcpy(s.NavIdent, src.ident, ident_length);
    // The terminator goes after the copied text, so the source's field must stay shorter than the
    // eight bytes of NavIdent.
    s.NavIdent[ident_length] = 0;
    s.LocalizerScale = (src.navsource_type & 0x10) != 0;
  }
  s.FmsSource = nav_slot == kFmsSource1 || nav_slot == kFmsSource2;

  if (fms) {
    // Unpacks one bit per flag. For example, 0x2C sets bits 2, 3 and 5: a message, RnavPhase 1 and
    // cross-track, with neither alert. Bit 3 wins over bit 4 when both are set.
    const uint8_t annunciators = fms->interfce.annunciators;
    s.RnavPhase = (annunciators & 0x08) ? 1 : (annunciators & 0x10) ? 2 : 0;
    s.FmsMsg = (annunciators >> 2) & 1;
    s.FmsXtk = (annunciators >> 5) & 1;
    s.FmsWptAlert = annunciators & 1;
    s.FmsVertAlert = (annunciators >> 1) & 1;
    s.FmsGpsInteg = fms->nav.positionUncertain;
  }

  // Indexed by the side, not by the selected source as above, so this is the pilot's own unit.
  const FMCSensorDataType* sensors = blocks.FMC_ ? &blocks.FMC_->FMC[unit].sensorData : nullptr;
  s.DriftShown = sensors && ((sensors->IRS_.powered && sensors->IRS_.available) ||
                             (sensors->GPS_.powered && sensors->GPS_.available));
  s.DgMode = ahrs ? ahrs->DG_mode : 0;
  if (const TCASSystemData* tcas = blocks.TCAS_) {
    // The size is the destination's, so the block's table must hold at least 20 bytes.
    std::memcpy(s.TcasVsColors, tcas->tcasVSColors, sizeof s.TcasVsColors);
    s.TcasMode = tcas->TCAS_mode;
    s.TcasTestActive = tcas->TCAS_test_active;
    s.TcasAdvisoryState = tcas->TCAS_advisory_state;
  } else {
    std::memset(s.TcasVsColors, 0, sizeof s.TcasVsColors);
    // Reset rather than kept: 0xFF tells a missing TCAS from standby, which is 0.
    s.TcasMode = 0xFF;
    s.TcasTestActive = 0;
    s.TcasAdvisoryState = 0;
  }

  s.AlignShown = ahrs ? ahrs->outputs.alignIndicator : 0;
  // Blanks the indicator in one blink phase. The phase is changed only afterwards, so a flip shows
  // from the next picture, and the tick test keeps the rate the same however many pictures share
  // it.
  if (s.BlinkPhase) s.AlignShown = 0;
  if (tick - s.BlinkTick > kBlinkHalfPeriodTicks) {
    s.BlinkPhase = !s.BlinkPhase;
    s.BlinkTick = tick;
  }
}

// Scales the logical outlines to device pixels by the slot's current size, which must be set
// first. It does not touch the marker; the caller sets that.
void BuildPfdClipRegions(int slot) {
  if (slot < 0 || slot >= kPfdClipSlotTableSize) return;
  PfdClipSlot& clip = g_clip_slots[slot];
  // A slot built twice without being freed would lose its old regions.
  for (gdi::HRGN& region : clip.regions) {
    if (region.value != 0) gdi::DeleteObject(region);
    region = {};
  }
  const int32_t w = clip.current.cx;
  const int32_t h = clip.current.cy;
  auto rect = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return gdi::CreateRectRgn(static_cast<int32_t>(Scaled(left, w, kWindowWidth)),
                              static_cast<int32_t>(Scaled(top, h, kWindowHeight)),
                              static_cast<int32_t>(Scaled(right, w, kWindowWidth)),
                              static_cast<int32_t>(Scaled(bottom, h, kWindowHeight)));
  };
  // The box is 514 units square about (417, 460), so the clip circle has a radius of 257, three
  // more than kSphereRadius.
  auto sphere = [&] {
    return gdi::CreateEllipticRgn(static_cast<int32_t>(Scaled(160, w, kWindowWidth)),
                                  static_cast<int32_t>(Scaled(203, h, kWindowHeight)),
                                  static_cast<int32_t>(Scaled(674, w, kWindowWidth)),
                                  static_cast<int32_t>(Scaled(717, h, kWindowHeight)));
  };
  // The notches keep the sphere's sky and ladder off the tapes beside it;
  // the box keeps the ladder off the radio-altitude readout.
  const gdi::HRGN left_notch = rect(147, 313, 198, 607);
  const gdi::HRGN right_notch = rect(635, 313, 687, 607);
  const gdi::HRGN radio_box = rect(245, 660, 589, 741);

  // Every entry gets a region of its own, even where two shapes are equal, because each handle is
  // deleted separately.
  for (int r : {ClipSphere, ClipLadder, ClipLadderLowAltitude}) {
    const gdi::HRGN region = sphere();
    gdi::CombineRgn(region, region, left_notch, gdi::RGN_DIFF);
    gdi::CombineRgn(region, region, right_notch, gdi::RGN_DIFF);
    if (r == ClipLadderLowAltitude) gdi::CombineRgn(region, region, radio_box, gdi::RGN_DIFF);
    clip.regions[r] = region;
  }
  clip.regions[ClipSpeedTape] = rect(7, 198, 173, 727);
  clip.regions[ClipSpeedDrum] = rect(15, 436, 104, 486);
  clip.regions[ClipAltitudeTape] = rect(742, 196, 876, 725);
  // A narrow window on the left joined to a taller one on the right, 42 and 116 units high.
  static constexpr gdi::POINT kDrum[] = {{779, 441}, {876, 441}, {876, 402}, {926, 402},
                                         {926, 518}, {878, 518}, {878, 483}, {779, 483}};
  gdi::POINT drum[std::size(kDrum)];
  for (size_t i = 0; i < std::size(kDrum); ++i)
    drum[i] = {static_cast<int32_t>(Scaled(kDrum[i].x, w, kWindowWidth)),
               static_cast<int32_t>(Scaled(kDrum[i].y, h, kWindowHeight))};
  clip.regions[ClipAltitudeDrum] = gdi::CreatePolygonRgn(drum, static_cast<int>(std::size(drum)), gdi::WINDING);

  // The regions above hold the combined result, so these helpers can go; left alone, they would
  // leak three handles per build.
  gdi::DeleteObject(left_notch);
  gdi::DeleteObject(right_notch);
  gdi::DeleteObject(radio_box);
  clip.built = clip.current;
}

void FreePfdClipRegions(int slot) {
  if (slot < 0 || slot >= kPfdClipSlotTableSize) return;
  PfdClipSlot& clip = g_clip_slots[slot];
  // A slot without its marker is taken to own nothing. Clearing the handles and the marker makes a
  // second call harmless and lets the next picture rebuild.
  if (clip.marker == 0) return;
  for (gdi::HRGN& region : clip.regions) {
    if (region.value != 0) gdi::DeleteObject(region);
    region = {};
  }
  clip.marker = 0;
}

void ClipPfd(gdiplus::Graphics* graphics, int slot, PfdClipRegion region) {
  if (!graphics) return;
  const gdi::HRGN handle = PfdClipRegions(slot).regions[region];
  // Comes before the handle test, so that a missing region does not leave the previous element's
  // clip in force.
  graphics->ResetClip();
  if (handle.value != 0) graphics->SetClip(handle);
}

// A later call in the same picture replaces the earlier text. Text beyond 127 characters is cut to
// leave room for the terminator, and the pointer must not be null.
void SetPfdMessage(const char16_t* text) {
  int i = 0;
  for (; text[i] != 0 && i < kPfdMessageLength - 1; ++i) PfdMessage[i] = text[i];
  PfdMessage[i] = 0;
}

void DrawPfdMessage(gdi::HDC, gdiplus::Graphics* graphics, uint8_t) {
  if (PfdMessage[0] == 0) return;
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (drawing) {
    int32_t length = 0;
    while (length < kPfdMessageLength && PfdMessage[length] != 0) ++length;
    drawing->DrawText(graphics, PfdFont(kPfdFont28), PfdMessage, length, 497, 46, kPfdYellow, kAlignCentre, 0);
  }
  // Emptied even when nothing could be drawn, so the text cannot turn up in a later picture or on
  // the other side.
  PfdMessage[0] = 0;
}

uint32_t DrawPfdFormat(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t side, uint8_t variant) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  const EFISSystemData* efis = DisplayBlocks().EFISdata_;
  if (!drawing || !efis) return kPfdFormatInterval;
  side = side != 0 ? 1 : 0;
  UseGenericFace = variant != 0;
  PfdPenWidth = variant == 0 ? 7.5f : 5.0f;
  PfdWidePenWidth = variant == 0 ? 10.5f : 7.0f;

  // The width never falls below BasePenWidth, whichever variant is drawn.
  drawing->pen->SetWidth(std::max(PfdPenWidth, BasePenWidth));
  drawing->pen->SetLineJoin(gdiplus::LineJoinBevel);
  if (graphics) graphics->SetTextRenderingHint(4);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);

  // Must precede every element, since they read the snapshot and not the blocks.
  TakePfdSnapshot(side == 0 ? efis->PFD1_ : efis->PFD2_, side);

  // One slot for each side and variant, so views of different sizes do not keep rebuilding each
  // other's regions. Side 1 of variant 1 uses slot 3; variants above 3 share slot 7.
  const int slot = std::min<int>(side + 2 * variant, kPfdClipSlotTableSize - 1);
  PfdClipSlot& clip = g_clip_slots[slot];
  gdi::SIZE viewport{};
  // If the query fails, the size of the slot's last picture stays in use.
  if (gdi::GetViewportExtEx(dc, &viewport)) clip.current = viewport;
  if (clip.marker != kPfdClipBuilt) {
    BuildPfdClipRegions(slot);
    clip.marker = kPfdClipBuilt;
  }
  // Catches a resize; after a first build the sizes already agree. The old regions are freed while
  // the marker is still set, as FreePfdClipRegions needs.
  if (clip.built.cx != clip.current.cx || clip.built.cy != clip.current.cy) {
    FreePfdClipRegions(slot);
    BuildPfdClipRegions(slot);
    clip.marker = kPfdClipBuilt;
  }

  // Later elements draw over earlier ones. Elements after the vertical scale see its held needle,
  // and any that raise a message must come before DrawPfdMessage.
  DrawAttitudeIndicator(dc, graphics, side, slot);
  DrawVerticalDeviationScale(dc, graphics, side);
  DrawSpeedTape(dc, graphics, slot);
  DrawAltitudeTape(dc, graphics, slot);
  DrawHeadingIndicator(dc, graphics, side);
  DrawIlsDeviation(dc, graphics, side);
  DrawPfdNavReadouts(dc, graphics, side);
  DrawFlightDirector(dc, graphics, side, slot);
  DrawVerticalSpeedIndicator(dc, graphics);
  DrawSourceAnnunciations(dc, graphics);
  DrawFlightModeAnnunciator(dc, graphics, side);
  DrawMarkerBeacon(dc, graphics, side);
  DrawDmeReadouts(dc, graphics, side);
  DrawFmsAlerts(dc, graphics, side);
  DrawPfdMessage(dc, graphics, side);
  return kPfdFormatInterval;
}
