/*
 * Tests the layout and lifetime of the FMC data block, which holds two equal units followed by the
 * descriptor header and a few shared fields. The catalogue fixes the offsets of the described
 * variables, a second list fixes members without descriptors, and the remaining fixture tests
 * cover creation, zero filling and release. The last test needs no registry: it fills a flight
 * plan record, copies it into a byte buffer and reads the fields back at fixed positions, since
 * the record is also the format of a route file.
 */
#include "blocks/FMCSystemData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/CProp.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// Unit 1 starts right after unit 0.
constexpr int32_t kUnit1 = 62529;

// The catalogue of "ICP FMC System", in id order, with the block offsets it
// gives for every variable.
std::vector<ExpectedIcp> FmcCatalogue() {
  // The records of a unit lie back to back: the number at 0, sensorData from 1, interfce from 209,
  // coursors from 955, eventState from 1414, nav from 1562, vnav from 25886, fuel from 26319,
  // mainFlightPlan from 26415 and landingPageData from 62504, which ends at 62529. Offsets for
  // unit 1 are those of unit 0 plus 62529, so interfce is at 209 + 62529 = 62738. A record that
  // changes size moves everything behind it, and unit 1 as a whole.
  return {
      {0x3800, "FMC_->FMC[0].sensorData", "struct FMCSensorDataType", 208, 4, 0x0, 0, 1},
      {0x3801, "FMC_->FMC[0].eventState", "struct FMCEventStateType", 148, 4, 0x1, 0, 1414},
      {0x3802, "FMC_->FMC[0].interfce", "struct FMCInterfaceType", 746, 4, 0x2, 4, 209},
      {0x3803, "FMC_->FMC[0].coursors", "struct FMCCoursorsType", 459, 4, 0x3, 0, 955},
      {0x3804, "FMC_->FMC[0].eventState.FMS_screen_blink_trigger", "unsigned char", 1, 1, 0x0, 0, 1561},
      {0x3805, "FMC_->FMC[1].sensorData", "struct FMCSensorDataType", 208, 4, 0x0, 0, 62530},
      {0x3806, "FMC_->FMC[1].eventState", "struct FMCEventStateType", 148, 4, 0x1, 0, 63943},
      {0x3807, "FMC_->FMC[1].interfce", "struct FMCInterfaceType", 746, 4, 0x2, 4, 62738},
      {0x3808, "FMC_->FMC[1].coursors", "struct FMCCoursorsType", 459, 4, 0x3, 0, 63484},
      {0x3809, "FMC_->FMC[1].eventState.FMS_screen_blink_trigger", "unsigned char", 1, 1, 0x0, 0, 64090},
      {0x380a, "FMC_->FMC[0].sensorData.IRS_.manualHDG_input", "unsigned short", 2, 64, 0x0, 0, 5},
      {0x380b, "FMC_->FMC[1].sensorData.IRS_.manualHDG_input", "unsigned short", 2, 64, 0x1, 0, 62534},
      {0x380c, "FMC_->FMC[0].interfce.vector_in_redraw", "unsigned char", 1, 1, 0x80, 0, 951},
      {0x380d, "FMC_->FMC[1].interfce.vector_in_redraw", "unsigned char", 1, 1, 0x80, 0, 63480},
      {0x380e, "FMC_->FMC[0].nav.FMCToChunk", "int", 4, 4, 0x0, 0, 25164},
      {0x380f, "FMC_->FMC[1].nav.FMCToChunk", "int", 4, 4, 0x0, 0, 87693},
      {0x3810, "FMC_->FMC[0].interfce.toARCDU_request_remote_tune", "short", 2, 16, 0x0, 0, 953},
      {0x3811, "FMC_->FMC[1].interfce.toARCDU_request_remote_tune", "short", 2, 16, 0x1, 0, 63482},
      {0x3812, "FMC_->FMC[0].num", "unsigned char", 1, 64, 0x100, 0, 0},
      {0x3813, "FMC_->FMC[0].nav", "struct FMCNavType", 24324, 64, 0x100, 0, 1562},
      {0x3814, "FMC_->FMC[0].vnav", "struct tFMS_vnav_type", 433, 64, 0x100, 0, 25886},
      {0x3815, "FMC_->FMC[0].mainFlightPlan", "struct tFMS_flight_plan", 36089, 64, 0x100, 0, 26415},
      {0x3816, "FMC_->FMC[0].fuel", "struct FMC_fuel_type", 96, 64, 0x100, 0, 26319},
      {0x3817, "FMC_->FMC[0].landingPageData", "struct FMC_landingpage_type", 25, 64, 0x100, 0, 62504},
      {0x3818, "FMC_->FMC[1].num", "unsigned char", 1, 64, 0x102, 0, 62529},
      {0x3819, "FMC_->FMC[1].nav", "struct FMCNavType", 24324, 64, 0x102, 0, 64091},
      {0x381a, "FMC_->FMC[1].vnav", "struct tFMS_vnav_type", 433, 64, 0x102, 0, 88415},
      {0x381b, "FMC_->FMC[1].mainFlightPlan", "struct tFMS_flight_plan", 36089, 64, 0x102, 0, 88944},
      {0x381c, "FMC_->FMC[1].fuel", "struct FMC_fuel_type", 96, 64, 0x102, 0, 88848},
      {0x381d, "FMC_->FMC[1].landingPageData", "struct FMC_landingpage_type", 25, 64, 0x102, 0, 125033},
      {0x381e, "FMC_->start_activator", "unsigned char", 1, 64, 0x100, 0, 125068},
      {0x381f, "FMC_->FMC[0].sensorData.IRS_.ControlKnob", "unsigned char", 1, 32, 0x9, 0, 4},
      {0x3820, "FMC_->FMC[1].sensorData.IRS_.ControlKnob", "unsigned char", 1, 32, 0xB, 0, 62533},
      {0x3821, "FMC_->FMC[0].eventState.key_press_input", "unsigned char", 1, 2, 0x580, 0, 1427},
      {0x3822, "FMC_->FMC[1].eventState.key_press_input", "unsigned char", 1, 2, 0x580, 0, 63956},
      {0x3823, "FMC_->FMC[0].eventState.POWER_avail", "unsigned char", 1, 64, 0x782, 0, 1414},
      {0x3824, "FMC_->FMC[1].eventState.POWER_avail", "unsigned char", 1, 64, 0x782, 0, 63943},
      {0x3825, "FMC_->FMC[0].fuel.alternate_fuel_lbs", "int", 4, 64, 0x780, 0, 26346},
      {0x3826, "FMC_->FMC[0].fuel.hold_fuel_lbs", "int", 4, 64, 0x780, 0, 26350},
      {0x3827, "FMC_->FMC[0].fuel.extra_fuel_lbs", "int", 4, 64, 0x780, 0, 26354},
      {0x3828, "FMC_->FMC[0].fuel.fuel_onboard_lbs", "double", 8, 64, 0x780, 0, 26362},
      {0x3829, "FMC_->FMC[0].fuel.fuel_onboard_confirmed", "unsigned char", 1, 64, 0x780, 0, 26370},
      {0x382a, "FMC_->FMC[1].fuel.alternate_fuel_lbs", "int", 4, 64, 0x780, 0, 88875},
      {0x382b, "FMC_->FMC[1].fuel.hold_fuel_lbs", "int", 4, 64, 0x780, 0, 88879},
      {0x382c, "FMC_->FMC[1].fuel.extra_fuel_lbs", "int", 4, 64, 0x780, 0, 88883},
      {0x382d, "FMC_->FMC[1].fuel.fuel_onboard_lbs", "double", 8, 64, 0x780, 0, 88891},
      {0x382e, "FMC_->FMC[1].fuel.fuel_onboard_confirmed", "unsigned char", 1, 64, 0x780, 0, 88899},
  };
}

// Both pointers must lie in the same block. The subtraction is done on byte pointers, so the
// result is in bytes, and offsets up to 125105 fit easily into 32 bits.
int32_t OffsetIn(const void* base, const void* member) {
  return static_cast<int32_t>(static_cast<const unsigned char*>(member) - static_cast<const unsigned char*>(base));
}

// TearDown also frees the second block made by the release test, and it runs when an ASSERT has
// ended a test early.
class FMCSystemDataTest : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseFMCSystemData(&reg); }
  CProp reg;
};

}  // namespace

TEST_F(FMCSystemDataTest, IsCreatedOnceZeroFilledUnderItsTwoKeys) {
  FMCSystemData* d = GetFMCSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Saved before the second call, so that a table built again would show up as a changed value.
  const uint32_t table = d->header.table;

  EXPECT_EQ(GetFMCSystemData(&reg), d);
  const uint32_t table_after = d->header.table;  // packed member: compared by value
  EXPECT_EQ(table_after, table) << "a second call must build nothing";
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("FMC System data"), d);
  EXPECT_EQ(reg.getObject("ICP FMC System"), &d->header);

  // The FMS gives the units their start values; until then every byte but the
  // descriptor header is zero, both unit numbers included.
  const auto* bytes = reinterpret_cast<const unsigned char*>(d);
  // The header is located at run time, and the scan below then skips its ten bytes, 125058 to
  // 125067.
  const int32_t header_at = OffsetIn(d, &d->header);
  size_t nonzero = 0;
  // Counts the nonzero bytes and checks the total once, instead of running 125096 separate checks
  // that could flood the output.
  for (size_t i = 0; i < sizeof *d; ++i) {
    if (static_cast<int32_t>(i) >= header_at && static_cast<int32_t>(i) < header_at + 10) continue;
    nonzero += bytes[i] != 0;
  }
  EXPECT_EQ(nonzero, 0u);
  EXPECT_EQ(d->FMC[1].num, 0);
}

TEST_F(FMCSystemDataTest, DescriptorTableMatchesTheCatalogue) {
  FMCSystemData* d = GetFMCSystemData(&reg);
  ASSERT_NE(d, nullptr);
  ExpectIcpTable(d->header, d, sizeof *d, FmcCatalogue());

  // The screens are tested through their four handshake bytes, unit bytes 946-949.
  const IcpDescriptor* table = d->header.Table();
  // The entries are indexed directly below, so the test has to stop here if there is no table.
  ASSERT_NE(table, nullptr);
  // Ids start at 0x3800 and follow the table order, so index 2 is 0x3802 and index 7 is 0x3807,
  // the interfce records of the two units. Their rows are the ones with a 4 in the seventh column.
  EXPECT_EQ(OffsetIn(d, table[2].altAddress), 946);
  EXPECT_EQ(OffsetIn(d, table[7].altAddress), kUnit1 + 946);

  // The whole event state and its power byte share an address in both units.
  EXPECT_EQ(d->header.Find(0x3801)->address, d->header.Find(0x3823)->address);
  EXPECT_EQ(d->header.Find(0x3806)->address, d->header.Find(0x3824)->address);
  // 0x382e is the last id. The next two checks try the ids just outside the table at either end,
  // which must give null.
  EXPECT_STREQ(d->header.Find(0x382e)->name, "FMC_->FMC[1].fuel.fuel_onboard_confirmed");
  EXPECT_EQ(d->header.Find(0x382f), nullptr);
  EXPECT_EQ(d->header.Find(0x37ff), nullptr);
}

TEST_F(FMCSystemDataTest, MembersWithoutDescriptorsLieWhereTheLayoutPutsThem) {
  FMCSystemData* d = GetFMCSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Unit 1 is used because its offsets depend on the size of a whole unit as well as on the place
  // of the member inside it.
  const FMCUnitType& u = d->FMC[1];
  // Expected values are mostly written as a sum of unit start, record start and place in the
  // record, so a mismatch can be traced to one level. The active field is at 62529 + 955 + 420 =
  // 63904. The block size follows from two units of 62529 bytes, the ten-byte header at 125058,
  // start_activator at 125068 and the shared fields up to 125105.
  const struct {
    const char* what;
    int32_t offset;
    int32_t expected;
  } rows[] = {
      {"block size", static_cast<int32_t>(sizeof *d), 125106},
      {"descriptor header, before start_activator", OffsetIn(d, &d->header), 125058},
      {"callsign filters", OffsetIn(d, d->tcas_callsign_filter), 125069},
      {"pause option, the last byte", OffsetIn(d, &d->pause_option), 125105},
      {"unit 1 screen handshake", OffsetIn(d, &u.interfce.redraw), kUnit1 + 946},
      {"unit 1 annunciator bits", OffsetIn(d, &u.interfce.annunciators), kUnit1 + 209 + 743},
      {"unit 1 GPS record", OffsetIn(d, &u.sensorData.GPS_), kUnit1 + 1 + 78},
      {"unit 1 active field", OffsetIn(d, &u.coursors.active_field), kUnit1 + 955 + 420},
      {"unit 1 self-test countdown", OffsetIn(d, &u.eventState.selftest_countdown), kUnit1 + 1430},
      {"unit 1 return stack", OffsetIn(d, u.eventState.return_pages), kUnit1 + 1433},
      {"unit 1 chunk count", OffsetIn(d, &u.nav.FMCPathChunksCount), kUnit1 + 25162},
      {"unit 1 TO entry", OffsetIn(d, &u.nav.active_to), kUnit1 + 25477},
      {"unit 1 vnav leg restart, last nav byte", OffsetIn(d, &u.nav.vnav_leg_restart), kUnit1 + 25885},
      {"unit 1 time to descent", OffsetIn(d, &u.vnav.time_to_tod), kUnit1 + 25886 + 390},
      {"unit 1 plan changed flag", OffsetIn(d, &u.mainFlightPlan.changed), kUnit1 + 26415 + 35842},
      {"unit 1 approach record", OffsetIn(d, &u.mainFlightPlan.approach), kUnit1 + 26415 + 36007},
      {"unit 1 landing time, last unit bytes", OffsetIn(d, &u.landingPageData.landing_time), kUnit1 + 62504 + 17},
  };
  // EXPECT lets the loop go on after a mismatch. Several failing rows in a row usually point to
  // one size change in front of them.
  for (const auto& row : rows) EXPECT_EQ(row.offset, row.expected) << row.what;
}

TEST_F(FMCSystemDataTest, ReleaseRemovesBothKeysAndAFreshBlockStartsAtZero) {
  FMCSystemData* d = GetFMCSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // A nonzero mark, so that a block reused without clearing would be noticed after the second
  // creation.
  d->start_activator = 201;
  ReleaseFMCSystemData(&reg);
  // The embedded header is part of the freed block, so its key has to go together with the block's
  // key.
  EXPECT_EQ(reg.count(), 0);
  EXPECT_EQ(reg.getObject("FMC System data"), nullptr);
  EXPECT_EQ(reg.getObject("ICP FMC System"), nullptr);

  FMCSystemData* again = GetFMCSystemData(&reg);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->start_activator, 0);
  const int32_t count = again->header.count;
  // The ids 0x3800 to 0x382e make 47 entries, and the new block has to get its complete table
  // again.
  EXPECT_EQ(count, 47);
}

namespace {

// Reads a T at any byte position, aligned or not, by collecting its bytes in file order and
// copying them into the value.
template <class T>
T ReadLittleEndian(const std::vector<unsigned char>& file, size_t at) {
  T value{};
  unsigned char raw[sizeof(T)];
  // The at() call checks the range, so an offset past the end throws instead of reading outside
  // the buffer.
  for (size_t i = 0; i < sizeof(T); ++i) raw[i] = file.at(at + i);
  std::memcpy(&value, raw, sizeof(T));
  return value;
}

}  // namespace

// A pilot route file is the plan record byte for byte, so the fields must land
// at the file offsets other installations write and read.
TEST(FMSFlightPlan, RecordIsTheRouteFileLayout) {
  // The record takes 36089 bytes, so it is kept on the heap and not on the stack.
  auto plan = std::make_unique<tFMS_flight_plan>();
  std::memset(plan.get(), 0, sizeof *plan);
  plan->count = 3;
  // A negative number with many digits puts a distinct value in each of the four bytes, so a
  // shifted or shortened field would not match.
  plan->entries[1].id = -123456789;
  // The length of 3 includes the terminator, which is checked below at entry byte 7.
  std::memcpy(plan->entries[1].leg_code, "TF", 3);
  std::memcpy(plan->entries[1].fix.ident, "ABCDE", 6);
  plan->entries[1].fix.lat = 0.75;
  plan->entries[1].fix.rowId = 2000123;
  plan->entries[1].fix.magVar = -0.05;
  plan->entries[1].altitude = 12000;
  plan->entries[1].altitude_kind = 2;
  plan->entries[1].predictedEta = 1300000000;
  // An entry far from the start makes an error in the entry size add up 127 times.
  plan->entries[127].windSource = 1;
  plan->changed = 1;
  plan->approach.approach_frequency = 11030;
  plan->approach.approach_glide_angle = -3.0f;
  plan->approach.approach_runway_id = -1;

  std::vector<unsigned char> file(sizeof *plan);
  ASSERT_EQ(file.size(), 36089u);
  std::memcpy(file.data(), plan.get(), file.size());

  // The count takes two bytes and an entry 278, so entry 1 starts at byte 280.
  const size_t entry1 = 2 + 278;
  // The count is stored low byte first, so 3 appears as the bytes 3 and 0.
  EXPECT_EQ(file[0], 3);
  EXPECT_EQ(file[1], 0);
  EXPECT_EQ(ReadLittleEndian<int32_t>(file, entry1 + 1), -123456789);
  EXPECT_EQ(file[entry1 + 5], 'T');
  EXPECT_EQ(file[entry1 + 7], 0);
  // The fix starts 16 bytes into the entry and begins with ident, so index 4 is the fifth letter
  // of ABCDE.
  EXPECT_EQ(file[entry1 + 16 + 4], 'E');
  // This works out to byte 280 + 16 + 22 = 318, which is not a multiple of eight, so the double is
  // unaligned.
  EXPECT_EQ(ReadLittleEndian<double>(file, entry1 + 16 + 22), 0.75);
  EXPECT_EQ(ReadLittleEndian<int32_t>(file, entry1 + 16 + 39), 2000123);
  EXPECT_EQ(ReadLittleEndian<double>(file, entry1 + 16 + 44), -0.05);
  EXPECT_EQ(ReadLittleEndian<int16_t>(file, entry1 + 187), 12000);
  EXPECT_EQ(file[entry1 + 189], 2);
  // The value would fit into 32 bits. Reading 64 also shows that the upper four bytes belong to
  // the field and are zero.
  EXPECT_EQ(ReadLittleEndian<int64_t>(file, entry1 + 210), 1300000000);
  // This is the last byte of entry 127, at 2 + 278 * 127 + 277 = 35585.
  EXPECT_EQ(file[2 + 278 * 127 + 277], 1);
  // The same 35842 places the changed flag within mainFlightPlan in the layout test above, so the
  // two must be updated together.
  EXPECT_EQ(file[35842], 1);
  EXPECT_EQ(ReadLittleEndian<uint16_t>(file, 36007 + 37), 11030);
  EXPECT_EQ(ReadLittleEndian<float>(file, 36007 + 45), -3.0f);
  EXPECT_EQ(ReadLittleEndian<int32_t>(file, 36007 + 78), -1);
  // The runway id fills the last four bytes, 36085 to 36088, and -1 sets all of them to 0xFF. This
  // confirms that nothing follows it in the record.
  EXPECT_EQ(file.back(), 0xFF);
}
