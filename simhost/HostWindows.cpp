/*
 * Reads a text configuration of panel windows and runs the gauges placed in them. Parsing gives a
 * PanelWindowConfig; HostWindows then makes its own header for each placed gauge and sends the
 * callbacks for install, update, draw and kill. Whether a window is shown is kept in
 * HostPanelServices and asked for each time, so changes made there take effect without telling
 * this class. Frame has to come before Draw or Pictures, since these two pass over windows not yet
 * installed.
 */
#include "simhost/HostWindows.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/win32/RegularFile.h"
#include "simhost/HostNumbers.h"
#include "simhost/HostPanelServices.h"
#include "simhost/Scenario.h"

namespace simhost {

namespace {

// A configuration is a page of text; a few hundred windows at most.
constexpr size_t kMaxConfigBytes = 1 << 20;
constexpr size_t kMaxWindows = 256;
constexpr size_t kMaxGaugesPerWindow = 64;
constexpr int32_t kMaxIdent = 999999;
constexpr int32_t kMaxPlace = 100000;  // pixels either side of the window's corner

// Narrows the shared parser's long to int32_t, which cannot lose anything because the bounds are
// int32_t themselves. On failure *value is left alone.
bool WholeNumberWithin(const std::string& word, int32_t low, int32_t high, int32_t* value) {
  long v = 0;
  if (!simhost::WholeNumberWithin(word, low, high, &v)) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

// One line into the configuration; returns what was expected, or empty.
std::string ParseLine(const std::vector<std::string>& w, int line, PanelGaugeLookup lookup,
                      PanelWindowConfig& config) {
  // Reading w[0] relies on the caller having skipped blank lines.
  if (w[0] == "window") {
    PanelWindowConfig::Window window;
    window.line = line;
    if (w.size() != 4 || (w[3] != "shown" && w[3] != "hidden")) return "window IDENT \"NAME\" shown|hidden";
    if (!WholeNumberWithin(w[1], 1, kMaxIdent, &window.ident)) return "a window ident from 1 to 999999";
    // Idents must be unique because placements, visibility and references find a window by its
    // ident alone.
    for (const PanelWindowConfig::Window& other : config.windows)
      if (other.ident == window.ident)
        return "a window not given before (window " + w[1] + " is at line " + std::to_string(other.line) + ")";
    if (config.windows.size() >= kMaxWindows) return "at most 256 windows";
    window.name = w[2];
    window.shown_at_start = w[3] == "shown";
    config.windows.push_back(window);
    return {};
  }
  if (w[0] == "gauge") {
    if (config.windows.empty()) return "a window line before its gauges";
    if (w.size() != 4 && w.size() != 5) return "gauge NAME X Y [\"PARAMETERS\"]";
    WindowGauge g;
    g.line = line;
    g.name = w[1];
    // Without a lookup every gauge is refused, so a configuration parsed that way can hold windows
    // only.
    if (!lookup || !lookup(g.name.c_str())) return "a panel gauge of the module, not \"" + g.name + "\"";
    if (!WholeNumberWithin(w[2], -kMaxPlace, kMaxPlace, &g.x) || !WholeNumberWithin(w[3], -kMaxPlace, kMaxPlace, &g.y))
      return "the gauge's place X Y in pixels (within 100000)";
    if (w.size() == 5) {
      // Kept apart from the text so that an empty "" still counts as parameters given.
      g.has_parameters = true;
      g.parameters = w[4];
    }
    // A gauge belongs to the window line most recently read, so the order of lines matters.
    std::vector<WindowGauge>& gauges = config.windows.back().gauges;
    if (gauges.size() >= kMaxGaugesPerWindow) return "at most 64 gauges in a window";
    gauges.push_back(g);
    return {};
  }
  return "window or gauge, not \"" + w[0] + "\"";
}

}  // namespace

// Stops at the first bad line and returns false; config then still holds what the lines before it
// gave.
bool ParsePanelWindows(const std::string& text, const std::string& file, PanelGaugeLookup lookup,
                       PanelWindowConfig& config, std::string* error) {
  config = {file, {}};
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank lines are counted too, so the number in a message is the line's place in the file.
    ++number;
    std::vector<std::string> w;
    std::vector<bool> quoted;
    std::string expected;
    if (!SplitWords(line, w, quoted)) expected = "a closing quote";
    else if (w.empty()) continue;
    else expected = ParseLine(w, number, lookup, config);
    if (!expected.empty()) {
      if (error) *error = file + ":" + std::to_string(number) + ": expected " + expected;
      return false;
    }
  }
  return true;
}

bool LoadPanelWindows(const std::string& path, PanelGaugeLookup lookup, PanelWindowConfig& config,
                      std::string* error) {
  std::string text;
  switch (win32::ReadRegularFile(path, kMaxConfigBytes, &text)) {
    // A file that does not exist counts as a configuration with no windows, not as an error.
    case win32::RegularFileRead::kMissing:
      config = {path, {}};
      return true;
    case win32::RegularFileRead::kTooLarge:
      if (error) *error = path + ": not a panel configuration (larger than 1 MiB)";
      return false;
    case win32::RegularFileRead::kOk:
      break;
  }
  return ParsePanelWindows(text, path, lookup, config, error);
}

// Each placement gets its own copy of the module's header, so one gauge can stand in several
// windows at different places. The copies live on the heap, so their addresses hold while
// placements_ grows. The parameter pointers wait for a second pass because growing the vector
// moves the strings, and a short string's characters move with it.
HostWindows::HostWindows(const PanelWindowConfig& config, PanelGaugeLookup lookup, HostPanelServices& panel)
    : panel_(panel) {
  for (const PanelWindowConfig::Window& w : config.windows) {
    windows_.push_back({w.ident});
    panel_.SetWindowVisible(static_cast<uint32_t>(w.ident), w.shown_at_start);
    for (const WindowGauge& g : w.gauges) {
      const gauge::GaugeHeader* module_header = lookup ? lookup(g.name.c_str()) : nullptr;
      // A gauge the lookup does not find is left out, while its window remains.
      if (!module_header) continue;
      Placement p{w.ident, g.parameters, std::make_unique<gauge::GaugeHeader>(*module_header)};
      p.header->x = g.x;
      p.header->y = g.y;
      p.header->width = module_header->default_width;
      p.header->scale_x = p.header->scale_y = 1.0f;
      // Until the second pass this is only a mark: non-null means parameters were given, and null
      // stays null.
      p.header->parameters = g.has_parameters ? "" : nullptr;  // pointed at the kept text below
      placements_.push_back(std::move(p));
    }
  }
  // The texts stay where they are once every placement is made.
  for (Placement& p : placements_)
    if (p.header->parameters) p.header->parameters = p.parameters.c_str();
}

void HostWindows::CallWindow(int32_t ident, int32_t service) {
  for (Placement& p : placements_)
    if (p.window == ident && p.header->gauge_callback) p.header->gauge_callback(p.header.get(), service, 0);
}

// A window is installed in the first frame that finds it shown, and only once, so hiding and
// showing it again does not repeat the install. Within a frame the order is install, connect,
// update, then draw if asked.
void HostWindows::Frame(bool draw) {
  for (WindowState& w : windows_) {
    if (!panel_.WindowVisible(static_cast<uint32_t>(w.ident))) continue;
    if (!w.installed) {
      w.installed = true;
      CallWindow(w.ident, gauge::PANEL_SERVICE_POST_INSTALL);
      CallWindow(w.ident, gauge::PANEL_SERVICE_CONNECT_TO_WINDOW);
    }
    CallWindow(w.ident, gauge::PANEL_SERVICE_PRE_UPDATE);
    if (draw) CallWindow(w.ident, gauge::PANEL_SERVICE_PRE_DRAW);
  }
}

// Draws without updating. A window shown since the last Frame but not yet installed is skipped, so
// no gauge is asked to draw before its install call.
void HostWindows::Draw() {
  for (const WindowState& w : windows_)
    if (w.installed && panel_.WindowVisible(static_cast<uint32_t>(w.ident)))
      CallWindow(w.ident, gauge::PANEL_SERVICE_PRE_DRAW);
}

// Hidden windows get the call too if they were ever installed. Clearing the flag makes a second
// Kill do nothing, and a later Frame would install the window afresh.
void HostWindows::Kill() {
  for (WindowState& w : windows_) {
    if (!w.installed) continue;
    CallWindow(w.ident, gauge::PANEL_SERVICE_PRE_KILL);
    w.installed = false;
  }
}

bool HostWindows::HasWindow(int32_t ident) const {
  return std::any_of(windows_.begin(), windows_.end(), [&](const WindowState& w) { return w.ident == ident; });
}

bool HostWindows::SetShown(int32_t ident, bool shown) {
  // An unknown ident is refused before the panel is touched, so no visibility entry is made for
  // it.
  if (!HasWindow(ident)) return false;
  panel_.SetWindowVisible(static_cast<uint32_t>(ident), shown);
  return true;
}

// Compares addresses, so placed must be a pointer that Find returned; the module's own header
// gives false.
bool HostWindows::IsShown(const gauge::GaugeHeader* placed) const {
  for (const Placement& p : placements_)
    if (p.header.get() == placed) return panel_.WindowVisible(static_cast<uint32_t>(p.window));
  return false;
}

// Takes "NAME" or "IDENT/NAME". With an ident the first match in that window is returned, shown or
// hidden. With a bare name a gauge in a shown window wins over an earlier one in a hidden window,
// which is returned only if no shown one matches. Idents start at 1, so -1 can stand for no window
// given.
gauge::GaugeHeader* HostWindows::Find(const std::string& reference) const {
  int32_t window = -1;
  std::string name = reference;
  if (const size_t slash = reference.find('/'); slash != std::string::npos) {
    if (!WholeNumberWithin(reference.substr(0, slash), 1, kMaxIdent, &window)) return nullptr;
    name = reference.substr(slash + 1);
  }
  gauge::GaugeHeader* first = nullptr;
  for (const Placement& p : placements_) {
    if (!p.header->gauge_name || name != p.header->gauge_name || (window >= 0 && p.window != window)) continue;
    if (window >= 0 || panel_.WindowVisible(static_cast<uint32_t>(p.window))) return p.header.get();
    if (!first) first = p.header.get();
  }
  return first;
}

// Gives one picture for each window that is installed and shown, named by ident as in "window-3",
// with its gauges in configuration order.
std::vector<NamedPicture> HostWindows::Pictures() const {
  std::vector<NamedPicture> pictures;
  for (const WindowState& w : windows_) {
    if (!w.installed || !panel_.WindowVisible(static_cast<uint32_t>(w.ident))) continue;
    std::vector<const gauge::GaugeHeader*> gauges;
    for (const Placement& p : placements_)
      if (p.window == w.ident) gauges.push_back(p.header.get());
    pictures.push_back({"window-" + std::to_string(w.ident), ComposeWindowPicture(gauges)});
  }
  return pictures;
}

// A name among the linked gauges takes precedence over placed ones, and without windows the action
// goes to the linked list regardless. A placed gauge that is not found or whose window is hidden
// gives 0.
int ApplyMouseAction(GaugeMouse& mouse, const HostWindows* windows, const std::vector<gauge::GaugeHeader*>& linked,
                     const MouseAction& action) {
  const bool is_linked = std::any_of(linked.begin(), linked.end(), [&](const gauge::GaugeHeader* g) {
    return g && g->gauge_name && action.gauge_name == g->gauge_name;
  });
  if (is_linked || !windows) return mouse.Apply(linked, action);
  gauge::GaugeHeader* placed = windows->Find(action.gauge_name);
  if (!placed || !windows->IsShown(placed) || !placed->gauge_name) return 0;
  // The action may name its gauge as "3/NAME", so the copy carries the header's bare name instead.
  MouseAction to_placed = action;
  to_placed.gauge_name = placed->gauge_name;
  return mouse.Apply({placed}, to_placed);
}

}  // namespace simhost
