#include "blocks/CduKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "blocks/FMCSystemData.h"
#include "framework/ModuleContext.h"

namespace {

// The FMC block with a unit's worth of bytes after it, where a write for a
// unit past the last would land.
struct GuardedFmcBlock {
  FMCSystemData block;
  uint8_t after[sizeof(FMCUnitType)];
};

TEST(CduKeysTest, AKeyReachesOnlyItsOwnUnitAndAnotherUnitOrNoBlockChangesNothing) {
  const ModuleBlockPointers saved = ModuleBlocks();
  ModuleBlocks() = {};
  PressCduKey(0, 20);  // no FMC block: nothing to write
  auto guarded = std::make_unique<GuardedFmcBlock>();
  std::memset(guarded->after, 0xA5, sizeof guarded->after);
  FMCSystemData* fmc = &guarded->block;
  ModuleBlocks().FMC_ = fmc;
  auto key = [&](int unit) { return fmc->FMC[unit].eventState.key_press_input; };
  PressCduKey(1, 244);
  EXPECT_EQ(key(1), 244);
  EXPECT_EQ(key(0), 0);
  PressCduKey(0, 20);
  EXPECT_EQ(key(0), 20);
  PressCduKey(0, 0);
  EXPECT_EQ(key(0), 0) << "0 takes the key back";
  // Units -1 and 2 change no byte of the block nor of what lies after it.
  const auto* bytes = reinterpret_cast<const uint8_t*>(guarded.get());
  const std::vector<uint8_t> before(bytes, bytes + sizeof(GuardedFmcBlock));
  for (const int unit : {-1, 2}) {
    PressCduKey(unit, 7);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bytes)) << "unit " << unit;
  }
  ModuleBlocks() = saved;
}

TEST(CduKeysTest, EveryKeyHasItsOwnNameAndCodeAndOnOffIsTheHeldOne) {
  std::set<std::string> names;
  std::set<int> codes;
  for (const CduKey& k : CduKeyNames) {
    names.insert(k.name);
    codes.insert(k.code);
    EXPECT_NE(k.code, 0) << k.name << ": 0 is no key";
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kCduKeyCount));
  EXPECT_EQ(codes.size(), static_cast<size_t>(kCduKeyCount));
  int on_off = 0;
  for (const CduKey& k : CduKeyNames)
    if (std::string(k.name) == "ONOFF") on_off = k.code;
  EXPECT_EQ(on_off, kCduKeyOnOff);
}

}  // namespace
