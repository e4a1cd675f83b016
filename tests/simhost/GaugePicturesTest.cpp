/*
 * Checks the pictures made from gauge elements: how images are layered into one picture, which
 * elements and pixels are left out, and which PNG files are written when. Small gauges built in
 * memory, with 15-bit pixels of 5 bits per colour, go either through the compose functions, whose
 * pixels are compared directly, or through the writers, whose files are looked up and in one case
 * read back. The overlay reader is set for the whole process, so the test that sets it also takes
 * it away again.
 */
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
  // The header and elements point into the object itself, so a TestGauge must not be copied or
  // moved: the copy's list would still lead to the old object.
  TestGauge() {
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) pixels[y * 4 + x] = static_cast<uint16_t>(y == 1 && x == 2 ? 0x7C00 : 0x001F);
    elements[0].next = &elements[1];
    // Width 3, height 2 and 8 bytes per row: three 2-byte pixels make 6 bytes, padded to 8. This
    // is why the loop above steps 4 pixels per row.
    elements[1].image = {3, 2, 8, pixels};
    header.gauge_name = "PFD1_gauge";
    header.elements_list = &first;
  }
  uint16_t pixels[8] = {};
  gauge::ElementHeader elements[2]{};
  // The header holds a pointer to the list's head pointer, not to the first element, so the head
  // needs a variable that lives as long as the gauge.
  gauge::ElementHeader* first = &elements[0];
  gauge::GaugeHeader header{};
};

// Deletes what an earlier run left, so that the checks for existing and absent files speak of this
// run alone. The folder is not created here; that is left to the code under test.
fs::path Folder(const char* name) {
  const fs::path folder = fs::current_path() / name;
  fs::remove_all(folder);
  return folder;
}

// Reads a PNG as RGB bytes.
std::vector<uint8_t> ReadRgb(const fs::path& file, unsigned& width, unsigned& height) {
  // libpng converts whatever the file holds to 3 bytes per pixel without row padding. On failure
  // the result is empty and width and height stay as they were, so callers check for empty first.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = image.width;
  height = image.height;
  return rgb;
}

TEST(GaugePictures, WritesEachElementImageWithItsPixelsOnRequest) {
  TestGauge g;
  gauge::GaugeHeader no_elements{};
  no_elements.gauge_name = "MainGauge";
  const fs::path folder = Folder("pictures");
  // The gauge's composed picture, the cockpit picture with it, and its element.
  EXPECT_EQ(simhost::WriteGaugePictures({&g.header, &no_elements}, folder.string(), {}, nullptr, true), 3);
  EXPECT_TRUE(fs::exists(folder / "PFD1_gauge.png"));
  EXPECT_TRUE(fs::exists(folder / "cockpit.png"));
  // The number is the element's place in the list, counted from 0. Element 0 has no image and gets
  // no file, but still counts.
  const fs::path file = folder / "PFD1_gauge-1.png";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(folder / "MainGauge.png"));

  unsigned width = 0, height = 0;
  const std::vector<uint8_t> rgb = ReadRgb(file, width, height);
  ASSERT_FALSE(rgb.empty());
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
  EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3)), (std::vector<uint8_t>{0, 0, 255}));
  // Shows that row padding is skipped: the red pixel is at index 4 + 2 = 6. Reading rows of 3
  // without padding would take index 5, which is blue.
  EXPECT_EQ((std::vector<uint8_t>(rgb.end() - 3, rgb.end())), (std::vector<uint8_t>{255, 0, 0}))
      << "the last pixel of the last row";
}

TEST(GaugePictures, ScheduleWritesTaggedPicturesEveryIntervalAndPlainOnesAtTheEnd) {
  TestGauge g;
  const fs::path folder = Folder("picture_series");
  simhost::GaugePictureSchedule schedule(folder.string(), 1.0);
  int written = 0;
  // 75 frames at 30 a second reach 2.5 s, so pictures fall due at 1 s and 2 s, with two files each
  // time.
  for (int frame = 1; frame <= 75; ++frame) written += schedule.Frame({&g.header}, frame / 30.0);
  EXPECT_EQ(written, 4) << "the gauge and the cockpit, twice";
  EXPECT_TRUE(fs::exists(folder / "PFD1_gauge@1s.png"));
  EXPECT_TRUE(fs::exists(folder / "cockpit@2s.png"));
  EXPECT_FALSE(fs::exists(folder / "PFD1_gauge-1@1s.png")) << "element files only on request";
  EXPECT_EQ(schedule.Finish({&g.header}), 2);
  EXPECT_TRUE(fs::exists(folder / "PFD1_gauge.png"));

  simhost::GaugePictureSchedule elements(Folder("picture_elements").string(), 1.0, true);
  EXPECT_EQ(elements.Finish({&g.header}), 3);
  EXPECT_TRUE(fs::exists(fs::current_path() / "picture_elements" / "PFD1_gauge-1.png"));

  simhost::GaugePictureSchedule off("", 1.0);
  EXPECT_EQ(off.Frame({&g.header}, 5.0) + off.Finish({&g.header}), 0);
}

// A popup: a 6 x 5 bezel, a hidden element over all of it, a button not yet
// given its picture, and a 3 x 3 screen at (2, 1) masked to its middle row
// (bit 15 set there only).
struct TestPopup {
  // Elements are drawn in list order, later ones over earlier ones. The cover and button are
  // white, so either would show at once if drawn by mistake. The pointers lead into the object,
  // which must therefore stay where it is.
  TestPopup() {
    std::fill(std::begin(bezel), std::end(bezel), uint16_t{0x3DEF});
    std::fill(std::begin(cover), std::end(cover), uint16_t{0x7FFF});
    std::fill(std::begin(button), std::end(button), uint16_t{0x7FFF});
    for (int x = 0; x < 3; ++x) screen[3 + x] = static_cast<uint16_t>(0x8000 | 0x03E0);
    screen[0] = 0x7C00;  // outside the mask: not drawn
    elements[0] = {0, 0, 0, 0, 0, {6, 5, 12, bezel}, &elements[1], {}};
    elements[1] = {0, 0, 0, 0, gauge::IMAGE_HIDDEN, {6, 5, 12, cover}, &elements[2], {}};
    elements[2] = {gauge::ELEMENT_TYPE_ICON, 0, 4, 4, gauge::IMAGE_HIDDEN_UNTIL_PICTURE, {1, 1, 2, button}, &elements[3], {}};
    elements[3] = {0, 0, 2, 1, 0, {3, 3, 6, screen}, nullptr, {}};
    header.gauge_name = "FMSPOPUP_gauge";
    header.elements_list = &first;
  }
  uint16_t bezel[30], cover[30], button[1], screen[9] = {};
  gauge::ElementHeader elements[4]{};
  gauge::ElementHeader* first = &elements[0];
  gauge::GaugeHeader header{};
};

TEST(GaugePictures, ComposedPictureShowsTheShownElementsAtTheirPlacesAndTheScreenInItsBezel) {
  TestPopup popup;
  const simhost::Picture p = simhost::ComposeGaugePicture(popup.header);
  ASSERT_EQ(p.width, 6);
  ASSERT_EQ(p.height, 5);
  auto at = [&](int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; };
  EXPECT_EQ(at(0, 0), 0x3DEF) << "bezel; the hidden cover is left out";
  EXPECT_EQ(at(4, 4), 0x3DEF) << "the button waits for its picture";
  EXPECT_EQ(at(2, 1), 0x3DEF) << "the screen's masked-out corner shows the bezel";
  // The screen sits at (2, 1), so its middle row lands on row 2 of the picture, columns 2 to 4.
  // The stored 0x83E0 comes out as 0x03E0.
  for (int x = 2; x < 5; ++x) EXPECT_EQ(at(x, 2), 0x03E0) << "the screen's window, without the mask bit";

  gauge::GaugeHeader empty{};
  EXPECT_TRUE(simhost::ComposeGaugePicture(empty).Empty());
}

TEST(GaugePictures, ASheetLeavesOutTheTransparentPixelsOfEveryElement) {
  // The same elements as a cockpit sheet: the screen, whose middle row alone
  // is opaque, and a lamp without any opaque pixel show only where opaque.
  TestPopup sheet;
  sheet.header.gauge_name = "VC_sheet1_gauges";
  // On a sheet a pixel without bit 15 is transparent, so the bezel needs the bit to show at all.
  std::fill(std::begin(sheet.bezel), std::end(sheet.bezel), uint16_t{0x8000 | 0x3DEF});
  uint16_t lamp[4] = {0x001F, 0x001F, 0x001F, 0x001F};  // transparent blue
  gauge::ElementHeader lamp_element{0, 0, 0, 0, 0, {2, 2, 4, lamp}, nullptr, {}};
  // The lamp goes last in the list and so is drawn on top, over the corner pixels checked below.
  // It must live as long as the sheet is composed.
  sheet.elements[3].next = &lamp_element;
  ASSERT_TRUE(simhost::IsVirtualCockpitSheet(sheet.header));
  const simhost::Picture p = simhost::ComposeGaugePicture(sheet.header);
  ASSERT_EQ(p.width, 6);
  auto at = [&](int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; };
  EXPECT_EQ(at(0, 0), 0x3DEF) << "the lamp's transparent pixels show the bezel";
  EXPECT_EQ(at(1, 1), 0x3DEF);
  EXPECT_EQ(at(3, 2), 0x03E0);
  sheet.header.gauge_name = "FMSPOPUP_gauge";
  EXPECT_FALSE(simhost::IsVirtualCockpitSheet(sheet.header));
  // Off a sheet, bit 15 works as a mask only if some pixel of the image has it. The lamp has none,
  // so it covers the corner in blue, while the popup's screen stays masked.
  EXPECT_EQ(simhost::ComposeGaugePicture(sheet.header).pixels[0], 0x001F) << "a popup draws an unmasked image whole";
}

TEST(GaugePictures, ASheetIsComposedOnItsBackgroundAtItsFullSize) {
  // A sheet's background: a static image flagged as waiting for a first
  // picture, which nothing ever clears; over it a screen that still waits
  // and a lamp that shows.
  uint16_t background[16], screen[1] = {0x8000 | 0x7C00}, lamp[1] = {0x8000 | 0x03E0};
  std::fill(std::begin(background), std::end(background), uint16_t{0x8000 | 0x3DEF});
  gauge::ElementHeader elements[3]{};
  elements[0] = {gauge::ELEMENT_TYPE_STATIC_IMAGE, 9220, 0, 0, 0x40000010, {4, 4, 8, background}, &elements[1], {}};
  // Carries the same flags as the background, yet only the background is drawn: for a static image
  // the waiting state is ignored, for an icon it counts.
  elements[1] = {gauge::ELEMENT_TYPE_ICON, 0, 1, 1, 0x40000010, {1, 1, 4, screen}, &elements[2], {}};
  elements[2] = {gauge::ELEMENT_TYPE_ICON, 0, 2, 1, 0x20000010, {1, 1, 4, lamp}, nullptr, {}};
  gauge::ElementHeader* first = &elements[0];
  gauge::GaugeHeader sheet{};
  sheet.gauge_name = "VC_sheet1_gauges";
  sheet.elements_list = &first;
  const simhost::Picture p = simhost::ComposeGaugePicture(sheet);
  ASSERT_EQ(p.width, 4) << "the background's size";
  ASSERT_EQ(p.height, 4);
  EXPECT_EQ(p.pixels[0], 0x3DEF) << "the background drawn";
  EXPECT_EQ(p.pixels[15], 0x3DEF);
  EXPECT_EQ(p.pixels[1 * 4 + 1], 0x3DEF) << "the waiting screen is not";
  EXPECT_EQ(p.pixels[1 * 4 + 2], 0x03E0) << "the lamp over it";
  EXPECT_TRUE(simhost::IsElementShown(elements[0]));
  EXPECT_FALSE(simhost::IsElementShown(elements[1]));
  elements[0].image_flags |= gauge::IMAGE_HIDDEN;
  EXPECT_FALSE(simhost::IsElementShown(elements[0])) << "hiding still hides it";
}

TEST(GaugePictures, CockpitPictureSetsTheDisplaysSideBySideWithTheirNamesUnder) {
  TestGauge pfd;
  TestPopup other;  // not a flight display: left out
  // With no flight display among the gauges there is no cockpit picture at all, rather than a
  // blank one.
  EXPECT_TRUE(simhost::ComposeCockpitPicture({&other.header}).Empty());
  const simhost::Picture cockpit = simhost::ComposeCockpitPicture({&other.header, &pfd.header});
  ASSERT_FALSE(cockpit.Empty());
  // The PFD's 3 x 2 picture once, and its name in light grey below it.
  int red = 0, label = 0, lowest_red = -1, highest_label = cockpit.height;
  for (int y = 0; y < cockpit.height; ++y)
    for (int x = 0; x < cockpit.width; ++x) {
      const uint16_t c = cockpit.pixels[static_cast<size_t>(y) * cockpit.width + x];
      if (c == 0x7C00) ++red, lowest_red = y;
      if (c == 0x6F7B) ++label, highest_label = std::min(highest_label, y);
    }
  EXPECT_EQ(red, 1);
  EXPECT_GT(label, 20) << "the name \"PFD\"";
  EXPECT_GT(highest_label, lowest_red) << "the name is under the picture";
}

// The module's side of the overlay port: display 1 of source 1 only, with a
// red cell at row 0, column 0 (at the aircraft) and a dotted green one at the far end.
bool TestOverlay(int32_t source, int32_t display, uint8_t* cells, int32_t capacity) {
  // Refuses a buffer too small for the full grid before writing to it. Returning false means this
  // source and display have no overlay, and no file is made for them.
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
  // The reader would otherwise stay set for later tests, and each picture written there would
  // bring an extra overlay file and upset their counts.
  simhost::SetOverlayReader(nullptr);
  EXPECT_EQ(simhost::WriteGaugePictures({}, folder.string()), 0) << "no reader, no overlay pictures";
  // Displays are counted from 0 in the reader but from 1 in file names, so display 1 gives the 2;
  // the tag follows the @.
  ASSERT_TRUE(fs::exists(folder / "egpws-terrain-2@t.png"));

  // Each cell becomes a block of 3 x 3 pixels, hence the 9.
  std::vector<uint16_t> pixels(simhost::kOverlayRows * simhost::kOverlayColumns * 9);
  std::vector<uint8_t> cells(simhost::kOverlayRows * simhost::kOverlayColumns);
  TestOverlay(1, 1, cells.data(), static_cast<int32_t>(cells.size()));
  simhost::OverlayCodesToRgb555(cells.data(), pixels.data());
  const int width = simhost::kOverlayColumns * 3;
  // Cell row 0 ends up at the bottom: the first pixel of the last picture row belongs to the red
  // cell, and the last pixel of the top row to the cell at the far end.
  EXPECT_EQ(pixels[(simhost::kOverlayRows * 3 - 1) * width], 0x7C00) << "red, bottom left";
  EXPECT_EQ(pixels[width - 1], 0x0F << 5) << "dotted green as a darker green, top right";
  EXPECT_EQ(pixels[width + 5], (0x0F << 5) | 0x0F) << "water: dark cyan";
}

}  // namespace
