#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/NavSystemData.h"
#include "framework/CProp.h"
#include "framework/IcpTable.h"
#include "host/connector/FSXConnector.h"
#include "host/gauges/PanelServiceCalls.h"
#include "platform/gauge/PanelServices.h"
#include "tests/support/BlockCleanup.h"

namespace {

constexpr double kDone = 9991999.0;
constexpr double kNotFound = 9992999.0;

// The host's named variables: ids from 1 in registration order.
std::map<std::string, int32_t> g_ids;
std::map<int32_t, double> g_values;
int32_t Register(const char* name) { return g_ids.emplace(name, static_cast<int32_t>(g_ids.size()) + 1).first->second; }
double GetValue(int32_t id) { return g_values[id]; }
void SetValue(int32_t id, double value) { g_values[id] = value; }
double& Var(const char* name) { return g_values[g_ids.at(name)]; }

class FSXVarByCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ids.clear();
    g_values.clear();
    table.slots[gauge::kRegisterNamedVariable] = reinterpret_cast<void*>(&Register);
    table.slots[gauge::kGetNamedVariableValue] = reinterpret_cast<void*>(&GetValue);
    table.slots[gauge::kSetNamedVariableValue] = reinterpret_cast<void*>(&SetValue);
    SetPanelServiceTableOverride(&table);
    connector = std::make_unique<FSXConnector>(&reg);
    connector->RegisterModelVars();
    // The records as the exchange collected them: Nav before Interface.
    exchange = GetInterfaceSystemData(&reg);
    const IcpTableHeader* records[] = {&GetAirdataSystemData(&reg)->header, &GetEFISSystemData(&reg)->header,
                                       &GetNavSystemData(&reg)->header, &exchange->header,
                                       &GetFDESystemData(&reg)->header};
    exchange->recordCount = 0;
    for (const IcpTableHeader* r : records) exchange->records[exchange->recordCount++] = const_cast<IcpTableHeader*>(r);
  }
  void TearDown() override {
    connector.reset();
    SetPanelServiceTableOverride(nullptr);
    ReleaseAllBlocks(reg);
  }
  // One read through the bridge: the code, then a frame's service.
  double Read(int32_t code) {
    Var("KVZ_VAR_READ_CODE") = code;
    connector->ServeVarByCode();
    return Var("KVZ_VAR_READ_CODE") == kDone ? Var("KVZ_VAR_READ_VALUE") : Var("KVZ_VAR_READ_CODE");
  }
  double Write(int32_t code, double value) {
    Var("KVZ_VAR_WRITE_CODE") = code;
    Var("KVZ_VAR_WRITE_VALUE") = value;
    connector->ServeVarByCode();
    return Var("KVZ_VAR_WRITE_CODE");
  }

  gauge::PanelServiceTable table{};
  CProp reg;
  std::unique_ptr<FSXConnector> connector;
  InterfaceSystemData* exchange = nullptr;
};

TEST_F(FSXVarByCodeTest, NameCodesSumCharacterTimesPosition) {
  EXPECT_EQ(FSXConnector::VarNameCode("airData_->ADC[0].outputs.altitude"), 54648);
  EXPECT_EQ(FSXConnector::VarNameCode("EFISdata_->bugs.HDG_L_bug"), 29037);
  EXPECT_EQ(FSXConnector::VarNameCode("Nav_->atcTransponders[0].mode"), 42187);
  EXPECT_EQ(FSXConnector::VarNameCode("Interface_->situationControl"), 42187);
  EXPECT_EQ(FSXConnector::VarNameCode("A\xE9"), 65 - 23 * 2);  // characters count as signed bytes
}

TEST_F(FSXVarByCodeTest, ACycleOfReadsIsAnsweredAndAnUnknownCodeStaysUnanswered) {
  GetAirdataSystemData(&reg)->ADC[0].outputs.altitude = 12345.5;
  GetEFISSystemData(&reg)->bugs.HDG_L_bug = -270;
  GetFDESystemData(&reg)->position.latitude_rad = 0.7;
  EXPECT_DOUBLE_EQ(Read(54648), 12345.5);
  EXPECT_DOUBLE_EQ(Read(29037), -270.0);
  EXPECT_DOUBLE_EQ(Read(FSXConnector::VarNameCode("fdeData_->position")), 0.0);  // a record reads 0, done
  EXPECT_EQ(Read(22213), kNotFound);
  connector->ServeVarByCode();  // searched again, still not found
  EXPECT_EQ(Var("KVZ_VAR_READ_CODE"), kNotFound);
  // Nothing pending: the value stays as it was.
  Var("KVZ_VAR_READ_CODE") = 0;
  Var("KVZ_VAR_READ_VALUE") = 1.0;
  connector->ServeVarByCode();
  EXPECT_EQ(Var("KVZ_VAR_READ_VALUE"), 1.0);
}

TEST_F(FSXVarByCodeTest, WritesRoundAndCutToTheVariablesWidth) {
  NavSystemData* nav = GetNavSystemData(&reg);
  struct Row {
    double value;
    int stored;
  };
  for (const Row row : {Row{12.5, 13}, Row{-0.5, 0}, Row{300.0, 44}, Row{-1.0, 255}}) {
    EXPECT_EQ(Write(42187, row.value), kDone);
    EXPECT_EQ(+nav->atcTransponders[0].mode, row.stored) << row.value;
  }
  EXPECT_EQ(Write(29037, 359.6), kDone);
  EXPECT_EQ(+GetEFISSystemData(&reg)->bugs.HDG_L_bug, 360);
  EXPECT_EQ(Write(54648, 1234.25), kDone);
  EXPECT_DOUBLE_EQ(+GetAirdataSystemData(&reg)->ADC[0].outputs.altitude, 1234.25);
  EXPECT_EQ(Write(22213, 1.0), kNotFound);
  // A record-typed variable is answered but not stored into.
  FDESystemData* fde = GetFDESystemData(&reg);
  fde->position.latitude_rad = 0.7;
  EXPECT_EQ(Write(FSXConnector::VarNameCode("fdeData_->position"), 5.0), kDone);
  EXPECT_DOUBLE_EQ(+fde->position.latitude_rad, 0.7);
}

TEST_F(FSXVarByCodeTest, ASharedCodeKeepsItsFirstVariableEvenWhenTheOrderChanges) {
  exchange->situationControl = 9;
  GetNavSystemData(&reg)->atcTransponders[0].mode = 2;
  EXPECT_DOUBLE_EQ(Read(42187), 2.0);
  // Interface first now (the packed records are swapped through copies).
  IcpTableHeader* const second = exchange->records[2];
  exchange->records[2] = exchange->records[3];
  exchange->records[3] = second;
  EXPECT_DOUBLE_EQ(Read(42187), 2.0);                     // from the cache
}

TEST_F(FSXVarByCodeTest, TheCacheKeeps256CodesAndServesLaterOnesBySearch) {
  // The first 257 distinct codes in search order.
  std::set<int32_t> seen;
  std::vector<int32_t> codes;
  for (int32_t r = 0; r < exchange->recordCount; ++r) {
    const IcpDescriptor* t = exchange->records[r]->Table();
    for (int32_t k = 0; k < exchange->records[r]->count && codes.size() < 257; ++k) {
      if (!t[k].name) continue;
      const int32_t c = FSXConnector::VarNameCode(t[k].name);
      if (seen.insert(c).second) codes.push_back(c);
    }
  }
  ASSERT_EQ(codes.size(), 257u);
  for (int32_t c : codes) EXPECT_NE(Read(c), kNotFound) << c;
  const VarCodeCache& cache = connector->VarCodes();
  ASSERT_EQ(cache.count, 256);
  for (uint16_t i = 0; i < cache.count; ++i) EXPECT_EQ(cache.pairs[i].code, codes[i]);
  // The 257th is found by search on every request.
  EXPECT_NE(Read(codes[256]), kNotFound);
  EXPECT_EQ(cache.count, 256);
}

}  // namespace
