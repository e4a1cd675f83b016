/*
 * Builds the block of module-wide state, which holds the clocks, the settings and the
 * performance-counter rate. Default dates and a usable counter rate are written before the block
 * is registered, so a lookup finds them in place. GetSettings only reads and does not create the
 * block.
 */
#include "blocks/StatesSystemData.h"

#include "framework/CProp.h"
#include "platform/win32/PerformanceCounter.h"

namespace {

// Writes the calendar fields only; SIM_time_sec and time_sec keep the zeros of the new block.
// Month 1 is January here.
void SetDefaultDate(StatesTimeType& t) {
  t.year = 2011;
  t.month = 1;
  t.day_of_the_month = 4;
  t.hours = t.minutes = t.seconds = 0;
}

}  // namespace

StatesSystemData* GetStatesSystemData(CProp* registry) {
  if (auto* existing = registry->get<StatesSystemData>(kStatesBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<StatesSystemData>(kStatesBlockKey);
  if (!d) return nullptr;

  IcpTableBuilder b;
  // 0x8480 contains 0x0400, the bit that keeps an entry out of situation files; the 0x0081 of the
  // GMT year below does not.
  ICP_ADD(b, d->time_GMT.SIM_time_sec, 64, 0x8480, "StatesData_->time_GMT.SIM_time_sec", "double");
  ICP_ADD(b, d->time_GMT.time_sec, 64, 0x8480, "StatesData_->time_GMT.time_sec", "__int64");
  ICP_ADD(b, d->time_GMT.year, 64, 0x0081, "StatesData_->time_GMT.year", "unsigned short");
  ICP_ADD(b, d->time_GMT.month, 64, 0x0082, "StatesData_->time_GMT.month", "unsigned char");
  ICP_ADD(b, d->time_GMT.day_of_the_month, 64, 0x0083, "StatesData_->time_GMT.day_of_the_month", "unsigned char");
  ICP_ADD(b, d->time_GMT.hours, 64, 0x0080, "StatesData_->time_GMT.hours", "unsigned char");
  ICP_ADD(b, d->time_GMT.seconds, 64, 0x0081, "StatesData_->time_GMT.seconds", "unsigned char");
  ICP_ADD(b, d->time_LOCAL.time_sec, 64, 0x8480, "StatesData_->time_LOCAL.time_sec", "__int64");
  ICP_ADD(b, d->time_LOCAL.year, 64, 0x8481, "StatesData_->time_LOCAL.year", "unsigned short");
  ICP_ADD(b, d->time_LOCAL.month, 64, 0x0082, "StatesData_->time_LOCAL.month", "unsigned char");
  ICP_ADD(b, d->time_LOCAL.day_of_the_month, 64, 0x0083, "StatesData_->time_LOCAL.day_of_the_month",
          "unsigned char");
  ICP_ADD(b, d->time_LOCAL.hours, 64, 0x0080, "StatesData_->time_LOCAL.hours", "unsigned char");
  ICP_ADD(b, d->time_LOCAL.seconds, 64, 0x0081, "StatesData_->time_LOCAL.seconds", "unsigned char");
  ICP_ADD(b, d->localTimeDifferenceFromGMT_s, 64, 0x0081, "StatesData_->localTimeDifferenceFromGMT_s", "int");
  ICP_ADD(b, d->WearOffFactor, 64, 0x8483, "StatesData_->WearOffFactor", "float");
  b.Install(d->header, 0x0500);

  SetDefaultDate(d->time_GMT);
  SetDefaultDate(d->time_LOCAL);
  int64_t frequency = 0;
  win32::QueryPerformanceFrequency(&frequency);
  // Keeps the rate usable as a divisor: a reported 10000000 is stored as it is, a 0 becomes 1.
  d->counterFrequency = frequency != 0 ? frequency : 1;

  RegisterBlock(registry, kStatesBlockKey, d, kStatesIcpKey, &d->header);
  return d;
}

void ReleaseStatesSystemData(CProp* registry) {
  auto* d = registry->get<StatesSystemData>(kStatesBlockKey);
  if (!d) return;
  // Must come before ReleaseBlock, which frees the memory the table lies in.
  d->settings.Clear();
  ReleaseBlock(registry, kStatesBlockKey, d, kStatesIcpKey, &d->header);
}

// Accepts a null registry, unlike the two functions above. The result points into the block, so it
// is valid only until ReleaseStatesSystemData.
const SettingsTable* GetSettings(CProp* registry) {
  auto* d = registry ? registry->get<StatesSystemData>(kStatesBlockKey) : nullptr;
  return d ? &d->settings : nullptr;
}
