#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "flightdynamics/input_output/FGLoadError.h"
#include "flightdynamics/input_output/FGXMLReader.h"
#include "fms/FlightPlanFile.h"
#include "framework/ErrorLog.h"
#include "framework/SettingsTable.h"
#include "platform/graphics/BmpReader.h"
#include "platform/graphics/PngWriter.h"
#include "platform/win32/PrivateProfile.h"
#include "scripting/ScriptFiles.h"
#include "scripting/ScriptLog.h"
#include "sound/CRiffWave.h"
#include "sound/CabinAudioState.h"

namespace {

namespace fs = std::filesystem;

// Every kind of file the module reads or writes, given a FIFO that nobody
// opens at its other end: a reader finds no file, a writer is refused, and
// neither waits (a reader that opened the FIFO as a file would block here
// until the test's time limit). The files read and written at fixed places
// of the install tree (terrain, weather stations, pilot waypoints, the
// situation files, the key logs) have their rows in their own systems' tests.
TEST(NonRegularFiles, AFifoReadsAsMissingAndIsRefusedAsATarget) {
  struct Row {
    const char* kind;
    std::function<bool(const std::string& fifo)> refused;
  };
  const uint16_t pixels[4] = {};
  const Row rows[] = {
      {"settings file", [](const std::string& p) { return !std::make_unique<SettingsTable>()->LoadFile(p); }},
      {"profile or flight file read",
       [](const std::string& p) {
         char value[16] = {};
         win32::GetPrivateProfileStringA("Kneeboard", "radiomsg0", "none", value, sizeof value, p.c_str());
         return std::strcmp(value, "none") == 0;
       }},
      {"profile or flight file written",
       [](const std::string& p) { return !win32::WritePrivateProfileStringA("Kneeboard", "radiomsg0", "x", p.c_str()); }},
      {"WAV", [](const std::string& p) { return CRiffWave().Open(p.c_str(), nullptr, CRiffWave::kModeRead) != audio::kOk; }},
      {"cabin music track",
       [](const std::string& p) {
         char bytes[16];
         return DiscStream(p).Read(bytes, sizeof bytes) == 0;
       }},
      {"aircraft definition",
       [](const std::string& p) {
         try {
           flightdynamics::FGXMLReader::ReadFile(p);
         } catch (const flightdynamics::FGLoadError&) {
           return true;
         }
         return false;
       }},
      {"bitmap",
       [](const std::string& p) {
         gdi::Bitmap24 picture;
         std::string reason;
         return gdi::ReadBmpFile(p, picture, &reason) == gdi::BmpRead::kMissing;
       }},
      {"script", [](const std::string& p) { return !ScriptFileReader(p).is_open(); }},
      {"route read",
       [](const std::string& p) {
         auto plan = std::make_unique<tFMS_flight_plan>();
         return !ReadRouteFile(p, *plan);
       }},
      {"route written",
       [](const std::string& p) {
         auto plan = std::make_unique<tFMS_flight_plan>();
         return !WriteRouteFile(p, *plan);
       }},
      {"picture", [&](const std::string& p) { return gdi::WritePngRgb555(p, 2, 2, 4, pixels) != gdi::PngWriteResult::kOk; }},
      // The logs take no line, and the caller goes on.
      {"error log",
       [](const std::string& p) {
         SetBaseErrorLogPath(p);
         LogBaseError("a line for no log");
         SetBaseErrorLogPath("CKVZ27BaseErr.log");
         return true;
       }},
      {"script error log",
       [](const std::string& p) {
         SetScriptErrorLogPath(p);
         LogScriptError("a line for no log");
         SetScriptErrorLogPath("CKVZ27_IFErrors.log");
         return true;
       }},
  };
  const fs::path folder = fs::current_path() / "non-regular-files";
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    const std::string fifo = (folder / "file").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(row.refused(fifo));
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo) << "the FIFO stays";
    fs::remove(fifo);
  }
  EXPECT_TRUE(fs::is_empty(folder)) << "no temporary file is left";
  fs::remove_all(folder);
}

// A link planted at a log's name takes no line: the file it names keeps its
// bytes, and a link that dangles creates no file where it points. The logs
// of the part model and of the key replication have their rows in their own
// systems' tests.
TEST(NonRegularFiles, ALinkAtALogsNameTakesNoLineAndCreatesNoFile) {
  struct Row {
    const char* log;
    std::function<void(const std::string& path)> append;
  };
  const Row rows[] = {
      {"error log",
       [](const std::string& p) {
         SetBaseErrorLogPath(p);
         LogBaseError("a line through a link");
         SetBaseErrorLogPath("CKVZ27BaseErr.log");
       }},
      {"script error log",
       [](const std::string& p) {
         SetScriptErrorLogPath(p);
         LogScriptError("a line through a link");
         SetScriptErrorLogPath("CKVZ27_IFErrors.log");
       }},
  };
  const fs::path folder = fs::current_path() / "log-links";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path named = folder / "named.txt", absent = folder / "absent.txt", link = folder / "log";
  std::ofstream(named) << "named\n";
  for (const Row& row : rows) {
    for (const fs::path& target : {named, absent}) {
      SCOPED_TRACE(std::string(row.log) + " linked to " + target.filename().string());
      fs::create_symlink(target, link);
      row.append(link.string());
      EXPECT_TRUE(fs::is_symlink(link)) << "the link stays";
      std::ifstream in(named);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "named\n");
      EXPECT_FALSE(fs::exists(absent));
      fs::remove(link);
    }
  }
  fs::remove_all(folder);
}

}  // namespace
