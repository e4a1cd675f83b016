#include "tools/NavDbWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/FullDisk.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(NavDbWriterTest, AFailedBuildLeavesThePreviousFileAndNoTemporary) {
  const std::string path = (std::filesystem::current_path() / "writer.db").string();
  {
    NavDbWriter w(path);
    ASSERT_TRUE(w.Exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT);"));
    ASSERT_TRUE(w.Insert("T", {int64_t{1}, std::string("one")}));
    ASSERT_TRUE(w.Commit()) << w.error();
  }
  const std::string before = Contents(path);
  ASSERT_FALSE(before.empty());

  {
    NavDbWriter w(path);
    EXPECT_FALSE(w.Exec("CREATE TABLE T (ID INTEGER); INSERT INTO Missing VALUES (1);"));
    EXPECT_NE(w.error().find(path), std::string::npos) << w.error();
    EXPECT_NE(w.error().find("Missing"), std::string::npos) << w.error();
    EXPECT_FALSE(w.Insert("T", {int64_t{2}}));
    EXPECT_FALSE(w.Commit());
  }
  EXPECT_EQ(Contents(path), before);
  EXPECT_EQ(TemporariesOf(path), 0);

  // One that is abandoned without a commit leaves nothing either.
  { NavDbWriter w(path); w.Exec("CREATE TABLE U (X);"); }
  EXPECT_EQ(Contents(path), before);
  EXPECT_EQ(TemporariesOf(path), 0);
}

TEST(NavDbWriterTest, AMissingSqlFileNamesItself) {
  NavDbWriter w((std::filesystem::current_path() / "writer2.db").string());
  EXPECT_FALSE(w.ExecFile("/nonexistent/nd.sql"));
  EXPECT_NE(w.error().find("/nonexistent/nd.sql"), std::string::npos);
}

}  // namespace
