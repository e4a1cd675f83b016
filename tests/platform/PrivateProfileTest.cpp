#include "platform/win32/PrivateProfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/FileReplacer.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Get(const char* section, const char* key, const std::string& file) {
  char value[256];
  win32::GetPrivateProfileStringA(section, key, "dflt", value, sizeof value, file.c_str());
  return value;
}

}  // namespace

TEST(PrivateProfile, WritesKeepTheRestOfTheFileAndMatchCaseInsensitively) {
  const std::string file = "profile_test.FLT";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[Main]\r\nTitle=Some flight\r\n\r\n[kneeboard]\r\nRadioMsg0=old\r\n\r\n[Other]\r\nx=1\r\n";
  }
  EXPECT_EQ(Get("KNEEBOARD", "radiomsg0", file), "old");
  EXPECT_EQ(Get("Kneeboard", "radiomsg1", file), "dflt");
  ASSERT_TRUE(win32::WritePrivateProfileStringA("Kneeboard", "radiomsg0", "new", file.c_str()));
  ASSERT_TRUE(win32::WritePrivateProfileStringA("Kneeboard", "radiomsg1", "P", file.c_str()));
  ASSERT_TRUE(win32::WritePrivateProfileStringA("Fresh", "k", "v", file.c_str()));
  EXPECT_EQ(Slurp(file),
            "[Main]\r\nTitle=Some flight\r\n\r\n[kneeboard]\r\nradiomsg0=new\r\nradiomsg1=P\r\n\r\n[Other]\r\nx=1\r\n"
            "\r\n[Fresh]\r\nk=v\r\n");
  EXPECT_EQ(Get("Other", "X", file), "1");
  std::remove(file.c_str());
}

TEST(PrivateProfile, SeveralKeysAreSetInOrderInOneWriteOfTheFile) {
  const std::string file = "profile_many.ini";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[Other]\nx=1\n[TIMES]\nLANDINGS=4\n";
  }
  ASSERT_TRUE(win32::WritePrivateProfileStringsA(
      {{"TIMES", "FLIGHTHOURS", "1.5"}, {"times", "landings", "5"}, {"New", "a", "1"}, {"New", "a", "2"}},
      file.c_str()));
  EXPECT_EQ(Slurp(file), "[Other]\nx=1\n[TIMES]\nlandings=5\nFLIGHTHOURS=1.5\n\n[New]\na=2\n");
  std::remove(file.c_str());
}

TEST(PrivateProfile, MissingFileGivesTheDefaultAndLongValuesAreCut) {
  EXPECT_EQ(Get("A", "b", "no-such.FLT"), "dflt");
  const std::string file = "profile_long.ini";
  ASSERT_TRUE(win32::WritePrivateProfileStringA("S", "k", std::string(600, 'x').c_str(), file.c_str()));
  char small[8];
  EXPECT_EQ(win32::GetPrivateProfileStringA("S", "k", "", small, sizeof small, file.c_str()), 7u);
  EXPECT_STREQ(small, "xxxxxxx");
  std::remove(file.c_str());
}

TEST(PrivateProfile, SeveralKeysReadAtOnceAreWhatEachReadGives) {
  const std::string file = "profile_keys.FLT";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[kneeboard]\r\nRadioMsg0=first\r\nradiomsg2 = spaced \r\n[Other]\r\nradiomsg1=elsewhere\r\n"
           "[KNEEBOARD]\r\nradiomsg1=second section\r\nradiomsg0=shadowed\r\nradiomsg3=" +
               std::string(40, 'y') + "\r\n";
  }
  const std::vector<std::string> keys = {"radiomsg0", "RADIOMSG1", "radiomsg2", "radiomsg3", "radiomsg4"};
  for (const unsigned size : {256u, 8u, 1u}) {
    SCOPED_TRACE(size);
    const std::vector<std::string> values =
        win32::GetPrivateProfileStringsA("Kneeboard", keys, "dflt", size, file.c_str());
    ASSERT_EQ(values.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      std::vector<char> one(size);
      win32::GetPrivateProfileStringA("Kneeboard", keys[i].c_str(), "dflt", one.data(), size, file.c_str());
      EXPECT_EQ(values[i], one.data()) << keys[i];
    }
  }
  EXPECT_EQ(win32::GetPrivateProfileStringsA("Kneeboard", keys, "dflt", 256, file.c_str())[1], "second section");
  EXPECT_EQ(win32::GetPrivateProfileStringsA("Kneeboard", {"radiomsg0"}, "", 256, "no-such.FLT"),
            std::vector<std::string>{""});
  std::remove(file.c_str());
}

TEST(PrivateProfile, SectionReadGivesTrimmedNonBlankLinesAndCutsAtTheBuffer) {
  const std::string file = "profile_section_test.ini";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[Other]\r\nx=1\r\n[Parts]\r\n  A=1 \r\n\r\n; note\r\nB=22\r\n[Next]\r\nC=3\r\n";
  }
  char buffer[64];
  unsigned used = win32::GetPrivateProfileSectionA("parts", buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(used, 16u);
  EXPECT_EQ(std::string(buffer, used + 1), std::string("A=1\0; note\0B=22\0\0", 17));

  // Room for "A=1" and a cut "; n": the list still ends with two zeros.
  used = win32::GetPrivateProfileSectionA("Parts", buffer, 9, file.c_str());
  EXPECT_EQ(std::string(buffer, used + 1), std::string("A=1\0; n\0\0", 9));

  EXPECT_EQ(win32::GetPrivateProfileSectionA("Missing", buffer, sizeof buffer, file.c_str()), 0u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(win32::GetPrivateProfileSectionA("Parts", buffer, sizeof buffer, "no_such_file.ini"), 0u);
  std::remove(file.c_str());
}

// A profile file up to the bound is read and written, one of exactly the
// bound too; one past it, or far past it (sparse, so it costs no disk),
// reads as missing with errno EFBIG and is never written over: the bytes it
// holds stay as they were. Nor is a write done that would take the file past
// the bound, as one whose last line gets the end it lacked would.
TEST(PrivateProfile, AFileLargerThanTheBoundReadsAsMissingAndIsNeverWrittenOver) {
  const std::string file = "profile_large.FLT", head = "[Kneeboard]\r\nradiomsg0=old\r\n";
  struct Row {
    uintmax_t size;
    bool ends_line;  // the last line has its end
    bool fits;
    bool writes;
  };
  const uintmax_t bound = win32::kMaxProfileFileBytes;
  for (const Row& row : {Row{bound - 64, false, true, true}, Row{bound, true, true, true},
                         Row{bound - 1, false, true, false}, Row{bound + 1, false, false, false},
                         Row{uintmax_t{1} << 30, false, false, false}}) {
    SCOPED_TRACE(row.size);
    {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << head;
    }
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(row.size - (row.ends_line ? 2 : 0))), 0);
    if (row.ends_line) {
      std::ofstream(file, std::ios::binary | std::ios::app) << "\r\n";
    }
    ASSERT_EQ(std::filesystem::file_size(file), row.size);
    EXPECT_EQ(win32::ProfileFileFits(file.c_str()), row.fits);
    errno = 0;
    EXPECT_EQ(Get("Kneeboard", "radiomsg0", file), row.fits ? "old" : "dflt");
    if (!row.fits) {
      EXPECT_EQ(errno, EFBIG);
    }
    char section[64] = {};
    EXPECT_EQ(win32::GetPrivateProfileSectionA("Kneeboard", section, sizeof section, file.c_str()) != 0, row.fits);
    EXPECT_EQ(win32::WritePrivateProfileStringA("Kneeboard", "radiomsg0", "new", file.c_str()), row.writes);
    if (row.writes) {
      EXPECT_EQ(Get("Kneeboard", "radiomsg0", file), "new");
    } else {
      EXPECT_EQ(errno, EFBIG);
      EXPECT_EQ(std::filesystem::file_size(file), row.size);
      std::ifstream in(file, std::ios::binary);
      std::string start(head.size(), '\0');
      in.read(start.data(), static_cast<std::streamsize>(start.size()));
      EXPECT_EQ(start, head);
    }
  }
  EXPECT_TRUE(win32::ProfileFileFits("no-such.FLT"));
  std::remove(file.c_str());
}

// A write rewrites the file from what it read: a file that is there and
// cannot be read (the read fails through the file layer's fault hook, as it
// would for a user without the right to read it, whoever the tests run as) is
// refused with the read's errno and kept byte for byte, and stderr names it
// once however often it is refused. A missing file is made; one too large, a
// folder or a FIFO are refused as before.
TEST(PrivateProfile, AFileThatCannotBeReadIsNeverRewrittenFromNothing) {
  const std::string bytes = "[Kneeboard]\r\nradiomsg0=a\r\n[Weather]\r\nmine=1\r\n";
  enum class Kind { kUnreadable, kBroken, kMissing, kTooLarge, kFolder, kFifo };
  struct Row {
    Kind kind;
    bool written;
    int error;
  };
  for (const Row& row : {Row{Kind::kUnreadable, false, EACCES}, Row{Kind::kBroken, false, EIO},
                         Row{Kind::kMissing, true, 0}, Row{Kind::kTooLarge, false, EFBIG},
                         Row{Kind::kFolder, false, 0}, Row{Kind::kFifo, false, 0}}) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    const std::string file = "profile_unreadable" + std::to_string(static_cast<int>(row.kind)) + ".FLT";
    std::filesystem::remove_all(file);
    if (row.kind == Kind::kFolder) {
      std::filesystem::create_directory(file);
    } else if (row.kind == Kind::kFifo) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else if (row.kind != Kind::kMissing) {
      std::ofstream(file, std::ios::binary) << bytes;
      if (row.kind == Kind::kTooLarge) {
        ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(win32::kMaxProfileFileBytes + 1)), 0);
      }
    }
    const int fault = row.kind == Kind::kUnreadable || row.kind == Kind::kBroken ? row.error : 0;
    win32::SetFileFaultHook([&](win32::FileStep step, const std::string& path) {
      return step == win32::FileStep::kRead && path == file ? fault : 0;
    });
    testing::internal::CaptureStderr();
    errno = 0;
    const bool first = win32::WritePrivateProfileStringA("Kneeboard", "radiomsg0", "new", file.c_str());
    const int first_error = errno;
    const bool second = win32::WritePrivateProfileStringsA({{"Kneeboard", "radiomsg1", "x"}}, file.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Get("Kneeboard", "radiomsg0", file), row.written ? "new" : "dflt");
    win32::SetFileFaultHook({});
    EXPECT_EQ(first, row.written);
    EXPECT_EQ(second, row.written);
    if (row.error != 0) {
      EXPECT_EQ(first_error, row.error);
    }
    if (row.kind == Kind::kUnreadable || row.kind == Kind::kBroken) {
      EXPECT_EQ(Slurp(file), bytes) << "every byte kept";
      EXPECT_EQ(said, "kvz27: " + file + " cannot be read (" + std::strerror(row.error) +
                          "): not written over, its lines kept as they are\n");
    } else {
      EXPECT_EQ(said, "");
    }
    std::filesystem::remove_all(file);
  }
}
