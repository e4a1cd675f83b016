#include <gtest/gtest.h>
#include <png.h>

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

}  // namespace
