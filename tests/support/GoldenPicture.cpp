#include "tests/support/GoldenPicture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/SourcePaths.h"

namespace {

bool IsUpdatingGoldens() {
  const char* value = std::getenv(kUpdateGoldensVariable);
  return value != nullptr && value[0] != '\0' && value[0] != '0';
}

std::string Absolute(const std::string& path) { return std::filesystem::absolute(path).string(); }

RgbPicture DiffPicture(const RgbPicture& golden, const RgbPicture& actual, int channel_tolerance) {
  RgbPicture diff = actual;
  for (int32_t y = 0; y < actual.height; ++y) {
    for (int32_t x = 0; x < actual.width; ++x) {
      uint8_t* out = diff.At(x, y);
      const uint8_t* a = actual.At(x, y);
      const uint8_t* g = golden.At(x, y);
      bool differs = false;
      for (int c = 0; c < 3; ++c) differs |= std::abs(a[c] - g[c]) > channel_tolerance;
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(g[c] / 4);
      if (differs) {
        out[0] = 255;
        out[1] = 0;
        out[2] = 255;
      }
    }
  }
  return diff;
}

}  // namespace

std::string GoldenPath(const std::string& name) { return std::string(TestFixturesDir()) + "/graphics/" + name + ".png"; }

::testing::AssertionResult MatchesGolden(const std::string& name, const RgbPicture& actual, GoldenTolerance tolerance,
                                         const std::string& golden_folder) {
  const std::string golden_path = golden_folder.empty() ? GoldenPath(name) : golden_folder + "/" + name + ".png";
  if (IsUpdatingGoldens()) {
    if (!WritePng(golden_path, actual)) return ::testing::AssertionFailure() << "cannot write " << golden_path;
    return ::testing::AssertionSuccess() << "rewrote " << golden_path;
  }
  const std::string actual_path = name + ".actual.png";
  const std::string diff_path = name + ".diff.png";
  RgbPicture golden;
  if (!ReadPng(golden_path, &golden)) {
    WritePng(actual_path, actual);
    return ::testing::AssertionFailure() << "no golden " << golden_path << "; actual picture in "
                                         << Absolute(actual_path) << " (" << kUpdateGoldensVariable
                                         << "=1 writes the golden)";
  }
  if (golden.width != actual.width || golden.height != actual.height) {
    WritePng(actual_path, actual);
    return ::testing::AssertionFailure() << "golden " << golden_path << " is " << golden.width << " x "
                                         << golden.height << ", actual " << actual.width << " x " << actual.height
                                         << " in " << Absolute(actual_path);
  }
  int64_t differing = 0;
  int worst = 0;
  for (size_t i = 0; i < actual.rgb.size(); i += 3) {
    int pixel_worst = 0;
    for (size_t c = 0; c < 3; ++c) pixel_worst = std::max(pixel_worst, std::abs(actual.rgb[i + c] - golden.rgb[i + c]));
    worst = std::max(worst, pixel_worst);
    differing += pixel_worst > tolerance.channel;
  }
  const int64_t pixels = int64_t{actual.width} * actual.height;
  const auto allowed = static_cast<int64_t>(tolerance.differing_share * static_cast<double>(pixels));
  if (differing <= allowed) return ::testing::AssertionSuccess();
  const bool wrote_actual = WritePng(actual_path, actual);
  const bool wrote_diff = WritePng(diff_path, DiffPicture(golden, actual, tolerance.channel));
  std::ostringstream message;
  message << name << ": " << differing << " of " << pixels << " pixels differ by more than " << tolerance.channel
          << " (at most " << allowed << " may; worst " << worst << ") from " << golden_path << "; actual picture "
          << Absolute(actual_path) << (wrote_actual ? "" : " (not written)") << ", diff picture "
          << Absolute(diff_path) << (wrote_diff ? "" : " (not written)");
  return ::testing::AssertionFailure() << message.str();
}
