// The layout's arrows run down only. A folder that includes a header of a
// folder above it fails here, with the file and line of the include.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

struct Include {
  std::string file;    // relative to the source root
  int line = 0;
  std::string target;  // relative to the source root
};

std::string TopFolder(const std::string& path) { return path.substr(0, path.find('/')); }

bool IsSourceFile(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".inc";
}

// Every project include of the source tree outside tests/, bench/ and build
// folders, with "" includes that name a file beside the includer resolved to
// that file.
std::vector<Include> ProjectIncludes(const fs::path& source_root) {
  const fs::path root = fs::canonical(source_root);
  static const std::regex kInclude(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
  std::set<std::string> tops;
  for (const fs::directory_entry& e : fs::directory_iterator(root))
    if (e.is_directory()) tops.insert(e.path().filename().string());
  std::vector<Include> found;
  for (const std::string& top : tops) {
    if (top == "tests" || top == "bench" || top.rfind("build", 0) == 0 || top[0] == '.') continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / top)) {
      if (!e.is_regular_file() || !IsSourceFile(e.path())) continue;
      const std::string file = fs::relative(e.path(), root).generic_string();
      std::ifstream in(e.path());
      std::string text;
      for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (!std::regex_search(text, m, kInclude)) continue;
        std::string target = m[1].str();
        const fs::path beside = e.path().parent_path() / target;
        if (fs::exists(beside)) target = fs::relative(fs::weakly_canonical(beside), root).generic_string();
        if (target.find('/') == std::string::npos || !tops.count(TopFolder(target))) continue;
        found.push_back({file, line, target});
      }
    }
  }
  return found;
}

bool Under(const std::string& path, const char* folder) { return path.rfind(folder, 0) == 0; }

// The arrows broken by the includes given, one line each.
std::vector<std::string> BrokenArrows(const std::vector<Include>& includes) {
  std::vector<std::string> broken;
  const auto report = [&](const Include& i, const char* rule) {
    broken.push_back(i.file + ":" + std::to_string(i.line) + " includes " + i.target + " (" + rule + ")");
  };
  for (const Include& i : includes) {
    const std::string& to = i.target;
    if (Under(i.file, "framework/") && !Under(to, "framework/") && !Under(to, "blocks/") && !Under(to, "platform/"))
      report(i, "framework/ includes no subsystem folder");
    // The embedded font files are data the graphics stand-in reads as it
    // would the platform's own fonts.
    if (Under(i.file, "platform/") && !Under(to, "platform/") && !Under(to, "resources/"))
      report(i, "platform/ includes nothing of the module");
    if (Under(to, "module/") && !Under(i.file, "module/") && !Under(i.file, "simhost/"))
      report(i, "only module/ and simhost/ include module/ headers");
    if (Under(i.file, "display/") && Under(to, "host/")) report(i, "display/ includes no host/ header");
    // A renderer draws from the blocks; what it shares with a writer sits
    // beside the block.
    if (Under(i.file, "display/") && (Under(to, "fms/") || Under(to, "avionics/")))
      report(i, "display/ includes no fms/ or avionics/ header");
    // The panels are built on the host's gauge element kit, not the other way.
    if (Under(i.file, "host/") && Under(to, "panels/")) report(i, "host/ includes no panels/ header");
  }
  return broken;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(IncludeArrows, RunDownOnlyInTheSourceTree) {
  const std::vector<Include> includes = ProjectIncludes(SourceDir());
  ASSERT_GT(includes.size(), 1000u) << "the scan found too few includes under " << SourceDir();
  const std::vector<std::string> broken = BrokenArrows(includes);
  EXPECT_TRUE(broken.empty()) << Joined(broken);
}

// The scan itself: a small tree with one broken arrow of each kind, a
// relative include among them, and includes that are fine.
TEST(IncludeArrows, ScanFindsEachKindOfBrokenArrow) {
  const fs::path root = fs::temp_directory_path() / ("include_arrows_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("module/Base.h", "#pragma once\n");
  write("host/Gauge.h", "#pragma once\n");
  write("framework/Tick.cpp", "#include <vector>\n#include \"platform/Threads.h\"\n#include \"host/Gauge.h\"\n");
  write("platform/Threads.h", "#pragma once\n#include \"../framework/Tick.h\"\n");
  write("framework/Tick.h", "#pragma once\n");
  write("display/Pfd.cpp", "#include \"framework/Tick.h\"\n  #  include \"host/Gauge.h\"\n#include \"blocks/Fmc.h\"\n"
                          "#include \"fms/cdu/Screen.h\"\n#include \"../avionics/Ils.h\"\n");
  write("blocks/Fmc.h", "#pragma once\n");
  write("fms/cdu/Screen.h", "#pragma once\n#include \"blocks/Fmc.h\"\n");
  write("avionics/Ils.h", "#pragma once\n");
  write("panels/Sheet.cpp", "#include \"module/Base.h\"\n#include \"host/Gauge.h\"\n");
  write("panels/Sheet.h", "#pragma once\n");
  write("host/Popup.cpp", "#include \"host/Gauge.h\"\n#include \"panels/Sheet.h\"\n");
  write("simhost/main.cpp", "#include \"module/Base.h\"\n");
  write("tests/module/BaseTest.cpp", "#include \"module/Base.h\"\n");

  const std::vector<std::string> broken = BrokenArrows(ProjectIncludes(root));
  fs::remove_all(root);
  EXPECT_EQ(broken, (std::vector<std::string>{
                        "display/Pfd.cpp:2 includes host/Gauge.h (display/ includes no host/ header)",
                        "display/Pfd.cpp:4 includes fms/cdu/Screen.h (display/ includes no fms/ or avionics/ header)",
                        "display/Pfd.cpp:5 includes avionics/Ils.h (display/ includes no fms/ or avionics/ header)",
                        "framework/Tick.cpp:3 includes host/Gauge.h (framework/ includes no subsystem folder)",
                        "host/Popup.cpp:2 includes panels/Sheet.h (host/ includes no panels/ header)",
                        "panels/Sheet.cpp:1 includes module/Base.h (only module/ and simhost/ include module/ headers)",
                        "platform/Threads.h:2 includes framework/Tick.h (platform/ includes nothing of the module)",
                    }))
      << Joined(broken);
}

}  // namespace
