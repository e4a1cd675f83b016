#pragma once
// A scenario's host: the loaded module's described variables through its
// host port, the 3-D cockpit's named variables through the panel services,
// the aircraft's controls and the simulation rate through the world, and the
// gauges under the host's pointer.
#include <string>
#include <vector>

#include "module/HostPort.h"
#include "platform/gauge/Gauge.h"
#include "simhost/GaugeDrawing.h"
#include "simhost/GaugeMouse.h"
#include "simhost/HostPanelServices.h"
#include "simhost/HostWindows.h"
#include "simhost/ScenarioRunner.h"
#include "simhost/SimConnectWorld.h"
#include "simhost/Situation.h"

namespace simhost {

// Element index of the named gauge's element list; null when there is no
// such gauge or the list is shorter.
const gauge::ElementHeader* FindGaugeElement(const std::vector<gauge::GaugeHeader*>& gauges, const std::string& gauge_name,
                                             int index);

// The keys of the module's CDU popup (none from a module without them).
std::vector<gauge::HostCduKey> ModuleCduKeys(const gauge::HostPort* port);

// Asks the module to save the situation name (path without extension), as
// the host's flight-saved notification does, with the host's aircraft handed
// over to be written in the same flight file writing. Nothing is asked for,
// and the previous save stays, when the name is too long for a request or a
// value of the aircraft could not be loaded again: false with the reason.
// *host_writes set when the module takes no aircraft of the host (an earlier
// module): the caller then writes it into the flight file after the save.
bool RequestSituationSave(const gauge::HostPort* port, SimConnectWorld& world, const std::string& name,
                          const HostAircraft& aircraft, bool* host_writes, std::string* error);

class ModuleScenarioHost : public ScenarioHost {
 public:
  ModuleScenarioHost(const gauge::HostPort* port, HostPanelServices& panel, SimConnectWorld& world,
                     const std::vector<gauge::GaugeHeader*>& gauges, GaugeMouse& mouse, std::string picture_folder)
      : port_(port), panel_(panel), world_(world), gauges_(gauges), mouse_(mouse),
        picture_folder_(std::move(picture_folder)) {}

  bool Read(const VariableRef& ref, double* value) override;
  WriteResult Write(const VariableRef& ref, double value) override;
  std::string HostVariableProblem(const VariableRef& ref) override;
  int Click(const MouseAction& action) override;
  bool PointerBusy() const override { return mouse_.Busy(); }
  void SetRate(double rate) override { world_.SetSimulationRate(rate); }
  void SetPaused(bool paused) override { world_.SetPaused(paused); }
  bool TakePictures(const std::string& tag) override;
  void PlaceTraffic(const TrafficPlacement& t) override {
    world_.PlaceTraffic(t.object_id, t.relative_bearing_deg, t.range_nm, t.relative_altitude_ft, t.relative_heading_deg,
                        t.ground_speed_kt, t.vertical_speed_fpm);
  }
  void SetHostToken(int32_t token_id, double value) override { panel_.SetToken(token_id, value); }
  bool ReadCdu(int unit, CduScreen* screen) override;
  bool PressCduKey(int unit, const std::string& key, bool press) override;
  void SetLocalTimeOfDay(double seconds) override { world_.SetLocalTimeOfDay_s(seconds); }
  void ChangeWeather(const WeatherChange& change) override { ApplyWeatherChange(world_.Weather(), change); }
  bool SetWindowShown(int32_t ident, bool shown) override { return windows_ && windows_->SetShown(ident, shown); }
  SaveProgress SaveSituation(const std::string& name, bool start, std::string* error) override;
  // The folder a save step's situation goes to: the install folder.
  void SetSituationFolder(std::string folder) { situation_folder_ = std::move(folder); }
  // The host's panel windows, for window steps, panel references and clicks.
  void SetWindows(HostWindows* windows) { windows_ = windows; }
  int PicturesWritten() const { return pictures_written_; }
  // --png-elements: the png steps also write each element's image on its own.
  void SetPictureElements(bool elements) { picture_elements_ = elements; }
  // --draw-rate: the png steps draw the gauges fresh through it (null: the
  // module's settle only).
  void SetDrawing(GaugeDrawing* drawing) { drawing_ = drawing; }

 private:
  const gauge::HostPort* port_;
  HostPanelServices& panel_;
  SimConnectWorld& world_;
  const std::vector<gauge::GaugeHeader*>& gauges_;
  GaugeMouse& mouse_;
  std::string picture_folder_;
  std::vector<gauge::HostCduKey> cdu_keys_;  // read from the module at the first key
  HostWindows* windows_ = nullptr;
  GaugeDrawing* drawing_ = nullptr;
  int pictures_written_ = 0;
  std::string situation_folder_;
  // A save step's situation (path without extension) and the host's
  // aircraft as it was when the step asked for it.
  std::string saving_;
  HostAircraft saving_aircraft_;
  bool saving_host_writes_ = false;
  bool picture_elements_ = false;
};

}  // namespace simhost
