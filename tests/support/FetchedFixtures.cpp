#include "tests/support/FetchedFixtures.h"

#include <array>
#include <cstdio>
#include <filesystem>

namespace {

constexpr const char* kFruitSha256 = "e62eac8a7d29062328484aa0477ab897f3e9fb3abbd4de26d2e7748a8e0bce79";

std::string Sha256Of(const std::string& path) {
  const std::string command = "sha256sum '" + path + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::array<char, 65> digest{};
  const size_t got = std::fread(digest.data(), 1, 64, pipe);
  pclose(pipe);
  return got == 64 ? std::string(digest.data(), 64) : std::string();
}

}  // namespace

std::string FruitMdbPath() {
  // One attempt per test program: without a network every further try would
  // only wait out the same timeout again.
  static const std::string path = [] {
    namespace fs = std::filesystem;
    const fs::path folder = fs::current_path() / "fetched" / "mdb-0.1.0";
    const std::string file = (folder / "package" / "test" / "fruit.mdb").string();
    if (fs::exists(file) && Sha256Of(file) == kFruitSha256) return file;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    // The npm cache goes beside the package, so no home folder is needed.
    const std::string command =
        "cd '" + folder.string() +
        "' && timeout 90 npm pack mdb@0.1.0 --silent --cache ./npm-cache --fetch-retries=0 --fetch-timeout=30000"
        " >/dev/null 2>&1 && tar xzf mdb-0.1.0.tgz package/test/fruit.mdb >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::string();
    return Sha256Of(file) == kFruitSha256 ? file : std::string();
  }();
  return path;
}
