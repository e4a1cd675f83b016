/*
 * Checks the bitmap decoder with files built in memory by the fixture, some of them then damaged
 * by overwriting a header field or cutting bytes off. Accepted files are compared byte for byte,
 * row padding included, while refused ones must give an exact reason text and leave no pixels. The
 * last test goes through the disk instead, where an absent file and a refused one have to give
 * different results.
 */
#include "platform/graphics/BmpReader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/BmpFixture.h"

namespace {

using bmp_fixture::kHeight;
using bmp_fixture::kWidth;

// The test picture as the reader gives it: rows top first, padded to 4.
std::vector<uint8_t> Expected() {
  const std::vector<uint8_t> p = bmp_fixture::Picture();
  const int32_t row = gdi::Bitmap24RowBytes(kWidth);
  // Zero-filled so that the padding compares equal: six pixels take 18 bytes of a 20-byte row, and
  // the last two stay 0.
  std::vector<uint8_t> rows(static_cast<size_t>(row) * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) std::memcpy(rows.data() + row * y, p.data() + y * kWidth * 3, kWidth * 3);
  return rows;
}

bool Decode(const std::vector<uint8_t>& file, gdi::Bitmap24& out, std::string* reason) {
  return gdi::DecodeBmp(file.data(), file.size(), out, reason);
}

TEST(BmpReaderTest, ReadsTwentyFourAndEightBitPicturesBottomUpAndTopDownAlike) {
  const struct {
    int bits;
    bool top_down;
  } forms[] = {{24, false}, {24, true}, {8, false}, {8, true}};
  for (const auto& f : forms) {
    SCOPED_TRACE(std::to_string(f.bits) + (f.top_down ? " bits, top-down" : " bits, bottom-up"));
    bmp_fixture::Options o;
    o.bits = f.bits;
    o.top_down = f.top_down;
    gdi::Bitmap24 out;
    std::string reason;
    ASSERT_TRUE(Decode(bmp_fixture::MakeBmp(kWidth, kHeight, bmp_fixture::Picture(), o), out, &reason)) << reason;
    EXPECT_EQ(out.width, kWidth);
    EXPECT_EQ(out.height, kHeight);
    EXPECT_EQ(out.row_bytes, 20);
    EXPECT_EQ(out.rows, Expected());
  }
}

TEST(BmpReaderTest, RefusesWhatItDoesNotReadWithTheReason) {
  const std::vector<uint8_t> good = bmp_fixture::MakeBmp(kWidth, kHeight, bmp_fixture::Picture());
  bmp_fixture::Options compressed, deep, big_header;
  compressed.compression = 1;
  deep.bits = 32;
  // One missing byte must be enough for a refusal, so the length check has to be exact.
  std::vector<uint8_t> short_file(good.begin(), good.end() - 1);
  std::vector<uint8_t> lying_header = good;
  bmp_fixture::Put32(lying_header, 14, 4000);  // a header larger than the file
  std::vector<uint8_t> tall = good;
  // This is the height field. A negative height marks a top-down file, and INT32_MIN is the one
  // value whose sign cannot be flipped in 32 bits.
  bmp_fixture::Put32(tall, 22, static_cast<uint32_t>(INT32_MIN));
  std::vector<uint8_t> not_bmp = good;
  not_bmp[0] = 'X';
  // Reasons are compared whole, so a rewording in the reader has to be repeated here.
  const struct {
    std::vector<uint8_t> file;
    const char* reason;
  } rows[] = {
      {short_file, "shorter than its header says"},
      {std::vector<uint8_t>(good.begin(), good.begin() + 30), "shorter than a bitmap header"},
      {bmp_fixture::MakeBmp(kWidth, kHeight, bmp_fixture::Picture(), compressed), "compressed"},
      {bmp_fixture::MakeBmp(kWidth, kHeight, bmp_fixture::Picture(), deep), "32 bits per pixel"},
      {lying_header, "header size 4000 does not fit the file"},
      {tall, "size 6 x -2147483648"},
      {not_bmp, "not a bitmap file"},
  };
  for (const auto& r : rows) {
    gdi::Bitmap24 out;
    std::string reason;
    EXPECT_FALSE(Decode(r.file, out, &reason)) << r.reason;
    EXPECT_EQ(reason, r.reason);
    EXPECT_TRUE(out.rows.empty());
  }
}

TEST(BmpReaderTest, IndicesPastAShortColourTableReadBlack) {
  bmp_fixture::Options o;
  o.bits = 8;
  std::vector<uint8_t> file = bmp_fixture::MakeBmp(2, 1, {10, 20, 30, 40, 50, 60}, o);
  bmp_fixture::Put32(file, 46, 1);  // only the first colour is listed
  gdi::Bitmap24 out;
  std::string reason;
  ASSERT_TRUE(Decode(file, out, &reason)) << reason;
  // Three bytes of the listed colour, three zeros for the second pixel, whose index is past the
  // table, and two bytes of padding up to 8.
  const std::vector<uint8_t> expected = {10, 20, 30, 0, 0, 0, 0, 0};
  EXPECT_EQ(out.rows, expected);
}

TEST(BmpReaderTest, AMissingFileIsToldApartFromARefusedOne) {
  gdi::Bitmap24 out;
  std::string reason;
  EXPECT_EQ(gdi::ReadBmpFile("no-such-bitmap.bmp", out, &reason), gdi::BmpRead::kMissing);
  // The signature is right, so the refusal comes from the length alone.
  ASSERT_TRUE(bmp_fixture::WriteFile("refused.bmp", {'B', 'M', 0}));
  EXPECT_EQ(gdi::ReadBmpFile("refused.bmp", out, &reason), gdi::BmpRead::kRefused);
  EXPECT_EQ(reason, "shorter than a bitmap header");
}

}  // namespace
