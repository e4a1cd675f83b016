// The MESSAGE page (30): the unit's FMS messages, newest first, eight to a
// sub-page. Leaving it empties the list.
#include <algorithm>
#include <cstdio>

#include "fms/CFMSSystem.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"

namespace {
constexpr int kMessagesPerSubPage = 8;
}  // namespace

void CFMSSystem::DrawMessagePage(FMCUnitType& unit, bool) {
  using namespace cdu_screen;
  const FmsMessageList& messages = cduState[UnitIndex(unit)].messages;
  FMCEventStateType& e = unit.eventState;
  const int count = messages.Count();
  e.sub_page_count = static_cast<uint16_t>(std::max((count - 1) / kMessagesPerSubPage, 0) + 1);
  ClearCduScreen(unit);

  WritePageTitle(unit, "MESSAGE", 6, 14);

  char text[cdu_format::kTextSize];

  const int first = kMessagesPerSubPage * (std::max<int>(e.sub_page, 1) - 1);
  for (int i = first; i < first + kMessagesPerSubPage && i < count; ++i) {
    snprintf(text, sizeof text, "%.*s", FmsMessageList::kTextChars, messages.entries[i]);
    WriteCduText(unit, text, 0, static_cast<uint8_t>(i % kMessagesPerSubPage + 2), kGreen, kSmall);
  }

  // The left key leads to the datalink page, named by its title.
  snprintf(text, sizeof text, "q%s", kDatalinkTitle);
  WriteCduText(unit, text, 0, 10, kWhite, kLarge);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
}

// R5 and BACK leave the page; MSG does the same through LeaveMessagePage.
void CFMSSystem::HandleMessageKeys(FMCUnitType& unit) {
  const uint8_t key = unit.eventState.key_edge;
  if (key == cdu_key::kR5 || key == cdu_key::kBack) LeaveMessagePage(unit);
}

void CFMSSystem::LeaveMessagePage(FMCUnitType& unit) {
  PopPage(unit);
  cduState[UnitIndex(unit)].messages.count = 0;
}
