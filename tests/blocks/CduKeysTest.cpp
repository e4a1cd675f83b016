#include "blocks/CduKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "blocks/FMCSystemData.h"
#include "framework/ModuleContext.h"

namespace {

TEST(CduKeysTest, AKeyReachesOnlyItsOwnUnitAndAnotherUnitOrNoBlockChangesNothing) {
  const ModuleBlockPointers saved = ModuleBlocks();
  ModuleBlocks() = {};
  PressCduKey(0, 20);  // no FMC block: nothing to write
  auto fmc = std::make_unique<FMCSystemData>();
  ModuleBlocks().FMC_ = fmc.get();
  auto key = [&](int unit) { return fmc->FMC[unit].eventState.key_press_input; };
  PressCduKey(1, 244);
  EXPECT_EQ(key(1), 244);
  EXPECT_EQ(key(0), 0);
  PressCduKey(0, 20);
  EXPECT_EQ(key(0), 20);
  PressCduKey(0, 0);
  EXPECT_EQ(key(0), 0) << "0 takes the key back";
  for (const int unit : {-1, 2}) PressCduKey(unit, 7);
  EXPECT_EQ(key(0), 0);
  EXPECT_EQ(key(1), 244);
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
