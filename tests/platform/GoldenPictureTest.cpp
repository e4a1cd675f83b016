#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/FullDisk.h"
#include "tests/support/Picture.h"

namespace {

RgbPicture Grey(int32_t width, int32_t height, uint8_t level) {
  RgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.assign(static_cast<size_t>(width) * height * 3, level);
  return picture;
}

// A golden folder of its own in the test's working folder, so these tests
// never touch the real goldens.
class GoldenPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A run that rewrites the real goldens gets its switch back in TearDown.
    if (const char* value = std::getenv(kUpdateGoldensVariable)) saved_switch_ = value;
    unsetenv(kUpdateGoldensVariable);
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(WritePng(folder_ + "/grey.png", Grey(10, 10, 100)));
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    std::filesystem::remove("grey.actual.png");
    std::filesystem::remove("grey.diff.png");
    if (!saved_switch_.empty()) setenv(kUpdateGoldensVariable, saved_switch_.c_str(), 1);
  }
  const std::string folder_ = "golden_picture_test";
  std::string saved_switch_;
};

TEST_F(GoldenPictureTest, SmallDifferencesAndAFewDifferingPixelsPass) {
  RgbPicture actual = Grey(10, 10, 110);  // every channel 10 off: inside the channel tolerance
  actual.At(3, 4)[1] = 255;               // one pixel of 100 far off: inside a 1 % share
  EXPECT_TRUE(MatchesGolden("grey", actual, {}, folder_));
  EXPECT_FALSE(std::filesystem::exists("grey.actual.png")) << "nothing written when it matches";
}

TEST_F(GoldenPictureTest, AFailingComparisonWritesTheActualAndDiffPicturesAndNamesThem) {
  RgbPicture actual = Grey(10, 10, 100);
  for (int32_t x = 0; x < 10; ++x) actual.At(x, 2)[0] = 250;  // a whole row: 10 % of the pixels
  const ::testing::AssertionResult result = MatchesGolden("grey", actual, {}, folder_);
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("10 of 100 pixels"), std::string::npos) << message;
  EXPECT_NE(message.find(std::filesystem::absolute("grey.actual.png").string()), std::string::npos) << message;
  EXPECT_NE(message.find(std::filesystem::absolute("grey.diff.png").string()), std::string::npos) << message;

  RgbPicture written;
  ASSERT_TRUE(ReadPng("grey.actual.png", &written));
  EXPECT_EQ(written.rgb, actual.rgb);
  RgbPicture diff;
  ASSERT_TRUE(ReadPng("grey.diff.png", &diff));
  EXPECT_EQ(diff.At(5, 2)[0], 255);  // magenta where it differs
  EXPECT_EQ(diff.At(5, 2)[1], 0);
  EXPECT_EQ(diff.At(5, 2)[2], 255);
  EXPECT_EQ(diff.At(5, 3)[0], 25);   // the golden dimmed elsewhere
  EXPECT_EQ(TemporariesOf("grey.actual.png") + TemporariesOf("grey.diff.png"), 0);
}

TEST_F(GoldenPictureTest, AMissingGoldenOrAnotherSizeFails) {
  EXPECT_FALSE(MatchesGolden("absent", Grey(10, 10, 100), {}, folder_));
  EXPECT_TRUE(std::filesystem::remove("absent.actual.png")) << "the actual picture is kept to look at";
  EXPECT_FALSE(MatchesGolden("grey", Grey(10, 9, 100), {}, folder_));
}

TEST_F(GoldenPictureTest, TheEnvironmentSwitchRewritesTheGolden) {
  setenv(kUpdateGoldensVariable, "1", 1);
  EXPECT_TRUE(MatchesGolden("grey", Grey(10, 10, 7), {}, folder_));
  unsetenv(kUpdateGoldensVariable);
  RgbPicture golden;
  ASSERT_TRUE(ReadPng(folder_ + "/grey.png", &golden));
  EXPECT_EQ(golden.At(0, 0)[0], 7);
  EXPECT_EQ(TemporariesOf(folder_ + "/grey.png"), 0);
}

}  // namespace
