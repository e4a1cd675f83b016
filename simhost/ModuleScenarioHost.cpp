#include "simhost/ModuleScenarioHost.h"

#include <filesystem>

#include "simhost/GaugePictures.h"
#include "simhost/HostVariableNames.h"

namespace simhost {

const gauge::ElementHeader* FindGaugeElement(const std::vector<gauge::GaugeHeader*>& gauges, const std::string& gauge_name,
                                             int index) {
  for (const gauge::GaugeHeader* g : gauges) {
    if (!g || !g->gauge_name || gauge_name != g->gauge_name || !g->elements_list) continue;
    const gauge::ElementHeader* e = *g->elements_list;
    for (int k = 0; e && k < index; ++k) e = e->next;
    return e;
  }
  return nullptr;
}

std::vector<gauge::HostCduKey> ModuleCduKeys(const gauge::HostPort* port) {
  std::vector<gauge::HostCduKey> keys;
  if (!port || port->version < 6 || !port->cdu_key) return keys;
  // Far more than a CDU has: a module that never says "no more" ends here.
  constexpr int32_t kMaxKeys = 256;
  gauge::HostCduKey key{};
  for (int32_t i = 0; i < kMaxKeys && port->cdu_key(i, &key); ++i) {
    key.name[sizeof key.name - 1] = '\0';
    keys.push_back(key);
  }
  return keys;
}

bool RequestSituationSave(const gauge::HostPort* port, SimConnectWorld& world, const std::string& name,
                          const HostAircraft& aircraft, bool* host_writes, std::string* error) {
  *host_writes = false;
  if (name.size() > static_cast<size_t>(gauge::kSituationNameMaxChars)) {
    *error = "the name is too long: its path " + name + " has " + std::to_string(name.size()) +
             " characters, a situation's path without .FLT at most " + std::to_string(gauge::kSituationNameMaxChars);
    return false;
  }
  // Each file is written as a temporary "<name>.kz1.<process id>-<12 hex
  // digits>.tmp" first, and a file name holds at most 255 characters: with
  // the longest process id (7 digits) that leaves 226 for the name.
  constexpr size_t kMaxFileNameChars = 255 - 4 - (1 + 7 + 1 + 12 + 4);
  const size_t file_name_chars = std::filesystem::path(name).filename().string().size();
  if (file_name_chars > kMaxFileNameChars) {
    *error = "the name is too long: " + std::filesystem::path(name).filename().string().substr(0, 16) + "... has " +
             std::to_string(file_name_chars) + " characters, a situation's file name at most " +
             std::to_string(kMaxFileNameChars);
    return false;
  }
  if (!CheckHostAircraft(aircraft, error)) {
    *error = "the host's aircraft would not load again: " + *error;
    return false;
  }
  if (port && port->version >= 8 && port->set_situation_section) {
    if (!port->set_situation_section(kHostAircraftSection, HostAircraftLines(aircraft).c_str())) {
      *error = "the module does not take the host's aircraft";
      return false;
    }
  } else {
    *host_writes = true;
  }
  if (world.SaveFlight(name + ".FLT") || (port && port->request_situation && port->request_situation(name.c_str(), true)))
    return true;
  if (port && port->version >= 8 && port->set_situation_section) port->set_situation_section("", "");
  *error = "the module takes no situation request";
  return false;
}

bool ModuleScenarioHost::ReadCdu(int unit, CduScreen* screen) {
  gauge::HostCduView view{};
  if (!port_ || port_->version < 6 || !port_->read_cdu || unit < 1 || unit > 2 || !port_->read_cdu(unit - 1, &view))
    return false;
  for (int row = 0; row < CduText::kRows; ++row) screen->rows[row].assign(view.text[row], CduText::kColumns);
  screen->key_held = view.key_held != 0;
  screen->takes_key = view.takes_key != 0;
  return true;
}

// As a pilot does: the popup pointed at the unit, then the key's area
// pressed at its middle (or let go there).
bool ModuleScenarioHost::PressCduKey(int unit, const std::string& key, bool press) {
  if (!port_ || port_->version < 6 || !port_->set_cdu_popup_side || !port_->cdu_popup_gauge) return false;
  if (cdu_keys_.empty()) cdu_keys_ = ModuleCduKeys(port_);
  for (const gauge::HostCduKey& k : cdu_keys_) {
    if (key != k.name) continue;
    port_->set_cdu_popup_side(unit - 1);
    MouseAction action;
    action.gauge_name = port_->cdu_popup_gauge();
    action.point = {k.x + k.width / 2, k.y + k.height / 2};
    action.kind = press ? MouseActionKind::kPress : MouseActionKind::kRelease;
    return mouse_.Apply(gauges_, action) > 0;
  }
  return false;
}

ScenarioHost::SaveProgress ModuleScenarioHost::SaveSituation(const std::string& name, bool start, std::string* error) {
  if (start) {
    saving_ = AbsoluteName((std::filesystem::path(situation_folder_) / name).string());
    // The host's aircraft as the module's state is saved, not as it flew on
    // while the module wrote its files.
    saving_aircraft_ = TakeHostAircraft(world_);
    if (!RequestSituationSave(port_, world_, saving_, saving_aircraft_, &saving_host_writes_, error))
      return SaveProgress::kFailed;
    return SaveProgress::kSaving;
  }
  const int32_t result = port_ && port_->version >= 2 && port_->situation_result ? port_->situation_result() : 1;
  if (result == 0 || result == gauge::kSituationResultBeingServed) return SaveProgress::kSaving;
  if (result == gauge::kSituationResultFlightFileNotWritten) {
    *error = "its .kz1 and .kz2 were written, its flight file was not (the module's error log says why)";
    return SaveProgress::kFailed;
  }
  if (result != 1) {
    *error = "the module could not write it (its error log says why)";
    return SaveProgress::kFailed;
  }
  // The host's own aircraft goes beside the module's kneeboard entries (the
  // module wrote it with them when it took it).
  if (saving_host_writes_ && !SaveHostAircraft(saving_aircraft_, saving_ + ".FLT", error)) {
    *error = "the host's aircraft not written to " + saving_ + ".FLT: " + *error;
    return SaveProgress::kFailed;
  }
  return SaveProgress::kSaved;
}

int ModuleScenarioHost::Click(const MouseAction& action) { return ApplyMouseAction(mouse_, windows_, gauges_, action); }

namespace {

// A panel element shown (1) or hidden (0). Before its window is first shown
// the gauge has no elements and reads 0; false for a gauge not placed, or
// an element number past an installed gauge's list.
bool ReadPanelElement(const HostWindows* windows, const VariableRef& ref, double* value) {
  const gauge::GaugeHeader* g = windows ? windows->Find(ref.name) : nullptr;
  if (!g) return false;
  const gauge::ElementHeader* e = g->elements_list ? *g->elements_list : nullptr;
  if (!e) {
    *value = 0;
    return true;
  }
  for (int32_t n = 0; e && n < ref.element; ++n) e = e->next;
  if (!e) return false;
  *value = IsElementShown(*e) ? 1 : 0;
  return true;
}

}  // namespace

bool ModuleScenarioHost::Read(const VariableRef& ref, double* value) {
  switch (ref.kind) {
    case VariableRef::Kind::kPanelElement:
      return ReadPanelElement(windows_, ref, value);
    case VariableRef::Kind::kNamed:
      if (!panel_.HasNamedVariable(ref.name)) return false;
      *value = panel_.NamedVariable(ref.name);
      return true;
    case VariableRef::Kind::kHost:
      if (!HostVariableProblem(ref).empty()) return false;
      *value = world_.Get(ref.name, ref.units.empty() ? nullptr : ref.units.c_str());
      return true;
    case VariableRef::Kind::kDescribed:
      return port_ && port_->read_variable && port_->read_variable(ref.name.c_str(), value);
    case VariableRef::Kind::kElement: {
      const gauge::ElementHeader* e = FindGaugeElement(gauges_, ref.name, ref.element);
      if (!e) return false;
      *value = (e->image_flags & gauge::IMAGE_HIDDEN) ? 0.0 : 1.0;
      return true;
    }
  }
  return false;
}

std::string ModuleScenarioHost::HostVariableProblem(const VariableRef& ref) {
  return simhost::HostVariableProblem(ref, world_);
}

WriteResult ModuleScenarioHost::Write(const VariableRef& ref, double value) {
  switch (ref.kind) {
    case VariableRef::Kind::kPanelElement:
      return WriteResult::kUnknown;  // what the panel shows follows the module
    case VariableRef::Kind::kNamed:
      // Only a variable the module registered is a switch of its cockpit.
      if (!panel_.HasNamedVariable(ref.name)) return WriteResult::kUnknown;
      panel_.SetNamedVariable(ref.name, value);
      return WriteResult::kDone;
    case VariableRef::Kind::kHost:
      world_.Set(ref.name, ref.units.empty() ? nullptr : ref.units.c_str(), value);
      return WriteResult::kDone;
    case VariableRef::Kind::kElement:
      return WriteResult::kUnknown;  // the module shows and hides its elements
    case VariableRef::Kind::kDescribed:
      if (!port_ || port_->version < 3 || !port_->write_variable) return WriteResult::kUnknown;
      switch (port_->write_variable(ref.name.c_str(), value)) {
        case 0: return WriteResult::kDone;
        case 2: return WriteResult::kOutOfRange;
        default: return WriteResult::kUnknown;
      }
  }
  return WriteResult::kUnknown;
}

bool ModuleScenarioHost::TakePictures(const std::string& tag) {
  // A head-up display frame the module's worker is drawing lands first.
  if (drawing_)
    drawing_->Settle(gauges_);
  else if (port_ && port_->version >= 7 && port_->settle_pictures)
    port_->settle_pictures();
  int failures = 0;
  pictures_written_ += WriteGaugePictures(gauges_, picture_folder_, tag, &failures, picture_elements_);
  return failures == 0;
}

}  // namespace simhost
