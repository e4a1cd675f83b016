// kvz27-host: the stand-in simulator host. Loads the module, gives it the
// panel services, installs its gauges and plays the host's frames.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gauge/Gauge.h"
#include "module/HostPort.h"
#include "module/HostBuildPort.h"
#include "platform/gauge/PanelServices.h"
#include "platform/win32/FileReplacer.h"
#include "simhost/CameraService.h"
#include "simhost/GaugeDrawing.h"
#include "simhost/GaugeMouse.h"
#include "simhost/GaugePictures.h"
#include "simhost/HostAutopilot.h"
#include "simhost/HostLights.h"
#include "simhost/HostOptions.h"
#include "simhost/HostPanelServices.h"
#include "simhost/HostWeather.h"
#include "simhost/HostWindows.h"
#include "simhost/Interruption.h"
#include "simhost/ModuleScenarioHost.h"
#include "simhost/OffsetLinkHost.h"
#include "simhost/RunProgress.h"
#include "simhost/Scenario.h"
#include "simhost/ScenarioRunner.h"
#include "simhost/SimConnectWorld.h"
#include "simhost/StandardStreams.h"
#include "simhost/Situation.h"
#include "simhost/TracePlot.h"

namespace {

constexpr double kFrameRateHz = 30.0;
constexpr double kTickPeriodS = 0.008;

template <class T>
T Symbol(void* module, const char* name) {
  return reinterpret_cast<T>(dlsym(module, name));
}

// A traced value as a stream prints it by default (six significant digits).
std::string TraceNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

void CallGauges(const std::vector<gauge::GaugeHeader*>& gauges, int32_t service) {
  for (gauge::GaugeHeader* g : gauges)
    if (g->gauge_callback) g->gauge_callback(g, service, 0);
}

}  // namespace

int main(int argc, char** argv) {
  simhost::OpenClosedStandardDescriptors();
  simhost::IgnoreBrokenPipe();
  simhost::HostOptions options;
  if (!simhost::ParseHostOptions(argc, argv, options)) {
    simhost::PrintHostUsage();
    return 2;
  }
  // Options that only work beside another would be taken and do nothing.
  if (options.png_interval_s > 0 && options.png_folder.empty()) {
    std::fprintf(stderr, "kvz27-host: --png-every needs --png (the folder to write the pictures into)\n");
    return 2;
  }
  if (!options.trace_variables.empty() && options.trace_path.empty()) {
    std::fprintf(stderr, "kvz27-host: --var needs --trace (the file to write the traced variables into)\n");
    return 2;
  }
  const bool progress = options.verbosity >= 1;
  bool failed = false;

  // A scenario that does not parse stops the run before anything is loaded.
  const bool scripted = !options.scenario_path.empty() || !options.set_options.empty();
  simhost::Scenario scenario;
  if (!options.scenario_path.empty()) {
    std::string error;
    if (!simhost::LoadScenario(options.scenario_path, scenario, &error)) {
      std::fprintf(stderr, "kvz27-host: %s\n", error.c_str());
      return 2;
    }
  }
  for (size_t i = options.set_options.size(); i-- > 0;) {
    simhost::ScenarioStep step;
    std::string error;
    if (!simhost::ParseSetOption(options.set_options[i], step, &error)) {
      std::fprintf(stderr, "kvz27-host: bad --set %s: %s\n", options.set_options[i].c_str(), error.c_str());
      return 2;
    }
    scenario.steps.insert(scenario.steps.begin(), step);
  }
  // A situation to load that cannot be read stops the run before anything is loaded.
  simhost::HostAircraft loaded_aircraft;
  const std::string loaded_flight =
      options.load_situation.empty() ? std::string() : simhost::AbsoluteName(options.load_situation) + ".FLT";
  if (!loaded_flight.empty()) {
    std::string error;
    if (!simhost::ReadHostAircraft(loaded_flight, &loaded_aircraft, &error)) {
      std::fprintf(stderr, "kvz27-host: cannot load %s: %s\n", loaded_flight.c_str(), error.c_str());
      return 2;
    }
  }
  // A scenario flies until its steps are done, --time its upper bound; values
  // set on the command line alone are set at the start of a run of --time.
  const bool has_scenario = !options.scenario_path.empty();
  if (has_scenario && !options.run_time_given) options.run_time_s = simhost::kScenarioRunTime_s;
  // A scenario with a trace and no variables named traces what a flight shows.
  if (scripted && !options.trace_path.empty() && options.trace_variables.empty())
    options.trace_variables = simhost::kDefaultTraceVariables;
  std::vector<simhost::VariableRef> trace_refs;
  for (const std::string& name : options.trace_variables) {
    simhost::VariableRef ref;
    if (!simhost::ParseVariableRef(name, ref)) {
      std::fprintf(stderr, "kvz27-host: bad --var %s\n", name.c_str());
      return 2;
    }
    trace_refs.push_back(ref);
  }

  // The trace is opened first, so that a file that cannot be made stops the
  // run before anything else happens; it replaces the old one at the end.
  std::unique_ptr<win32::FileReplacer> trace;
  if (!options.trace_path.empty()) {
    // Its folder is made as the pictures' folder is; a folder that cannot be
    // made shows as the trace that cannot be created.
    const std::filesystem::path trace_folder = std::filesystem::path(options.trace_path).parent_path();
    std::error_code ignored;
    if (!trace_folder.empty()) std::filesystem::create_directories(trace_folder, ignored);
    trace = std::make_unique<win32::FileReplacer>(options.trace_path);
    if (!trace->file()) {
      std::fprintf(stderr, "kvz27-host: cannot write the trace %s: %s\n", options.trace_path.c_str(),
                   trace->error().c_str());
      return 1;
    }
    std::string header = "time_s";
    for (const auto& name : options.trace_variables) header += ',' + name;
    header += '\n';
    trace->Write(header.data(), header.size());
  }

  // The module finds its files (settings, aircraft definition, data) in the
  // folder above its own, as in an install tree's gauges/ folder, not in
  // --install: a module elsewhere runs without them, and this says why.
  {
    const std::filesystem::path module_files = std::filesystem::absolute(options.module_path).parent_path().parent_path();
    std::error_code ignored;
    if (!std::filesystem::equivalent(module_files, options.install_folder, ignored))
      std::fprintf(stderr,
                   "kvz27-host: %s reads its files from %s (the folder above its own), not from --install %s: "
                   "give the module in the install's gauges/ folder\n",
                   options.module_path.c_str(), module_files.string().c_str(), options.install_folder.c_str());
  }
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
  // A situation whose module files are missing, cut short or of another save
  // is refused as a flight file that cannot be read is.
  if (!loaded_flight.empty() && port && port->version >= 8 && port->check_situation) {
    char message[1024] = "";
    const std::string name = loaded_flight.substr(0, loaded_flight.size() - 4);
    if (!port->check_situation(name.c_str(), message, sizeof message)) {
      std::fprintf(stderr, "kvz27-host: cannot load %s: %s\n", loaded_flight.c_str(), message);
      dlclose(module);
      return 2;
    }
    // A save stopped before its flight file was replaced: the host's
    // aircraft of that save is in the file the module names.
    std::string error;
    if (loaded_flight != message && !simhost::ReadHostAircraft(message, &loaded_aircraft, &error)) {
      std::fprintf(stderr, "kvz27-host: cannot load %s: %s: %s\n", loaded_flight.c_str(), message, error.c_str());
      dlclose(module);
      return 2;
    }
  }
  if (progress) std::printf("kvz27-host: loaded %s\n", options.module_path.c_str());
  // The cdu steps' key names are the module's own: checked as the file's
  // other words are, before the module starts.
  {
    std::vector<std::string> key_names;
    for (const gauge::HostCduKey& key : simhost::ModuleCduKeys(port)) key_names.push_back(key.name);
    std::string error;
    if (!simhost::CheckCduKeyNames(scenario, key_names, &error)) {
      std::fprintf(stderr, "kvz27-host: %s\n", error.c_str());
      dlclose(module);
      return 2;
    }
  }

  // The host's own panel configuration: the windows the two-dimensional
  // panels are placed in. A line that does not parse stops the run.
  const simhost::PanelGaugeLookup panel_lookup = port && port->version >= 7 ? port->panel_gauge : nullptr;
  simhost::PanelWindowConfig window_config;
  if (panel_lookup) {
    std::string error;
    if (!simhost::LoadPanelWindows(options.install_folder + "/panel/windows.txt", panel_lookup, window_config,
                                   &error)) {
      std::fprintf(stderr, "kvz27-host: %s\n", error.c_str());
      dlclose(module);
      return 2;
    }
  }

  simhost::HostPanelServices panel;
  imports[0].table = panel.table();
  simhost::HostWindows windows(window_config, panel_lookup, panel);
  simhost::SetWindowPictureSource(
      [](void* context) { return static_cast<const simhost::HostWindows*>(context)->Pictures(); }, &windows);
  const bool manual = !options.real_time && port && port->set_manual_ticks;
  if (manual) port->set_manual_ticks(true);
  // The scenario's settings rows, read by the module when it starts.
  for (const simhost::ScenarioSetting& row : scenario.settings) {
    if (!port || port->version < 5 || !port->add_setting ||
        !port->add_setting(row.section.c_str(), row.key.c_str(), row.value.c_str())) {
      std::fprintf(stderr, "kvz27-host: the module does not take the setting [%s] %s=%s\n", row.section.c_str(),
                   row.key.c_str(), row.value.c_str());
      imports[0].table = nullptr;
      dlclose(module);
      return 1;
    }
  }

  // The fourth cockpit sheet, which the module builds but does not export.
  gauge::GaugeHeader* sheet4 = nullptr;
  if (options.vc_sheet4) {
    sheet4 = port && port->version >= 7 && port->extra_gauge ? port->extra_gauge("VC_sheet4_gauges") : nullptr;
    if (!sheet4) {
      std::fprintf(stderr, "kvz27-host: the module offers no VC_sheet4_gauges\n");
      imports[0].table = nullptr;
      dlclose(module);
      return 1;
    }
  }

  // The offset server must run before module start, which opens the link once.
  simhost::OffsetLinkHost offset_link;
  if (options.offset_link && !offset_link.Start(module))
    std::fprintf(stderr, "kvz27-host: the module offers no offset server\n");
  // The SimConnect server is there before the module's connector first tries it.
  simhost::SimConnectWorld world;
  for (const std::string& observation : options.observations) {
    const size_t eq = observation.find('=');
    world.SetStationObservation(observation.substr(0, eq), observation.substr(eq + 1));
  }
  for (const simhost::WeatherChange& change : options.weather) simhost::ApplyWeatherChange(world.Weather(), change);
  if (!world.Attach(module)) std::fprintf(stderr, "kvz27-host: the module offers no SimConnect server\n");
  // A loaded flight: the host's own aircraft and clock as saved, and the
  // flight's name for the module's question which flight was loaded.
  if (!loaded_flight.empty()) {
    simhost::RestoreHostAircraft(loaded_aircraft, world);
    world.SetLoadedFlight(loaded_flight);
  }
  // Build number and camera kit are read once, by the connectors' construction.
  if (options.host_build >= 0) {
    if (auto set_build = Symbol<HostBuildPortEntry>(module, kHostBuildPortSymbol))
      set_build(static_cast<uint16_t>(options.host_build));
  }
  simhost::CameraService camera_service;
  if (options.camera_service && !camera_service.Offer(module))
    std::fprintf(stderr, "kvz27-host: the module offers no camera port\n");
  if (linkage->module_init) linkage->module_init();
  // In real time the host's frames keep step with the module's own clock,
  // which its start has set going: the gauges' install below falls within
  // the first frames, as it would in a simulator already running.
  const auto start = std::chrono::steady_clock::now();
  std::vector<gauge::GaugeHeader*> gauges;
  for (gauge::GaugeHeader** g = linkage->gauge_header_list; g && *g; ++g) gauges.push_back(*g);
  if (sheet4) gauges.push_back(sheet4);
  CallGauges(gauges, gauge::PANEL_SERVICE_POST_INSTALL);
  // The panel window opens once the gauges are installed.
  CallGauges(gauges, gauge::PANEL_SERVICE_CONNECT_TO_WINDOW);
  if (progress) {
    std::printf("kvz27-host: %zu gauges installed:", gauges.size());
    for (auto* g : gauges) std::printf(" %s", g->gauge_name ? g->gauge_name : "?");
    std::printf("\n");
  }

  // Actions are delivered in time order; those at one time in the order given.
  std::stable_sort(options.mouse_actions.begin(), options.mouse_actions.end(),
                   [](const auto& x, const auto& y) { return x.time_s < y.time_s; });
  simhost::GaugeMouse mouse;
  // The drawing services run at the visual frame rate; every picture is
  // drawn fresh (or, drawing every frame, settled) before it is written.
  simhost::GaugeDrawing drawing(
      options.draw_rate_hz, kFrameRateHz,
      [&] {
        CallGauges(gauges, gauge::PANEL_SERVICE_PRE_DRAW);
        windows.Draw();
      },
      [port] {
        if (port && port->version >= 7 && port->settle_pictures) port->settle_pictures();
      });
  simhost::GaugePictureSchedule pictures(options.png_folder, options.png_interval_s, options.png_elements);
  pictures.SetSettle([&] { drawing.Settle(gauges); });
  if (port && port->version >= 4 && port->read_overlay) simhost::SetOverlayReader(port->read_overlay);
  size_t next_mouse_action = 0;
  size_t applied_key_events = 0;
  const std::string scenario_pictures =
      options.png_folder.empty() ? options.install_folder + "/pictures" : options.png_folder;
  simhost::ModuleScenarioHost scenario_host(port, panel, world, gauges, mouse, scenario_pictures);
  scenario_host.SetSituationFolder(options.install_folder);
  scenario_host.SetPictureElements(options.png_elements);
  scenario_host.SetWindows(&windows);
  scenario_host.SetDrawing(&drawing);
  simhost::ScenarioRunner runner(std::move(scenario), scenario_host);
  simhost::RunProgress run_progress(simhost::ChooseProgressStyle(options.verbosity, ::isatty(STDOUT_FILENO) == 1),
                                    stdout);
  runner.SetBeforePrint([&run_progress] { run_progress.Break(); });
  const long frames = std::lround(options.run_time_s * kFrameRateHz);
  double end_s = 0;
  double ticks_due = 0;
  int32_t tick_count = 0;
  simhost::CatchInterruptions();
  for (long frame = 1; frame <= frames; ++frame) {
    if (simhost::InterruptingSignal() != 0) break;
    const double t = frame / kFrameRateHz;
    end_s = t;
    if (manual) {
      ticks_due += 1.0 / kFrameRateHz / kTickPeriodS;
      const int32_t n = static_cast<int32_t>(ticks_due);
      ticks_due -= n;
      tick_count = port->run_ticks(n);
    } else {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(t));
    }
    // Pointer actions due by this frame reach the gauges before their update:
    // first the next event of a drag in progress, and a new action only once
    // the drag is released.
    mouse.Frame();
    while (next_mouse_action < options.mouse_actions.size() && !mouse.Busy() &&
           options.mouse_actions[next_mouse_action].time_s <= t + 1e-9) {
      const simhost::MouseAction& action = options.mouse_actions[next_mouse_action++];
      const int calls = simhost::ApplyMouseAction(mouse, &windows, gauges, action);
      // A click nothing takes (a misspelt gauge, a point beside every area)
      // fails the run, as the same click in a scenario does.
      if (calls == 0) {
        run_progress.Break();
        std::fprintf(stderr, "kvz27-host: --click at t=%.2f s: no mouse area takes the click on %s at (%d, %d)\n", t,
                     action.gauge_name.c_str(), action.point.x, action.point.y);
        failed = true;
      }
      if (options.verbosity >= 2 || (progress && calls == 0)) run_progress.Break();
      if (options.verbosity >= 2 || (progress && calls == 0))
        std::printf("kvz27-host: mouse on %s at (%d, %d): %d handler calls\n", action.gauge_name.c_str(),
                    action.point.x, action.point.y, calls);
    }
    // The scenario's steps due by this frame, like the pointer's: after the
    // module's first ticks, once its variables are all registered.
    if (frame == 1 && trace) {
      // A traced name the module does not know is an error, and no panel.
      for (size_t i = 0; i < trace_refs.size(); ++i) {
        double value = 0;
        if (scenario_host.Read(trace_refs[i], &value)) continue;
        const std::string problem = trace_refs[i].kind == simhost::VariableRef::Kind::kHost
                                        ? scenario_host.HostVariableProblem(trace_refs[i])
                                        : "no " + simhost::DescribeRef(trace_refs[i]);
        std::fprintf(stderr, "kvz27-host: %s to trace\n", problem.c_str());
        options.trace_variables[i].clear();
        failed = true;
      }
    }
    if (scripted) {
      if (frame == 1) runner.CheckNames();
      runner.Frame(t, 1.0 / kFrameRateHz);
    }
    // Key events the module sent since the last frame reach the world, the
    // host's autopilot and its lights first.
    for (; applied_key_events < panel.key_events().size(); ++applied_key_events) {
      const simhost::KeyEvent& event = panel.key_events()[applied_key_events];
      world.ApplyKeyEvent(event.event_id, event.parameter);
      simhost::ApplyAutopilotKeyEvent(panel, event.event_id, event.parameter);
      simhost::ApplyLightKeyEvent(panel, event.event_id);
    }
    world.Frame(1.0 / kFrameRateHz);
    simhost::AnswerWeatherTokens(panel, world.Weather());
    if (progress && world.ConnectedThisFrame()) run_progress.Break();
    if (progress && world.ConnectedThisFrame())
      std::printf("kvz27-host: SimConnect client \"%s\" connected at t=%.2f s\n", world.ClientName().c_str(), t);
    CallGauges(gauges, gauge::PANEL_SERVICE_PRE_UPDATE);
    const bool visual_frame = drawing.IsVisualFrame(frame);
    if (visual_frame) CallGauges(gauges, gauge::PANEL_SERVICE_PRE_DRAW);
    windows.Frame(visual_frame);
    if (options.camera_service) camera_service.Frame();
    pictures.Frame(gauges, t);
    if (trace) {
      std::string row = TraceNumber(t);
      for (const simhost::VariableRef& ref : trace_refs) {
        double value = 0;
        row += ',';
        if (scenario_host.Read(ref, &value)) row += TraceNumber(value);
      }
      row += '\n';
      trace->Write(row.data(), row.size());
    }
    if (frame % static_cast<long>(kFrameRateHz) == 0) {
      const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
      run_progress.Second(t, manual ? tick_count : -1, scripted ? runner.StepsDone() : 0,
                          scripted ? runner.StepCount() : 0, wall.count());
    }
    if (has_scenario && runner.Done()) break;
  }
  run_progress.Break();
  const int interruption = simhost::InterruptingSignal();
  if (interruption != 0)
    std::fprintf(stderr, "kvz27-host: %s at t=%.1f s: the flight ends here, the module is unloaded\n",
                 interruption == SIGINT ? "interrupted (SIGINT)" : "terminated (SIGTERM)", end_s);
  if (scripted) {
    runner.Finish(end_s);
    for (const std::string& failure : runner.Failures()) std::fprintf(stderr, "kvz27-host: %s\n", failure.c_str());
    // An interrupted scenario gives no verdict: its status says it was stopped.
    failed = failed || (runner.Failed() && interruption == 0);
    if (progress)
      std::printf("kvz27-host: scenario %s: %s at t=%.1f s, %d expectations met, %zu failures\n",
                  options.scenario_path.empty() ? "(--set only)" : options.scenario_path.c_str(),
                  runner.Failed() ? "stopped" : "done", end_s, runner.ExpectationsMet(), runner.Failures().size());
  }

  // Save the situation as the host does when the pilot saves a flight.
  const std::string situation = simhost::SituationPath(options.install_folder);
  bool saved = false;
  // Through the host's flight-saved notification; straight to the module only
  // when no SimConnect client is there to receive it. The host's aircraft is
  // handed to the module's save, which writes it into the flight file with
  // its own entries.
  const simhost::HostAircraft aircraft = simhost::TakeHostAircraft(world);
  bool host_writes = false;
  std::string request_error;
  const bool requested = simhost::RequestSituationSave(port, world, situation, aircraft, &host_writes, &request_error);
  if (!requested && !request_error.empty()) {
    std::fprintf(stderr, "kvz27-host: situation not saved to %s: %s; the previous one stays\n", situation.c_str(),
                 request_error.c_str());
    failed = true;
  }
  if (requested) {
    const bool has_result = port && port->version >= 2 && port->situation_result;
    if (manual) {
      port->run_ticks(2);
    } else if (has_result) {
      // The module's low thread takes the request on its next pass. One not
      // taken within 2 s is given up on; one being served is waited for to
      // its end, as the module's stop waits for that pass anyway. A request
      // not yet taken is looked at every 0.5 ms, one being served every
      // 0.1 ms: the run ends as soon as the save is done, and the waiting
      // takes little from the threads that run meanwhile.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      for (int32_t result; (result = port->situation_result()) == gauge::kSituationResultBeingServed ||
                           (result == 0 && std::chrono::steady_clock::now() < give_up);)
        std::this_thread::sleep_for(result == 0 ? std::chrono::microseconds(500) : std::chrono::microseconds(100));
    }
    const int32_t result = has_result ? port->situation_result() : 0;
    saved = result == 1;
    if (result == gauge::kSituationResultFlightFileNotWritten) {
      std::fprintf(stderr,
                   "kvz27-host: situation saved to %s.kz1 and .kz2, but not its flight file %s.FLT (the module's "
                   "error log says why)\n",
                   situation.c_str(), situation.c_str());
      failed = true;
    } else if (!saved) {
      std::fprintf(stderr, "kvz27-host: situation not saved to %s.kz1 and .kz2 (the module's error log says why)\n",
                   situation.c_str());
      failed = true;
    }
  }

  // A module that takes no aircraft of the host: it goes into the flight
  // file beside the module's kneeboard entries after the save.
  if (saved && host_writes) {
    std::string error;
    if (!simhost::SaveHostAircraft(aircraft, situation + ".FLT", &error)) {
      std::fprintf(stderr, "kvz27-host: the host's aircraft not saved to %s.FLT: %s\n", situation.c_str(), error.c_str());
      failed = true;
    }
  }

  // A run whose aircraft definition never loaded flew no aircraft: the
  // flight model's line above says why.
  if (port && port->version >= 8 && port->flight_model_loaded && !port->flight_model_loaded()) {
    std::fprintf(stderr, "kvz27-host: no flight model: the aircraft definition could not be loaded\n");
    failed = true;
  }

  // Both CDUs' screens beside the trace, read while the module still runs.
  std::string cdu_screens;
  if (trace) {
    const std::string path = simhost::CduScreenFilePath(options.trace_path);
    bool written = false;
    std::string error;
    if (!simhost::WriteCduScreenFile(scenario_host, path, end_s, &written, &error)) {
      std::fprintf(stderr, "kvz27-host: cannot write the CDU screens %s: %s\n", path.c_str(), error.c_str());
      failed = true;
    } else if (written) {
      cdu_screens = path;
    }
  }

  if (port && port->describe) {
    std::vector<char> text(8192);
    port->describe(text.data(), static_cast<int32_t>(text.size()));
    std::printf("%s", text.data());
  }
  if (pictures.IsEnabled()) {
    const int written = pictures.Finish(gauges);
    if (progress) std::printf("kvz27-host: %d gauge pictures written to %s\n", written, options.png_folder.c_str());
    if (pictures.Failures() > 0) {
      std::fprintf(stderr, "kvz27-host: %d gauge pictures could not be written\n", pictures.Failures());
      failed = true;
    }
  }
  if (options.camera_service && progress)
    std::printf("kvz27-host: camera service: %d callbacks registered\n", camera_service.RegisteredCallbacks());
  windows.Kill();
  CallGauges(gauges, gauge::PANEL_SERVICE_PRE_KILL);
  simhost::SetWindowPictureSource(nullptr, nullptr);
  if (options.camera_service && progress)
    std::printf("kvz27-host: camera service: %d callbacks left after the kill\n", camera_service.RegisteredCallbacks());
  if (linkage->module_deinit) linkage->module_deinit();
  world.Detach();
  if (progress && offset_link.IsRunning())
    std::printf("kvz27-host: offset link served %u messages\n", offset_link.MessageCount());
  offset_link.Stop();
  imports[0].table = nullptr;
  dlclose(module);
  bool traced = false;
  std::string plot;
  if (trace) {
    traced = trace->Commit();
    if (!traced) {
      std::fprintf(stderr, "kvz27-host: cannot write the trace %s: %s\n", options.trace_path.c_str(),
                   trace->error().c_str());
      failed = true;
    } else if (!options.trace_variables.empty()) {
      std::string error;
      plot = simhost::TracePlotPath(options.trace_path);
      if (!simhost::PlotTrace(options.trace_path, options.trace_variables, options.trace_labels, plot, &error)) {
        std::fprintf(stderr, "kvz27-host: no plot of the trace: %s\n", error.c_str());
        plot.clear();
        failed = true;
      }
    }
  }
  if (progress) {
    std::printf("kvz27-host: %zu named variables registered, %zu key events\n", panel.NamedVariableCount(),
                panel.key_events().size());
    if (saved) std::printf("kvz27-host: situation saved to %s.kz1 and .kz2\n", situation.c_str());
    if (traced) std::printf("kvz27-host: trace written to %s\n", options.trace_path.c_str());
    if (!plot.empty()) std::printf("kvz27-host: plot written to %s\n", plot.c_str());
    if (!cdu_screens.empty()) std::printf("kvz27-host: CDU screens written to %s\n", cdu_screens.c_str());
    if (scenario_host.PicturesWritten() > 0)
      std::printf("kvz27-host: %d scenario pictures written to %s\n", scenario_host.PicturesWritten(),
                  scenario_pictures.c_str());
    std::printf("kvz27-host: module unloaded\n");
  }
  simhost::ReportLostStdout();
  // Something asked for was not written: the run did not do its job.
  if (failed) return 1;
  // Ended by a signal but otherwise orderly: the shell's status for it.
  return interruption != 0 ? simhost::InterruptedStatus(interruption) : 0;
}
