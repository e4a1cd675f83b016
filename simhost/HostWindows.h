#pragma once
// The host's panel windows: its own panel configuration (the install's
// "panel/windows.txt") gives windows, each with its ident, its name and
// whether it is shown at start, and the gauges placed in it. Each placement
// is a copy of the module's gauge header with its place and parameter text;
// the host calls it as it calls the linked gauges, from the first frame its
// window is shown.
//
//   # a comment
//   window 70 "Avionics breakers" hidden
//   gauge CBAvionicsPanel_gauge 0 0
//   window 31 "Centre console forward 2" hidden
//   gauge CntFwdPanel_gauge 0 0 "p1"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gauge/Gauge.h"
#include "simhost/GaugeMouse.h"
#include "simhost/GaugePictures.h"

namespace simhost {

class HostPanelServices;

struct WindowGauge {
  std::string name;
  int32_t x = 0, y = 0;
  bool has_parameters = false;
  std::string parameters;  // any length: the gauge only tells instances apart by it
  int line = 0;
};

struct PanelWindowConfig {
  struct Window {
    int32_t ident = 0;
    std::string name;
    bool shown_at_start = false;
    std::vector<WindowGauge> gauges;
    int line = 0;
  };
  std::string file;
  std::vector<Window> windows;
};

// Whether the module has a panel gauge of that name.
using PanelGaugeLookup = const gauge::GaugeHeader* (*)(const char* name);

// Parses a configuration; false with "FILE:LINE: expected ..." in *error on
// a line that does not parse, a gauge the module does not have, a gauge
// before any window or a window given twice.
bool ParsePanelWindows(const std::string& text, const std::string& file, PanelGaugeLookup lookup,
                       PanelWindowConfig& config, std::string* error);
// Reads and parses the file; a missing file is no windows (true), one larger
// than 1 MiB or unreadable an error.
bool LoadPanelWindows(const std::string& path, PanelGaugeLookup lookup, PanelWindowConfig& config,
                      std::string* error);

class HostWindows {
 public:
  // Copies the placed gauges' headers and gives the panel services each
  // window's visibility at start.
  HostWindows(const PanelWindowConfig& config, PanelGaugeLookup lookup, HostPanelServices& panel);
  HostWindows(const HostWindows&) = delete;

  // One host frame: a window shown for the first time has its gauges
  // installed (post-install, then connect to window); every shown window's
  // gauges get their pre-update and, when draw is true (a visual frame),
  // their pre-draw.
  void Frame(bool draw = true);
  // The pre-draw of every shown window's installed gauges.
  void Draw();
  // Pre-kill of every installed gauge (end of the run).
  void Kill();

  bool HasWindow(int32_t ident) const;
  bool SetShown(int32_t ident, bool shown);
  // "GAUGE" (its first placement in a shown window, else its first) or
  // "WINDOW/GAUGE"; null when there is none.
  gauge::GaugeHeader* Find(const std::string& reference) const;
  bool IsShown(const gauge::GaugeHeader* placed) const;
  // One picture per shown window, "window-IDENT".
  std::vector<NamedPicture> Pictures() const;
  size_t PlacementCount() const { return placements_.size(); }

 private:
  struct Placement {
    int32_t window;
    std::string parameters;
    std::unique_ptr<gauge::GaugeHeader> header;
  };
  struct WindowState {
    int32_t ident;
    bool installed = false;
  };
  void CallWindow(int32_t ident, int32_t service);

  HostPanelServices& panel_;
  std::vector<WindowState> windows_;
  std::vector<Placement> placements_;
};

// Delivers a pointer action to a linked gauge or to a gauge placed in a
// shown window (WINDOW/GAUGE or a name no linked gauge has); 0 handler calls
// for a gauge in a hidden window.
int ApplyMouseAction(GaugeMouse& mouse, const HostWindows* windows, const std::vector<gauge::GaugeHeader*>& linked,
                     const MouseAction& action);

}  // namespace simhost
