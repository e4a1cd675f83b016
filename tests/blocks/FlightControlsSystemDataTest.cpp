/*
 * Checks the shared data block of the flight controls: its descriptor table, the values it holds
 * when new, and how it takes calibration from the settings. The settings live in a separate states
 * block in the same registry, so a test that needs them fills that block before it asks for the
 * flight controls. Values are mostly read back by raw byte offset and not by member name, which
 * ties the tests to the exact layout as well as to the values. The last test calls the getter
 * again after changing the block by hand, to separate what is reloaded from what is kept.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "blocks/FlightControlsSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// The 22 calibration keys, in the order their doubles open the block.
const char* const kCalibrationKeys[] = {
    "ELEVATOR0_CENTER",   "ELEVATOR0_DEFLECTION", "AILERON0_CENTER", "AILERON0_DEFLECTION", "RUDDER0_CENTER",
    "RUDDER0_DEFLECTION", "BRAKEL0_OFF",          "BRAKEL0_ON",      "BRAKER0_OFF",         "BRAKER0_ON",
    "ELEVATOR1_CENTER",   "ELEVATOR1_DEFLECTION", "AILERON1_CENTER", "AILERON1_DEFLECTION", "RUDDER1_CENTER",
    "RUDDER1_DEFLECTION", "BRAKEL1_OFF",          "BRAKEL1_ON",      "BRAKER1_OFF",         "BRAKER1_ON",
    "TILLER_CENTER",      "TILLER_DEFLECTION",
};

// GoogleTest builds a new fixture object for each test, so each one starts with an empty registry,
// and blocks or settings from one test can't leak into the next.
class FlightControlsSystemDataTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a test that stops early still gives its blocks back. Both
  // calls must cope with a block that isn't registered: the first test has already released the
  // flight controls by now and never asks for the states block.
  void TearDown() override {
    ReleaseFlightControlsSystemData(&reg_);
    ReleaseStatesSystemData(&reg_);
  }

  // Feeds lines in the style of an ini file to the states block, creating that block if the
  // registry has none yet. Call it before the first GetFlightControlsSystemData when a test wants
  // the new block to see the settings.
  void Settings(std::initializer_list<std::string> lines) {
    StatesSystemData* states = GetStatesSystemData(&reg_);
    // A fatal assertion returns only from this helper, not from the test that called it.
    ASSERT_NE(states, nullptr);
    // Declared outside the loop so that a heading such as [FLIGHTCONTROLS] stays in force for the
    // lines after it, until the next heading.
    std::string section;
    for (const std::string& line : lines) states->settings.ParseLine(line, section);
  }

  // Reads a T at a byte offset of the block. T can't be deduced and must be named by the caller,
  // and it has to be a plain type that may be copied byte by byte. Nothing checks the range, so
  // offset plus sizeof(T) must stay within the block.
  template <class T>
  static T At(const FlightControlsSystemData* d, size_t offset) {
    T value;
    // The block is packed: doubles start at odd offsets such as 187 and 211. Copying the bytes
    // avoids reading a double through a misaligned pointer.
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(d) + offset, sizeof value);
    return value;
  }

  // The blocks of a test are registered here, and TearDown releases them while this member still
  // exists.
  CProp reg_;
};

}  // namespace

// Asks for the block without a states block in the registry. The count of 2 shows that the getter
// manages without one and doesn't register one itself.
TEST_F(FlightControlsSystemDataTest, IsCreatedOnceWithItsDescriptors) {
  FlightControlsSystemData* d = GetFlightControlsSystemData(&reg_);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(reg_.count(), 2);
  EXPECT_EQ(reg_.getObject("FlightControls System data"), d);
  // The header is registered under its own name but lives inside the block, so both names lead
  // into the same memory.
  EXPECT_EQ(reg_.getObject("ICP FlightControls System"), &d->header);
  // The last column is a byte offset and the fourth a size, so neighbouring rows can be checked
  // against each other. FCECU starts at 692 and is 48 bytes long, which ends it at 739, and FCU
  // follows at 740 with 7 bytes, up to the first failure flag at 747. Rows may overlap: FCECU is
  // described as a whole and again by members, such as Elevator0_ind at 693. Row order isn't
  // memory order either: the gear positions are listed left, centre, right but lie at 607, 615 and
  // 611.
  ExpectIcpTable(
      d->header, d, sizeof *d,
      {
          {0x9000, "FlightControls_->sensors.FlapsInput", "unsigned char", 1, 32, 0x0088, 0, 353},
          {0x9001, "FlightControls_->sensors.GearHandlePos", "unsigned char", 1, 32, 0x0009, 0, 354},
          {0x9002, "FlightControls_->sensors.ElevatorTrimUp", "unsigned char", 1, 32, 0x008A, 0, 357},
          {0x9003, "FlightControls_->sensors.ElevatorTrimDn", "unsigned char", 1, 32, 0x008A, 0, 358},
          {0x9004, "FlightControls_->out.ElevatorTrimByte", "unsigned char", 1, 32, 0x0093, 0, 651},
          {0x9005, "FlightControls_->out.gearL_open_ind", "unsigned char", 1, 8, 0x0010, 0, 652},
          {0x9006, "FlightControls_->out.gearL_unsafe_ind", "unsigned char", 1, 8, 0x0011, 0, 653},
          {0x9007, "FlightControls_->out.gearL_locked_ind", "unsigned char", 1, 8, 0x0012, 0, 654},
          {0x9008, "FlightControls_->out.gearR_open_ind", "unsigned char", 1, 8, 0x0013, 0, 655},
          {0x9009, "FlightControls_->out.gearR_unsafe_ind", "unsigned char", 1, 8, 0x0010, 0, 656},
          {0x900A, "FlightControls_->out.gearR_locked_ind", "unsigned char", 1, 8, 0x0011, 0, 657},
          {0x900B, "FlightControls_->out.gearC_open_ind", "unsigned char", 1, 8, 0x0012, 0, 658},
          {0x900C, "FlightControls_->out.gearC_unsafe_ind", "unsigned char", 1, 8, 0x0013, 0, 659},
          {0x900D, "FlightControls_->out.gearC_locked_ind", "unsigned char", 1, 8, 0x0010, 0, 660},
          {0x900E, "FlightControls_->out.GearLightOn", "unsigned char", 1, 8, 0x0011, 0, 661},
          {0x900F, "FlightControls_->out.FlapsPos_cmd", "float", 4, 8, 0x0000, 0, 643},
          {0x9010, "FlightControls_->sensors.RudderTrimHandlePos", "unsigned char", 1, 8, 0x0008, 0, 360},
          {0x9011, "FlightControls_->sensors.AileronTrimHandlePos", "unsigned char", 1, 8, 0x0008, 0, 361},
          {0x9012, "FlightControls_->sensors.PBrake_handle", "unsigned char", 1, 8, 0x0008, 0, 359},
          {0x9013, "FlightControls_->sensors.Elevator0", "double", 8, 0, 0x0000, 0, 211},
          {0x9014, "FlightControls_->sensors.Aileron0", "double", 8, 0, 0x0000, 0, 219},
          {0x9015, "FlightControls_->sensors.Rudder0", "double", 8, 0, 0x0000, 0, 227},
          {0x9016, "FlightControls_->sensors.BrakeL0", "double", 8, 2, 0x0000, 0, 235},
          {0x9017, "FlightControls_->sensors.BrakeR0", "double", 8, 2, 0x0000, 0, 243},
          {0x9018, "FlightControls_->sensors.Elevator1", "double", 8, 0, 0x0000, 0, 251},
          {0x9019, "FlightControls_->sensors.Aileron1", "double", 8, 0, 0x0000, 0, 259},
          {0x901A, "FlightControls_->sensors.Rudder1", "double", 8, 0, 0x0000, 0, 267},
          {0x901B, "FlightControls_->sensors.BrakeL1", "double", 8, 2, 0x0000, 0, 275},
          {0x901C, "FlightControls_->sensors.BrakeR1", "double", 8, 2, 0x0000, 0, 283},
          {0x901D, "FlightControls_->sensors.Tiller", "double", 8, 2, 0x0000, 0, 291},
          {0x901E, "FlightControls_->sensors.Elevator0_ADC", "unsigned short", 2, 0, 0x0040, 0, 299},
          {0x901F, "FlightControls_->sensors.Aileron0_ADC", "unsigned short", 2, 0, 0x0040, 0, 301},
          {0x9020, "FlightControls_->sensors.Rudder0_ADC", "unsigned short", 2, 0, 0x0040, 0, 303},
          {0x9021, "FlightControls_->sensors.BrakeL0_ADC", "unsigned short", 2, 2, 0x0040, 0, 305},
          {0x9022, "FlightControls_->sensors.BrakeR0_ADC", "unsigned short", 2, 2, 0x0040, 0, 307},
          {0x9023, "FlightControls_->sensors.Elevator1_ADC", "unsigned short", 2, 0, 0x0040, 0, 309},
          {0x9024, "FlightControls_->sensors.Aileron1_ADC", "unsigned short", 2, 0, 0x0040, 0, 311},
          {0x9025, "FlightControls_->sensors.Rudder1_ADC", "unsigned short", 2, 0, 0x0040, 0, 313},
          {0x9026, "FlightControls_->sensors.BrakeL1_ADC", "unsigned short", 2, 2, 0x0040, 0, 315},
          {0x9027, "FlightControls_->sensors.BrakeR1_ADC", "unsigned short", 2, 2, 0x0040, 0, 317},
          {0x9028, "FlightControls_->sensors.Tiller_ADC", "unsigned short", 2, 2, 0x0040, 0, 319},
          {0x9029, "FlightControls_->out.rudderTrim_out_gauge", "unsigned char", 1, 8, 0x0010, 0, 585},
          {0x902A, "FlightControls_->out.aileronTrim_out_gauge", "unsigned char", 1, 8, 0x0011, 0, 590},
          {0x902B, "FlightControls_->FCU", "struct FCU_data_type", 7, 32, 0x0000, 0, 740},
          {0x902C, "FlightControls_->FCECU", "struct FCECU_data_type", 48, 32, 0x0001, 0, 692},
          {0x902D, "FlightControls_->FCECU.gaugedata.elev_trim_off_light", "unsigned char", 1, 16, 0x0012, 0,
           719},
          {0x902E, "FlightControls_->FCECU.gaugedata.elev_trim_shutoff1_cmd", "unsigned char", 1, 16, 0x000B,
           0, 720},
          {0x902F, "FlightControls_->FCECU.gaugedata.rudder_H_PCU_shutoff_button", "unsigned char", 1, 16,
           0x0008, 0, 722},
          {0x9030, "FlightControls_->FCECU.gaugedata.rudder_L_PCU_shutoff_button", "unsigned char", 1, 16,
           0x0008, 0, 723},
          {0x9031, "FlightControls_->FCECU.gaugedata.rudder_H_PCU_off_light", "unsigned char", 1, 16, 0x0013,
           0, 724},
          {0x9032, "FlightControls_->FCECU.gaugedata.rudder_L_PCU_off_light", "unsigned char", 1, 16, 0x0013,
           0, 725},
          {0x9033, "FlightControls_->sensors.ElevatorDisconnect_switch", "unsigned char", 1, 64, 0x0008, 0,
           362},
          {0x9034, "FlightControls_->sensors.AileronDisconnect_switch", "unsigned char", 1, 64, 0x0009, 0,
           363},
          {0x9035, "FlightControls_->failures.induced_elevator0_failure", "unsigned char", 1, 64, 0x1000, 0,
           747},
          {0x9036, "FlightControls_->failures.induced_elevator1_failure", "unsigned char", 1, 64, 0x1001, 0,
           748},
          {0x9037, "FlightControls_->failures.induced_aileron0_failure", "unsigned char", 1, 64, 0x1002, 0,
           749},
          {0x9038, "FlightControls_->failures.induced_aileron1_failure", "unsigned char", 1, 64, 0x1003, 0,
           750},
          {0x9039, "FlightControls_->FCECU.gaugedata.spoiler_1_shutoff_button", "unsigned char", 1, 4, 0x0008,
           0, 728},
          {0x903A, "FlightControls_->FCECU.gaugedata.spoiler_2_shutoff_button", "unsigned char", 1, 4, 0x000A,
           0, 729},
          {0x903B, "FlightControls_->FCECU.gaugedata.spoiler_1_push_light", "unsigned char", 1, 4, 0x0010, 0,
           730},
          {0x903C, "FlightControls_->FCECU.gaugedata.spoiler_1_off_light", "unsigned char", 1, 4, 0x0011, 0,
           731},
          {0x903D, "FlightControls_->FCECU.gaugedata.spoiler_2_push_light", "unsigned char", 1, 4, 0x0012, 0,
           732},
          {0x903E, "FlightControls_->FCECU.gaugedata.spoiler_2_off_light", "unsigned char", 1, 4, 0x0013, 0,
           733},
          {0x903F, "FlightControls_->FCECU.gaugedata.spoilers_flighttaxi_switch", "unsigned char", 1, 4,
           0x000B, 0, 734},
          {0x9040, "FlightControls_->FCECU.gaugedata.roll_outbd_adv_light", "unsigned char", 1, 4, 0x0013, 0,
           736},
          {0x9041, "FlightControls_->FCECU.gaugedata.roll_inbd_adv_light", "unsigned char", 1, 4, 0x0013, 0,
           737},
          {0x9042, "FlightControls_->out.GearPosL", "float", 4, 16, 0x0000, 0, 607},
          {0x9043, "FlightControls_->out.GearPosC", "float", 4, 16, 0x0001, 0, 615},
          {0x9044, "FlightControls_->out.GearPosR", "float", 4, 16, 0x0002, 0, 611},
          {0x9045, "FlightControls_->sensors.GearWarnSwitch", "unsigned char", 1, 8, 0x000A, 0, 355},
          {0x9046, "FlightControls_->FCECU.pitch_trim_CL", "unsigned char", 1, 64, 0x0012, 0, 700},
          {0x9047, "FlightControls_->FCECU.gaugedata.rudder_H_PCU_push_light", "unsigned char", 1, 8, 0x0013,
           0, 726},
          {0x9048, "FlightControls_->FCECU.gaugedata.rudder_L_PCU_push_light", "unsigned char", 1, 8, 0x0013,
           0, 727},
          {0x9049, "FlightControls_->FCECU.gaugedata.antiskid_sw", "unsigned char", 1, 8, 0x000B, 0, 735},
          {0x904A, "FlightControls_->out.rudderTrim_cmd", "float", 4, 32, 0x0280, 0, 581},
          {0x904B, "FlightControls_->out.aileronTrim_cmd", "float", 4, 32, 0x0281, 0, 586},
          {0x904C, "FlightControls_->out.ElevatorTrim_cmd", "float", 4, 32, 0x0282, 0, 647},
          {0x904D, "FlightControls_->FCECU.gaugedata.elev_trim_push_light", "unsigned char", 1, 16, 0x0012, 0,
           718},
          {0x904E, "FlightControls_->FCECU.gaugedata.elev_trim_shutoff2_cmd", "unsigned char", 1, 16, 0x000B,
           0, 721},
          {0x904F, "FlightControls_->QTGFlightControls", "unsigned char", 1, 4, 0x0682, 0, 765},
          {0x9050, "FlightControls_->FF_theoreticalforce_aileron", "double", 8, 32, 0x0282, 0, 766},
          {0x9051, "FlightControls_->FF_theoreticalforce_elevator", "double", 8, 32, 0x0282, 0, 774},
          {0x9052, "FlightControls_->FSI_elevator_pos_override", "double", 8, 32, 0x0682, 0, 782},
          {0x9053, "FlightControls_->FSI_ailerons_pos_override", "double", 8, 32, 0x0682, 0, 790},
          {0x9054, "FlightControls_->FSI_rudder_pos_override", "double", 8, 32, 0x0682, 0, 798},
          {0x9055, "FlightControls_->FSI_flaps_pos_override", "double", 8, 32, 0x0682, 0, 806},
          {0x9056, "FlightControls_->FCECU.Elevator0_ind", "signed char", 1, 32, 0x0280, 0, 693},
          {0x9057, "FlightControls_->FCECU.Elevator1_ind", "signed char", 1, 32, 0x0281, 0, 694},
          {0x9058, "FlightControls_->FCECU.Rudder_ind", "signed char", 1, 32, 0x0282, 0, 695},
          {0x9059, "FlightControls_->out.Spoilers_LI_cmd", "float", 4, 16, 0x0280, 0, 591},
          {0x905A, "FlightControls_->out.Spoilers_LO_cmd", "float", 4, 16, 0x0280, 0, 595},
          {0x905B, "FlightControls_->out.Spoilers_RI_cmd", "float", 4, 16, 0x0280, 0, 599},
          {0x905C, "FlightControls_->out.Spoilers_RO_cmd", "float", 4, 16, 0x0280, 0, 603},
          {0x905D, "FlightControls_->out.Aileron_cmd", "float", 4, 32, 0x0280, 0, 537},
          {0x905E, "FlightControls_->failures.gear_failureL", "unsigned char", 1, 32, 0x1080, 0, 759},
          {0x905F, "FlightControls_->failures.gear_failureR", "unsigned char", 1, 32, 0x1080, 0, 760},
          {0x9060, "FlightControls_->failures.gear_failureC", "unsigned char", 1, 32, 0x1080, 0, 761},
          {0x9061, "FlightControls_->FSI_tiller_override_active", "unsigned char", 1, 64, 0x0282, 0, 851},
          {0x9062, "FlightControls_->FSI_tiller_override_value", "double", 8, 64, 0x0283, 0, 852},
          {0x9063, "FlightControls_->sensors.steeringSwitch", "unsigned char", 1, 16, 0x0008, 0, 356},
          {0x9064, "FlightControls_->out.gearL_alt_ind", "unsigned char", 1, 8, 0x0010, 0, 689},
          {0x9065, "FlightControls_->out.gearC_alt_ind", "unsigned char", 1, 8, 0x0010, 0, 690},
          {0x9066, "FlightControls_->out.gearR_alt_ind", "unsigned char", 1, 8, 0x0010, 0, 691},
          {0x9067, "FlightControls_->sensors.controlLockOn", "unsigned char", 1, 16, 0x0008, 0, 364},
          {0x9068, "FlightControls_->out.rudderTrim_cmd", "float", 4, 16, 0x0800, 0, 581},
          {0x9069, "FlightControls_->aileronTrim_effect", "double", 8, 16, 0x0801, 0, 843},
          {0x906A, "FlightControls_->out.brake_L_temp_dgr", "float", 4, 64, 0x0580, 0, 680},
          {0x906B, "FlightControls_->out.brake_R_temp_dgr", "float", 4, 64, 0x0583, 0, 684},
          {0x906C, "FlightControls_->sensors.alt_TOP_guard_on", "unsigned char", 1, 32, 0x0008, 0, 365},
          {0x906D, "FlightControls_->sensors.alt_TOP_switch_on", "unsigned char", 1, 32, 0x0009, 0, 366},
          {0x906E, "FlightControls_->sensors.alt_TOP_handle_pulled", "unsigned char", 1, 32, 0x000A, 0, 367},
          {0x906F, "FlightControls_->sensors.alt_BTM_box_open", "unsigned char", 1, 32, 0x000B, 0, 368},
          {0x9070, "FlightControls_->sensors.alt_BTM_handle_pulled", "unsigned char", 1, 32, 0x0009, 0, 369},
          {0x9071, "FlightControls_->sensors.alt_BTM_pump_on", "unsigned char", 1, 16, 0x000A, 0, 370},
          {0x9072, "FlightControls_->sensors.alt_BTM_ver_switch_on", "unsigned char", 1, 32, 0x000B, 0, 371},
          {0x9073, "FlightControls_->ini_params.TillerInput", "unsigned char", 1, 64, 0x0583, 0, 186},
      });
  // Ties the last row to the member itself: the table gives it as offset 186, and here its address
  // must match the one the compiler uses.
  EXPECT_EQ(d->header.Find(0x9073)->address, &d->ini_params.TillerInput);
  // Ids run from 0x9000 to 0x9073, 116 in all, so this is the first one past the end.
  EXPECT_EQ(d->header.Find(0x9074), nullptr);
  // The rudder trim is described twice, both times as the same member.
  EXPECT_EQ(d->header.Find(0x904A)->address, d->header.Find(0x9068)->address);

  // Kept as a copy, because d points to the live block and would show a changed value on both
  // sides of the later comparison.
  const uint32_t table = d->header.table;
  EXPECT_EQ(GetFlightControlsSystemData(&reg_), d);
  EXPECT_EQ(reg_.count(), 2);
  // Calling the getter again must leave the descriptor table as it was. The unary plus passes the
  // value and not the packed member, so the macro's reference parameters have no misaligned object
  // to bind to.
  EXPECT_EQ(+d->header.table, table);

  // Released here and not left to TearDown, so that the count can show that both names are gone.
  ReleaseFlightControlsSystemData(&reg_);
  EXPECT_EQ(reg_.count(), 0);
}

// No settings are loaded, so what is found here comes from creation alone. The getter has to fill
// in these defaults even though it finds no states block.
TEST_F(FlightControlsSystemDataTest, FreshBlockHoldsGearDownAndDefaultsOnlyWithoutSettings) {
  const FlightControlsSystemData* d = GetFlightControlsSystemData(&reg_);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(At<uint8_t>(d, 354), 1) << "gear handle down";
  // The three positions are floats, four bytes apart, in the order left, right, nose.
  EXPECT_EQ(At<float>(d, 607), 1.0f) << "left gear";
  EXPECT_EQ(At<float>(d, 611), 1.0f) << "right gear";
  EXPECT_EQ(At<float>(d, 615), 1.0f) << "nose gear";
  EXPECT_EQ(At<float>(d, 680), 1.5f) << "left brake temperature";
  EXPECT_EQ(At<float>(d, 684), 1.5f) << "right brake temperature";
  // The three scales are doubles at 187, 195 and 203. They end at 210, right before the sensor
  // values, which start at 211.
  EXPECT_EQ(At<double>(d, 187), 2.5) << "elevator indication scale";
  EXPECT_EQ(At<double>(d, 195), 2.0) << "aileron indication scale";
  EXPECT_EQ(At<double>(d, 203), 2.0) << "rudder indication scale";

  // Every other byte outside the descriptor header is zero, the 22
  // calibration doubles included.
  unsigned char bytes[sizeof *d];
  // Works on a copy, so the known values can be blanked out without touching the block.
  std::memcpy(bytes, d, sizeof bytes);
  // The first four ranges are the values checked above: the handle, three gear floats at 607 to
  // 618, two temperatures at 680 to 687 and three scales at 187 to 210. The last is the descriptor
  // header. A new default that isn't zero needs its own range here and its own check above, or the
  // loop below reports its bytes.
  const struct { size_t offset, size; } written[] = {{354, 1}, {607, 12}, {680, 8}, {187, 24}, {888, 10}};
  for (const auto& range : written) std::memset(bytes + range.offset, 0, range.size);
  // Goes byte by byte and doesn't stop at the first mismatch, so the offsets in the output show
  // which member was written.
  for (size_t i = 0; i < sizeof bytes; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

// Covers the first load and then a reload over changed values. The settings have to be in place
// before the first call, since that call already copies them into the block.
TEST_F(FlightControlsSystemDataTest, ReadsItsCalibrationOnEveryCall) {
  // The fractions are chosen to tell truncation from rounding: 1.9 must arrive as 1 and 2.6 as 2,
  // where rounding would give 2 and 3. The TILLER_CENTER under the second heading is a decoy that
  // must not be picked up.
  Settings({
      "[FLIGHTCONTROLS]",
      "RuderToAilerons=1",
      "ElevatorInFSXmode=1.9",
      "FORCEFEEDBACK_TWIST=0.75",
      "TillerInput=2.6",
      "[ENGINECONTROLS]",
      "TILLER_CENTER=-1",
  });
  // The same block that Settings has just filled, so the lines below add to those entries.
  StatesSystemData* states = GetStatesSystemData(&reg_);
  // Names the section directly, without a heading line, because the one used inside Settings ended
  // with that call.
  std::string section = "FLIGHTCONTROLS";
  // Distinct values show that each key lands in its own double; TILLER_CENTER
  // is left out to show a missing key reads 0, not another section's value.
  constexpr int kTillerCenter = 20;
  for (int i = 0; i < 22; ++i) {
    if (i == kTillerCenter) continue;
    // ELEVATOR0_CENTER gets 1000, the next key 1001, and so on up to 1021 for TILLER_DEFLECTION.
    states->settings.ParseLine(std::string(kCalibrationKeys[i]) + "=" + std::to_string(1000 + i), section);
  }

  FlightControlsSystemData* d = GetFlightControlsSystemData(&reg_);
  ASSERT_NE(d, nullptr);
  // Key i must be the double at offset 8 * i. The last one, i = 21, starts at 168 and ends at 175,
  // so the two switches follow at 176 and 177. Swapping two keys in the list or two members in the
  // struct breaks this check.
  for (int i = 0; i < 22; ++i)
    EXPECT_EQ(At<double>(d, 8 * i), i == kTillerCenter ? 0.0 : 1000.0 + i) << kCalibrationKeys[i];
  EXPECT_EQ(At<uint8_t>(d, 176), 1) << "RuderToAilerons";
  EXPECT_EQ(At<uint8_t>(d, 177), 1) << "ElevatorInFSXmode, truncated";
  // An exact comparison works because 0.75 has an exact binary form. The value lies at 178,
  // straight after the two one-byte switches.
  EXPECT_EQ(At<double>(d, 178), 0.75) << "FORCEFEEDBACK_TWIST";
  EXPECT_EQ(At<uint8_t>(d, 186), 2) << "TillerInput, truncated";

  // Values changed at run time: the calibration is read again, a scale the
  // system has set stays, a scale back at 0 gets its default again, and the
  // rest of the block is left alone.
  d->ini_params.ELEVATOR0_CENTER = -5.0;
  // Differs from both the setting and its truncated value, so finding 2 afterwards can only come
  // from a new read.
  d->ini_params.TillerInput = 9;
  // Not zero and not the default of 2.5, so it shows that the getter leaves a scale alone once it
  // has a value.
  d->ini_params.ElevatorIndScale = 0.4;
  // Zero counts as not set. A scale can't be held at 0 across a call to the getter.
  d->ini_params.AileronIndScale = 0.0;
  // Creation sets this to 1.0. If the getter repeated that setup on later calls, the gear would
  // jump back.
  d->out.GearPosL = 0.5f;
  EXPECT_EQ(GetFlightControlsSystemData(&reg_), d);
  // The -5.0 is gone. Whatever is written straight into the calibration lasts only until the next
  // call of the getter, so a lasting change has to go into the settings.
  EXPECT_EQ(+d->ini_params.ELEVATOR0_CENTER, 1000.0);
  EXPECT_EQ(+d->ini_params.TillerInput, 2);
  EXPECT_EQ(+d->ini_params.ElevatorIndScale, 0.4);
  // Back at the default from creation, while the elevator scale above kept its 0.4: each scale is
  // judged on its own.
  EXPECT_EQ(+d->ini_params.AileronIndScale, 2.0);
  EXPECT_EQ(+d->out.GearPosL, 0.5f);
  // Two objects belong to the flight controls, as in the first test, and the other two came with
  // the states block. The repeated calls have added none.
  EXPECT_EQ(reg_.count(), 4);
}
