#include <atomic>
#include <chrono>

#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduScreen.h"

namespace {

constexpr uint32_t kEvery32ndPass = 0x20;
constexpr uint16_t kPageList = 20;

}  // namespace

void CFMSSystem::RefreshCduPage(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  FMCInterfaceType& screen = unit.interfce;

  if (e.page_id != s.refresh_page || e.sub_page != s.refresh_sub_page) {
    s.refresh_page = e.page_id;
    s.refresh_sub_page = e.sub_page;
    screen.page_changed = 1;
    screen.redraw = 1;
  }
  if (fmsChangedBits & kEvery32ndPass) screen.redraw = 1;

  // A pending page call is consumed by the next key step; the page is built
  // after it. While the renderer draws, the build waits for a later pass.
  bool held_back = false;
  bool first_drawing = false;
  const bool wanted = screen.redraw && e.page_call_request == 0;
  constexpr std::chrono::milliseconds kRendererWait{1000};
  const bool begun = wanted && (waitsForCduRenderer_ ? BeginCduBuildWithin(screen, kRendererWait)
                                                     : TryBeginCduBuild(screen));
  if (wanted && !begun) {
    held_back = true;
  } else if (wanted) {
    if (e.POWER_avail) {
      screen.redraw = 0;
      first_drawing = s.last_drawn_page != e.page_id;
      DrawCurrentPage(unit);
      if (e.sub_page == 0) e.sub_page = 1;
      s.blank_drawn = 0;
    } else if (!s.blank_drawn) {
      // Unpowered: one blank build; redraw stays set for the switch-on.
      ClearCduScreen(unit);
      ForgetLineSelectFields(unit.coursors);
      s.blank_drawn = 1;
    }
    EndCduBuild(screen);
    std::atomic_ref<uint8_t>(screen.frame_ready).store(1);
  }
  s.screen_behind = e.POWER_avail && (held_back || first_drawing || s.last_drawn_page != e.page_id) ? 1 : 0;

  if (e.page_id != kPageList && s.previous_page == kPageList) s.list_kind = 0;
  s.previous_page = e.page_id;
}

void CFMSSystem::DrawCurrentPage(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  const FMCEventStateType& e = unit.eventState;

  const bool first_drawing = s.last_drawn_page != e.page_id;
  s.last_drawn_page = e.page_id;
  if (s.last_drawn_sub_page != e.sub_page) s.sub_page_redraw = 1;
  s.last_drawn_sub_page = e.sub_page;
  if (first_drawing) {
    s.sub_page_redraw = 1;
    ForgetLineSelectFields(unit.coursors);
  }

  const CduPage* page = FindCduPage(e.page_id);
  if (page && page->draw) (this->*page->draw)(unit, first_drawing);

  unit.interfce.page_changed = 0;
  s.sub_page_redraw = 0;
}

void CFMSSystem::ClearCduScreen(FMCUnitType& unit) {
  ::ClearCduScreen(unit.interfce);
  cduWriteBlink = 0;  // the next page starts without blink
}

void CFMSSystem::WriteCduText(FMCUnitType& unit, const char* text, uint8_t column, uint8_t row, uint8_t colour,
                              uint8_t size) {
  const uint8_t extra = static_cast<uint8_t>((cduWriteBlink ? cdu_screen::kBlink : 0) |
                                             (cduWriteReverse ? cdu_screen::kReverse : 0));
  ::WriteCduText(unit.interfce, text, column, row, colour, size, extra);
}

// A page whose own builder is not there yet shows a blank screen.
void CFMSSystem::DrawBlankPage(FMCUnitType& unit, bool) { ClearCduScreen(unit); }

// The datalink page has nothing but its title. The title is written on every
// drawing, so the periodic rebuild does not leave the page blank.
void CFMSSystem::DrawDatalinkPage(FMCUnitType& unit, bool) {
  unit.eventState.sub_page_count = 1;
  ClearCduScreen(unit);
  WriteCduText(unit, kDatalinkTitle, 6, 0, cdu_screen::kGreen, cdu_screen::kLarge);
}
