/*
 * Exercises the two callbacks that write the state of engines, propellers and ground contacts into
 * a 263-byte record and read it back. A BridgeBed supplies the bridge, the shared data, the log
 * and the registration handed to both callbacks; FillState sets known values, and the tests then
 * compare bytes at fixed offsets or members after a load. Each engine with its propeller takes 130
 * bytes, the second starting at 130, and the three contact flags sit at 260 to 262. The tests
 * write these offsets out as numbers, so a change to the layout shows here.
 */
#include "fdm/FdeSavedState.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "fdm/FG2StageTurboprop.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "tests/fdm/BridgeBed.h"

namespace {

using flightdynamics::FG2StageTurboprop;
using Buffer = std::array<uint8_t, 300>;

// Needs a bed whose aircraft is loaded with this engine type: a failed cast yields a null pointer,
// which is dereferenced at once. The test with an empty aircraft directory therefore does not use
// these accessors.
FG2StageTurboprop& Engine(BridgeBed& bed, int e) {
  return *dynamic_cast<FG2StageTurboprop*>(bed.fde->FlightModel()->GetPropulsion()->GetEngine(e));
}
flightdynamics::FGPropeller& Propeller(BridgeBed& bed, int e) { return *dynamic_cast<flightdynamics::FGPropeller*>(Engine(bed, e).GetThruster()); }
flightdynamics::FGLGear& Contact(BridgeBed& bed, int i) {
  return *bed.fde->FlightModel()->GetGroundReactions()->GetGearUnit(i);
}

// Distinct values in every saved member of both engines, propellers and contacts.
void FillState(BridgeBed& bed) {
  // Adding the engine index makes the two engines differ, for example NH 64.2 and 65.2, and most
  // flags are set on one engine and clear on the other. A record that mixes up engines or
  // neighbouring members then shows in the comparisons.
  for (int e = 0; e < 2; ++e) {
    FG2StageTurboprop& engine = Engine(bed, e);
    engine.ITT = 612.5 + e;
    engine.Ignition = 2 + e;
    engine.NHfast = 63.5 + e;
    engine.NH = 64.2 + e;
    engine.NLfast = 71.25 + e;
    engine.NL = 70.75 + e;
    engine.OilPressure_psi = 55.5 + e;
    engine.OilTemp_degK = 350.125 + e;
    engine.Combustion = true;
    engine.Cutoff = e == 1;
    engine.EngineRPM = 1020.5 + e;
    engine.Seized = e == 0;
    engine.Stalled = e == 1;
    engine.SetStarter(e == 0);
    engine.TAT = 12.5 + e;
    engine.SetThrottle(0.4 + e * 0.125);
    engine.ThrottlePos = 0.45 + e * 0.125;
    Propeller(bed, e).SetFeather(e == 1);
    Propeller(bed, e).SetRPM(1019.75 + e);
    Propeller(bed, e).SetExcessTorque(120.5 + e);
    Propeller(bed, e).SetActualPitch(21.25 + e);
    Propeller(bed, e).SetPitch(22.5 + e);
  }
  Contact(bed, 0).SetWOW(true);
  Contact(bed, 1).SetWOW(false);
  Contact(bed, 2).SetWOW(true);
}

// Offsets such as 81 are not multiples of 8, so the bytes are copied out; reading through a cast
// pointer would be a misaligned access.
double DoubleAt(const uint8_t* record, size_t offset) {
  double v;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}
void PutDouble(uint8_t* record, size_t offset, double v) { std::memcpy(record + offset, &v, sizeof v); }

}  // namespace

TEST(FdeSavedState, ASizeQueryGivesTheRecordSizeAndTheSaveStillCopiesThePosition) {
  BridgeBed bed;
  // Cleared first, so that the check for 0 after both size queries means something.
  bed.d->commendReposition = 0;
  bed.d->position.latitude_rad = 0.5;
  bed.d->position.heading_rad = 1.25;

  EXPECT_EQ(FdeSaveState(nullptr, 0, &bed.reg), 263);
  EXPECT_EQ(FdeLoadState(nullptr, 0, &bed.reg), 263);
  EXPECT_EQ(std::memcmp(&bed.d->position_loopback, &bed.d->position, sizeof bed.d->position), 0);
  EXPECT_EQ(bed.d->commendReposition, 0) << "a size query asks for no reposition";
  EXPECT_TRUE(bed.log.lines().empty());
}

TEST(FdeSavedState, ABufferBelowTheRecordSizeIsRefusedWithItsMessage) {
  BridgeBed bed;
  FillState(bed);
  struct Row {
    uint32_t capacity;
    uint16_t expected;
  };
  // One byte short, an exact fit and far more than needed. The return value for a large buffer is
  // still the record size, not the capacity.
  const Row rows[] = {{262, 0}, {263, 263}, {65535, 263}};
  for (const Row& row : rows) {
    bed.log.Clear();
    Buffer buffer;
    // The buffer is longer than the record, and the fill pattern shows both a refused save that
    // wrote something and an accepted one that ran past byte 262.
    buffer.fill(0xAB);
    bed.d->commendReposition = 0;
    EXPECT_EQ(FdeSaveState(buffer.data(), row.capacity, &bed.reg), row.expected) << row.capacity;
    EXPECT_EQ(bed.log.Contains("fdeSystem: not enough space to save state"), row.expected == 0) << row.capacity;
    if (row.expected == 0) {
      EXPECT_EQ(buffer[0], 0xAB) << "nothing written";
      EXPECT_EQ(bed.d->commendReposition, 0) << "a refused save asks for no reposition";
    }
    EXPECT_EQ(buffer[263], 0xAB) << "nothing beyond the record";

    const double nh = Engine(bed, 0).NH;
    // An accepted load of zeros would change NH from its filled value, so finding it unchanged
    // proves that the refused load read nothing.
    Buffer zeros{};
    EXPECT_EQ(FdeLoadState(zeros.data(), row.capacity, &bed.reg), row.expected) << row.capacity;
    EXPECT_EQ(bed.log.Contains("fdeSystem: not enough space to load  state"), row.expected == 0) << row.capacity;
    if (row.expected == 0) {
      EXPECT_EQ(Engine(bed, 0).NH, nh) << "nothing read";
    }
    // The accepted rows have just loaded zeros into the members, so the values are put back before
    // the next row.
    FillState(bed);
  }
}

// Unlike a size query, a save into a buffer raises commendReposition as well as copying the
// position.
TEST(FdeSavedState, SavingAsksForARepositionAtTheSavedPosition) {
  BridgeBed bed;
  bed.d->commendReposition = 0;
  bed.d->position.latitude_rad = 0.75;
  bed.d->position.altitude_m = 1200.0;
  Buffer buffer{};
  ASSERT_EQ(FdeSaveState(buffer.data(), 263, &bed.reg), 263);
  EXPECT_EQ(bed.d->commendReposition, 1);
  EXPECT_EQ(std::memcmp(&bed.d->position_loopback, &bed.d->position, sizeof bed.d->position), 0);
  // The load leaves the reposition state alone: the host brings the position.
  bed.d->commendReposition = 0;
  ASSERT_EQ(FdeLoadState(buffer.data(), 263, &bed.reg), 263);
  EXPECT_EQ(bed.d->commendReposition, 0);
}

// The situation service runs on its own thread: both callbacks wait while a
// pass of the bridge holds its step lock, and go on once it is released.
TEST(FdeSavedState, BothCallbacksWaitForThePassHoldingTheStepLock) {
  BridgeBed bed;
  Buffer buffer{};
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "load");
    std::atomic<bool> done{false};
    // Taken before the thread starts, so the callback cannot get in ahead of the pass.
    std::unique_lock<std::mutex> pass(bed.fde->StepLock());
    std::thread service([&] {
      if (save) {
        EXPECT_EQ(FdeSaveState(buffer.data(), 263, &bed.reg), 263);
      } else {
        EXPECT_EQ(FdeLoadState(buffer.data(), 263, &bed.reg), 263);
      }
      done = true;
    });
    // Gives the callback time to go wrong. A thread that starts late also leaves done at false, so
    // a slow machine cannot make this check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done) << "the callback went on while the pass held the lock";
    // Must come before the join: the callback needs this lock to finish, and joining while holding
    // it would wait forever.
    pass.unlock();
    service.join();
    EXPECT_TRUE(done);
  }
}

TEST(FdeSavedState, ARecordSavedFromOneBridgeLoadsIntoAnotherByteForByte) {
  BridgeBed from;
  FillState(from);
  Buffer saved{};
  ASSERT_EQ(FdeSaveState(saved.data(), 263, &from.reg), 263);

  // The record's places, as the situation's state file holds them.
  EXPECT_EQ(DoubleAt(saved.data(), 0), 612.5);
  // Ignition is a 32-bit integer 8 bytes into the engine's part. For the second engine that is
  // byte 138, and the value is 2 + 1.
  int32_t ignition;
  std::memcpy(&ignition, saved.data() + 130 + 8, sizeof ignition);
  EXPECT_EQ(ignition, 3);
  EXPECT_EQ(DoubleAt(saved.data(), 20), 64.2);
  EXPECT_EQ(saved[61], 0);
  EXPECT_EQ(saved[130 + 61], 1);
  EXPECT_EQ(saved[72], 1);
  // The second engine's throttle, at byte 211: 0.4 + 0.125.
  EXPECT_EQ(DoubleAt(saved.data(), 130 + 81), 0.525);
  EXPECT_EQ(saved[130 + 105], 1);
  // The propeller speed fills bytes 122 to 129, the last of the first engine's part.
  EXPECT_EQ(DoubleAt(saved.data(), 122), 1019.75);
  EXPECT_EQ(saved[260], 1);
  EXPECT_EQ(saved[261], 0);
  EXPECT_EQ(saved[262], 1);

  // This bed is not filled, so the values found after the load have to come from the record.
  BridgeBed to;
  ASSERT_EQ(FdeLoadState(saved.data(), 263, &to.reg), 263);
  EXPECT_TRUE(to.log.lines().empty());
  EXPECT_EQ(Engine(to, 1).NL, 71.75);
  EXPECT_TRUE(Engine(to, 1).Cutoff);
  EXPECT_TRUE(Engine(to, 0).GetStarter());
  EXPECT_EQ(Engine(to, 1).GetThrottle(), 0.525);
  EXPECT_TRUE(Propeller(to, 1).GetFeather());
  EXPECT_EQ(Propeller(to, 0).GetRPM(), 1019.75);
  EXPECT_EQ(Propeller(to, 1).GetExcessTorque(), 121.5);
  EXPECT_EQ(Propeller(to, 1).GetActualPitch(), 22.25);
  EXPECT_EQ(Propeller(to, 0).GetPitch(), 22.5);
  EXPECT_TRUE(Contact(to, 2).GetWOW());

  // Saving from the second bed covers the members not checked one by one above, such as the oil
  // pressure: one that the load skipped would be written with this bed's own value and differ.
  Buffer again{};
  ASSERT_EQ(FdeSaveState(again.data(), 263, &to.reg), 263);
  EXPECT_EQ(std::memcmp(again.data(), saved.data(), 263), 0);
}

TEST(FdeSavedState, AnUntrustedRecordTakesFlagsAsSetAndKeepsValuesForNonFiniteOnes) {
  BridgeBed bed;
  FillState(bed);
  Buffer record{};
  ASSERT_EQ(FdeSaveState(record.data(), 263, &bed.reg), 263);
  // A flag counts as set for a nonzero byte, whichever bit is on. 2 and 0x80 both have their
  // lowest bit clear, so a test of that bit alone would read them as false.
  record[60] = 2;                   // engine 0 Combustion
  record[130 + 61] = 255;           // engine 1 Cutoff
  record[130 + 105] = 7;            // propeller 1 feathered
  record[261] = 0x80;               // left main contact
  PutDouble(record.data(), 20, std::numeric_limits<double>::quiet_NaN());       // engine 0 NH
  PutDouble(record.data(), 130 + 122, std::numeric_limits<double>::infinity());  // propeller 1 rpm
  // A good value beside the bad ones must still be taken: one bad number does not reject the
  // record.
  PutDouble(record.data(), 0, 700.0);                                            // engine 0 ITT, taken

  // Moved away from the saved 64.2, so the check below can tell a member left alone from one
  // restored to its old value.
  Engine(bed, 0).NH = 50.0;
  bed.log.Clear();
  ASSERT_EQ(FdeLoadState(record.data(), 263, &bed.reg), 263);

  EXPECT_EQ(Engine(bed, 0).NH, 50.0) << "not a number: the member keeps its value";
  EXPECT_EQ(Propeller(bed, 1).GetRPM(), 1020.75);
  EXPECT_EQ(Engine(bed, 0).ITT, 700.0);
  EXPECT_TRUE(Engine(bed, 0).Combustion);
  EXPECT_TRUE(Engine(bed, 1).Cutoff);
  EXPECT_TRUE(Propeller(bed, 1).GetFeather());
  EXPECT_TRUE(Contact(bed, 1).GetWOW());
  ASSERT_EQ(bed.log.lines().size(), 1u) << "one line per load";
  // The line counts two values that are not finite, none held to a range, and four flag bytes that
  // were neither 0 nor 1.
  EXPECT_NE(bed.log.lines()[0].find("2, 0, 4"), std::string::npos) << bed.log.lines()[0];

  // Saved again, every flag byte is 0 or 1.
  Buffer again{};
  ASSERT_EQ(FdeSaveState(again.data(), 263, &bed.reg), 263);
  EXPECT_EQ(again[60], 1);
  EXPECT_EQ(again[130 + 61], 1);
  EXPECT_EQ(again[130 + 105], 1);
  EXPECT_EQ(again[261], 1);
}

TEST(FdeSavedState, WithoutALoadedAircraftTheRecordIsZerosAndALoadChangesNothing) {
  const std::filesystem::path empty = std::filesystem::current_path() / "saved_state_empty";
  std::filesystem::create_directories(empty);
  BridgeBed bed(empty);
  ASSERT_EQ(bed.d->modelLoaded, 0);
  Buffer record;
  // The nonzero fill shows that the save really writes the zeros rather than leaving the buffer as
  // it was.
  record.fill(0xAB);
  ASSERT_EQ(FdeSaveState(record.data(), 263, &bed.reg), 263);
  for (int i = 0; i < 263; ++i) EXPECT_EQ(record[i], 0) << i;
  // The load still reports the full record size, though there is no aircraft to take the values.
  record.fill(0x01);
  EXPECT_EQ(FdeLoadState(record.data(), 263, &bed.reg), 263);
}

// Values a damaged record or another machine can hold: each is held to what
// the quantity can be, and a step of the model afterwards stays finite.
TEST(FdeSavedState, FiniteValuesBeyondTheirPhysicalRangeAreHeldToIt) {
  struct Row {
    const char* note;
    size_t offset;  // in the record
    double saved;
    // Reads the affected member back from the bed after the load, since each row looks at a
    // different one.
    std::function<double(BridgeBed&)> loaded;
    double expected;
  };
  // These values are huge but finite, so a check for NaN and infinity alone would let them
  // through. Each row expects the nearest end of its range: 1e306 for NH becomes 150, and the same
  // number as propeller speed becomes 1.5 x 1020 = 1530.
  const Row rows[] = {
      {"spool speed far beyond its maximum", 20, 1e306, [](BridgeBed& b) { return Engine(b, 0).NH; }, 150.0},
      {"fast spool speed below zero", 130 + 28, -1e306, [](BridgeBed& b) { return Engine(b, 1).NLfast; }, 0.0},
      {"propeller speed below zero", 122, -1e306, [](BridgeBed& b) { return Propeller(b, 0).GetRPM(); }, 0.0},
      {"propeller speed far beyond its maximum", 130 + 122, 1e306,
       [](BridgeBed& b) { return Propeller(b, 1).GetRPM(); }, 1.5 * 1020},
      {"inter-turbine temperature", 0, 5.7e303, [](BridgeBed& b) { return Engine(b, 0).ITT; }, 1500.0},
      {"oil temperature below absolute zero", 52, -1e300, [](BridgeBed& b) { return Engine(b, 0).OilTemp_degK; },
       0.0},
      {"blade angle", 114, 1e300, [](BridgeBed& b) { return Propeller(b, 0).GetPitch(); }, 90.0},
      {"throttle", 81, -1e300, [](BridgeBed& b) { return Engine(b, 0).GetThrottle(); }, -1.0},
  };
  for (const Row& row : rows) {
    // A fresh bed for each row, because the model step at the end of the loop changes the state.
    BridgeBed bed;
    FillState(bed);
    Buffer record{};
    ASSERT_EQ(FdeSaveState(record.data(), 263, &bed.reg), 263);
    PutDouble(record.data(), row.offset, row.saved);
    bed.log.Clear();
    ASSERT_EQ(FdeLoadState(record.data(), 263, &bed.reg), 263);
    EXPECT_NEAR(row.loaded(bed), row.expected, 1e-9) << row.note;
    ASSERT_EQ(bed.log.lines().size(), 1u) << row.note;
    EXPECT_NE(bed.log.lines()[0].find("(held)"), std::string::npos) << bed.log.lines()[0];
    // Exactly one value held, none refused and no odd flag: this also shows that the values from
    // FillState lie within their own ranges.
    EXPECT_NE(bed.log.lines()[0].find("0, 1, 0"), std::string::npos) << bed.log.lines()[0];
    bed.fde->FlightModel()->Run();
    EXPECT_TRUE(std::isfinite(Engine(bed, 0).NH) && std::isfinite(Propeller(bed, 1).GetRPM())) << row.note;
  }
}
