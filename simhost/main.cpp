// kvz27-host: the stand-in simulator host. Loads the module, gives it the
// panel services, installs its gauges and plays the host's frames.
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gauge/Gauge.h"
#include "platform/gauge/HostPort.h"
#include "platform/gauge/PanelServices.h"
#include "simhost/HostOptions.h"
#include "simhost/HostPanelServices.h"

namespace {

constexpr double kFrameRateHz = 30.0;
constexpr double kTickPeriodS = 0.008;

template <class T>
T Symbol(void* module, const char* name) {
  return reinterpret_cast<T>(dlsym(module, name));
}

void CallGauges(const std::vector<gauge::GaugeHeader*>& gauges, int32_t service) {
  for (gauge::GaugeHeader* g : gauges)
    if (g->gauge_callback) g->gauge_callback(g, service, 0);
}

}  // namespace

int main(int argc, char** argv) {
  simhost::HostOptions options;
  if (!simhost::ParseHostOptions(argc, argv, options)) {
    simhost::PrintHostUsage();
    return 2;
  }
  const bool progress = options.verbosity >= 1;

  void* module = dlopen(options.module_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "kvz27-host: cannot load %s: %s\n", options.module_path.c_str(), dlerror());
    return 1;
  }
  auto* imports = Symbol<gauge::ImportEntry*>(module, "ImportTable");
  auto* linkage = Symbol<gauge::Linkage*>(module, "Linkage");
  auto port_entry = Symbol<gauge::HostPortEntry>(module, gauge::kHostPortSymbol);
  const gauge::HostPort* port = port_entry ? port_entry() : nullptr;
  if (!imports || !linkage || imports[0].id != gauge::kPanelsImportId) {
    std::fprintf(stderr, "kvz27-host: %s is not a gauge module\n", options.module_path.c_str());
    dlclose(module);
    return 1;
  }
  if (progress) std::printf("kvz27-host: loaded %s\n", options.module_path.c_str());

  simhost::HostPanelServices panel;
  imports[0].table = panel.table();
  const bool manual = !options.real_time && port && port->set_manual_ticks;
  if (manual) port->set_manual_ticks(true);

  if (linkage->module_init) linkage->module_init();
  std::vector<gauge::GaugeHeader*> gauges;
  for (gauge::GaugeHeader** g = linkage->gauge_header_list; g && *g; ++g) gauges.push_back(*g);
  CallGauges(gauges, gauge::PANEL_SERVICE_POST_INSTALL);
  if (progress) {
    std::printf("kvz27-host: %zu gauges installed:", gauges.size());
    for (auto* g : gauges) std::printf(" %s", g->gauge_name ? g->gauge_name : "?");
    std::printf("\n");
  }

  std::ofstream trace;
  if (!options.trace_path.empty()) {
    trace.open(options.trace_path);
    trace << "time_s";
    for (const auto& name : options.trace_variables) trace << ',' << name;
    trace << '\n';
  }

  const long frames = std::lround(options.run_time_s * kFrameRateHz);
  const auto start = std::chrono::steady_clock::now();
  double ticks_due = 0;
  int32_t tick_count = 0;
  for (long frame = 1; frame <= frames; ++frame) {
    const double t = frame / kFrameRateHz;
    if (manual) {
      ticks_due += 1.0 / kFrameRateHz / kTickPeriodS;
      const int32_t n = static_cast<int32_t>(ticks_due);
      ticks_due -= n;
      tick_count = port->run_ticks(n);
    } else {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(t));
    }
    CallGauges(gauges, gauge::PANEL_SERVICE_PRE_UPDATE);
    CallGauges(gauges, gauge::PANEL_SERVICE_PRE_DRAW);
    if (trace.is_open()) {
      trace << t;
      for (const auto& name : options.trace_variables) {
        double value = 0;
        trace << ',';
        if (port && port->read_variable && port->read_variable(name.c_str(), &value)) trace << value;
      }
      trace << '\n';
    }
    if (progress && frame % static_cast<long>(kFrameRateHz) == 0) {
      std::printf("kvz27-host: t=%.0f s", t);
      if (manual) std::printf(" ticks=%d", tick_count);
      std::printf("\n");
      std::fflush(stdout);
    }
  }

  // Save the situation as the host does when the pilot saves a flight.
  const std::string situation = options.install_folder + "/kvz27-run";
  bool saved = false;
  if (port && port->request_situation && port->request_situation(situation.c_str(), true)) {
    if (manual)
      port->run_ticks(2);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    saved = std::ifstream(situation + ".kz1").good();
  }

  if (port && port->describe) {
    std::vector<char> text(8192);
    port->describe(text.data(), static_cast<int32_t>(text.size()));
    std::printf("%s", text.data());
  }
  CallGauges(gauges, gauge::PANEL_SERVICE_PRE_KILL);
  if (linkage->module_deinit) linkage->module_deinit();
  imports[0].table = nullptr;
  dlclose(module);
  if (progress) {
    std::printf("kvz27-host: %zu named variables registered, %zu key events\n", panel.NamedVariableCount(),
                panel.key_events().size());
    if (saved) std::printf("kvz27-host: situation saved to %s.kz1 and .kz2\n", situation.c_str());
    if (trace.is_open()) std::printf("kvz27-host: trace written to %s\n", options.trace_path.c_str());
    std::printf("kvz27-host: module unloaded\n");
  }
  return 0;
}
