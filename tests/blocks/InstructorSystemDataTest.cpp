/*
 * Checks the instructor data block that GetInstructorSystemData builds in a registry. Creation
 * must add the block and its embedded header under two names, and a second call must change
 * neither the pointer nor the count. The content is then compared with the expected descriptor
 * rows, the two non-zero defaults are read directly, and a sweep confirms zeros elsewhere. One
 * release must clear both names.
 */
#include "blocks/InstructorSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// Rows are in id order, not memory order: 0xF00C describes offset 169 and 0xF00D offset 161. The
// fields are packed, so reposition at 33 with 40 bytes ends at 73, where current_position_from_fde
// begins, and that one ends at 121, the offset of flight_freeze. Some bytes have no row, such as 0
// to 31 and 139.
const std::vector<ExpectedIcp> kInstructorDescriptors = {
    {0xF000, "Instructor_->VisionSwitch", "unsigned char", 1, 32, 0x0200, 0, 32},
    {0xF001, "Instructor_->reposition", "struct repositionType", 40, 32, 0x0200, 0, 33},
    {0xF002, "Instructor_->Volume", "unsigned char", 1, 32, 0x0200, 0, 122},
    {0xF003, "Instructor_->Visibility_feet", "int", 4, 32, 0x0200, 0, 123},
    {0xF004, "Instructor_->CloudLayer1_base", "int", 4, 32, 0x0200, 0, 127},
    {0xF005, "Instructor_->CloudLayer1_top", "int", 4, 32, 0x0201, 0, 131},
    {0xF006, "Instructor_->CloudLayer1_coverage", "int", 4, 32, 0x0201, 0, 135},
    {0xF007, "Instructor_->CloudLayer2_base", "int", 4, 32, 0x0201, 0, 140},
    {0xF008, "Instructor_->CloudLayer2_top", "int", 4, 32, 0x0201, 0, 144},
    {0xF009, "Instructor_->CloudLayer2_coverage", "int", 4, 32, 0x0202, 0, 148},
    {0xF00A, "Instructor_->WindDirectionDegrees", "int", 4, 32, 0x0202, 0, 152},
    {0xF00B, "Instructor_->WindSpeed", "int", 4, 32, 0x0202, 0, 156},
    {0xF00C, "Instructor_->vision_eyepoint_angle", "double", 8, 32, 0x0200, 0, 169},
    {0xF00D, "Instructor_->vision_eyepoint_offset", "double", 8, 32, 0x0201, 0, 161},
    {0xF00E, "Instructor_->vision_direction", "unsigned char", 1, 32, 0x0202, 0, 177},
    {0xF00F, "Instructor_->flight_freeze", "unsigned char", 1, 32, 0x0203, 0, 121},
    {0xF010, "Instructor_->engineQuickStartRequest", "unsigned char", 1, 32, 0x0200, 0, 178},
    {0xF011, "Instructor_->MonthOfTheYear", "unsigned char", 1, 32, 0x0200, 0, 180},
    {0xF012, "Instructor_->InstructorWindEnable", "unsigned char", 1, 32, 0x0200, 0, 160},
    {0xF013, "Instructor_->temperature_override_c", "double", 8, 32, 0x0281, 0, 181},
    {0xF014, "Instructor_->empty_weight_set", "double", 8, 32, 0x0282, 0, 197},
    {0xF015, "Instructor_->set_delta_qnh", "double", 8, 32, 0x0282, 0, 217},
    {0xF016, "Instructor_->SL_temperature_override_c", "double", 8, 32, 0x0282, 0, 189},
    {0xF017, "Instructor_->current_position_from_fde",
     "struct fde_position_from_ins_type", 48, 32, 0x0003, 0, 73},
    {0xF018, "Instructor_->variationAtAirplane_dgr", "double", 8, 64, 0x0000, 0, 225},
    {0xF019, "Instructor_->HGSVisibilityOverwrite", "unsigned char", 1, 64, 0x1000, 0, 216},
    {0xF01A, "Instructor_->emptypadding", "unsigned char", 1, 64, 0x0001, 0, 215},
    {0xF01B, "Instructor_->emptypadding", "unsigned char", 1, 64, 0x0002, 0, 215},
    {0xF01C, "Instructor_->emptypadding", "unsigned char", 1, 64, 0x0003, 0, 215},
};

}  // namespace

TEST(InstructorSystemData, IsCreatedOnceWithItsDescriptorsAndDefaults) {
  CProp reg;
  InstructorSystemData* d = GetInstructorSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Asked for again before the content is checked, so the checks below hold for a block that has
  // been through two calls.
  EXPECT_EQ(GetInstructorSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Instructor System data"), d);
  EXPECT_EQ(reg.getObject("ICP Instructor System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kInstructorDescriptors);
  // Expecting 255 depends on the field being unsigned; as a signed byte the same bits would read
  // as -1. Both defaults are checked by value here because the zero sweep below has to leave them
  // out.
  EXPECT_EQ(d->VisionSwitch, 255);
  EXPECT_EQ(d->vision_direction, 1);
  // The padding byte is described three times, in three phases, at one address.
  for (uint16_t id : {0xF01A, 0xF01B, 0xF01C}) EXPECT_EQ(d->header.Find(id)->address, &d->emptypadding);

  // Apart from the descriptor header, the view request and the view direction, every byte starts at zero.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header), RANGE_OF(d->VisionSwitch), RANGE_OF(d->vision_direction)});

  ReleaseInstructorSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
