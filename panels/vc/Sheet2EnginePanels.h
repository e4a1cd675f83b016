#pragma once
// The engine start and ignition, APU, fire-protection, recorder, locator,
// test and clock controls of the second cockpit sheet. Host thread.
#include "host/gauges/layer/MouseAreaTable.h"

enum class Sheet2EngineControl {
  kApuFireExtinguish, kApuFireTest, kAftBaggageExtinguish, kFwdBaggageExtinguish, kFwdBaggageFireTest,
  kDcBusReset, kRecorderTest, kEngineStarter, kApuPower, kApuStarter, kApuGenerator, kApuBleedAir,
  kFuelCutoff1, kFuelCutoff2, kLocator, kClock1ElapsedTime, kClock2ElapsedTime, kClock1Chronometer,
  kClock2Chronometer, kIgnition1, kIgnition2, kFireLoopTest, kCautionTest, kAntiskid, kCount
};
const MouseAreaEntry& VCSheet2EngineArea(Sheet2EngineControl c);
