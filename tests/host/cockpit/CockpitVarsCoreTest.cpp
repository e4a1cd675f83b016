#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/host/cockpit/CockpitVarsTestBed.h"

namespace {

TEST(CockpitConversionsTest, TruncationRoundingAndBytes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    double value;
    int32_t trunc, round;
    uint8_t byte;
  } rows[] = {
      {2.99, 2, 3, 2},       {-1.0, -1, -1, 255},   {-0.7, 0, -1, 0},
      {2.5, 2, 3, 2},        {-2.5, -2, -2, 254},   {300.2, 300, 300, 44},
      {3e9, INT32_MIN, INT32_MIN, 0}, {nan, INT32_MIN, INT32_MIN, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(TruncToInt(r.value), r.trunc);
    EXPECT_EQ(RoundHalfUp(r.value), r.round);
    EXPECT_EQ(HostToByte(r.value), r.byte);
  }
}

using CockpitVarsCoreTest = CockpitVarsTest;

TEST_F(CockpitVarsCoreTest, ClickRequestFillsTheSoundSlotAndNeedsTheSoundBlock) {
  RequestClickSound(6, click_at::L);
  ExpectClick(6, click_at::L);
  RequestClickSound(2, click_at::N);  // one slot: the later request wins
  ExpectClick(2, click_at::N);

  ClearRequests();
  ModuleBlocks().Sound_ = nullptr;
  RequestClickSound(6, click_at::L);
  EXPECT_EQ(Click(), 0);
}

TEST_F(CockpitVarsCoreTest, UnregisteredGroupsTouchNeitherHostNorBlocks) {
  efis->minimumsMode_L = 1;
  Pass();
  EXPECT_EQ(host_.gets + host_.sets, 0);

  RegisterAll();
  const size_t names = host_.ids.size();
  EXPECT_EQ(names, 17u + 105u + 81u + 1u);  // the HUD brightness is in two groups
  EXPECT_EQ(host_.registrations, 23 + 105 + 81 + 2);
  RegisterAll();  // already registered: nothing more
  EXPECT_EQ(host_.registrations, 23 + 105 + 81 + 2);

  ReleaseCockpitVars();
  SetHost("MAIN_INDX1_DH_MDA_SW", 0.0);
  Pass();
  EXPECT_EQ(host_.gets + host_.sets, 0);
  EXPECT_EQ(+efis->minimumsMode_L, 1);
}

TEST_F(CockpitVarsCoreTest, SlotsSurviveAReRegistrationSoOnlyChangesAreSentAgain) {
  Settle();
  for (int i = 0; i < 20; ++i) Pass();  // let the gear-lock animation run out
  efis->minimumsMode_L = 1;
  ReleaseCockpitVars();
  RegisterAll();
  const int sets_before = host_.sets;
  SyncMainPanelVars();
  EXPECT_DOUBLE_EQ(HostValue("MAIN_INDX1_DH_MDA_SW"), 1.0);
  // The changed switch and the gear lock's idle pass set nothing else.
  EXPECT_EQ(host_.sets - sets_before, 1);
}

TEST_F(CockpitVarsCoreTest, BlockChangeWinsOverAHostChangeOfTheSamePass) {
  Settle();
  efis->minimumsMode_L = 1;
  SetHost("MAIN_INDX1_DH_MDA_SW", 0.0);
  SetHost("MAIN_INDX1_DH_MDA_SW", 5.0);
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("MAIN_INDX1_DH_MDA_SW"), 1.0);
  EXPECT_EQ(+efis->minimumsMode_L, 1);
  EXPECT_EQ(Click(), 0);
  // The echo of the block side: written back once, with the row's click.
  Pass();
  EXPECT_EQ(+efis->minimumsMode_L, 1);
  ExpectClick(4, click_at::A);
  ClearRequests();
  Pass();
  EXPECT_EQ(Click(), 0);
}

TEST_F(CockpitVarsCoreTest, UnchangedValuesCostOneGetPerWatchedVariableAndNoSets) {
  Settle();
  // The zeroed microphone selectors lie below their range 1..7: they are
  // limited to 1 and shown once more before the pedestal is quiet.
  Pass();
  Pass();
  const int gets = host_.gets, sets = host_.sets;
  SyncPedestalVars();
  // 27 two-way steps read the host; 37 knob and volume variables are set every pass.
  EXPECT_EQ(host_.gets - gets, 27);
  EXPECT_EQ(host_.sets - sets, 37);
}

}  // namespace
