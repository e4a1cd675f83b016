#include "blocks/ScriptingSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// Built in this order, so empty_ comes first although it lies last in the block.
const std::vector<ExpectedIcp> kScriptingDescriptors = {
    {0x9C00, "Scripting_->empty_", "unsigned char", 1, 64, 0x0580, 0, 776},
    {0x9C01, "Scripting_->strOutput", "struct ScriptingDataStringOutputRequestType", 256, 1, 0x0C80, 8, 411},
    {0x9C02, "Scripting_->sc_scriptLeaderHash", "unsigned long", 4, 64, 0x0C00, 0, 667},
    {0x9C03, "Scripting_->scExchangeVar", "struct scExchangeVarData", 104, 8, 0x0C81, 1, 671},
};

ptrdiff_t OffsetIn(const void* block, const void* field) {
  return static_cast<const unsigned char*>(field) - static_cast<const unsigned char*>(block);
}

}  // namespace

TEST(ScriptingSystemData, IsCreatedOnceWithItsDescriptorsAndNothingElseWritten) {
  CProp reg;
  ScriptingSystemData* d = GetScriptingSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetScriptingSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Scripting System data"), d);
  EXPECT_EQ(reg.getObject("ICP Scripting System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kScriptingDescriptors);

  // The text is change-tested through its own first eight bytes, the queue
  // through the counter byte that follows it.
  const IcpDescriptor* table = d->header.Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(OffsetIn(d, table[1].altAddress), 411);
  EXPECT_EQ(OffsetIn(d, table[3].altAddress), 775);
  // None of the four reaches a situation file.
  for (int i = 0; i < 4; ++i) EXPECT_NE(table[i].flags & ICP_NO_SITUATION, 0) << "entry " << i;

  // The request and list fields (listRequestKey included) are set by the
  // scripting system itself, not by the builder.
  ExpectZeroExcept(d, sizeof *d, {{offsetof(ScriptingSystemData, header), sizeof(IcpTableHeader)}});

  ReleaseScriptingSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
