#include "avionics/CClocksSystem.h"

#include <algorithm>
#include <atomic>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/CStatesSystem.h"

namespace {

constexpr const char* kLoadStateKey = "LOADSTATE CLOCKS SYSTEM";
constexpr uint8_t kBlank = 255;
constexpr uint8_t kDate = 1, kLocal = 2, kUtc = 3, kSet = 4;
// A selector value outside its four positions.
constexpr uint8_t kUnknownPosition = 5;
// One simulated second of 8 ms passes; a gap of two seconds resynchronises.
constexpr uint32_t kPassesPerSecond = 125;
constexpr uint32_t kResyncPasses = 250;
constexpr uint32_t kPhaseAPasses = 125;
constexpr uint32_t kPhaseBPasses = 31;
// CHR key: a click is held for 7 passes; a key held down past 700 repeats.
constexpr uint32_t kChrHoldStep = 63;
constexpr uint32_t kChrHoldMax = 4096;
constexpr uint32_t kChrReleaseCount = 384;
constexpr uint32_t kChrRepeatCount = 700;
constexpr uint32_t kChrRepeatEveryPasses = 8;

// Breaker cells feeding each clock: a DC cell and an avionics cell.
struct ClockBreakers {
  int dc_row, dc_cell, avionics_row, avionics_cell;
};
constexpr ClockBreakers kClockBreakers[2] = {{3, 6, 9, 5}, {3, 7, 6, 5}};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  if (month == 2) return IsLeapYear(year) ? 29 : 28;
  return 31;
}

// Set days, months and years stay a real date, so leaving SET never sends
// the host a day that does not exist.
void HoldDayToMonth(StatesTimeType& t) {
  t.day_of_the_month = static_cast<uint8_t>(std::min<int>(t.day_of_the_month, DaysInMonth(t.month, t.year)));
}

void IncrementField(StatesTimeType& t, uint8_t field) {
  switch (field) {
    case 1:
    case 3: t.minutes = static_cast<uint8_t>((t.minutes + 1) % 60); break;
    case 2:
    case 4: t.hours = static_cast<uint8_t>((t.hours + 1) % 24); break;
    case 5: t.day_of_the_month = static_cast<uint8_t>(t.day_of_the_month % DaysInMonth(t.month, t.year) + 1); break;
    case 6:
      t.month = static_cast<uint8_t>(t.month % 12 + 1);
      HoldDayToMonth(t);
      break;
    case 7: {
      // Years run 2000..2099.
      const int year = (t.year + 1) % 2100;
      t.year = static_cast<uint16_t>(year > 2000 ? year : 2000);
      HoldDayToMonth(t);
      break;
    }
    default: break;
  }
}

// Local hours from UTC hours and the host's offset (seconds, GMT minus local).
uint8_t LocalHours(uint8_t utc_hours, int32_t gmt_minus_local_s) {
  const int hours = (static_cast<int>(utc_hours) - gmt_minus_local_s / 3600) % 24;
  return static_cast<uint8_t>(hours < 0 ? hours + 24 : hours);
}

}  // namespace

CClocksSystem::CClocksSystem(CProp* registry)
    : BlockSystem(registry, 8),
      electricsData_(GetElectricalSystemData(registry)),
      StatesData_(GetStatesSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      fdeData_(GetFDESystemData(registry)) {
  if (block_) {
    for (ClocksType& c : block_->clock) {
      c.controls_.modeSwitchPos = kUtc - 1;
      c.mode_state = kUtc;
    }
    last_mode_state_[0] = last_mode_state_[1] = kUtc;
  }
  registry->addObject(kLoadStateKey, reinterpret_cast<void*>(&CClocksSystem::LoadState));
  constructed = 1;
}

// The callback goes with the system, so a later load cannot reach a freed block.
CClocksSystem::~CClocksSystem() { registry_->removeObject(kLoadStateKey); }

uint16_t CClocksSystem::LoadState(void*, uint32_t, CProp* registry) {
  if (!registry) return 0;
  if (auto* d = registry->get<ClocksSystemData>(kClocksBlockKey)) {
    for (ClocksType& c : d->clock) {
      c.last_second_pass = 0;
      c.pass_count = 0;
    }
  }
  return 0;
}

bool CClocksSystem::IsPowered(int k) const {
  const ClockBreakers& b = kClockBreakers[k];
  return electricsData_->CBs.RightDC[b.dc_row][b.dc_cell].powered != 0 ||
         electricsData_->CBs.Avionics[b.avionics_row][b.avionics_cell].powered != 0;
}

void CClocksSystem::Toggle(BlinkPhase& phase, uint32_t pass, uint32_t period) {
  if (pass - phase.last_toggle_pass > period) {
    phase.on ^= 1;
    phase.last_toggle_pass = pass;
  }
}

void CClocksSystem::Update() {
  if (!block_ || !electricsData_ || !StatesData_ || !PSEU_ || !fdeData_) return;
  for (int k = 0; k < 2; ++k) {
    if (IsPowered(k)) {
      SyncDateTime(k);
      UpdateDisplay(k);
      TickSeconds(k);
      continue;
    }
    ClocksType& c = block_->clock[k];
    c.outputs_.d1_left = c.outputs_.d1_right = c.outputs_.d2_left = c.outputs_.d2_right = kBlank;
    c.mode_state = 0;
    c.show_chrono = 0;
    c.chrono_running = 0;
    c.et_seconds = 0;
    c.chrono_seconds = 0;
    // A power loss in SET drops the edit: power coming back must not read as
    // the selector leaving SET.
    last_mode_state_[k] = 0;
  }
  Toggle(phase_a_, PassCounter(), kPhaseAPasses);
  Toggle(phase_b_, PassCounter(), kPhaseBPasses);
}

void CClocksSystem::SyncDateTime(int k) {
  ClocksType& c = block_->clock[k];
  const uint8_t last = last_mode_state_[k];
  if (c.mode_state != kSet && last != kSet && c.hold_date_time == 0) c.clock_time = ReadGmtTime(*StatesData_);
  if (last == kSet && c.mode_state != kSet && c.mode_state != kUnknownPosition) {
    // The GMT record here counts months 1..12, the request 0..11.
    WriteGmtTime(*StatesData_, c.clock_time);
    StatesData_->clockSetRequest = c.clock_time;
    StatesData_->clockSetRequest.month = static_cast<uint8_t>(c.clock_time.month - 1);
    // The host thread takes the record once it sees the byte.
    std::atomic_ref<uint8_t>(StatesData_->clockSetPending).store(1, std::memory_order_release);
  }
  last_mode_state_[k] = c.mode_state;
}

void CClocksSystem::UpdateDisplay(int k) {
  ClocksType& c = block_->clock[k];
  ClocksOutputsType& o = c.outputs_;
  StatesTimeType& t = c.clock_time;
  const bool a = phase_a_.on != 0;
  const bool b = phase_b_.on != 0;
  const uint8_t selector = c.controls_.modeSwitchPos;
  c.mode_state = selector <= kSet - 1 ? static_cast<uint8_t>(selector + 1) : kUnknownPosition;
  o.dot_pos = o.sc_upper = o.sc_lower = 0;
  const bool is_set = c.mode_state == kSet;

  if (c.mode_state == kDate) {
    o.d1_left = t.month;
    if (a) {
      o.d1_right = t.day_of_the_month;
    } else {
      o.d1_left = kBlank;
      o.d1_right = static_cast<uint8_t>(t.year % 100);
    }
  }
  if (c.mode_state == kLocal || (is_set && (c.set_field == 3 || c.set_field == 4))) {
    o.d1_left = LocalHours(t.hours, StatesData_->localTimeDifferenceFromGMT_s);
    o.d1_right = t.minutes;
    o.dot_pos = 1;
    o.sc_upper = t.seconds & 1;
  }
  if (c.mode_state == kUtc || (is_set && (c.set_field == 1 || c.set_field == 2))) {
    o.d1_left = t.hours;
    o.d1_right = t.minutes;
    o.dot_pos = 2;
    o.sc_upper = t.seconds & 1;
  }
  if (c.mode_state == kUnknownPosition) o.d1_left = o.d1_right = kBlank;

  if (is_set) {
    if (c.set_field == 0) c.set_field = 1;
    if (c.controls_.ET_pressed) c.set_field = static_cast<uint8_t>(c.set_field % 7 + 1);
    const bool repeat = c.controls_.CHR_pressed && c.chr_hold_count > kChrRepeatCount &&
                        c.pass_count % kChrRepeatEveryPasses == 0;
    if (c.chr_press_edge || repeat) IncrementField(t, c.set_field);
    switch (c.set_field) {
      case 1:
      case 3:
        if (b) o.d1_right = kBlank;
        break;
      case 2:
      case 4:
        if (b) o.d1_left = kBlank;
        break;
      case 5:
        o.d1_left = t.month;
        o.d1_right = b ? t.day_of_the_month : kBlank;
        break;
      case 6:
        o.d1_left = b ? t.month : kBlank;
        o.d1_right = t.day_of_the_month;
        break;
      case 7:
        o.d1_left = kBlank;
        o.d1_right = b ? static_cast<uint8_t>(t.year % 100) : kBlank;
        break;
      default: break;
    }
  } else {
    c.set_field = 0;
    if (c.chr_press_edge) {
      // Start, stop, reset.
      if (!c.chrono_running && c.chrono_seconds == 0) {
        c.chrono_running = 1;
        c.show_chrono = 1;
      } else if (c.chrono_running) {
        c.chrono_running = 0;
        c.show_chrono = 1;
      } else {
        c.chrono_seconds = 0;
        c.show_chrono = 0;
      }
    }
    if (c.controls_.ET_pressed) {
      if (c.show_chrono) {
        c.show_chrono = 0;
      } else if (PSEU_->outputs.WOW && c.et_seconds != 0) {
        c.et_seconds = 0;
      } else {
        c.show_chrono = 1;
      }
    }
  }

  if (c.show_chrono) {
    o.d2_left = kBlank;
    o.d2_right = static_cast<uint8_t>(c.chrono_seconds / 60 % 60);
    o.sc_lower = c.chrono_seconds & 1;
  } else {
    o.d2_left = static_cast<uint8_t>(c.et_seconds / 3600);
    o.d2_right = static_cast<uint8_t>(c.et_seconds % 3600 / 60);
    o.sc_lower = c.et_seconds & 1;
  }

  c.controls_.ET_pressed = 0;
  c.chr_press_edge = 0;
  if (c.controls_.CHR_pressed) {
    if (c.chr_hold_count == 0) c.chr_press_edge = 1;  // seen on the next pass
    c.chr_hold_count = std::min(c.chr_hold_count + kChrHoldStep, kChrHoldMax);
    if (c.chr_hold_count > kChrReleaseCount) c.controls_.CHR_pressed = 0;
  } else {
    c.chr_hold_count = 0;
  }
  ++c.pass_count;
}

void CClocksSystem::TickSeconds(int k) {
  ClocksType& c = block_->clock[k];
  const uint32_t pass = PassCounter();
  // Unsigned differences keep the timing right across the counter's wrap.
  const uint32_t since = pass - c.last_second_pass;
  if (since >= kPassesPerSecond) {
    c.last_second_pass = since >= kResyncPasses ? pass : c.last_second_pass + kPassesPerSecond;
    if (PSEU_->outputs.WOW == 0) ++c.et_seconds;
    if (c.chrono_running && fdeData_->commendReposition == 0 && fdeData_->hostPaused == 0) ++c.chrono_seconds;
  }
  c.outputs_.arrow_output_sec = static_cast<uint8_t>(c.chrono_seconds % 60);
}
