#include "tools/TerrainFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

int32_t IndexEntry(const std::vector<uint8_t>& image, int32_t row, int field) {
  int32_t v = 0;
  std::memcpy(&v, image.data() + row * 8 + field * 4, 4);
  return v;
}

class TerrainRegionTest : public testing::Test {
 protected:
  std::string WriteRegion(const std::string& text) {
    const fs::path path = fs::current_path() / "region.txt";
    std::ofstream(path) << text;
    return path.string();
  }
};

TEST(TerrainFileWriterTest, TheImageIndexesEveryRowAndPacksTheCellsInRowOrder) {
  TerrainRows rows(kTerrainFileRows);
  rows[3] = {1, 2, 3};
  rows[19201] = {9};
  const std::vector<uint8_t> image = TerrainFileImage(rows);
  ASSERT_EQ(image.size(), static_cast<size_t>(kTerrainIndexBytes + 4));
  EXPECT_EQ(IndexEntry(image, 0, 0), 0);
  EXPECT_EQ(IndexEntry(image, 3, 0), 3);
  EXPECT_EQ(IndexEntry(image, 3, 1), kTerrainIndexBytes);
  EXPECT_EQ(IndexEntry(image, 19201, 0), 1);
  EXPECT_EQ(IndexEntry(image, 19201, 1), kTerrainIndexBytes + 3);
  EXPECT_EQ(image[kTerrainIndexBytes + 3], 9);
}

TEST(TerrainFileWriterTest, CodesAndRowLengthsFollowTheFileCoding) {
  EXPECT_EQ(TerrainCodeOfMetres(-5.0), 0);
  EXPECT_EQ(TerrainCodeOfMetres(0.0), 0);
  EXPECT_EQ(TerrainCodeOfMetres(1.0), 1);
  EXPECT_EQ(TerrainCodeOfMetres(1249.0), 40);
  EXPECT_EQ(TerrainCodeOfMetres(9000.0), 255);
  EXPECT_EQ(TerrainRowLength(0.0), 43200);
  EXPECT_EQ(TerrainRowLength(60.0), 21600);
  EXPECT_EQ(TerrainRowLength(89.99), 7);
}

TEST_F(TerrainRegionTest, ARegionGivesTheSameRowsEveryTimeWithSeaOutsideItsArea) {
  const std::string path = WriteRegion(
      "seed 7\nband 47 49   # full rows\narea 47.5 48.5 10 12\nbase 500\nnoise 100 10\n"
      "hill 48 11 5 1500\nsea 47.6 10.2 3\n");
  TerrainRegion region;
  std::string error;
  ASSERT_TRUE(ReadTerrainRegion(path, &region, &error)) << error;
  const TerrainRows rows = GenerateTerrainRows(region);
  EXPECT_EQ(rows, GenerateTerrainRows(region));
  const int32_t row_48 = (48 + 80) * 120;
  EXPECT_EQ(rows[row_48].size(), static_cast<size_t>(TerrainRowLength(48.0 + 0.5 / 120)));
  EXPECT_EQ(rows[(46 + 80) * 120].size(), 1u) << "outside the band: one sea cell";
  const auto cell = [&](int32_t row, double lon) {
    return rows[row][static_cast<size_t>(lon / 360 * rows[row].size())];
  };
  EXPECT_GT(cell(row_48, 11.0), TerrainCodeOfMetres(1500)) << "the hill top";
  EXPECT_EQ(cell(row_48, 9.0), 0) << "west of the area";
  EXPECT_EQ(cell(static_cast<int32_t>((47.6 + 80) * 120), 10.2), 0) << "the sea";
}

TEST_F(TerrainRegionTest, BadDescriptionsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"band 40 50\narea 41 49 5 6\nhill 1 2 3\n", "region.txt:3: bad statement \"hill\""},
      {"band 40 50\nmountain 1 2 3 4\n", "region.txt:2: bad statement \"mountain\""},
      {"band 40 50\nbase high\n", "region.txt:2: not a number after base"},
      {"band 50 40\n", "region.txt:1: bad statement \"band\""},
      {"area 41 49 5 6\n", "no band"},
      {"band 40 50\narea 30 49 5 6\n", "area outside the band"},
      {"band 40 50\narea 41 49 0 360\nnoise 10 0.001\n", "noise wavelength too small"},
      {"band 40 50\nbase nan\n", "region.txt:2: not a number after base"},
  };
  for (const Case& c : cases) {
    TerrainRegion region;
    std::string error;
    EXPECT_FALSE(ReadTerrainRegion(WriteRegion(c.text), &region, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(TerrainFileWriterTest, AFileThatCannotBeWrittenSaysWhy) {
  std::string error;
  EXPECT_FALSE(WriteTerrainFile((fs::current_path() / "no-such-folder" / "KVZGEO.ELV").string(), {1, 2}, &error));
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

}  // namespace
