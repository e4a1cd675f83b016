/*
 * Checks the sound block's creation and release, and how changes of its announcement file names
 * are detected. The first test compares the whole descriptor table and the zero defaults. The
 * second looks at the three file name entries alone and ties each one's change-test address to the
 * operation byte in front of the name. Both build their own block in their own registry.
 */
#include "blocks/SoundSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// inputs at 30: music operation +0, folder +1 (128), playing +129, then per
// announcement channel operation, 256-character name and playing flag.
const std::vector<ExpectedIcp> kSoundDescriptors = {
    {0xA400, "Sound_->globalVolume", "unsigned char", 1, 32, 0x0200, 0, 0},
    {0xA401, "Sound_->request_switch_sound_extern_hash_", "unsigned short", 2, 4, 0x0C81, 0, 1000},
    {0xA402, "Sound_->request_switch_sound_extern", "unsigned short", 2, 4, 0x0C81, 0, 998},
    {0xA403, "Sound_->request_switch_pos_extern", "struct sound3DPosType", 24, 4, 0x0C81, 0, 1002},
    {0xA404, "Sound_->inputs.music_request_operation", "unsigned char", 1, 1, 0x0C01, 0, 30},
    {0xA405, "Sound_->inputs.cabin_announcement_request_operation", "unsigned char", 1, 4, 0x0C80, 0, 160},
    {0xA406, "Sound_->inputs.cabin_request_fileName", "char [256]", 256, 4, 0x0C80, 1, 161},
    {0xA407, "Sound_->inputs.cockpit_announcement_request_operation", "unsigned char", 1, 4, 0x0C81, 0, 418},
    {0xA408, "Sound_->inputs.cockpit_request_fileName", "char [256]", 256, 4, 0x0C81, 1, 419},
    {0xA409, "Sound_->inputs.cockpitops_announcement_request_operation", "unsigned char", 1, 4, 0x0C82, 0, 676},
    {0xA40A, "Sound_->inputs.cockpitops_announcement_request_fileName", "char [256]", 256, 4, 0x0C82, 1, 677},
};

}  // namespace

TEST(SoundSystemData, IsCreatedOnceWithItsDescriptorsAndNoDefaults) {
  CProp reg;
  SoundSystemData* d = GetSoundSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetSoundSystemData(&reg), d);
  // The block and its header are the two entries; the repeated fetch adds none.
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Sound System data"), d);
  EXPECT_EQ(reg.getObject("ICP Sound System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kSoundDescriptors);
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  ReleaseSoundSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}

TEST(SoundSystemData, FileNamesAreTestedThroughTheOperationByteBeforeThem) {
  // A new name without a new operation byte must not count as a change, so
  // each name's checksum range is the one request byte stored just before it.
  CProp reg;
  SoundSystemData* d = GetSoundSystemData(&reg);
  ASSERT_NE(d, nullptr);
  const IcpDescriptor* table = d->header.Table();
  ASSERT_NE(table, nullptr);
  // The indexes are table positions, equal to the id minus 0xA400: 0xA406, 0xA408 and 0xA40A give
  // 6, 8 and 10.
  const struct {
    int index;
    const void* name;
    const void* operation;
  } kRequests[] = {
      {6, d->inputs.cabin_request_fileName, &d->inputs.cabin_announcement_request_operation},
      {8, d->inputs.cockpit_request_fileName, &d->inputs.cockpit_announcement_request_operation},
      {10, d->inputs.cockpitops_announcement_request_fileName, &d->inputs.cockpitops_announcement_request_operation},
  };
  for (const auto& request : kRequests) {
    const IcpDescriptor& entry = table[request.index];
    EXPECT_EQ(entry.address, request.name) << "entry " << request.index;
    // This fixes where the tested range starts. Its length of one byte comes from the seventh
    // column of kSoundDescriptors, checked in the first test.
    EXPECT_EQ(entry.altAddress, request.operation) << "entry " << request.index;
    // The operation byte must touch the name, as with cabin's 160 and 161. A field put between the
    // two would break this even if both addresses above still matched.
    EXPECT_EQ(static_cast<const unsigned char*>(entry.altAddress) + 1, entry.address);
  }
  ReleaseSoundSystemData(&reg);
}
