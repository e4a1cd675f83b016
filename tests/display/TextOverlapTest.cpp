#include "tests/display/TextOverlap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two texts' ink boxes, the second placed against the first (10 x 10 at
// (20,20)): overlapping or touching side by side is named; a whole pixel
// apart, or stacked lines meeting by a row, is not.
TEST(TextOverlap, TextsWhoseInkTouchesSideBySideAreNamed) {
  struct Case {
    int left, top, right, bottom;
    const char* named;  // what the pair's line ends with, or null
  };
  const Case cases[] = {
      {29, 22, 40, 28, "overlap 1 x 6 px"},  // a column shared
      {30, 22, 40, 28, "touch"},             // the next column
      {31, 22, 40, 28, nullptr},             // a column between
      {5, 25, 20, 35, "touch"},              // on the left, rows shared
      {30, 30, 40, 40, "touch"},             // corner to corner
      {22, 30, 28, 40, nullptr},             // the line below, meeting by no row
      {22, 29, 28, 40, nullptr},             // the line below, a row shared
      {22, 28, 28, 40, "overlap 6 x 2 px"},  // two rows shared
  };
  for (const Case& c : cases) {
    const std::vector<PlacedText> texts = {{"A", 20, 20, 30, 30, nullptr}, {"B", c.left, c.top, c.right, c.bottom, nullptr}};
    const std::vector<std::string> found = OverlappingTexts("test", texts);
    const std::string box = text_overlap::Box(texts[1]);
    if (c.named == nullptr) {
      EXPECT_TRUE(found.empty()) << box << ": " << OneToALine(found);
    } else {
      ASSERT_EQ(found.size(), 1u) << box;
      EXPECT_TRUE(found[0].ends_with(c.named)) << found[0];
    }
  }
}

}  // namespace
