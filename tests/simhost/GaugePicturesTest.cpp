#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "simhost/GaugePictures.h"

namespace {

namespace fs = std::filesystem;

// A gauge with an odd-width picture (rows padded to 4 bytes) after an
// element that has no image.
struct TestGauge {
  TestGauge() {
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) pixels[y * 4 + x] = static_cast<uint16_t>(y == 1 && x == 2 ? 0x7C00 : 0x001F);
    elements[0].next = &elements[1];
    elements[1].image = {3, 2, 8, pixels};
    header.gauge_name = "PFD1_gauge";
    header.elements_list = &first;
  }
  uint16_t pixels[8] = {};
  gauge::ElementHeader elements[2]{};
  gauge::ElementHeader* first = &elements[0];
  gauge::GaugeHeader header{};
};

fs::path Folder(const char* name) {
  const fs::path folder = fs::current_path() / name;
  fs::remove_all(folder);
  return folder;
}

TEST(GaugePictures, WritesEachElementImageWithItsPixels) {
  TestGauge g;
  gauge::GaugeHeader no_elements{};
  no_elements.gauge_name = "MainGauge";
  const fs::path folder = Folder("pictures");
  EXPECT_EQ(simhost::WriteGaugePictures({&g.header, &no_elements}, folder.string()), 1);
  const fs::path file = folder / "PFD1_gauge-1.png";
  ASSERT_TRUE(fs::exists(file));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3)), (std::vector<uint8_t>{0, 0, 255}));
  EXPECT_EQ((std::vector<uint8_t>(rgb.end() - 3, rgb.end())), (std::vector<uint8_t>{255, 0, 0}))
      << "the last pixel of the last row";
}

TEST(GaugePictures, ScheduleWritesTaggedPicturesEveryIntervalAndPlainOnesAtTheEnd) {
  TestGauge g;
  const fs::path folder = Folder("picture_series");
  simhost::GaugePictureSchedule schedule(folder.string(), 1.0);
  int written = 0;
  for (int frame = 1; frame <= 75; ++frame) written += schedule.Frame({&g.header}, frame / 30.0);
  EXPECT_EQ(written, 2);
  EXPECT_TRUE(fs::exists(folder / "PFD1_gauge-1@1s.png"));
  EXPECT_TRUE(fs::exists(folder / "PFD1_gauge-1@2s.png"));
  EXPECT_EQ(schedule.Finish({&g.header}), 1);
  EXPECT_TRUE(fs::exists(folder / "PFD1_gauge-1.png"));

  simhost::GaugePictureSchedule off("", 1.0);
  EXPECT_EQ(off.Frame({&g.header}, 5.0) + off.Finish({&g.header}), 0);
}

// The module's side of the overlay port: display 1 of source 1 only, with a
// red cell at row 0, column 0 (at the aircraft) and a dotted green one at the far end.
bool TestOverlay(int32_t source, int32_t display, uint8_t* cells, int32_t capacity) {
  if (source != 1 || display != 1 || capacity < simhost::kOverlayRows * simhost::kOverlayColumns) return false;
  std::fill(cells, cells + simhost::kOverlayRows * simhost::kOverlayColumns, uint8_t{18});
  cells[0] = 128;
  cells[(simhost::kOverlayRows - 1) * simhost::kOverlayColumns + simhost::kOverlayColumns - 1] = 36;
  return true;
}

TEST(GaugePictures, OverlayCodesBecomeASmallPictureWithTheAircraftAtTheBottom) {
  const fs::path folder = Folder("overlay_pictures");
  simhost::SetOverlayReader(TestOverlay);
  EXPECT_EQ(simhost::WriteGaugePictures({}, folder.string(), "t"), 1);
  simhost::SetOverlayReader(nullptr);
  EXPECT_EQ(simhost::WriteGaugePictures({}, folder.string()), 0) << "no reader, no overlay pictures";
  ASSERT_TRUE(fs::exists(folder / "egpws-terrain-2@t.png"));

  std::vector<uint16_t> pixels(simhost::kOverlayRows * simhost::kOverlayColumns * 9);
  std::vector<uint8_t> cells(simhost::kOverlayRows * simhost::kOverlayColumns);
  TestOverlay(1, 1, cells.data(), static_cast<int32_t>(cells.size()));
  simhost::OverlayCodesToRgb555(cells.data(), pixels.data());
  const int width = simhost::kOverlayColumns * 3;
  EXPECT_EQ(pixels[(simhost::kOverlayRows * 3 - 1) * width], 0x7C00) << "red, bottom left";
  EXPECT_EQ(pixels[width - 1], 0x0F << 5) << "dotted green as a darker green, top right";
  EXPECT_EQ(pixels[width + 5], (0x0F << 5) | 0x0F) << "water: dark cyan";
}

}  // namespace
