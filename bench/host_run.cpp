// Wall time of a whole stand-in host run in real time, `kvz27-host
// --realtime --time 1` on the staged installation, from the process's start
// to its end: loading the module, its start (settings, fonts, systems, the
// flight model, the navigation database), one simulated second on the
// module's own 8 ms clock, the end-of-run situation save and the module's
// stop. The host's frames keep step with that clock from the module's
// start, so the gauges' install (element bitmaps, light maps) falls within
// the first frames of the second and lengthens the run only if it outlasts
// them. The host runs as its own process, several times; the row's time is
// the median run.
// Budget: the median run under 1.1 s (within_budget 1). One second of it is
// the simulated second, paced against the wall clock, so no run ends
// sooner; the budget leaves 0.1 s for the load, the start, the save and the
// stop (overhead_s, the median run less that second). A row over budget
// ends with an error that says so.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kSimulated_s = 1.0;
constexpr double kBudget_s = 1.1;
constexpr int kRuns = 7;

// The build folder: the benchmark lies beside the host there.
std::filesystem::path BuildFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// One run of the host, its output discarded; false when it could not be
// started or did not end with status 0.
bool RunHost(const std::filesystem::path& host, const std::filesystem::path& install, double* wall_s) {
  std::vector<std::string> words = {host.string(), "--install", install.string(), "--realtime",
                                    "--time",      "1",         "--verbose",      "0"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  *wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_HostRealtimeOneSecondRun(benchmark::State& state) {
  const std::filesystem::path build = BuildFolder();
  const std::filesystem::path host = build / "kvz27-host";
  const std::filesystem::path install = build / "host" / "SimObjects" / "Airplanes" / "KVZ27";
  if (!std::filesystem::exists(host) || !std::filesystem::exists(install / "gauges")) {
    state.SkipWithError("no kvz27-host or staged installation beside the benchmark");
    return;
  }
  std::vector<double> walls;
  for (auto _ : state) {
    walls.clear();
    for (int i = 0; i < kRuns; ++i) {
      double wall_s = 0;
      if (!RunHost(host, install, &wall_s)) {
        state.SkipWithError("kvz27-host did not start or did not end with status 0");
        return;
      }
      walls.push_back(wall_s);
    }
    std::sort(walls.begin(), walls.end());
    state.SetIterationTime(walls[walls.size() / 2]);
  }
  const double median_s = walls[walls.size() / 2];
  state.counters["median_s"] = median_s;
  state.counters["best_s"] = walls.front();
  state.counters["worst_s"] = walls.back();
  state.counters["overhead_s"] = median_s - kSimulated_s;
  state.counters["within_budget"] = median_s <= kBudget_s ? 1.0 : 0.0;
  if (median_s > kBudget_s) {
    char text[96];
    std::snprintf(text, sizeof text, "over budget: median run %.2f s (budget %.2f)", median_s, kBudget_s);
    state.SkipWithError(text);
  }
}
BENCHMARK(BM_HostRealtimeOneSecondRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
