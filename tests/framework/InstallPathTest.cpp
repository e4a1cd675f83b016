#include "framework/InstallPath.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallPathTest, BackslashPathsBelowTheFolderResolveLexically) {
  struct Case {
    const char* folder;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"/opt/sim/aircraft", "\\nav\\nd.mdb", "/opt/sim/aircraft/nav/nd.mdb"},
      {"/opt/sim/aircraft/", "\\nav\\nd.mdb", "/opt/sim/aircraft/nav/nd.mdb"},
      {"/opt/sim/a/b/c", "\\..\\..\\..\\weather\\wxmapping.bin", "/opt/sim/weather/wxmapping.bin"},
      {"/a", "\\..\\..\\..\\x", "/x"},  // above the root stays at the root
      {"rel/dir", "\\.\\nav\\..\\nav\\nd.mdb", "rel/dir/nav/nd.mdb"},
      {"/folder with\\backslash", "\\nav\\nd.mdb", "/folder with\\backslash/nav/nd.mdb"},
      {"", "\\nav\\nd.mdb", "/nav/nd.mdb"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallPath(c.folder, c.path), c.expected) << c.folder << " + " << c.path;
}

constexpr const char* kOutside = "(outside)";

TEST(InstallPathTest, NamesWrittenWithALeadingSeparatorAreTakenBelowTheInstallFolder) {
  EXPECT_EQ(InstallPathInside("/opt/ac", "\\sound\\a.wav").value_or(kOutside), "/opt/ac/sound/a.wav");
  EXPECT_EQ(InstallPathInside("/opt/ac", "/SCRIPTLIB/COMMON.MGS").value_or(kOutside), "/opt/ac/SCRIPTLIB/COMMON.MGS");
  EXPECT_EQ(InstallPathInside("/opt/ac", "_sib/x").value_or(kOutside), "/opt/ac/_sib/x");
  EXPECT_EQ(InstallPathInside("/opt/ac", "/../ac_sib/x").value_or(kOutside), kOutside);
  EXPECT_EQ(InstallPathInside("/opt/ac", "\\C:\\x").value_or(kOutside), kOutside);
}

}  // namespace
