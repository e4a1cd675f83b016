#include "platform/win32/FileReplacer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
  EXPECT_EQ(TemporariesOf(path), 0);

  // Without a commit the old file stays and the temporary one goes.
  {
    win32::FileReplacer out(path);
    out.Write("abandoned", 9);
  }
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(TemporariesOf(path), 0);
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
  EXPECT_EQ(TemporariesOf(path), 0);
  std::remove(path.c_str());
}

// The name given is replaced in its own folder: a link there is replaced, and
// the file it names elsewhere keeps its bytes.
TEST(FileReplacer, ALinkAtTheNameIsReplacedNotFollowed) {
  namespace fs = std::filesystem;
  const std::string elsewhere = "replacer_elsewhere", link = "replacer_link.txt";
  const std::string real = elsewhere + "/real.txt";
  fs::remove_all(elsewhere);
  fs::create_directory(elsewhere);
  WriteWholeFile(real, kOld);
  std::remove(link.c_str());
  fs::create_symlink(real, link);
  {
    win32::FileReplacer out(link);
    out.Write("new", 3);
    ASSERT_TRUE(out.Commit()) << out.error();
  }
  EXPECT_FALSE(fs::is_symlink(link)) << "the link is replaced";
  EXPECT_EQ(ReadWholeFile(link), "new");
  EXPECT_EQ(ReadWholeFile(real), kOld) << "the file in the other folder is left alone";
  EXPECT_EQ(TemporariesOf(link) + TemporariesOf(real), 0);
  std::remove(link.c_str());
  fs::remove_all(elsewhere);
}

// Anything at the name but a regular file or a link is refused with its
// one-line error, at once: written in place, a FIFO would block the writer
// until a reader came and a device would take the bytes for a saved file.
TEST(FileReplacer, ANonRegularFileAtTheNameIsRefused) {
  const std::string fifo = "replacer_fifo.txt", folder = "replacer_folder";
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  struct Row {
    std::string path;
    const char* error;
  };
  for (const Row& row : {Row{fifo, "cannot create: not a regular file"},
                         Row{"/dev/null", "cannot create: not a regular file"},
                         Row{"/dev/full", "cannot create: not a regular file"},
                         Row{folder, "cannot create: Is a directory"}}) {
    win32::FileReplacer out(row.path);
    EXPECT_EQ(out.file(), nullptr) << row.path;
    EXPECT_FALSE(out.Write("x", 1)) << row.path;
    EXPECT_FALSE(out.Commit()) << row.path;
    EXPECT_EQ(out.error(), row.error) << row.path;
  }
  struct stat st {};
  EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO stays";
  EXPECT_EQ(TemporariesOf(fifo) + TemporariesOf(folder), 0);
  std::remove(fifo.c_str());
  std::filesystem::remove(folder);
}

// The temporary file a writer of path opened here holds, by its name.
std::string HeldTemporary(const std::string& path) {
  const std::string own = path + "." + std::to_string(::getpid()) + "-";
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind(own, 0) == 0) return entry.path().filename().string();
  return {};
}

// The temporary name the next writer of a path tries first: the one a writer
// opened here held, with the sequence number after its own.
std::string NextTemporaryName(const std::string& path) {
  win32::FileReplacer open_now(path);
  const std::string held = HeldTemporary(path);
  // "<path>.<pid>-<8 hex digits of salt><4 hex digits of sequence>.tmp"
  const size_t sequence_at = held.size() - 8;
  const unsigned next = (std::stoul(held.substr(sequence_at, 4), nullptr, 16) + 1) & 0xFFFF;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04x", next);
  return held.substr(0, sequence_at) + digits + ".tmp";
}

// A file or a link already at the temporary name is passed over for the next
// name, never followed, and the save is done all the same.
TEST(FileReplacer, ANameAlreadyTakenForTheTemporaryIsPassedOver) {
  const std::string path = "replacer_planted.txt", victim = "replacer_victim.txt";
  for (const auto& entry : std::filesystem::directory_iterator("."))  // what an earlier run left
    if (entry.path().filename().string().rfind(path + ".", 0) == 0) std::filesystem::remove(entry.path());
  WriteWholeFile(path, kOld);
  WriteWholeFile(victim, "victim\n");
  const std::string planted = NextTemporaryName(path);
  ASSERT_FALSE(PathExists(planted)) << planted;
  std::filesystem::create_symlink(victim, planted);
  {
    win32::FileReplacer out(path);
    ASSERT_NE(out.file(), nullptr) << out.error();
    EXPECT_TRUE(out.Write("new", 3));
    EXPECT_TRUE(out.Commit()) << out.error();
  }
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(ReadWholeFile(victim), "victim\n");
  EXPECT_TRUE(std::filesystem::is_symlink(planted)) << "the planted link is left alone";
  EXPECT_EQ(TemporariesOf(path), 1) << "only the planted link: no temporary file is left";
  for (const std::string& p : {path, victim, planted}) std::remove(p.c_str());
}

// Sets a file's time of last change back by seconds.
void Age(const std::string& path, int seconds) {
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::seconds(seconds));
}

// True when a writer, in this process or any other, holds path's lock.
bool IsLocked(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

// A save that was killed left its temporary files; the next save of the same
// name removes those older than a minute that no writer holds, and nothing
// else. A writer's pid tells nothing: one in another container or on another
// machine sharing the folder may have any pid, one that runs here or none.
TEST(FileReplacer, AnOldTemporaryNoWriterHoldsIsRemovedAndEveryOtherIsKept) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string path = "replacer_stale.txt", unseen = std::to_string(child);
  WriteWholeFile(path, kOld);
  const std::string stale = path + "." + unseen + "-0123456789ab.tmp";
  const std::string held = path + "." + unseen + "-00000000cafe.tmp";
  const std::string fresh = path + "." + unseen + "-0000000beef0.tmp";
  const std::vector<std::string> kept = {
      held,                                                  // its writer still writes
      fresh,                                                 // too young to tell
      "replacer_other.txt." + unseen + "-0123456789ab.tmp",  // another file's
      path + "." + unseen + "-0123456789ab.bak",             // no temporary name
      path + "." + unseen + "-0123456789.tmp",
  };
  WriteWholeFile(stale, std::string(1000, 'x'));
  Age(stale, 61);
  for (const std::string& name : kept) {
    WriteWholeFile(name, "kept");
    if (name != fresh) Age(name, 3600);
  }
  // The live writer whose pid means nothing here, holding its temporary.
  const int writer = ::open(held.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  {
    win32::FileReplacer out(path);
    out.Write("new", 3);
    ASSERT_TRUE(out.Commit()) << out.error();
  }
  ::close(writer);
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_FALSE(PathExists(stale));
  for (const std::string& name : kept) EXPECT_EQ(ReadWholeFile(name), "kept") << name;
  std::remove(path.c_str());
  for (const std::string& name : kept) std::remove(name.c_str());
}

// Two writers of one name at once, as two hosts saving into one folder: the
// first holds its temporary locked to its rename, so the second's clean-up
// leaves it however old it is, and the first's save is done.
TEST(FileReplacer, AWriterHoldsItsTemporaryLockedUntilItIsInPlace) {
  const std::string path = "replacer_two_writers.txt";
  WriteWholeFile(path, kOld);
  win32::FileReplacer first(path);
  ASSERT_NE(first.file(), nullptr) << first.error();
  const std::string temporary = HeldTemporary(path);
  ASSERT_FALSE(temporary.empty());
  EXPECT_TRUE(IsLocked(temporary)) << "locked from its creation";
  EXPECT_TRUE(first.Write("first", 5));
  EXPECT_TRUE(first.Close());
  EXPECT_TRUE(IsLocked(temporary)) << "still locked after the close, up to the rename";
  Age(temporary, 3600);
  {
    win32::FileReplacer second(path);
    second.Write("second", 6);
    ASSERT_TRUE(second.Commit()) << second.error();
  }
  ASSERT_TRUE(PathExists(temporary)) << "the first writer's temporary is kept";
  EXPECT_TRUE(first.Commit()) << first.error();
  EXPECT_EQ(ReadWholeFile(path), "first");
  EXPECT_EQ(TemporariesOf(path), 0);
  std::remove(path.c_str());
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
    EXPECT_EQ(TemporariesOf(row.path), 0) << row.path;
    std::remove(row.path);
  }
}

}  // namespace
