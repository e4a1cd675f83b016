// Compiled into each test executable with its own KVZ_TEST_WORK_DIR, the
// build tree's testwork/NAME: the tests write their files into the working
// folder, so before any test runs the executable moves there itself. Under
// ctest nothing changes (that is where it starts); run by hand from the source
// root or anywhere else, nothing is left behind there.
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

const bool kInWorkFolder = [] {
  std::error_code error;
  std::filesystem::create_directories(KVZ_TEST_WORK_DIR, error);
  if (!error) std::filesystem::current_path(KVZ_TEST_WORK_DIR, error);
  if (error) std::fprintf(stderr, "tests: cannot work in %s: %s\n", KVZ_TEST_WORK_DIR, error.message().c_str());
  return !error;
}();

}  // namespace
