#include "platform/win32/ProcessAffinity.h"

#include <gtest/gtest.h>

#include "platform/win32/ProcessorIdentity.h"

TEST(Win32ProcessAffinity, MachineMaskIncludesTheProcessorWeRunOn) {
  uint64_t process_mask = 0, system_mask = 0;
  ASSERT_TRUE(win32::GetProcessAffinityMask(win32::GetCurrentProcess(), &process_mask, &system_mask));
  EXPECT_NE(process_mask, 0u);
  EXPECT_EQ(process_mask & ~system_mask, 0u) << "the process mask lies within the system mask";
  const uint32_t cpu = win32::GetCurrentProcessorNumber();
  if (cpu < 64) {
    EXPECT_NE(process_mask & (uint64_t{1} << cpu), 0u);
  }
}

TEST(Win32ProcessAffinity, SimulatedMaskTakesRequestsOrRefusesThem) {
  win32::ClearRecordedProcessAffinityRequests();
  uint64_t mask = 0, system = 0;
  win32::SimulateProcessAffinity(1);
  EXPECT_TRUE(win32::SetProcessAffinityMask(win32::GetCurrentProcess(), 15));
  win32::GetProcessAffinityMask(win32::GetCurrentProcess(), &mask, &system);
  EXPECT_EQ(mask, 15u);

  win32::SimulateProcessAffinity(2, true);
  EXPECT_FALSE(win32::SetProcessAffinityMask(win32::GetCurrentProcess(), 15));
  win32::GetProcessAffinityMask(win32::GetCurrentProcess(), &mask, &system);
  EXPECT_EQ(mask, 2u);
  win32::EndProcessAffinitySimulation();
  EXPECT_EQ(win32::RecordedProcessAffinityRequests(), (std::vector<uint64_t>{15, 15}));
}

TEST(Win32ProcessorIdentity, ApicIdIsAByteAndCanBeFixedForTests) {
  EXPECT_LE(win32::CpuidInitialApicId(), 255u);
  win32::SimulateInitialApicId(2);
  EXPECT_EQ(win32::CpuidInitialApicId(), 2u);
  win32::SimulateInitialApicId(-1);
}
