// What the EFIS, audio and avionics builders do when their descriptor table
// cannot be had: the block still exists, registered and with its defaults,
// but with an empty table that nothing can write through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/TCASSystemData.h"
#include "blocks/WXRSystemData.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// One row of the test: how to build, inspect and release a block, and what its builder is expected
// to log. Block types differ, so get hands the block on as void* and header turns it back; the
// functions of one row must therefore all belong to the same block type.
struct Builder {
  const char* block_key;
  const char* icp_key;
  uint16_t id_base;
  // The logged line, or null for the builders that do not test the allocation.
  const char* message;
  int32_t value;  // table bytes logged with the message, or kLogValueAbsent
  void* (*get)(CProp*);
  IcpTableHeader* (*header)(void*);
  void (*release)(CProp*);
};

// The cast is valid only for a pointer that the same row's get returned, which started out as a
// Block*. The result points into the block and is of no use once the block is released.
template <class Block>
IcpTableHeader* HeaderOf(void* block) {
  return &static_cast<Block*>(block)->header;
}

// EFIS, audio and WXR are expected to log, the other five to stay silent. The EFIS figure can be
// traced: 9200 bytes over the 400 descriptors its own test counts makes 23 bytes each, so a
// descriptor added there changes this number too.
const Builder kBuilders[] = {
    {"EFIS System data", "ICP EFIS System", 0x3000, "EfisSystem: could not dedicate memory to ICP", 9200,
     [](CProp* r) -> void* { return GetEFISSystemData(r); }, HeaderOf<EFISSystemData>, ReleaseEFISSystemData},
    {"Audio System data", "ICP Audio System", 0x4C00, "AudioSystem: could not dedicate memory to ICP", 2714,
     [](CProp* r) -> void* { return GetAudioSystemData(r); }, HeaderOf<AudioSystemData>, ReleaseAudioSystemData},
    {"WXR System data", "ICP WXR System", 0xF600, "CWXRSystemERROR: Not Enough Memory for ICP", kLogValueAbsent,
     [](CProp* r) -> void* { return GetWXRSystemData(r); }, HeaderOf<WXRSystemData>, ReleaseWXRSystemData},
    {"TCAS System data", "ICP TCAS System", 0xF400, nullptr, kLogValueAbsent,
     [](CProp* r) -> void* { return GetTCASSystemData(r); }, HeaderOf<TCASSystemData>, ReleaseTCASSystemData},
    {"AHRS System data", "ICP AHRS System", 0xA000, nullptr, kLogValueAbsent,
     [](CProp* r) -> void* { return GetAHRSSystemData(r); }, HeaderOf<AHRSSystemData>, ReleaseAHRSSystemData},
    {"AFCS System data", "ICP AFCS System", 0xB800, nullptr, kLogValueAbsent,
     [](CProp* r) -> void* { return GetAFCSSystemData(r); }, HeaderOf<AFCSSystemData>, ReleaseAFCSSystemData},
    {"Clocks System data", "ICP Clocks System", 0x8400, nullptr, kLogValueAbsent,
     [](CProp* r) -> void* { return GetClocksSystemData(r); }, HeaderOf<ClocksSystemData>, ReleaseClocksSystemData},
    {"HGS System data", "ICP HGS System", 0x6A00, nullptr, kLogValueAbsent,
     [](CProp* r) -> void* { return GetHGSSystemData(r); }, HeaderOf<HGSSystemData>, ReleaseHGSSystemData},
};

}  // namespace

TEST(AvionicsBlocks, AFailedTableIsLoggedAsEachBuilderDoesAndLeavesAUsableBlock) {
  for (const Builder& builder : kBuilders) {
    SCOPED_TRACE(builder.block_key);
    CProp reg;
    LogCapture log;
    void* block = nullptr;
    {
      // The shortage covers only the first call. It ends with this scope, so the later get runs
      // without it and must still return the block already registered.
      DescriptorHandleShortage hog;
      block = builder.get(&reg);
    }
    ASSERT_NE(block, nullptr);
    std::vector<std::string> expected;
    if (builder.message)
      expected.push_back(
          FormatBaseErrorLine(builder.message, builder.value, kLogValueAbsent, kLogValueAbsent));
    // For a row without a message the expected list is empty, so any logged line fails it.
    EXPECT_EQ(log.lines(), expected);

    const IcpTableHeader* header = builder.header(block);
    EXPECT_EQ(int32_t{header->count}, 0);
    EXPECT_EQ(uint16_t{header->idBase}, builder.id_base);
    EXPECT_EQ(header->Table(), nullptr);
    // The base id is the first one a full table would hold, so this lookup would succeed if a
    // table were there.
    EXPECT_EQ(header->Find(builder.id_base), nullptr);
    EXPECT_EQ(reg.getObject(builder.block_key), block);
    EXPECT_EQ(reg.getObject(builder.icp_key), header);
    EXPECT_EQ(builder.get(&reg), block);

    builder.release(&reg);
    // Zero means that release took out both entries, the block's and the header's.
    EXPECT_EQ(reg.count(), 0);
  }
}

TEST(AvionicsBlocks, DefaultsAreWrittenEvenWithoutATable) {
  CProp reg;
  // Held to the end of the test, so all three builders run under the shortage.
  DescriptorHandleShortage hog;
  EFISSystemData* efis = GetEFISSystemData(&reg);
  AHRSSystemData* ahrs = GetAHRSSystemData(&reg);
  ClocksSystemData* clocks = GetClocksSystemData(&reg);
  ASSERT_TRUE(efis && ahrs && clocks);
  EXPECT_EQ(uint32_t{efis->TimerThreadTimer}, 5u);
  EXPECT_EQ(efis->CDU2_.brightness, 255);
  EXPECT_EQ(int32_t{ahrs->AHRS[1].powerOnTestProgress}, 575);
  // A 1 in record 1 cannot come from zeroed memory, as a 0 in record 0 could.
  EXPECT_EQ(ahrs->AHRS[1].sideIndex, 1);
  EXPECT_EQ(clocks->clock[1].outputs_.d2_right, 255);
  ReleaseEFISSystemData(&reg);
  ReleaseAHRSSystemData(&reg);
  ReleaseClocksSystemData(&reg);
}
