#include <cmath>
#include <cstdio>

#include "blocks/NavDataSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduScreen.h"
#include "fms/navdata/CNavDataSystem.h"

namespace {

using namespace cdu_screen;

constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;

// The model title and the notice that ends the self-test.
constexpr const char* kModelTitle = "FMS 802";
struct NoticeLine {
  uint8_t row;
  uint8_t column;
  const char* text;
};
constexpr NoticeLine kSelftestNotice[] = {
    {3, 5, "SELF TEST"},
    {5, 2, "ALL TESTS PASSED"},
    {6, 2, "INITIALISATION"},
    {8, 2, "FOLLOWS"},
};

// "DD-MMM-YY" of a "DDMMMYY" expiry text; a shorter text gives what it has.
void FormatExpiry(char* out, size_t size, const char* text, size_t text_size) {
  char t[8] = {};
  for (size_t i = 0; i < 7 && i < text_size && text[i] != '\0'; ++i) t[i] = text[i];
  snprintf(out, size, "%.2s-%.3s-%.2s", t, t + 2, t + 5);
}

// The percentage a memory bank's check has reached: 0, 20, 50, 80 or 100.
int BankProgress(double elapsed, double start) {
  double k = std::floor((elapsed - start) / 8.0);
  if (!(k > 0.0)) k = 0.0;
  const double p = std::fmin(k / 0.35, 10.0);
  return static_cast<int>(p) * 10;
}

}  // namespace

// INIT: initial position, date and time, database validity. The values are
// yellow until the initial position is accepted (L5), green afterwards.
void CFMSSystem::DrawInitPage(FMCUnitType& unit, bool) {
  const FMCEventStateType& e = unit.eventState;
  const FMCSensorDataType& sensors = unit.sensorData;
  const uint8_t value_colour = e.init_accepted ? kGreen : kYellow;
  ClearCduScreen(unit);

  if (e.sub_page == 1) {
    WriteCduText(unit, "INIT 1/1", 8, 0, kGreen, kLarge);
  } else {
    WriteCduText(unit, "POS", 0, 0, kGreen, kLarge);
  }
  WriteCduText(unit, "m", 19, 0, kGreen, kLarge);
  WriteCduText(unit, "DATE", 20, 1, kAmber, kSmall);
  WriteCduText(unit, "INITIAL POS", 0, 2, kAmber, kSmall);

  // The sensor time counts from year 1; a time before 1970 shows nothing.
  const int64_t unix_seconds = sensors.gmtSeconds - cdu_format::kYear1To1970_s;
  char text[cdu_format::kTextSize];
  if (FormatUtcTime(text, sizeof text, unix_seconds, "%d-%b-%y")) WriteCduText(unit, text, 15, 2, value_colour, kLarge);
  WriteCduText(unit, "ID -----", 0, 3, kAmber, kLarge);
  WriteCduText(unit, "UTC", 21, 3, kAmber, kSmall);
  WriteCduText(unit, FormatCoordinate(sensors.latitude * kRadiansToDegrees, cdu_format::kLatitude), 0, 4,
               value_colour, kLarge);
  if (FormatUtcTime(text, sizeof text, unix_seconds, "%H:%M:%S")) WriteCduText(unit, text, 16, 4, value_colour, kLarge);
  WriteCduText(unit, FormatCoordinate(sensors.longitude * kRadiansToDegrees, cdu_format::kLongitude), 0, 5,
               value_colour, kLarge);

  WriteCduText(unit, "STANDARD/EXTENDED", 0, 6, kAmber, kSmall);
  WriteCduText(unit, "XFILLw", 18, 6, kWhite, kLarge);
  WriteCduText(unit, "NAV DATABASE EXPIRES", 0, 7, kAmber, kSmall);
  if (navDataLink && navDataLink->block()) {
    const NavDataSystemData& nav = *navDataLink->block();
    FormatExpiry(text, sizeof text, nav.NavDB_text3, sizeof nav.NavDB_text3);
    WriteCduText(unit, text, 0, 8, value_colour, kLarge);
  }
  WriteCduText(unit, "PERF DB", 8, 9, kGreen, kSmall);
  WriteCduText(unit, "A12501", 18, 9, kGreen, kSmall);
  WriteCduText(unit, e.init_accepted ? "       " : "qACCEPT", 0, 10, kWhite, kLarge);
  WriteCduText(unit, "FMS VER", 8, 10, kGreen, kSmall);
  WriteCduText(unit, "802.0", 19, 10, kGreen, kSmall);
}

// The self-test after switch-on: the picture grows as the countdown runs and
// ends in a notice.
void CFMSSystem::DrawConfigPage(FMCUnitType& unit, bool) {
  const int elapsed = kCduSelftestSteps - unit.eventState.selftest_countdown;
  ClearCduScreen(unit);
  if (elapsed >= kCduSelftestSteps) {
    for (const NoticeLine& l : kSelftestNotice) WriteCduText(unit, l.text, l.column, l.row, kGreen, kLarge);
    return;
  }
  if (elapsed > 24) WriteCduText(unit, kModelTitle, 9, 0, kGreen, kLarge);
  if (elapsed > 88) {
    WriteCduText(unit, "KELD 3 R715", 1, 2, kGreen, kLarge);
    constexpr const char* kLabels[] = {"CPU", "RAM", "DATABASE", "CONFIG MODULE", "AUXILIARY", "WAAS/ARINC"};
    for (uint8_t i = 0; i < 6; ++i) WriteCduText(unit, kLabels[i], 3, static_cast<uint8_t>(4 + i), kGreen, kLarge);
  }
  // CPU and RAM pass early; the database is checked bank by bank, the rest
  // pass one after another at the end.
  if (elapsed > 112) WriteCduText(unit, "PASS", 19, 4, kGreen, kLarge);
  if (elapsed > 116) WriteCduText(unit, "PASS", 19, 5, kGreen, kLarge);
  const double e = elapsed;
  const bool bank1 = e >= 124.0 && e < 158.96;
  const bool bank2 = e >= 158.96 && e < 195.44;
  if (bank1 || bank2) {
    WriteCduText(unit, bank1 ? "BANK 1" : "BANK 2", 12, 6, kGreen, kLarge);
    char text[8];
    const int n = snprintf(text, sizeof text, "%d", BankProgress(e, bank1 ? 127.04 : 162.0));
    WriteCduText(unit, text, static_cast<uint8_t>(22 - n), 6, kGreen, kLarge);
    WriteCduText(unit, "%", 22, 6, kGreen, kLarge);
  }
  for (uint8_t i = 0; i < 4; ++i) {
    if (elapsed >= 204 + 4 * i) WriteCduText(unit, "PASS", 19, static_cast<uint8_t>(6 + i), kGreen, kLarge);
  }
}
