#include "framework/SafePath.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kRefused = "(refused)";

TEST(SafePathTest, NamesAreJoinedWithASeparatorAndMustStayInsideTheFolder) {
  struct Case {
    const char* folder;
    const char* name;
    const char* expected;  // kRefused: nullopt
    const char* note;
  };
  const Case cases[] = {
      {"/opt/ac", "routes/a.fpr", "/opt/ac/routes/a.fpr", "plain name"},
      {"/opt/ac/", "a.fpr", "/opt/ac/a.fpr", "folder with its separator: not doubled"},
      {"/opt/ac", "_sib/x.wav", "/opt/ac/_sib/x.wav", "joined with a separator, never onto the folder's name"},
      {"/opt/ac", "sound\\fc\\a.wav", "/opt/ac/sound/fc/a.wav", "backslashes separate"},
      {"/opt/ac", "a//./b/", "/opt/ac/a/b", "empty and '.' parts drop out"},
      {"/opt/ac", "a/../b", "/opt/ac/b", "normalised before the check"},
      {"/opt/ac", "", "/opt/ac", "empty name: the folder itself"},
      {"/opt/ac", "a/..", "/opt/ac", "back to the folder itself"},
      {"/opt/ac", "..", kRefused, "parent"},
      {"/opt/ac", "../ac/a.wav", kRefused, "out and back in again"},
      {"/opt/ac", "a/../../x", kRefused, "out after normalising"},
      {"/opt/ac", "a\\..\\..\\x", kRefused, "out with backslashes"},
      {"/opt/ac", "/etc/passwd", kRefused, "absolute"},
      {"/opt/ac", "\\x.wav", kRefused, "absolute with a backslash"},
      {"/opt/ac", "C:\\x.wav", kRefused, "drive letter"},
      {"/opt/ac", "c:x.wav", kRefused, "drive-relative name"},
      {"/opt/ac", "1:x", "/opt/ac/1:x", "no drive without a letter"},
      {"/opt/ac", "\\\\server\\share\\x", kRefused, "a network name"},
      {"rel", "dir/", "rel/dir", "no trailing separator"},
      {"", "x.fpr", "x.fpr", "an empty folder is the current one"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> joined = JoinInside(c.folder, c.name);
    EXPECT_EQ(joined.value_or(kRefused), c.expected) << c.note << ": " << c.folder << " + " << c.name;
  }
}

}  // namespace
