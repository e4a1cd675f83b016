#pragma once
// The stand-in host's panel services: named variables, token variables,
// panel windows and key events, reached by the module through the service
// table the host puts into the module's import record.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gauge/PanelServices.h"

namespace simhost {

struct KeyEvent {
  uint32_t event_id;
  int32_t parameter;
};

class HostPanelServices {
 public:
  HostPanelServices();
  gauge::PanelServiceTable* table() { return &table_; }

  // Host-side access, for scenarios and the report.
  int32_t RegisterNamedVariable(const std::string& name);
  double NamedVariable(const std::string& name) const;
  bool HasNamedVariable(const std::string& name) const;
  void SetNamedVariable(const std::string& name, double value);
  size_t NamedVariableCount() const { return names_.size(); }
  void SetToken(int32_t token_id, double value) { tokens_[token_id] = value; }
  // As the module reads it: 0 for a token nobody set.
  double Token(int32_t token_id) const;
  void SetWindowVisible(uint32_t ident, bool visible) { windows_[ident] = visible; }
  bool WindowVisible(uint32_t ident) const;
  const std::vector<KeyEvent>& key_events() const { return key_events_; }

 private:
  static HostPanelServices* self_;
  static bool IsPanelWindowVisible(uint32_t ident);
  static bool ShowPanelWindow(uint32_t ident);
  static bool TriggerKeyEvent(uint32_t event_id, int32_t parameter);
  static void LookupTokenVariable(gauge::TokenVariable* record);
  static bool TogglePanelWindow(uint32_t ident);
  static int32_t RegisterNamedVariableService(const char* name);
  static double GetNamedVariableValue(int32_t id);
  static void SetNamedVariableValue(int32_t id, double value);

  gauge::PanelServiceTable table_{};
  std::vector<std::string> names_;
  std::vector<double> values_;
  std::map<int32_t, double> tokens_;
  std::map<uint32_t, bool> windows_;
  std::vector<KeyEvent> key_events_;
};

}  // namespace simhost
