/*
 * Checks the joystick data block and how its single variable can be looked up. The first test
 * covers creation, reuse, content and release. The second registers the ASN block ahead of the
 * joystick block, gathers the descriptor headers of both into an index, and shows that the id they
 * share leads to the ASN variable while the joystick one is reached by name.
 */
#include "blocks/JoystickSystemData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "blocks/ASNSystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

const std::vector<ExpectedIcp> kJoystickDescriptors = {
    {0xFFFE, "Joystick_->JoystickInitialised", "unsigned char", 1, 64, 0x0080, 0, 1},
};

// The descriptor records as the exchange collects them: every "ICP " name of
// the registry, in registry order.
std::unique_ptr<InterfaceSystemData> CollectRecords(const CProp& reg) {
  // make_unique value-initializes the index, and the loop relies on recordCount starting at 0. The
  // index stores plain pointers to headers inside the blocks, so it is usable only until those
  // blocks are released.
  auto index = std::make_unique<InterfaceSystemData>();
  for (int32_t i = 0; i < reg.count(); ++i)
    if (std::string_view(reg.nameAt(i)).starts_with("ICP "))
      index->records[index->recordCount++] = static_cast<IcpTableHeader*>(reg.objectAt(i));
  return index;
}

}  // namespace

TEST(JoystickSystemData, IsCreatedOnceZeroFilledWithItsOneDescriptor) {
  CProp reg;
  JoystickSystemData* d = GetJoystickSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetJoystickSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Joystick System data"), d);
  EXPECT_EQ(reg.getObject("ICP Joystick System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kJoystickDescriptors);

  // The enabled byte comes from the connector's own settings read, so the
  // builder leaves it 0.
  ExpectZeroExcept(d, sizeof *d, {{offsetof(JoystickSystemData, header), sizeof(IcpTableHeader)}});

  ReleaseJoystickSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}

TEST(JoystickSystemData, SharedIdFindsTheWeatherEngineVariableAndTheJoysticksOnlyByName) {
  CProp reg;
  ASNSystemData* asn = GetASNSystemData(&reg);  // registered first, as at start-up
  JoystickSystemData* joystick = GetJoystickSystemData(&reg);
  ASSERT_TRUE(asn && joystick);
  const auto index = CollectRecords(reg);
  // Each block also has a data name, which lacks the "ICP " prefix and is passed over.
  ASSERT_EQ(index->recordCount, 2);

  // Both headers hold 0xFFFE; the expected match is in the header collected first, so the order of
  // the two Get calls above matters.
  const IcpDescriptor* by_id = FindVariableById(index.get(), 0xFFFE);
  ASSERT_NE(by_id, nullptr);
  EXPECT_STREQ(by_id->name, "ASN_->data_avail");
  EXPECT_EQ(by_id->address, &asn->data_avail);

  // Starts at a value other than the expected id, so that the check below proves the lookup wrote
  // it.
  uint16_t id = 0;
  const IcpDescriptor* by_name = FindVariableByName(index.get(), "Joystick_->JoystickInitialised", &id);
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(by_name->address, &joystick->JoystickInitialised);
  EXPECT_EQ(id, 0xFFFE);

  ReleaseJoystickSystemData(&reg);
  ReleaseASNSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
