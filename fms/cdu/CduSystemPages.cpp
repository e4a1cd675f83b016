/*
 * Serves three CDU pages, each with a draw method and a key handler: callsign filters for traffic,
 * copying data between the units, and screen brightness with switch-off. Filters and brightness
 * live in blocks outside the unit, while prompt flashes and the switch-off confirmation are kept
 * per unit in cduState. Drawing also changes state: it counts the flashes down, and a first
 * drawing of the display page clears the confirmation and lights a dark screen.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "blocks/EFISSystemData.h"
#include "blocks/TCASSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"

// TCAS FILTER, XFILL and DISPLAY: three small pages of each CDU.

namespace {

using namespace cdu_screen;

// Each filter's field gets this base plus its index as id, and the key handler subtracts the base
// again to find the filter.
constexpr uint16_t kFirstFilterFieldId = 10001;
constexpr uint8_t kFilterFieldLength = 11;
// Counted in drawings, not in time: 2 shows the prompt reversed twice, and the third drawing is
// plain.
constexpr uint8_t kFlashDrawings = 2;
constexpr int kBrightnessStep = 16;
constexpr int kBrightest = 255;
constexpr uint8_t kDisplayColumn = 14;


// The unit's screen brightness in the EFIS block; null without the block.
uint8_t* CduBrightness(EFISSystemData* efis, int unit) {
  if (!efis) return nullptr;
  return unit == 0 ? &efis->CDU1_.brightness : &efis->CDU2_.brightness;
}

}  // namespace

void CFMSSystem::DrawTcasFilterPage(FMCUnitType& unit, bool first_drawing) {
  unit.eventState.sub_page_count = 1;
  if (first_drawing) {
    ClearCduScreen(unit);
    ForgetLineSelectFields(unit.coursors);
    WriteCduText(unit, "TCAS FILTER", 7, 0, kGreen, kLarge);
    WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
    for (uint8_t i = 0; i < FMCSystemData::kCallsignFilters; ++i) {
      char label[16];
      std::snprintf(label, sizeof label, "CALLSIGN %d", i + 1);
      WriteCduText(unit, label, 0, static_cast<uint8_t>(3 + 2 * i), kWhite, kSmall);
      SetLineSelectField(unit, static_cast<uint8_t>(cdu_key::kL2 + i), cdu_field::kText, 0,
                         static_cast<uint8_t>(4 + 2 * i), kFilterFieldLength,
                         static_cast<uint16_t>(kFirstFilterFieldId + i), -1);
    }
  }
  // Runs on every drawing, not just the first, because the other CDU can change the same filters.
  for (uint8_t i = 0; i < FMCSystemData::kCallsignFilters; ++i) {
    const uint8_t row = static_cast<uint8_t>(4 + 2 * i);
    char text[FMCSystemData::kCallsignChars + 1];
    // A filter from a loaded situation may lack its terminator.
    std::snprintf(text, sizeof text, "%.*s", kFilterFieldLength, block_->tcas_callsign_filter[i]);
    // These blanks span the whole field and wipe what a longer callsign left behind.
    WriteCduText(unit, "           ", 0, row, kGreen, kLarge);
    WriteCduText(unit, text, 0, row, kGreen, kLarge);
  }
}

void CFMSSystem::HandleTcasFilterKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  const FMCCoursorsType& c = unit.coursors;
  if (e.key_edge == cdu_key::kR5) {
    PopPage(unit);
    return;
  }
  if (e.entry_status != cdu_entry::kCompleted) return;
  // An id below the base gives a negative index, so both ends are checked before the array is
  // used.
  const int filter = c.entry_id - kFirstFilterFieldId;
  if (filter < 0 || filter >= FMCSystemData::kCallsignFilters) return;

  // One set of filters serves both units: an entry on either CDU changes it.
  char* target = block_->tcas_callsign_filter[filter];
  // Zeroing first leaves no tail of the old callsign, and copying at most kCallsignChars - 1
  // characters keeps the last byte free for the terminator.
  std::memset(target, 0, FMCSystemData::kCallsignChars);
  const size_t typed = strnlen(c.edit_text, sizeof c.edit_text);
  std::memcpy(target, c.edit_text, std::min<size_t>(typed, FMCSystemData::kCallsignChars - 1));
  for (auto& f : block_->tcas_callsign_filter) f[FMCSystemData::kCallsignChars - 1] = '\0';
  unit.interfce.redraw = 1;
  // The traffic table fills again under the new filters.
  if (tcasData) tcasData->tcasTrafficCount = 0;
}

void CFMSSystem::DrawXfillPage(FMCUnitType& unit, bool) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  ClearCduScreen(unit);
  e.sub_page_count = 1;
  char text[8];
  WriteCduText(unit, "XFILL", 8, 0, kGreen, kLarge);
  std::snprintf(text, sizeof text, "%2d", e.sub_page % 100);
  WriteCduText(unit, text, 13, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 15, 0, kGreen, kLarge);
  std::snprintf(text, sizeof text, "%2d", e.sub_page_count % 100);
  WriteCduText(unit, text, 16, 0, kGreen, kLarge);

  // Each prompt shows its key was taken for a few drawings.
  const auto prompt = [&](const char* label, uint8_t column, uint8_t row, uint8_t& flash) {
    // flash refers to the unit's own counter, so each drawing uses up one count. The reverse flag
    // is dropped right after the label, or RETURN would come out reversed too.
    cduWriteReverse = flash > 0 ? 1 : 0;
    WriteCduText(unit, label, column, row, kWhite, kLarge);
    cduWriteReverse = 0;
    if (flash > 0) --flash;
  };
  prompt("XFILL FLIGHT PLANw", 6, 2, s.xfill_plan_flash);
  prompt("XFILL FUELw", 13, 6, s.xfill_fuel_flash);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
}

void CFMSSystem::HandleXfillKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  const uint8_t key = unit.eventState.key_edge;
  if (key == cdu_key::kR5) {
    PopPage(unit);
  } else if (key == cdu_key::kR1) {
    MarkPageChanged(unit);
    s.xfill_plan_flash = kFlashDrawings;
    CrossFillFlightPlan(unit);
  } else if (key == cdu_key::kR3) {
    // Fuel is pulled into the unit whose key was pressed: unit 0 reads from index 1, and unit 1
    // from index 0.
    MarkPageChanged(unit);
    s.xfill_fuel_flash = kFlashDrawings;
    // The whole record with no condition, even from a unit that is off or
    // was never initialised: the pilot asked for the other unit's values.
    unit.fuel = block_->FMC[1 - UnitIndex(unit)].fuel;
  }
}

void CFMSSystem::DrawDisplayPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  uint8_t* brightness = CduBrightness(efisData, UnitIndex(unit));
  if (first_drawing) {
    s.display_confirm_off = 0;
    // A dark screen would hide this very page.
    if (brightness && *brightness == 0) *brightness = kBrightest;
  }
  // Drawn over the right part of the page below, which keeps its left part.
  BlankCduArea(unit, kDisplayColumn, 0, 10, 11);
  // The fields and lines of the page below are dropped because they would still act or show
  // through under this one; the divider at column 14 is then the only line.
  ForgetLineSelectFields(unit.coursors);
  unit.interfce.line_count = 0;
  AddCduLine(unit, kDisplayColumn, 0, kDisplayColumn, 11, kAmber);
  cduWriteReverse = 0;
  if (s.display_confirm_off == 0) {
    WriteCduText(unit, "BRIGHTw", 17, 2, kWhite, kLarge);
    WriteCduText(unit, "DIMw", 20, 4, kWhite, kLarge);
    WriteCduText(unit, "CANCELw", 17, 6, kWhite, kLarge);
    WriteCduText(unit, "DISPLAY", 16, 8, kWhite, kSmall);
    cduWriteReverse = 1;
    WriteCduText(unit, "OFF/STBYw", 15, 10, kWhite, kLarge);
  } else {
    cduWriteReverse = 1;
    WriteCduText(unit, "CONFIRMw", 16, 2, kWhite, kLarge);
    WriteCduText(unit, "OFF", 20, 3, kWhite, kLarge);
    cduWriteReverse = 0;
    WriteCduText(unit, "CANCELw", 17, 6, kWhite, kLarge);
  }
  cduWriteReverse = 0;
}

void CFMSSystem::HandleDisplayKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  const uint8_t key = e.key_edge;
  if (key == cdu_key::kR3) {
    // CANCEL goes back one level: from the confirmation to the brightness prompts, and from those
    // off the page.
    if (s.display_confirm_off) {
      s.display_confirm_off = 0;
    } else {
      PopPage(unit);
    }
  }
  // This flag separates the two meanings of R1: CONFIRM while it is set, BRIGHT while it is clear.
  // It stays set after CONFIRM, so that press does not also raise the brightness below.
  if (s.display_confirm_off == 0) {
    if (key == cdu_key::kR5) s.display_confirm_off = 1;
  } else if (key == cdu_key::kR1) {
    e.POWER_avail = 0;  // the key step switches the unit off
  }
  uint8_t* brightness = CduBrightness(efisData, UnitIndex(unit));
  if (s.display_confirm_off == 0 && brightness) {
    // Sum and difference are computed as int and clamped before narrowing: 250 + 16 = 266 becomes
    // 255, and 10 - 16 = -6 becomes 0, where a byte would wrap.
    if (key == cdu_key::kR1) *brightness = static_cast<uint8_t>(std::min(*brightness + kBrightnessStep, kBrightest));
    if (key == cdu_key::kR2) *brightness = static_cast<uint8_t>(std::max(*brightness - kBrightnessStep, 0));
  }
  if (key != 0) unit.interfce.redraw = 1;
}
