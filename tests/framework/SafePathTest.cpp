#include "framework/SafePath.h"

#include <gtest/gtest.h>

namespace {

TEST(JoinInsideTest, NamesBelowTheFolderAreJoinedWithASeparatorAndTheOthersRefused) {
  struct Case {
    const char* folder;
    const char* name;
    const char* expected;  // null: refused
    const char* note;
  };
  const Case cases[] = {
      {"/opt/sim/routes", "EDDM-EDDF.fpr", "/opt/sim/routes/EDDM-EDDF.fpr", "a plain name"},
      {"/opt/sim/routes/", "EDDM.fpr", "/opt/sim/routes/EDDM.fpr", "one separator only"},
      {"/opt/sim/aircraft", "_sib/x", "/opt/sim/aircraft/_sib/x", "a name is never glued to the folder"},
      {"/opt/sim/aircraft", "sound\\cabin\\board.wav", "/opt/sim/aircraft/sound/cabin/board.wav", "backslashes"},
      {"/opt/sim/aircraft", "a/./b/../c.mgs", "/opt/sim/aircraft/a/c.mgs", "normalised first"},
      {"rel", "dir/", "rel/dir", "no trailing separator"},
      {"", "x.fpr", "x.fpr", "an empty folder is the current one"},
      {"/opt/sim/aircraft", "..", nullptr, "the parent"},
      {"/opt/sim/aircraft", "../aircraft_sib/x", nullptr, "a sibling folder"},
      {"/opt/sim/aircraft", "a/../../x", nullptr, "climbs out after normalising"},
      {"/opt/sim/aircraft", "a\\..\\..\\x", nullptr, "climbs out with backslashes"},
      {"/opt/sim/aircraft", "/etc/passwd", nullptr, "absolute"},
      {"/opt/sim/aircraft", "\\Windows\\win.ini", nullptr, "absolute with a backslash"},
      {"/opt/sim/aircraft", "\\\\server\\share\\x", nullptr, "a network name"},
      {"/opt/sim/aircraft", "C:\\sim\\x.wav", nullptr, "a drive letter"},
      {"/opt/sim/aircraft", "c:x.wav", nullptr, "a drive-relative name"},
      {"/opt/sim/aircraft", "", nullptr, "empty"},
      {"/opt/sim/aircraft", ".", nullptr, "the folder itself"},
      {"/opt/sim/aircraft", "a/..", nullptr, "the folder itself after normalising"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> joined = JoinInside(c.folder, c.name);
    if (c.expected) {
      ASSERT_TRUE(joined.has_value()) << c.note;
      EXPECT_EQ(*joined, c.expected) << c.note;
    } else {
      EXPECT_FALSE(joined.has_value()) << c.note << ": " << joined.value_or("");
    }
  }
}

}  // namespace
