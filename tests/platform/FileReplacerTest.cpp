#include "platform/win32/FileReplacer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/graphics/PngWriter.h"
#include "platform/win32/PrivateProfile.h"
#include "tests/support/FullDisk.h"

namespace {

const std::string kOld = "old contents\n";

TEST(FileReplacer, ReplacesTheFileOnlyWhenEverythingWasWritten) {
  const std::string path = "replacer_ok.txt";
  WriteWholeFile(path, kOld);
  {
    win32::FileReplacer out(path);
    ASSERT_NE(out.file(), nullptr);
    EXPECT_TRUE(out.Write("new", 3));
    EXPECT_EQ(ReadWholeFile(path), kOld) << "nothing replaced before the commit";
    EXPECT_TRUE(out.Commit()) << out.error();
  }
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_FALSE(PathExists(path + ".tmp"));

  // Without a commit the old file stays and the temporary one goes.
  {
    win32::FileReplacer out(path);
    out.Write("abandoned", 9);
  }
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_FALSE(PathExists(path + ".tmp"));
  std::remove(path.c_str());
}

TEST(FileReplacer, FullDiskFailsTheCommitNamesTheErrorAndKeepsTheOldFile) {
  const std::string path = "replacer_full.txt";
  WriteWholeFile(path, kOld);
  FillDiskFor(path);
  win32::FileReplacer out(path);
  ASSERT_NE(out.file(), nullptr);
  out.Write("new", 3);  // buffered: the disk refuses it at the flush
  EXPECT_FALSE(out.Commit());
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_NE(out.error().find("No space left on device"), std::string::npos) << out.error();
  EXPECT_EQ(ReadWholeFile(path), kOld);
  EXPECT_FALSE(PathExists(path + ".tmp"));
  std::remove(path.c_str());
}

TEST(FileReplacer, ALinkIsFollowedAndADeviceIsWrittenInPlace) {
  const std::string real = "replacer_real.txt", link = "replacer_link.txt";
  WriteWholeFile(real, kOld);
  std::remove(link.c_str());
  std::filesystem::create_symlink(real, link);
  {
    win32::FileReplacer out(link);
    out.Write("new", 3);
    ASSERT_TRUE(out.Commit()) << out.error();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link itself stays";
  EXPECT_EQ(ReadWholeFile(real), "new");
  std::remove(link.c_str());
  std::remove(real.c_str());

  // A device cannot be replaced; its own errors still fail the write.
  win32::FileReplacer null_device("/dev/null");
  null_device.Write("x", 1);
  EXPECT_TRUE(null_device.Commit()) << null_device.error();
  win32::FileReplacer full_device("/dev/full");
  full_device.Write("x", 1);
  EXPECT_FALSE(full_device.Commit());
  EXPECT_NE(full_device.error().find("No space left on device"), std::string::npos);
  EXPECT_FALSE(PathExists("/dev/full.tmp"));
}

// A link planted where the temporary file used to go is never followed: the
// file it points at keeps its bytes and the file is replaced all the same.
TEST(FileReplacer, APlantedLinkAtTheTemporaryNameIsNotFollowed) {
  const std::string path = "replacer_planted.txt", victim = "replacer_victim.txt";
  WriteWholeFile(path, kOld);
  WriteWholeFile(victim, "victim\n");
  std::remove((path + ".tmp").c_str());
  std::filesystem::create_symlink(victim, path + ".tmp");
  for (const char* text : {"new", "newer"}) {
    win32::FileReplacer out(path);
    ASSERT_NE(out.file(), nullptr) << out.error();
    EXPECT_TRUE(out.Write(text, std::strlen(text)));
    EXPECT_TRUE(out.Commit()) << out.error();
    EXPECT_EQ(ReadWholeFile(path), text);
  }
  EXPECT_EQ(ReadWholeFile(victim), "victim\n");
  EXPECT_TRUE(std::filesystem::is_symlink(path + ".tmp")) << "the planted link is left alone";
  int temporaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind(path + ".", 0) == 0) ++temporaries;
  EXPECT_EQ(temporaries, 1) << "only the planted link: no temporary file is left";
  for (const std::string& p : {path, victim, path + ".tmp"}) std::remove(p.c_str());
}

// Every writer of whole files goes through the replacer: on a full disk it
// reports the failure and the file already there keeps its bytes.
TEST(FileReplacer, EveryFileWriterKeepsTheOldFileOnAFullDisk) {
  const uint16_t pixels[4] = {};
  struct Row {
    const char* path;
    std::function<bool(const std::string&)> write;
  };
  const Row rows[] = {
      {"full_profile.FLT",
       [](const std::string& p) { return win32::WritePrivateProfileStringA("Kneeboard", "radiomsg0", "x", p.c_str()); }},
      {"full_picture.png",
       [&](const std::string& p) { return gdi::WritePngRgb555(p, 2, 2, 4, pixels) == gdi::PngWriteResult::kOk; }},
  };
  for (const Row& row : rows) {
    WriteWholeFile(row.path, kOld);
    FillDiskFor(row.path);
    EXPECT_FALSE(row.write(row.path)) << row.path;
    EXPECT_EQ(ReadWholeFile(row.path), kOld) << row.path;
    EXPECT_FALSE(PathExists(std::string(row.path) + ".tmp")) << row.path;
    std::remove(row.path);
  }
}

}  // namespace
