#include "simhost/TracePlot.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "module/TraceLabels.h"

extern char** environ;

namespace simhost {

namespace {

constexpr int kPanelHeight_px = 170;
constexpr int kWidth_px = 1000;
// More panels than this would be unreadable on one picture.
constexpr int kMaxPanels = 24;

// A path inside a single-quoted gnuplot string: quotes double, and text that
// could end the command line is refused.
bool Quoted(const std::string& path, std::string* out) {
  std::string q = "'";
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
    q += c == '\'' ? std::string("''") : std::string(1, c);
  }
  *out = q + "'";
  return true;
}

}  // namespace

std::string TracePlotPath(const std::string& csv_path) {
  return std::filesystem::path(csv_path).replace_extension(".png").string();
}

std::vector<std::vector<int>> TracePanels(const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  std::vector<std::vector<int>> panels;
  for (size_t c = 0; c < names.size(); ++c) {
    if (names[c].empty()) continue;
    // The two engines' or sides' values share a panel: "[0]" and "[1]", ":1" and ":2".
    std::string key = names[c];
    for (const char* side : {"[0]", "[1]", ":1", ":2", "Left", "Right"})
      for (size_t at; (at = key.find(side)) != std::string::npos;) key.replace(at, std::strlen(side), "#");
    size_t p = 0;
    while (p < keys.size() && keys[p] != key) ++p;
    if (p == keys.size()) {
      keys.push_back(key);
      panels.emplace_back();
    }
    panels[p].push_back(static_cast<int>(c));
  }
  return panels;
}

std::string TraceLineTitle(const std::string& reference, const std::string& given_label) {
  if (!given_label.empty()) return given_label;
  const std::string_view label = gauge::TraceLabelOf(reference);
  return label.empty() ? reference : std::string(label);
}

bool TracePlotScript(const std::string& csv_path, const std::vector<std::string>& names,
                     const std::vector<std::string>& labels, const std::string& png_path, std::string* script) {
  std::vector<std::vector<int>> panels = TracePanels(names);
  if (panels.size() > static_cast<size_t>(kMaxPanels)) panels.resize(kMaxPanels);
  const int rows = static_cast<int>(panels.size());
  std::string csv, out;
  if (!Quoted(csv_path, &csv) || !Quoted(png_path, &out)) return false;

  std::string& s = *script;
  s = "set encoding utf8\n";
  s += "set terminal png noenhanced size " + std::to_string(kWidth_px) + "," +
       std::to_string(kPanelHeight_px * rows) + " font 'DejaVu Sans,9'\n";
  s += "set output " + out + "\n";
  // The header row names the columns by their raw references; the lines
  // carry the words instead.
  s += "set datafile separator ','\nset key top left autotitle columnhead\nset grid\n";
  s += "set lmargin 12\nset rmargin 3\nset tmargin 0.5\nset bmargin 1.5\n";
  s += "set multiplot layout " + std::to_string(rows) + ",1\n";
  for (int r = 0; r < rows; ++r) {
    if (r == rows - 1) s += "set xlabel 'simulated time (s)'\n";
    s += "plot ";
    for (size_t k = 0; k < panels[r].size(); ++k) {
      const size_t column = static_cast<size_t>(panels[r][k]);
      std::string title;
      if (!Quoted(TraceLineTitle(names[column], column < labels.size() ? labels[column] : std::string()), &title))
        return false;
      s += (k ? ", " : "") + csv + " using 1:" + std::to_string(column + 2) + " with lines lw 1.5 title " + title;
    }
    s += "\n";
  }
  s += "unset multiplot\nset output\n";
  return true;
}

bool PlotTrace(const std::string& csv_path, const std::vector<std::string>& names,
               const std::vector<std::string>& labels, const std::string& png_path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (TracePanels(names).empty()) return fail("nothing traced to plot");
  const std::string temp = png_path + ".tmp";
  std::string script, quoted;
  if (!Quoted(csv_path, &quoted) || !Quoted(temp, &quoted)) return fail("the path holds control characters");
  if (!TracePlotScript(csv_path, names, labels, temp, &script)) return fail("a label holds control characters");

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return fail("no pipe to the plotting tool");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  // Its warnings (a flat line's empty range) are no news to the user.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char program[] = "gnuplot";
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[0]);
  if (spawned != 0) {
    close(pipe_fds[1]);
    return fail("gnuplot cannot be run (tools/install-deps installs it)");
  }
  // A tool that stops reading early must not take the host down with it.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  size_t sent = 0;
  while (sent < script.size()) {
    const ssize_t n = write(pipe_fds[1], script.data() + sent, script.size() - sent);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  close(pipe_fds[1]);
  sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  waitpid(pid, &status, 0);
  std::error_code ec;
  const auto size = std::filesystem::file_size(temp, ec);
  if (sent < script.size() || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || ec || size == 0) {
    std::filesystem::remove(temp, ec);
    return fail("gnuplot failed on " + csv_path);
  }
  std::filesystem::rename(temp, png_path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return fail("cannot write " + png_path + ": " + ec.message());
  }
  return true;
}

}  // namespace simhost
