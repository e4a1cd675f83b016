/*
 * Checks how an element's day picture is lit, dithered and packed into 16-bit pixels whose top bit
 * means opaque. Each test adds one-colour records, links them by index as light map, level map or
 * cut source, calls renderproc2 through the fixture and reads the result back from the record's
 * own 16-bit image. Expected values are worked out by hand from light x colour / 256 followed by
 * the dither. Records, host images and host pixels share one index, so maps have to be added
 * before the record that names them.
 */
#include "host/gauges/layer/ElementRendering.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/gauge/Gauge.h"
#include "tests/support/LogCapture.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Records whose day pictures are filled with one colour, each with its own
// host image, rendered as the layer's update would.
class RenderTest : public testing::Test {
 protected:
  // With the space reserved, records up to kMaxRecords are added without moving the earlier ones.
  // Clearing the vector keeps the space.
  void SetUp() override { records_.reserve(kMaxRecords); }
  void TearDown() override { SetPanelPixelLimit(0); }

  // Returns the record's index, which tests use as a map or cut source number. At most kMaxRecords
  // records fit, since the index also selects a slot in the fixed host arrays.
  int Add(int32_t w, int32_t h, Rgb colour) {
    const int i = static_cast<int>(records_.size());
    PanelElementRecord& r = records_.emplace_back();
    for (PanelImageDesc* d : {&r.origData, &r.mirrorBuffer}) {
      d->bitsPerPixel = 24;
      d->width = w;
      d->height = h;
      d->size = PanelRowBytes24(w) * h;
      // The buffer has w x 5 bytes beyond the pixels and starts zeroed. Fill colours only the
      // mirror buffer, so origData stays black.
      d->data = std::make_unique<uint8_t[]>(d->size + w * 5);
    }
    Fill(i, colour);
    // Rows are rounded up to 4 bytes: one pixel takes 2 bytes but a stride of 4, three pixels take
    // 6 but a stride of 8.
    const int32_t stride = (w * 2 + 3) & ~3;
    // The pixels must be assigned before their address goes into the host image, as assigning may
    // move them. The value 0x1234 is not 0, so a later clearing can be seen.
    host_pixels_[i].assign(static_cast<size_t>(stride / 2) * h, 0x1234);
    hosts_[i] = {w, h, stride, host_pixels_[i].data()};
    r.hostImage = &hosts_[i];
    return i;
  }
  void Fill(int i, Rgb c) {
    PanelImageDesc& d = records_[i].mirrorBuffer;
    for (int32_t y = 0; y < d.height; ++y)
      for (int32_t x = 0; x < d.width; ++x) Set(i, x, y, c);
  }
  void Set(int i, int32_t x, int32_t y, Rgb c) {
    PanelImageDesc& d = records_[i].mirrorBuffer;
    uint8_t* p = d.data.get() + PanelRowBytes24(d.width) * y + x * 3;
    p[0] = c.b, p[1] = c.g, p[2] = c.r;
  }
  void Render(int i, AmbientLevels a) { renderproc2(&records_[i], records_, a); }
  uint16_t Out(int i, int32_t x, int32_t y) const {
    const PanelElementRecord& r = records_[i];
    uint16_t p;
    // The rendered image uses the host image's stride, so rows are stepped by that and not by
    // width x 2.
    std::memcpy(&p, r.bmpData_16.data.get() + r.hostImage->stride_bytes * y + x * 2, 2);
    return p;
  }

  static constexpr size_t kMaxRecords = 8;
  std::vector<PanelElementRecord> records_;
  std::array<gauge::ImageBuffer, kMaxRecords> hosts_{};
  std::array<std::vector<uint16_t>, kMaxRecords> host_pixels_;
};

TEST_F(RenderTest, EachLightingRuleLightsTheDayPicture) {
  // One pixel at dither phase (0, 0), where a channel's 5-bit value is v / 8,
  // plus 1 when bits 1 and 2 of v are not both 0.
  const Rgb day{200, 100, 40};
  const struct {
    const char* rule;
    bool light_map, level_map, second_light_map;
    uint8_t ambient, level, level2;
    // The top bit marks the pixel opaque, followed by 5 bits each of red, green and blue. The
    // first row is 0x8000 | 13 << 10 | 7 << 5 | 3 = 0xB4E3.
    uint16_t expected;
  } rows[] = {
      // 200, 100, 40 x 128 / 256 = 100, 50, 20 -> 13, 7, 3
      {"ambient only", false, false, false, 128, 0, 0, 0xB4E3},
      // red lit by the map's 255: 199 -> 25
      {"light map", true, false, false, 128, 0, 0, 0xE4E3},
      // max(level map 100 x 128, day x 255) / 256: 199, 99, 50 -> 25, 13, 7
      {"level map", false, true, false, 128, 255, 0, 0xE5A7},
      // max(100 x max(128, map), day x 60) / 256: 99, 50, 50 -> 13, 7, 7
      {"light and level map", true, true, false, 128, 60, 0, 0xB4E7},
      // day x max(64, 255 x 128 / 256 = 127) / 256: 99, 49, 10 -> 13, 6, 2
      {"second light map", false, false, true, 64, 0, 128, 0xB4C2},
      // red: day x min(255, 100 + 127) / 256 = 177 -> 22
      {"both light maps", true, false, true, 64, 0, 128, 0xD8C2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    // Starting the indices again at 0 reuses the host slots. Otherwise six rows of five records
    // would run past the eight available.
    records_.clear();
    // Green 0 and blue 64 lie below the ambient 128, so only red gains from this map: the light is
    // the larger of the two.
    const int light_map = Add(1, 1, {255, 0, 64});
    const int level_map = Add(1, 1, {100, 100, 100});
    const int second = Add(1, 1, {255, 255, 0});
    // Red 100 keeps the sum with the second map at 227, below the cap of 255, so a rule taking the
    // larger value instead of adding would give a different pixel.
    const int first_map = Add(1, 1, {100, 0, 0});
    const int r = Add(1, 1, day);
    const int32_t map_index = row.second_light_map ? first_map : light_map;
    const int32_t second_index = second;
    const uint8_t level = row.level, level2 = row.level2;
    if (row.light_map) records_[r].lightMap = &map_index;
    if (row.level_map) {
      records_[r].level = &level;
      records_[r].levelMap = level_map;
    }
    if (row.second_light_map) {
      records_[r].lightMap2 = &second_index;
      records_[r].lightMap2Level = &level2;
    }
    Render(r, {row.ambient, row.ambient, row.ambient});
    EXPECT_EQ(Out(r, 0, 0), row.expected) << std::hex << Out(r, 0, 0);
  }
}

TEST_F(RenderTest, BlackStaysTransparentAndTheDarkestLitPixelIsOpaque) {
  const int r = Add(3, 1, {255, 255, 255});
  Set(r, 1, 0, {1, 0, 0});
  Set(r, 2, 0, {0, 0, 0});
  Render(r, {255, 255, 255});
  // 254 / 8 is 31, and the dither would add 1, so the cap at 31 keeps the channel from spilling
  // into the next one.
  EXPECT_EQ(Out(r, 0, 0), 0xFFFF) << "white at full ambient: 254 in each channel";
  // Transparency is decided by the day colour before lighting, so a coloured pixel stays opaque
  // even when its light rounds down to 0.
  EXPECT_EQ(Out(r, 1, 0), 0x8000) << "red 1 x 255 / 256 = 0: opaque black";
  EXPECT_EQ(Out(r, 2, 0), 0) << "black is transparent";
}

TEST_F(RenderTest, DitherFollowsThePhaseOfTheCutSource) {
  // Channels of 13 x 255 / 256 = 12: 2 where the threshold is 0 or 1, else 1.
  const uint16_t two = 0x8000 | 2 << 10 | 2 << 5 | 2, one = 0x8000 | 1 << 10 | 1 << 5 | 1;
  const struct {
    const char* note;
    bool has_cut;
    int32_t offset_x, offset_y;
    uint16_t expected[2][2];  // [y][x]
  } rows[] = {
      {"no cut source", false, 1, 0, {{two, one}, {one, two}}},
      {"odd offset across", true, 1, 0, {{one, two}, {two, one}}},
      {"negative odd offset across", true, -1, 0, {{one, two}, {two, one}}},
      {"even offsets", true, 2, -4, {{two, one}, {one, two}}},
      {"odd offset down", true, 0, 3, {{one, two}, {two, one}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.note);
    records_.clear();
    const int base = Add(4, 4, {50, 50, 50});
    const int r = Add(2, 2, {13, 13, 13});
    if (row.has_cut) records_[r].cutSource = base;
    records_[r].cutOffsetX = row.offset_x;
    records_[r].cutOffsetY = row.offset_y;
    Render(r, {255, 255, 255});
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(Out(r, x, y), row.expected[y][x]) << x << "," << y;
  }
  EXPECT_EQ(DitherChannel(12, 0, 0), 2);
  EXPECT_EQ(DitherChannel(12, 0, 1), 1);
  EXPECT_EQ(DitherChannel(12, 1, 0), 1);
  EXPECT_EQ(DitherChannel(12, 1, 1), 2);
  EXPECT_EQ(DitherChannel(255, 1, 0), 31) << "at most 31";
}

TEST_F(RenderTest, LevelZeroOverAnOrdinaryRecordLeavesTheElementTransparentAndUnturned) {
  const int base = Add(2, 2, {100, 100, 100});
  const int r = Add(2, 2, {200, 200, 200});
  const uint8_t level = 0;
  const float angle = 0.5f;
  records_[r].level = &level;
  records_[r].levelMap = base;
  records_[r].rotation = &angle;
  // This differs from the angle 0.5, so turning the element would overwrite it.
  records_[r].lastRotation = 5667.0f;
  Render(r, {255, 255, 255});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(Out(r, x, y), 0);
  EXPECT_EQ(records_[r].lastRotation, 5667.0f) << "the rotation waits for the level to rise";
}

TEST_F(RenderTest, LevelZeroOverASourceShowsTheLevelMapLitWhereItIsNotBlack) {
  const int base = Add(2, 1, {128, 128, 128});
  // The source mark is what separates this case from the one above, where level 0 over an unmarked
  // record draws nothing.
  records_[base].isSource = 1;
  Set(base, 1, 0, {0, 0, 0});
  const int r = Add(2, 1, {0, 0, 0});  // the element's own picture black
  const uint8_t level = 0;
  records_[r].level = &level;
  records_[r].levelMap = base;
  Render(r, {255, 255, 255});
  EXPECT_EQ(Out(r, 0, 0), 0x8000 | 16 << 10 | 16 << 5 | 16) << "128 x 255 / 256 = 127 -> 16";
  EXPECT_EQ(Out(r, 1, 0), 0) << "transparent where the level map is black";
}

TEST_F(RenderTest, MapsAreReadWithinTheirPicturesAndANegativeOffsetReadsFromTheCorner) {
  const int map = Add(1, 1, {255, 255, 255});
  const int r = Add(2, 1, {200, 200, 200});
  const int32_t index = map;
  records_[r].lightMap = &index;
  records_[r].lightMapX = 0;
  // Zero ambient light leaves the map as the only light.
  Render(r, {0, 0, 0});
  EXPECT_EQ(Out(r, 0, 0), 0x8000 | 25 << 10 | 25 << 5 | 25) << "lit by the map: 199";
  EXPECT_EQ(Out(r, 1, 0), 0x8000) << "past the map's edge: black light";
  // The second offset, 7, would lie below the one-row map, yet the pixel is still lit: one
  // negative offset moves both back to the corner.
  records_[r].lightMapX = -5;
  records_[r].lightMapY = 7;
  Render(r, {0, 0, 0});
  EXPECT_EQ(Out(r, 0, 0), 0x8000 | 25 << 10 | 25 << 5 | 25);
}

TEST_F(RenderTest, AnImageThatCannotBeAllocatedIsLoggedAndTheElementClearedOnce) {
  LogCapture log;
  const int r = Add(2, 2, {200, 200, 200});
  // The image needs 2 x 2 pixels of 2 bytes, 8 in all. The limit is set after Add, so that the
  // record's day pictures already exist.
  SetPanelPixelLimit(4);
  Render(r, {255, 255, 255});
  EXPECT_EQ(records_[r].bmpData_16.data, nullptr);
  EXPECT_TRUE(log.Contains("renderproc2: Not enough memory to create bmpData_16 8"));
  EXPECT_EQ(host_pixels_[r], std::vector<uint16_t>(4, 0)) << "the element shows nothing";
  renderproc2(nullptr, records_, {255, 255, 255});  // a null record does nothing
}

}  // namespace
