#include "panels/vc/Sheet2FlightGuidance.h"

#include "blocks/AFCSSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/NavSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr int kSoundRow = 15;
constexpr uint32_t kKnobMask = 0xA0606000;        // both presses, held, wheel, move
constexpr uint32_t kModeMask = 0xA0420000;        // both presses, left release, move
constexpr uint32_t kAltSelectMask = 0x20420000;  // left press and release, move
constexpr int32_t kBugStep = 10;
// The altitude-select button is held, the others leave their code.
constexpr uint8_t kAltSelectCode = 5;
constexpr const char* kDegree = "\xB0";  // the degree sign of the cockpit's 8-bit texts

constexpr int kSourceLabels = NavSystemData::kSourceCount;
constexpr const char* kCourseLabels[kSourceLabels] = {
    "",           "NAV1 COURSE: ", "NAV1 COURSE: ", "NAV2 COURSE: ", "NAV2 COURSE: ",
    "NAV1 COURSE: ", "NAV2 COURSE: ", "FMS1 COURSE: ", "FMS2 COURSE: ", "AUX COURSE: ",
};
constexpr const char* kSourceNames[kSourceLabels] = {"",     "NAV1", "ADF1", "NAV2", "ADF2",
                                                     "DME1", "DME2", "FMS1", "FMS2", "AUX"};

// The EFIS block's source bytes come from situation files too: a byte past
// the ten sources reads as source 0, as the HUD reads it.
uint8_t GuardedSource(uint8_t source) { return source < kSourceLabels ? source : 0; }

// The accelerated bug step: a slow turn stores the sign alone, a quick one
// the whole step; a step not yet taken is overwritten, not added to.
void BugStep(int8_t& delta, uint32_t flags) {
  if (IsDecrement(flags))
    SetAcceleratedKnobStep(delta, -kBugStep);
  else if (IsIncrement(flags))
    SetAcceleratedKnobStep(delta, kBugStep);
}

void ClickUnlessPureMove(uint32_t flags, uint16_t sound) {
  if (!IsPureMove(flags)) RequestClickSound(sound, kSoundRow);
}

template <int kSide>
uint8_t PfdSource(const EFISSystemData& efis) {
  return GuardedSource(AtomicLoad(kSide == 0 ? efis.PFD1_.NAVSource : efis.PFD2_.NAVSource));
}

template <int kSide>
bool CourseKnob(gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (!efis) return false;
  BugStep(kSide == 0 ? efis->CRS_L_bug_delta : efis->CRS_R_bug_delta, flags);
  const uint8_t source = PfdSource<kSide>(*efis);
  SetTooltip(kCourseLabels[source]);
  // The course of the record the source selects, record 0 for no source.
  if (const NavSystemData* nav = ModuleBlocks().Nav_) AppendTooltipTruncated(nav->NavSources[source].selected_course);
  AppendTooltip(kDegree);
  ClickUnlessPureMove(flags, kRotaryClickSound);
  return false;
}

template <int kSide>
bool HeadingKnob(gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (!efis) return false;
  BugStep(kSide == 0 ? efis->HDG_L_bug_delta : efis->HDG_R_bug_delta, flags);
  SetTooltip(kSide == 0 ? "LEFT HEADING BUG: " : "RIGHT HEADING BUG: ");
  // Packed 32-bit fields are read by value, never through a reference.
  const int32_t bug = kSide == 0 ? efis->bugs.HDG_L_bug : efis->bugs.HDG_R_bug;
  AppendTooltipNumber(bug);
  AppendTooltip(kDegree);
  ClickUnlessPureMove(flags, kRotaryClickSound);
  return false;
}

// One source per step, whatever the speed.
template <int kSide>
bool SourceKnob(gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (!efis) return false;
  int8_t& delta = kSide == 0 ? efis->NAVSource_L_bug_delta : efis->NAVSource_R_bug_delta;
  if (IsDecrement(flags))
    AtomicStore(delta, -1);
  else if (IsIncrement(flags))
    AtomicStore(delta, 1);
  SetTooltip(kSide == 0 ? "PFD1 SOURCE: " : "PFD2 SOURCE: ");
  AppendTooltip(kSourceNames[PfdSource<kSide>(*efis)]);
  ClickUnlessPureMove(flags, kRotaryClickSound);
  return false;
}

bool SelectedAltitudeKnob(gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (!efis) return false;
  BugStep(efis->sel_altitude_bug_delta, flags);
  SetTooltip("SELECTED ALTITUDE: ");
  if (const AFCSSystemData* afcs = ModuleBlocks().AFCS_) {
    const int32_t feet = afcs->inputs.selected_altitude;
    AppendTooltipNumber(feet);
  }
  AppendTooltip(" FT");
  ClickUnlessPureMove(flags, kMicroSingleClickSound);
  return false;
}

// The wheel turns the other way round from the knobs: a left press or wheel
// up is a positive step.
bool PitchWheel(gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (!efis) return false;
  if (flags & (gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_WHEEL_UP)) {
    ++PitchTrimWheelCounter;
    SetAcceleratedKnobStep(efis->sel_pitch_bug_delta, kBugStep);
  } else if (flags & (gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_WHEEL_DOWN)) {
    --PitchTrimWheelCounter;
    SetAcceleratedKnobStep(efis->sel_pitch_bug_delta, -kBugStep);
  }
  return false;
}

// A click leaves the button's code for the autopilot to take; every event
// but a pure move clicks, a right press and a left release included.
template <uint8_t kCode>
bool ModeButton(gauge::PixelPoint*, uint32_t flags) {
  if (AFCSSystemData* afcs = ModuleBlocks().AFCS_) {
    if (kCode == kAltSelectCode)
      MomentaryButton(afcs->inputs.mode_button, flags, kClickFlags, gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE,
                      kCode);
    else
      PressButton(afcs->inputs.mode_button, flags, kClickFlags, kCode);
  }
  ClickUnlessPureMove(flags, kMicroSingleClickSound);
  return false;
}

constexpr MouseAreaEntry kAreas[] = {
    {{145, 187, 61, 61}, TooltipBuffer, kKnobMask, CourseKnob<0>},
    {{288, 188, 61, 59}, TooltipBuffer, kKnobMask, HeadingKnob<0>},
    {{212, 192, 66, 53}, TooltipBuffer, kKnobMask, SourceKnob<0>},
    {{216, 273, 16, 28}, "AUTOPILOT PITCH WHEEL", kKnobMask, PitchWheel},
    {{200, 345, 59, 59}, TooltipBuffer, kKnobMask, CourseKnob<1>},
    {{267, 347, 51, 59}, TooltipBuffer, kKnobMask, HeadingKnob<1>},
    {{243, 273, 51, 52}, TooltipBuffer, kKnobMask, SourceKnob<1>},
    {{131, 272, 51, 51}, TooltipBuffer, kKnobMask, SelectedAltitudeKnob},
    {{7, 293, 40, 28}, "AP INDICATED AIRSPEED MODE", kModeMask, ModeButton<1>},
    {{7, 324, 40, 28}, "AP VERTICAL SPEED MODE", kModeMask, ModeButton<2>},
    {{7, 356, 40, 28}, "AP VNAV MODE", kModeMask, ModeButton<3>},
    {{7, 387, 40, 28}, "AP CURRENT ALTITUDE HOLD MODE", kModeMask, ModeButton<4>},
    {{7, 419, 40, 28}, "AP ALTITUDE SELECT ARM/DISARM", kAltSelectMask, ModeButton<kAltSelectCode>},
    {{55, 293, 40, 28}, "AP HEADING MODE", kModeMask, ModeButton<6>},
    {{55, 324, 40, 28}, "AP NAV MODE", kModeMask, ModeButton<7>},
    {{55, 356, 40, 28}, "AP APPROACH MODE", kModeMask, ModeButton<8>},
    {{55, 387, 40, 28}, "AP BACK COURSE MODE", kModeMask, ModeButton<9>},
    {{55, 419, 40, 28}, "AP STANDBY", kModeMask, ModeButton<10>},
    {{128, 329, 40, 28}, "AP ENGAGE/DISENGAGE", kModeMask, ModeButton<11>},
    {{128, 361, 40, 28}, "YD ENGAGE/DISENGAGE", kModeMask, ModeButton<12>},
    {{128, 397, 40, 28}, "SELECT THE SOURCE HSI FOR AP", kModeMask, ModeButton<13>},
};

}  // namespace

std::span<const MouseAreaEntry> VCSheet2FlightGuidanceAreas() { return kAreas; }

const char* VCSheet2CourseLabel(uint8_t source) { return kCourseLabels[GuardedSource(source)]; }
const char* VCSheet2SourceLabel(uint8_t source) { return kSourceNames[GuardedSource(source)]; }
