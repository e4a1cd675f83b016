/*
 * Keeps page ids and sub-pages in two arrays that share one depth. A push records the current
 * page_id, so it must come before the page changes.
 */
#include "fms/cdu/CduPageStack.h"

namespace {
// Keeps both callers' indexes in range: a stored 40 counts as 32, so a pop reads entry 31.
uint8_t HeldDepth(const FMCEventStateType& state) {
  return state.return_depth > FMCEventStateType::kReturnStackDepth ? FMCEventStateType::kReturnStackDepth
                                                                    : state.return_depth;
}
}  // namespace

void PushPage(FMCEventStateType& state) {
  const uint8_t depth = HeldDepth(state);
  if (depth >= FMCEventStateType::kReturnStackDepth) return;
  state.return_pages[depth] = state.page_id;
  state.return_sub_pages[depth] = 1;  // a return always lands on the first sub-page
  state.return_depth = static_cast<uint8_t>(depth + 1);
}

void PopPage(FMCEventStateType& state) {
  uint8_t depth = HeldDepth(state);
  if (depth == 0) return;
  // The depth counts entries, so with 3 held the top is entry 2, and 2 remain.
  --depth;
  state.return_depth = depth;
  state.page_id = state.return_pages[depth];
  state.sub_page = state.return_sub_pages[depth];
}
