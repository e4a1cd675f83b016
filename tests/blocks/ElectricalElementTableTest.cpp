/*
 * Checks the 91 electrical element records of a fresh block in two ways. TranscribeTemplate
 * expands a condensed table into one expected record per element, which the first test compares
 * with the block field by field. The second test walks the named members of the outputs record and
 * requires each to be the very record found at its index. Both depend on one order: 49 single
 * elements first, then 14 for each of phases A, B and C.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blocks/ElectricalSystemData.h"
#include "framework/CProp.h"

namespace {

// One element's starting values as the network table lists them.
struct ExpectedElement {
  std::string name;
  // In the rows below batteries have kind 1, generators and the APU 2, buses 3, external power 5
  // and the TRUs 7. The S and K entries and F2 have 4, the CR entries 6.
  uint32_t kind;
  int32_t state;
  double source_voltage, source_weight, link_gain;
  uint8_t computes_load, computes_temperature;
  double load_divisor, heat_factor;
};

// The table's merged rows: the names pair up in order with consecutive indices.
struct MergedRow {
  // The order of the names matters, because each name takes the next free index when the row is
  // expanded.
  std::vector<std::string> names;
  ExpectedElement values;  // name unused
};

// Returns the expected records in index order, so position i in the result stands for element i of
// the block. Moving a row shifts the index of the rows after it.
std::vector<ExpectedElement> TranscribeTemplate() {
  // These rows expand to 49 records, indices 0 to 48. Records that share their values are merged
  // only where they are neighbours: F2 has the same values as K_EssentXfeed but needs its own row,
  // because the ten CR records lie between them.
  const MergedRow dc[] = {
      {{"Stby Batt"}, {"", 1, 0, 25.5, 2, 10, 1, 1, 25, 0.5}},
      {{"Aux  Batt"}, {"", 1, 0, 25.5, 2, 10, 1, 1, 15, 0.5}},
      {{"Main Batt"}, {"", 1, 0, 25.5, 2, 10, 1, 1, 25, 0.5}},
      {{"DC Gen1"}, {"", 2, 0, 28.5, 20, 1000, 1, 1, -72, 0.05}},
      {{"DC Gen2"}, {"", 2, 0, 28.5, 20, 1000, 1, 1, -67, 0.05}},
      {{"APU"}, {"", 2, 0, 28.5, 20, 1000, 1, 1, -75, 0.5}},
      {{"DC EXT PWR"}, {"", 5, 0, 28, 5, 1000, 1, 0, -400, 0}},
      {{"LEFT BAT BUS", "RIGHT BAT BUS", "SBY BAT BUS", "AUX BAT BUS", "MAIN BAT BUS"},
       {"", 3, 0, 0, 0.001, 5000, 1, 0, 1000, 0}},
      {{"LEFT ESS BUS", "RIGHT ESS BUS"}, {"", 3, 0, 0, 0.025, 5000, 1, 0, 1000, 0}},
      {{"LEFT MAIN BUS", "RIGHT MAIN BUS"}, {"", 3, 0, 0, 0.05, 5000, 1, 0, 1000, 0}},
      {{"LEFT SEC BUS", "RIGHT SEC BUS"}, {"", 3, 0, 0, 0.005, 5000, 1, 0, 1000, 0}},
      {{"LEFT TRU", "RIGHT TRU"}, {"", 7, 0, 0, 20, 5000, 1, 1, -85, 0.25}},
      {{"S3", "S4", "K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8", "K9", "K21", "K22", "K23", "K24", "K25", "K26"},
       {"", 4, 0, 0, 0, 5000, 0, 0, 0, 0}},
      {{"K_EssentXfeed"}, {"", 4, 1, 0, 0, 5000, 0, 0, 0, 0}},
      {{"CR2", "CR3", "CR4", "CR5", "CR6", "CR8", "CR19", "CR20", "CR21", "CR_RE_RBB"},
       {"", 6, 0, 0, 0, 5000, 0, 0, 0, 0}},
      {{"F2"}, {"", 4, 1, 0, 0, 5000, 0, 0, 0, 0}},
  };
  std::vector<ExpectedElement> table;
  for (const MergedRow& row : dc) {
    for (const std::string& name : row.names) {
      // The shared values are copied first and the name is then set on the copy, so the empty name
      // in the merged row never reaches the result.
      table.push_back(row.values);
      table.back().name = name;
    }
  }
  // Each phase group as phase A, its names ending in the phase letter; the
  // four buses differ per phase.
  struct Phase {
    char letter;
    // Buses compute their load in phases A and B but not in C, and the divisor is 100 in A but
    // 1000 in B and C. The other values are the same in all three phases.
    uint8_t bus_computes_load;
    double bus_load_divisor;
  };
  // Each pass adds 14 records, which gives 49 + 3 x 14 = 91. Phase A starts at index 49, B at 63
  // and C at 77.
  for (const Phase& p : {Phase{'A', 1, 100}, Phase{'B', 1, 1000}, Phase{'C', 0, 1000}}) {
    const std::string l(1, p.letter);
    // The K names have a tab before the phase letter where the others have a space. The names are
    // compared byte for byte, so the two must not be swapped.
    const MergedRow group[] = {
        {{"AC Gen1 " + l}, {"", 2, 0, 135, 80, 1000, 1, 1, -800, 0.01}},
        {{"AC Gen2 " + l}, {"", 2, 0, 135, 80, 1000, 1, 1, -800, 0.01}},
        {{"AC EXT PWR " + l}, {"", 5, 0, 135, 80, 1000, 1, 1, -800, 0.5}},
        {{"LEFT AC BUS " + l, "RIGHT AC BUS " + l, "LEFT GAL BUS " + l, "RIGHT GAL BUS " + l},
         {"", 3, 0, 0, 0.001, 5000, p.bus_computes_load, 0, p.bus_load_divisor, 0}},
        {{"K1A\t" + l, "K2A\t" + l, "K3A\t" + l, "K4A\t" + l, "K5A\t" + l, "K6A\t" + l, "K7A\t" + l},
         {"", 4, 0, 0, 0, 5000, 0, 0, 0, 0}},
    };
    for (const MergedRow& row : group) {
      for (const std::string& name : row.names) {
        table.push_back(row.values);
        table.back().name = name;
      }
    }
  }
  return table;
}

// The members of the outputs record in table order.
using DcMember = ElectricalElement electricTypeOutputs::*;
using PhaseMember = ElectricalElement electricTypeACPhase::*;
// Pointers to members let one loop check each member's address against its index. The position in
// this list is the index being claimed: stbyBattery is 0, S3 is 20 and F2 is 48.
const DcMember kDcMembers[] = {
    &electricTypeOutputs::stbyBattery,       &electricTypeOutputs::auxBattery,
    &electricTypeOutputs::mainBattery,       &electricTypeOutputs::dcGen1,
    &electricTypeOutputs::dcGen2,            &electricTypeOutputs::APU,
    &electricTypeOutputs::DCextPower,        &electricTypeOutputs::LeftBatteryBus,
    &electricTypeOutputs::RightBatteryBus,   &electricTypeOutputs::SbyBatteryBus,
    &electricTypeOutputs::AuxBatteryBus,     &electricTypeOutputs::MainBatteryBus,
    &electricTypeOutputs::LeftEssentialBus,  &electricTypeOutputs::RightEssentialBus,
    &electricTypeOutputs::LeftMainBus,       &electricTypeOutputs::RightMainBus,
    &electricTypeOutputs::LeftSecondaryBus,  &electricTypeOutputs::RightSecondaryBus,
    &electricTypeOutputs::LeftTRU,           &electricTypeOutputs::RightTRU,
    &electricTypeOutputs::S3,                &electricTypeOutputs::S4,
    &electricTypeOutputs::K1,                &electricTypeOutputs::K2,
    &electricTypeOutputs::K3,                &electricTypeOutputs::K4,
    &electricTypeOutputs::K5,                &electricTypeOutputs::K6,
    &electricTypeOutputs::K7,                &electricTypeOutputs::K8,
    &electricTypeOutputs::K9,                &electricTypeOutputs::K21,
    &electricTypeOutputs::K22,               &electricTypeOutputs::K23,
    &electricTypeOutputs::K24,               &electricTypeOutputs::K25,
    &electricTypeOutputs::K26,               &electricTypeOutputs::K_EssentXfeed,
    &electricTypeOutputs::CR2,               &electricTypeOutputs::CR3,
    &electricTypeOutputs::CR4,               &electricTypeOutputs::CR5,
    &electricTypeOutputs::CR6,               &electricTypeOutputs::CR8,
    &electricTypeOutputs::CR19,              &electricTypeOutputs::CR20,
    &electricTypeOutputs::CR21,              &electricTypeOutputs::CR_RE_RBB,
    &electricTypeOutputs::F2,
};
// These 14 members are relative to a phase record, so the same list is applied to acA, acB and acC
// in turn.
const PhaseMember kPhaseMembers[] = {
    &electricTypeACPhase::acGen1,        &electricTypeACPhase::acGen2,    &electricTypeACPhase::ACExtPower,
    &electricTypeACPhase::LeftACBus,     &electricTypeACPhase::RightACBus, &electricTypeACPhase::LeftGalleyBus,
    &electricTypeACPhase::RightGalleyBus, &electricTypeACPhase::K1a,       &electricTypeACPhase::K2a,
    &electricTypeACPhase::K3a,           &electricTypeACPhase::K4a,       &electricTypeACPhase::K5a,
    &electricTypeACPhase::K6a,           &electricTypeACPhase::K7a,
};

}  // namespace

TEST(ElectricalElementTable, FreshBlockHoldsTheNinetyOneTemplateRecords) {
  CProp reg;
  ElectricalSystemData* d = GetElectricalSystemData(&reg);
  ASSERT_NE(d, nullptr);
  const std::vector<ExpectedElement> expected = TranscribeTemplate();
  // This stops the test if the transcription itself has lost or gained a row, as the comparisons
  // after it would then be made against the wrong indices.
  ASSERT_EQ(expected.size(), 91u);
  for (size_t i = 0; i < expected.size(); ++i) {
    const ExpectedElement& x = expected[i];
    const ElectricalElement& e = ElectricalElementAt(d->out, static_cast<int>(i));
    SCOPED_TRACE(::testing::Message() << "element " << i << " \"" << x.name << "\"");
    // Each element i sits at 96 x i in the outputs record.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&e) - reinterpret_cast<const unsigned char*>(d),
              static_cast<ptrdiff_t>(109 + 96 * i));
    // All 16 name bytes: the text, then NUL to the end.
    char name[ElectricalElement::kNameChars] = {};
    // The terminator is not copied, because the array is already zero-filled. A transcribed name
    // must therefore fit in the 16 bytes; \"RIGHT GAL BUS A\" takes 15.
    std::memcpy(name, x.name.data(), x.name.size());
    // Comparing the whole array also finds stray bytes behind the terminator, which a string
    // comparison would miss. The message passes an explicit length, so printing does not depend on
    // a terminator being there.
    EXPECT_EQ(std::memcmp(e.Name, name, sizeof name), 0) << "name \"" << std::string(e.Name, 16) << "\"";
    // Packed fields are copied into plain values before gtest takes references.
    const ExpectedElement v{x.name,         e.Kind,          e.State,       e.SourceVoltage,
                            e.SourceWeight, e.LinkGain,      e.ComputeLoad, e.ComputeTemperature,
                            e.LoadDivisor,  e.HeatFactor};
    EXPECT_EQ(v.kind, x.kind);
    EXPECT_EQ(v.state, x.state);
    EXPECT_EQ(v.source_voltage, x.source_voltage);
    EXPECT_EQ(v.source_weight, x.source_weight);
    EXPECT_EQ(v.link_gain, x.link_gain);
    EXPECT_EQ(v.computes_load, x.computes_load);
    EXPECT_EQ(v.computes_temperature, x.computes_temperature);
    EXPECT_EQ(v.load_divisor, x.load_divisor);
    EXPECT_EQ(v.heat_factor, x.heat_factor);
    // Temperature, voltage and load are results rather than settings and are not in the expected
    // table, so they are checked against zero here.
    const double solved[] = {e.Temperature, e.Voltage, e.Load};
    for (double value : solved) EXPECT_EQ(value, 0.0);
    const int32_t node_index = e.NodeIndex;
    const uint16_t ext_failure = e.extFailure;
    EXPECT_EQ(node_index, 0);
    EXPECT_EQ(ext_failure, 0);
  }
  // Record 90 is phase C's last contactor; the tail after it starts all zero.
  EXPECT_EQ(std::memcmp(ElectricalElementAt(d->out, 90).Name, "K7A\tC\0", 6), 0);
  // The 91 records take 91 x 96 = 8736 bytes. With the 17 bytes of the tail that makes 8753, the
  // full size of the outputs record.
  const auto* tail = reinterpret_cast<const unsigned char*>(&d->out) + 91 * 96;
  EXPECT_EQ(tail, d->out.dcgen_starter_operating);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(tail[i], 0) << "tail byte " << i;
  ReleaseElectricalSystemData(&reg);
}

// Compares addresses, not contents, so two members swapped in the declaration are noticed even if
// their records hold equal values.
TEST(ElectricalElementTable, MembersNameTheRecordsInTableOrder) {
  CProp reg;
  ElectricalSystemData* d = GetElectricalSystemData(&reg);
  ASSERT_NE(d, nullptr);
  int index = 0;
  for (DcMember m : kDcMembers) {
    EXPECT_EQ(&(d->out.*m), &ElectricalElementAt(d->out, index)) << "element " << index;
    ++index;
  }
  // The index carries on from the single elements: the first one checked here is acA.acGen1 at 49.
  for (electricTypeACPhase* phase : {&d->out.acA, &d->out.acB, &d->out.acC}) {
    for (PhaseMember m : kPhaseMembers) {
      EXPECT_EQ(&(phase->*m), &ElectricalElementAt(d->out, index)) << "element " << index;
      ++index;
    }
  }
  // Shows that the two member lists together cover the whole table, which the loops alone could
  // not prove if a list ended early.
  EXPECT_EQ(index, electricTypeOutputs::kElementCount);
  // Three samples tie members to the template's texts. acB.K3a, for example, is record 63 + 9 =
  // 72.
  EXPECT_STREQ(d->out.K23.Name, "K23");
  EXPECT_STREQ(d->out.acB.K3a.Name, "K3A\tB");
  EXPECT_STREQ(d->out.acA.RightGalleyBus.Name, "RIGHT GAL BUS A");
  ReleaseElectricalSystemData(&reg);
}
