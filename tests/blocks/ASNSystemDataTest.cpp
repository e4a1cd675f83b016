#include "blocks/ASNSystemData.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "blocks/JoystickSystemData.h"
#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

const std::vector<ExpectedIcp> kASNDescriptors = {
    {0xFFFE, "ASN_->data_avail", "unsigned char", 1, 64, 0x8400, 0, 1},
};

// A look-up by id as the variable index does it: descriptor records in
// registry order, first match wins.
const IcpDescriptor* FindVariableById(const CProp& reg, uint16_t id) {
  for (int32_t i = 0; i < reg.count(); ++i) {
    if (std::string_view(reg.nameAt(i)).substr(0, 4) != "ICP ") continue;
    if (const IcpDescriptor* found = static_cast<IcpTableHeader*>(reg.objectAt(i))->Find(id)) return found;
  }
  return nullptr;
}

}  // namespace

TEST(ASNSystemData, IsCreatedOnceWithItsDescriptorsAndDefaults) {
  CProp reg;
  ASNSystemData* d = GetASNSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetASNSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("ASN System data"), d);
  EXPECT_EQ(reg.getObject("ICP ASN System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kASNDescriptors);

  // Apart from the descriptor header, every byte starts at zero.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  ReleaseASNSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}

TEST(ASNSystemData, SharedIdFindsTheWeatherEngineVariableNotTheJoysticks) {
  CProp reg;
  ASNSystemData* asn = GetASNSystemData(&reg);
  ASSERT_NE(asn, nullptr);
  ASSERT_NE(GetJoystickSystemData(&reg), nullptr);  // the other owner of id base 0xFFFE

  const IcpDescriptor* found = FindVariableById(reg, 0xFFFE);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name, "ASN_->data_avail");
  EXPECT_EQ(found->address, &asn->data_avail);
  EXPECT_EQ(FindVariableById(reg, 0xFFFF), nullptr);

  ReleaseJoystickSystemData(&reg);
  ReleaseASNSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
