/*
 * Tests the FADEC data block that GetFADECSystemData builds in a registry: its descriptor table,
 * its lever and limit curves, its rating names and its zeroed remainder. A test that needs
 * settings first feeds lines to the states block through FillSettings and only then asks for the
 * FADEC block, because settings are read once, while the block is being made. Curves are copied
 * out and compared with lists filled up to the same eight points. The fixture owns the registry,
 * and its teardown releases what is left and checks that nothing stays registered.
 */
#include "blocks/FADECSystemData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// Rows run in id order from 0x4000 to 0x4040, 65 in all, and end with the variable's byte offset
// in the block. Rows for the second engine repeat the offsets of the first plus 267, the size of
// one engine record: PL_in_dgr is at 12 and at 279. Some rows describe part of a larger one, so
// ranges overlap: sensors covers bytes 31 to 122, and sensors.Nh at 33 lies inside it. A field
// inserted into the block shifts the offset of each variable behind it.
const std::vector<ExpectedIcp> kFADECDescriptors = {
    {0x4000, "FADEC_->FADEC_engines[0].PL_in_dgr", "double", 8, 4, 0x0201, 0, 12},
    {0x4001, "FADEC_->FADEC_engines[0].CL_in_pos", "unsigned char", 1, 4, 0x0209, 0, 28},
    {0x4002, "FADEC_->FADEC_engines[0].sensors",
     "struct FADEC_engines_type_engine_sensors", 92, 4, 0x0000, 0, 31},
    {0x4003, "FADEC_->FADEC_engines[0].out", "struct FADEC_engines_type_engine_out", 28, 4, 0x0001, 0, 123},
    {0x4004, "FADEC_->FADEC_engines[0].int_system_mode", "unsigned char", 1, 32, 0x0002, 0, 151},
    {0x4005, "FADEC_->FADEC_engines[0].Nh_system_mode", "unsigned char", 1, 32, 0x0003, 0, 152},
    {0x4006, "FADEC_->FADEC_engines[0].prop_system_mode", "unsigned char", 1, 4, 0x0000, 0, 153},
    {0x4007, "FADEC_->FADEC_engines[0].trq_bug", "double", 8, 4, 0x0001, 0, 154},
    {0x4008, "FADEC_->FADEC_engines[0].engine_rating_procent", "signed char", 1, 4, 0x0002, 0, 162},
    {0x4009, "FADEC_->FADEC_engines[0].engine_rating_mode", "unsigned char", 1, 4, 0x0003, 0, 166},
    {0x400A, "FADEC_->FADEC_engines[0].engine_rating_mode_override_requested",
     "unsigned char", 1, 32, 0x0000, 0, 167},
    {0x400B, "FADEC_->FADEC_engines[0].Nh_USP", "unsigned char", 1, 32, 0x0001, 0, 169},
    {0x400C, "FADEC_->FADEC_engines[0].Np_USP", "unsigned char", 1, 32, 0x0002, 0, 170},
    {0x400D, "FADEC_->FADEC_engines[0].bleed_mode", "unsigned char", 1, 32, 0x0003, 0, 175},
    {0x400E, "FADEC_->FADEC_engines[0].uptrim", "unsigned char", 1, 32, 0x0000, 0, 176},
    {0x400F, "FADEC_->FADEC_engines[0].limits", "struct FADEC_engines_type_limit", 32, 32, 0x0001, 0, 219},
    {0x4010, "FADEC_->FADEC_engines[0].FADEC_electrical_power_available",
     "unsigned char", 1, 32, 0x0002, 0, 251},
    {0x4011, "FADEC_->FADEC_engines[0].FADEC_starter_power_available",
     "unsigned char", 1, 32, 0x0003, 0, 252},
    {0x4012, "FADEC_->FADEC_engines[1].PL_in_dgr", "double", 8, 4, 0x0201, 0, 279},
    {0x4013, "FADEC_->FADEC_engines[1].CL_in_pos", "unsigned char", 1, 4, 0x0209, 0, 295},
    {0x4014, "FADEC_->FADEC_engines[1].sensors",
     "struct FADEC_engines_type_engine_sensors", 92, 4, 0x0000, 0, 298},
    {0x4015, "FADEC_->FADEC_engines[1].out", "struct FADEC_engines_type_engine_out", 28, 4, 0x0001, 0, 390},
    {0x4016, "FADEC_->FADEC_engines[1].int_system_mode", "unsigned char", 1, 32, 0x0002, 0, 418},
    {0x4017, "FADEC_->FADEC_engines[1].Nh_system_mode", "unsigned char", 1, 32, 0x0003, 0, 419},
    {0x4018, "FADEC_->FADEC_engines[1].prop_system_mode", "unsigned char", 1, 4, 0x0000, 0, 420},
    {0x4019, "FADEC_->FADEC_engines[1].trq_bug", "double", 8, 4, 0x0001, 0, 421},
    {0x401A, "FADEC_->FADEC_engines[1].engine_rating_procent", "signed char", 1, 4, 0x0002, 0, 429},
    {0x401B, "FADEC_->FADEC_engines[1].engine_rating_mode", "unsigned char", 1, 4, 0x0003, 0, 433},
    {0x401C, "FADEC_->FADEC_engines[1].engine_rating_mode_override_requested",
     "unsigned char", 1, 32, 0x0000, 0, 434},
    {0x401D, "FADEC_->FADEC_engines[1].Nh_USP", "unsigned char", 1, 32, 0x0001, 0, 436},
    {0x401E, "FADEC_->FADEC_engines[1].Np_USP", "unsigned char", 1, 32, 0x0002, 0, 437},
    {0x401F, "FADEC_->FADEC_engines[1].bleed_mode", "unsigned char", 1, 32, 0x0003, 0, 442},
    {0x4020, "FADEC_->FADEC_engines[1].uptrim", "unsigned char", 1, 32, 0x0000, 0, 443},
    {0x4021, "FADEC_->FADEC_engines[1].limits", "struct FADEC_engines_type_limit", 32, 32, 0x0001, 0, 486},
    {0x4022, "FADEC_->FADEC_engines[1].FADEC_electrical_power_available",
     "unsigned char", 1, 32, 0x0002, 0, 518},
    {0x4023, "FADEC_->FADEC_engines[1].FADEC_starter_power_available",
     "unsigned char", 1, 32, 0x0003, 0, 519},
    {0x4024, "FADEC_->outputs.light_SELECT", "unsigned char", 1, 4, 0x0013, 0, 2020},
    {0x4025, "FADEC_->outputs.light_START", "unsigned char", 1, 4, 0x0013, 0, 2021},
    {0x4026, "FADEC_->start_selector", "unsigned char", 1, 4, 0x000A, 0, 2033},
    {0x4027, "FADEC_->FADEC_engines[0].controls.throttle", "int", 4, 4, 0x00A0, 0, 4},
    {0x4028, "FADEC_->FADEC_engines[0].controls.prop", "int", 4, 4, 0x00A0, 0, 8},
    {0x4029, "FADEC_->FADEC_engines[1].controls.throttle", "int", 4, 4, 0x00A0, 0, 271},
    {0x402A, "FADEC_->FADEC_engines[1].controls.prop", "int", 4, 4, 0x00A2, 0, 275},
    {0x402B, "FADEC_->controls.ignition1", "unsigned char", 1, 16, 0x000A, 0, 2015},
    {0x402C, "FADEC_->controls.ignition2", "unsigned char", 1, 16, 0x000A, 0, 2016},
    {0x402D, "FADEC_->controls.start_button_trigger", "unsigned char", 1, 16, 0x000A, 0, 2018},
    {0x402E, "FADEC_->controls.start_selector_trigger", "unsigned char", 1, 16, 0x000A, 0, 2017},
    {0x402F, "FADEC_->controls.global_engine_rating_mode_override_requested",
     "unsigned char", 1, 16, 0x000A, 0, 2019},
    {0x4030, "FADEC_->FADEC_engines[0].FADEC_failure", "unsigned long", 4, 32, 0x1000, 0, 253},
    {0x4031, "FADEC_->FADEC_engines[1].FADEC_failure", "unsigned long", 4, 32, 0x1001, 0, 520},
    {0x4032, "FADEC_->QTGEngineControl", "unsigned char", 1, 4, 0x0680, 0, 2035},
    {0x4033, "FADEC_->FADEC_engines[0].sensors.Nh", "double", 8, 32, 0x0000, 0, 33},
    {0x4034, "FADEC_->FADEC_engines[0].sensors.FF", "double", 8, 32, 0x0001, 0, 81},
    {0x4035, "FADEC_->FADEC_engines[0].sensors.ITT", "double", 8, 32, 0x0002, 0, 89},
    {0x4036, "FADEC_->FADEC_engines[0].sensors.prop_trq", "double", 8, 32, 0x0003, 0, 107},
    {0x4037, "FADEC_->FADEC_engines[1].sensors.Nh", "double", 8, 32, 0x0000, 0, 300},
    {0x4038, "FADEC_->FADEC_engines[1].sensors.FF", "double", 8, 32, 0x0001, 0, 348},
    {0x4039, "FADEC_->FADEC_engines[1].sensors.ITT", "double", 8, 32, 0x0002, 0, 356},
    {0x403A, "FADEC_->FADEC_engines[1].sensors.prop_trq", "double", 8, 32, 0x0003, 0, 374},
    {0x403B, "FADEC_->FADEC_engines[0].sensors.prop_rpm", "short", 2, 32, 0x0000, 0, 31},
    {0x403C, "FADEC_->FADEC_engines[0].sensors.NL", "double", 8, 32, 0x0000, 0, 41},
    {0x403D, "FADEC_->FADEC_engines[1].sensors.prop_rpm", "short", 2, 32, 0x0000, 0, 298},
    {0x403E, "FADEC_->FADEC_engines[1].sensors.NL", "double", 8, 32, 0x0000, 0, 308},
    {0x403F, "FADEC_->start_button", "unsigned char", 1, 4, 0x0C00, 0, 2032},
    {0x4040, "FADEC_->start_selector", "unsigned char", 1, 4, 0x0C00, 0, 2033},
};

// A curve as listed: its points, the last one repeated up to eight.
std::vector<double> Points(std::vector<double> points) {
  while (points.size() < 8) points.push_back(points.back());
  // The list must hold at least one point, because back() is undefined on an empty vector. The
  // points 33.5, 35.5, 85, 100 come back with 100 in slots 3 to 7, and Points({0}) gives eight
  // zeros. A list longer than eight is returned as it is.
  return points;
}

// Curves sit unaligned in the packed block, so their points are copied out
// bytewise rather than read through a double pointer.
std::vector<double> Xs(const LookupCurve& c) {
  // Eight doubles give 64 bytes of room. The copy length comes from the curve, so a curve with
  // more points would need a larger vector here.
  std::vector<double> x(8);
  std::memcpy(x.data(), c.x, sizeof c.x);
  return x;
}
// The result has eight elements, like that of Points, so the two can be compared directly.
std::vector<double> Ys(const LookupCurve& c) {
  std::vector<double> y(8);
  std::memcpy(y.data(), c.y, sizeof c.y);
  return y;
}

// The x values in force when no key replaces them. With five points listed, slots 4 to 7 all hold
// 72000, so a key for the last point has to change four slots.
const std::vector<double> kPowerLeverX = Points({6368, 19904, 48592, 65456, 72000});
const std::vector<double> kPowerLeverY = Points({0, 20, 35, 80, 110});
// The y values 0 to 4 are also the x values of Np_ref_curve in the first test, where 2, 3 and 4
// give 850, 900 and 1020, the numbers that appear in the CL key names.
const std::vector<double> kConditionLeverX = Points({216, 4136, 11000, 19336, 22856});
const std::vector<double> kConditionLeverY = Points({0, 1, 2, 3, 4});

// GoogleTest builds a new fixture for each test, so a test starts with its own registry and no
// settings. TearDown runs even after a failed ASSERT, so the blocks are released on that path too.
class FADECSystemDataTest : public ::testing::Test {
 protected:
  // Settings lines as the file would hold them, read before the block is made.
  void FillSettings(const std::vector<std::string>& lines) {
    // The first call makes the states block, whose settings are consulted later when the FADEC
    // block is made.
    StatesSystemData* states = GetStatesSystemData(&reg_);
    // A failed ASSERT leaves only this helper. The calling test goes on, without its settings.
    ASSERT_NE(states, nullptr);
    // Carries the current section from line to line, so the keys after a bracketed line are filed
    // under that name. It starts empty on each call, so each list of lines needs its own section
    // line.
    std::string section;
    for (const std::string& line : lines) states->settings.ParseLine(line, section);
  }

  void TearDown() override {
    // Some tests have already released both blocks in their loops, and the first test never makes
    // the states block, so both calls must accept a registry that lacks them.
    ReleaseFADECSystemData(&reg_);
    ReleaseStatesSystemData(&reg_);
    // Each block accounts for two keys, so a count above zero shows that a release left something
    // behind.
    EXPECT_EQ(reg_.count(), 0);
  }

  CProp reg_;
};

}  // namespace

// Builds the block with no states block present, so the values checked here are the built-in ones.
TEST_F(FADECSystemDataTest, IsCreatedOnceWithItsDescriptorsCurvesAndRatingNames) {
  FADECSystemData* d = GetFADECSystemData(&reg_);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetFADECSystemData(&reg_), d);
  // One key is for the block and one for the descriptor header inside it. The repeated call above
  // must not add more.
  EXPECT_EQ(reg_.count(), 2);
  EXPECT_EQ(reg_.getObject("FADEC System data"), d);
  EXPECT_EQ(reg_.getObject("ICP FADEC System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kFADECDescriptors);
  // The start selector is described twice: both ids reach the same byte.
  EXPECT_EQ(d->header.Find(0x4026)->address, &d->start_selector);
  EXPECT_EQ(d->header.Find(0x4040)->address, &d->start_selector);
  // The first id past the table has to give null, not the last entry.
  EXPECT_EQ(d->header.Find(0x4041), nullptr);

  // The braces copy the packed member into a temporary, because EXPECT_EQ takes its arguments by
  // reference.
  EXPECT_EQ(int32_t{d->FADEC_engines[0].number}, 0);
  EXPECT_EQ(int32_t{d->FADEC_engines[1].number}, 1);

  // Without a settings table the lever calibrations keep their built-in points.
  const struct {
    // Refers to the curve in the live block, so the rows can be used only while that block exists.
    const LookupCurve& curve;
    std::vector<double> x, y;
    const char* note;
  } curves[] = {
      {d->PL_curve[0], kPowerLeverX, kPowerLeverY, "power lever, engine 1"},
      {d->PL_curve[1], kPowerLeverX, kPowerLeverY, "power lever, engine 2"},
      {d->CL_curve[0], kConditionLeverX, kConditionLeverY, "condition lever, engine 1"},
      {d->CL_curve[1], kConditionLeverX, kConditionLeverY, "condition lever, engine 2"},
      {d->spare_curve, Points({0}), Points({0}), "spare slot"},
      {d->trq_target_curve, Points({33.5, 35.5, 85, 100}), Points({0, 0, 120, 120}), "torque target"},
      {d->Np_ref_curve, Points({0, 1, 2, 3, 4}), Points({0, 200, 850, 900, 1020}), "propeller speed reference"},
      {d->Np_factor_curve, Points({0, 660, 850, 900, 1050}), Points({0.25, 0.25, 1, 1, 1}), "speed factor"},
      {d->Nh_limit_curve, Points({-50, -16, 50}), Points({97.6, 97.7, 98.85}), "NH limit"},
      {d->ITT_limit_curve, Points({-50, -18, 12, 32.5, 50}), Points({822, 824, 838, 845, 845.8}), "ITT limit"},
      {d->NTOP_limit_curve, Points({-50, -16, 4, 30, 50}), Points({95.35, 96, 97.3, 98.2, 98.3}), "NTOP limit"},
  };
  // The comparison is exact, with no tolerance, so the block has to hold the same double as the
  // literal, 97.7 for instance. It covers all eight slots, repeats included.
  for (const auto& c : curves) {
    EXPECT_EQ(Xs(c.curve), c.x) << c.note;
    EXPECT_EQ(Ys(c.curve), c.y) << c.note;
  }

  // Nine texts of eight bytes, each zero-filled after its characters.
  const char kNames[9][8] = {"----", "MTOP", "MCP", "NTOP", "RDC TOP", "MCL", "MCR", "XXX", ""};
  // Compares all 72 bytes, so leftovers behind a short name fail the check as well as wrong
  // letters.
  EXPECT_EQ(std::memcmp(d->rating_names, kNames, sizeof kNames), 0);
  // "RDC TOP" has seven characters, which puts its terminator at index 7. A name of eight
  // characters would leave no room for one.
  EXPECT_EQ(d->rating_names[4][7], '\0');
  // The explicit length takes in all eight bytes. Built from the pointer alone, the string would
  // stop at the first zero.
  EXPECT_EQ(std::string(d->rating_names[8], 8), std::string(8, '\0'));

  EXPECT_EQ(d->auto_differential_thrust_on_taxi, 0);
  // The engine records start at zero but for their index, and so do the
  // controls, lamps and start bytes around the descriptor header.
  const auto* bytes = reinterpret_cast<const unsigned char*>(d);
  for (int e = 0; e < 2; ++e) {
    const auto* engine = reinterpret_cast<const unsigned char*>(&d->FADEC_engines[e]);
    // Skips the four-byte index and covers bytes 4 to 266 of each record, including those that no
    // descriptor reaches.
    for (size_t i = sizeof(int32_t); i < sizeof(FADEC_engines_type); ++i)
      EXPECT_EQ(engine[i], 0) << "engine " << e << " byte " << i;
  }
  // These are offsets from the descriptor rows plus 2034, which has no row. Bytes 2022 to 2031 are
  // left out because the header lies there, and it is filled in once the table is installed.
  for (size_t i : {2015, 2016, 2017, 2018, 2019, 2020, 2021, 2032, 2033, 2034, 2035})
    EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

// Each case lists settings lines and the x values expected from them. A key replaces one point
// and, for the last of the five, its repeats too: PL1_MAX=70000 sets slots 4 to 7 to 70000 and
// leaves 6368 to 65456 alone. The y values must not move in any case.
TEST_F(FADECSystemDataTest, LeverCalibrationTakesThePresentKeysAndKeepsBuiltInPointsForMissingOnes) {
  const struct {
    std::vector<std::string> lines;
    // Expected x values of both power lever curves, then of both condition lever curves, eight
    // points each.
    std::vector<double> pl1, pl2, cl1, cl2;
    const char* note;
  } cases[] = {
      {{"[SYSTEM]", "PL1_MAX=70000"}, kPowerLeverX, kPowerLeverX, kConditionLeverX, kConditionLeverX,
       "no ENGINECONTROLS keys: every point built in"},
      {{"[ENGINECONTROLS]", "PL1_MAX=70000"}, Points({6368, 19904, 48592, 65456, 70000}), kPowerLeverX,
       kConditionLeverX, kConditionLeverX, "the last point fills x 5 to 7"},
      {{"[ENGINECONTROLS]", "PL2_REVERSE=0", "PL2_DISC=18000", "CL1_850=12000"}, kPowerLeverX,
       Points({0, 18000, 48592, 65456, 72000}), Points({216, 4136, 12000, 19336, 22856}), kConditionLeverX,
       "a present 0 is a value; missing keys keep their points"},
      {{"[ENGINECONTROLS]", "CL2_FUELOFF=100", "CL2_START=4000", "CL2_850=10000", "CL2_900=20000",
        "CL2_1020=30000"},
       kPowerLeverX, kPowerLeverX, kConditionLeverX, Points({100, 4000, 10000, 20000, 30000}),
       "all five keys of one curve"},
  };
  for (const auto& c : cases) {
    // Adds the note of the case to its failures, including those raised inside FillSettings.
    SCOPED_TRACE(c.note);
    // Must come before the block is requested, since an existing block ignores new settings.
    FillSettings(c.lines);
    FADECSystemData* d = GetFADECSystemData(&reg_);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Xs(d->PL_curve[0]), c.pl1);
    EXPECT_EQ(Xs(d->PL_curve[1]), c.pl2);
    EXPECT_EQ(Xs(d->CL_curve[0]), c.cl1);
    EXPECT_EQ(Xs(d->CL_curve[1]), c.cl2);
    EXPECT_EQ(Ys(d->PL_curve[0]), kPowerLeverY);
    EXPECT_EQ(Ys(d->PL_curve[1]), kPowerLeverY);
    EXPECT_EQ(Ys(d->CL_curve[0]), kConditionLeverY);
    EXPECT_EQ(Ys(d->CL_curve[1]), kConditionLeverY);
    // Both blocks must go before the next case. A FADEC block left here would be returned
    // unchanged, and a states block left here would hand this case's keys on.
    ReleaseFADECSystemData(&reg_);
    ReleaseStatesSystemData(&reg_);
  }
}

TEST_F(FADECSystemDataTest, TaxiDifferentialThrustSettingIsTruncatedIntoItsByte) {
  const struct {
    const char* line;
    uint8_t expected;
  } cases[] = {
      {"AUTO_DIFFERENTIAL_THRUST_ON_TAXI=1.9", 1},
      {"AUTO_DIFFERENTIAL_THRUST_ON_TAXI=1", 1},
      {"AUTO_DIFFERENTIAL_THRUST_ON_TAXI=-0.5", 0},
      {"PL1_MAX=70000", 0},  // key missing
  };
  for (const auto& c : cases) {
    FillSettings({"[ENGINECONTROLS]", c.line});
    FADECSystemData* d = GetFADECSystemData(&reg_);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->auto_differential_thrust_on_taxi, c.expected) << c.line;
    ReleaseFADECSystemData(&reg_);
    ReleaseStatesSystemData(&reg_);
  }
}

// Changes both the block and the settings after creation, then asks again. The edit must survive
// and the new key must have no effect.
TEST_F(FADECSystemDataTest, ASecondCallReturnsTheBlockWithoutReadingTheSettingsAgain) {
  FillSettings({"[ENGINECONTROLS]", "PL1_MAX=70000"});
  FADECSystemData* d = GetFADECSystemData(&reg_);
  ASSERT_NE(d, nullptr);
  // A fresh block holds 0 here, so finding 42 later shows that the second call did not refill the
  // record.
  d->FADEC_engines[0].PL_in_dgr = 42.0;

  // Names the section directly, without brackets, so that a single key line can be parsed without
  // a section line before it.
  std::string section = "ENGINECONTROLS";
  GetStatesSystemData(&reg_)->settings.ParseLine("PL2_MAX=60000", section);
  EXPECT_EQ(GetFADECSystemData(&reg_), d);
  // Two keys for the states block and two for the FADEC block.
  EXPECT_EQ(reg_.count(), 4);
  // Slot 7 is the last repeat of the fifth point, so this also checks the filling.
  EXPECT_EQ(Xs(d->PL_curve[0])[7], 70000.0);
  // Had the settings been read again, slots 4 to 7 would be 60000.
  EXPECT_EQ(Xs(d->PL_curve[1]), kPowerLeverX);
  EXPECT_EQ(double{d->FADEC_engines[0].PL_in_dgr}, 42.0);
}
