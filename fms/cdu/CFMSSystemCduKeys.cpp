#include <atomic>

#include "blocks/ElectricalSystemData.h"
#include "blocks/NavSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduPageStack.h"

namespace {

constexpr uint8_t kKeyHoldoffPasses = 8;
constexpr int32_t kKeyReleasePasses = 5;
constexpr uint8_t kSelftestPassesPerStep = 4;
constexpr uint8_t kBreakerLoad = 31;
constexpr uint16_t kForceFirstDrawing = 255;
constexpr uint8_t kAnnunciatorPasses = 15;
constexpr double kAlertGateHeight_ft = 500.0;
constexpr uint32_t kEveryFourthPass = 0x04;

// Page ids the key processing opens.
constexpr uint16_t kPageInit = 1;
constexpr uint16_t kPageConfig = 2;
constexpr uint16_t kPageFpl = 6;
constexpr uint16_t kPageNav = 18;
constexpr uint16_t kPageList = 20;
constexpr uint16_t kPageDirectTo = 22;
constexpr uint16_t kPageVnavPath = 27;
constexpr uint16_t kPageMessage = 30;
constexpr uint16_t kPageFuel = 33;
constexpr uint16_t kPagePerf = 37;
constexpr uint16_t kPageData = 42;
constexpr uint16_t kPageXfill = 49;
constexpr uint16_t kPageLanding = 51;
constexpr uint16_t kPageTune = 52;
constexpr uint16_t kPageDisplay = 53;

// The mode keys that open a page through a page call. An emptied stack holds
// only the page the key was pressed on once the call has pushed it.
struct ModeKey {
  uint8_t code;
  uint16_t page;
  bool empties_stack;
};
constexpr ModeKey kModeKeys[] = {
    {cdu_key::kFpl, kPageFpl, true},         {cdu_key::kNav, kPageNav, true},
    {cdu_key::kVnav, kPageVnavPath, true},   {cdu_key::kList, kPageList, false},
    {cdu_key::kTune, kPageTune, false},      {cdu_key::kDto, kPageDirectTo, true},
    {cdu_key::kFuel, kPageFuel, true},       {cdu_key::kPerf, kPagePerf, true},
    {cdu_key::kData, kPageData, true},
};

// A request for the page already shown changes neither page nor sub-page,
// so the refresh would not see it until its periodic rebuild: ask for the
// rebuild here.
void OpenPage(FMCUnitType& unit, uint16_t page) {
  unit.eventState.page_id = page;
  unit.eventState.sub_page = 1;
  unit.eventState.sub_page_count = 1;
  unit.interfce.redraw = 1;
}

}  // namespace

electricsCBType* CFMSSystem::CduBreaker(int unit) const {
  if (!electricalData) return nullptr;
  return &electricalData->CBs.Avionics[unit == 0 ? 3 : 4][9];
}

void CFMSSystem::ProcessCduKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  // Written by the click handlers on the host's thread.
  std::atomic_ref<uint8_t> key_input(e.key_press_input);

  // Keys are dropped on the pass that first sees a new page and the 8 after it.
  if (s.key_holdoff != 0) {
    key_input.store(0);
    --s.key_holdoff;
  } else if (e.page_id != 0 && e.page_id != s.key_holdoff_page) {
    s.key_holdoff_page = e.page_id;
    key_input.store(0);
    s.key_holdoff = kKeyHoldoffPasses;
  }

  // In a shared cockpit the other seat's keys arrive here, and this seat's
  // go out; a key from the other seat may also drop the local one.
  const uint8_t received = SyncSharedCockpitKeys(unit);

  // The page is drawn after the keys of a pass, and beside the renderer: on
  // a busy machine its drawing can come passes late. A page's first drawing
  // forgets the fields and resets what its keys had begun, and a field a
  // key asked for is declared only when drawn; so while the screen lags the
  // unit a key stays pending (neither taken nor released) and the page's
  // keys wait for its first drawing.
  const bool screen_behind = e.POWER_avail && s.screen_behind;
  const bool page_undrawn = e.POWER_avail && s.last_drawn_page != e.page_id;

  // A key counts once when its code appears; a release gives no key. A key
  // from the other seat acts on the pass it arrives.
  const uint8_t key = key_input.load();
  if (key != e.key_previous && !screen_behind) {
    e.key_edge = key;
    e.key_previous = key;
  }
  if (received != 0) e.key_edge = received;

  if (e.key_edge == cdu_key::kOnOff) {
    if (!e.POWER_avail) {
      e.POWER_avail = 1;
    } else if (e.page_id == kPageDisplay) {
      PopPage(unit);
    } else {
      e.page_call_request = kPageDisplay;
      s.last_drawn_page = kForceFirstDrawing;
    }
  }

  // The unit runs only while its breaker is powered, and draws its load on it.
  electricsCBType* breaker = CduBreaker(u);
  if (!breaker || !breaker->powered) e.POWER_avail = 0;
  if (breaker) breaker->load = e.POWER_avail ? kBreakerLoad : 0;

  if (e.POWER_avail) {
    if (e.selftest_countdown == 0 && e.page_id == kPageConfig) e.page_id = kPageInit;
    if (e.init_accepted) {
      ApplyCduModeKey(unit);
      if (unit.landingPageData.landed) e.page_call_request = kPageLanding;
    }
    unit.landingPageData.landed = 0;

    // Page changes wait for the end of the self-test.
    if (e.selftest_countdown == 0) {
      if (e.page_call_request != 0) {
        PushPage(unit);
        OpenPage(unit, e.page_call_request);
        e.page_call_request = 0;
      }
      if (e.page_jump_request != 0) {
        e.return_depth = 0;
        OpenPage(unit, e.page_jump_request);
        e.page_jump_request = 0;
      }
      if (e.page_return_request != 0) {
        e.page_return_request = 0;  // one return per request
        PopPage(unit);
      }
    }

    if (page_undrawn) {
      e.entry_status = cdu_entry::kNothing;
    } else {
      EditScratchpadEntry(unit.coursors, e, unit.interfce, s.editor, fmsChangedBits);
      DispatchPageKeys(unit);
    }
    if (e.sub_page < 1) e.sub_page = 1;
  } else {
    // Held on the self-test page until switched on again.
    e.selftest_countdown = kCduSelftestSteps;
    e.page_id = kPageConfig;
    e.sub_page = 1;
    e.init_accepted = 0;
  }

  e.key_edge = 0;

  // A code stands for six passes and is then released, unless the host has
  // written another one meanwhile.
  if (screen_behind) {
    // the pending key's six passes start once it is taken
  } else if (key != 0) {
    if (s.key_release_count == 0) {
      s.key_release_count = kKeyReleasePasses;
    } else if (--s.key_release_count == 0) {
      uint8_t expected = key;
      key_input.compare_exchange_strong(expected, 0);
    }
  } else {
    s.key_release_count = 0;
  }

  if (fmsChangedBits & kEveryFourthPass) e.FMS_screen_blink_trigger ^= 1;
  if (e.sub_page_count > 0 && e.sub_page > e.sub_page_count) e.sub_page = e.sub_page_count;

  if (e.POWER_avail && e.selftest_countdown != 0 && ++s.selftest_divider >= kSelftestPassesPerStep) {
    s.selftest_divider = 0;
    --e.selftest_countdown;
  }
}

// Mode keys, NEXT and PREV, once the initial position is accepted.
void CFMSSystem::ApplyCduModeKey(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  CduUnitState& s = cduState[UnitIndex(unit)];
  const uint8_t key = e.key_edge;
  for (const ModeKey& m : kModeKeys) {
    if (m.code != key) continue;
    if (m.empties_stack) e.return_depth = 0;
    e.page_call_request = m.page;
    s.last_drawn_page = kForceFirstDrawing;
    if (key == cdu_key::kFuel) s.fuel_page_mode = unit.fuel.fuel_onboard_confirmed ? 2 : 1;
    return;
  }
  if (key == cdu_key::kMsg) {
    if (e.page_id == kPageMessage) {
      LeaveMessagePage(unit);
    } else {
      e.page_call_request = kPageMessage;
    }
  } else if (key == cdu_key::kNext) {
    e.sub_page = e.sub_page >= e.sub_page_count ? 1 : static_cast<uint16_t>(e.sub_page + 1);
  } else if (key == cdu_key::kPrev) {
    e.sub_page = e.sub_page <= 1 ? e.sub_page_count : static_cast<uint16_t>(e.sub_page - 1);
  }
}

void CFMSSystem::DispatchPageKeys(FMCUnitType& unit) {
  const CduPage* page = FindCduPage(unit.eventState.page_id);
  if (page && page->keys) (this->*page->keys)(unit);
}

// INIT: L5 accepts the initial position, R3 opens XFILL.
void CFMSSystem::HandleInitKeys(FMCUnitType& unit) {
  if (unit.eventState.key_edge == cdu_key::kL5) {
    unit.eventState.init_accepted = 1;
    unit.interfce.redraw = 1;
  } else if (unit.eventState.key_edge == cdu_key::kR3) {
    unit.eventState.page_call_request = kPageXfill;
  }
}

// The self-test page reveals its lines as the countdown falls.
void CFMSSystem::HandleConfigKeys(FMCUnitType& unit) {
  if (fmsChangedBits & kEveryFourthPass) unit.interfce.redraw = 1;
}

void CFMSSystem::HandleReturnKey(FMCUnitType& unit) {
  if (unit.eventState.key_edge == cdu_key::kR5) PopPage(unit);
}

void CFMSSystem::PushPage(FMCUnitType& unit) { ::PushPage(unit.eventState); }
void CFMSSystem::PopPage(FMCUnitType& unit) { ::PopPage(unit.eventState); }

void CFMSSystem::PostFmsMessage(FMCUnitType& unit, const char* text) { cduState[UnitIndex(unit)].messages.Post(text); }
void CFMSSystem::ClearFmsMessage(FMCUnitType& unit, const char* text) {
  cduState[UnitIndex(unit)].messages.Clear(text);
}

void CFMSSystem::UpdateFmsAnnunciators(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  const CduUnitState& s = cduState[u];
  FMCInterfaceType& screen = unit.interfce;
  const uint16_t page = unit.eventState.page_id;
  screen.message_pending = s.messages.Count() > 0 && page != kPageInit && page != kPageConfig;

  if (++annunciatorPassCount[u] < kAnnunciatorPasses) return;
  annunciatorPassCount[u] = 0;

  // Alerts are held back close to the ground.
  bool gate_open = true;
  if (navData) {
    const RadioAltimeterType radalt = navData->RadioAltimeters[u];
    gate_open = !(radalt.valid && radalt.altitude <= kAlertGateHeight_ft);
  }
  uint8_t bits = 0;
  if (gate_open) {
    if (s.waypoint_alert) bits |= 0x01;
    if (vnavVerticalAlert[u]) bits |= 0x02;
    if (screen.message_pending) bits |= 0x04;
  }
  if (unit.nav.navPhase == 2) bits |= 0x08;
  if (unit.nav.navPhase == 3) bits |= 0x10;
  if (unit.nav.sxtk != 0.0) bits |= 0x20;
  screen.annunciators = bits;
}
