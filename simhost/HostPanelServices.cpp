/*
 * Keeps the panel state a gauge module works with and offers it on two sides: to the module
 * through static functions placed in the slots of a service table, and to the host through member
 * functions. The static functions get no object from their caller, so they reach the state through
 * self_, which the constructor sets. Both sides use the same containers, so a value one side
 * writes is what the other reads next.
 */
#include "simhost/HostPanelServices.h"

namespace simhost {

HostPanelServices* HostPanelServices::self_ = nullptr;

// Must run before a slot is called, because the services go through self_ without testing it. The
// instance constructed last is the one they act on.
HostPanelServices::HostPanelServices() {
  self_ = this;
  auto set = [this](int slot, auto fn) { table_.slots[slot] = reinterpret_cast<void*>(fn); };
  set(gauge::kIsPanelWindowVisible, &IsPanelWindowVisible);
  set(gauge::kShowPanelWindow, &ShowPanelWindow);
  set(gauge::kTriggerKeyEvent, &TriggerKeyEvent);
  set(gauge::kLookupTokenVariable, &LookupTokenVariable);
  set(gauge::kTogglePanelWindow, &TogglePanelWindow);
  set(gauge::kRegisterNamedVariable, &RegisterNamedVariableService);
  set(gauge::kGetNamedVariableValue, &GetNamedVariableValue);
  set(gauge::kSetNamedVariableValue, &SetNamedVariableValue);
}

// The id is the index into names_ and values_, which grow together and never shrink, so an id
// stays good for the object's life. A name already present gets its old id back and keeps its
// value.
int32_t HostPanelServices::RegisterNamedVariable(const std::string& name) {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int32_t>(i);
  names_.push_back(name);
  values_.push_back(0.0);
  return static_cast<int32_t>(names_.size() - 1);
}

// Reading an unknown name gives 0 and does not register it; HasNamedVariable tells that apart from
// a stored 0.
double HostPanelServices::NamedVariable(const std::string& name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return values_[i];
  return 0.0;
}

bool HostPanelServices::HasNamedVariable(const std::string& name) const {
  for (const std::string& n : names_)
    if (n == name) return true;
  return false;
}

void HostPanelServices::SetNamedVariable(const std::string& name, double value) {
  values_[RegisterNamedVariable(name)] = value;
}

bool HostPanelServices::WindowVisible(uint32_t ident) const {
  auto it = windows_.find(ident);
  return it != windows_.end() && it->second;
}

bool HostPanelServices::IsPanelWindowVisible(uint32_t ident) { return self_->WindowVisible(ident); }

bool HostPanelServices::ShowPanelWindow(uint32_t ident) {
  self_->windows_[ident] = true;
  return true;
}

bool HostPanelServices::TogglePanelWindow(uint32_t ident) {
  // An ident without an entry counts as hidden, so its first toggle shows the window.
  self_->windows_[ident] = !self_->WindowVisible(ident);
  return true;
}

bool HostPanelServices::TriggerKeyEvent(uint32_t event_id, int32_t parameter) {
  self_->key_events_.push_back({event_id, parameter});
  return true;
}

double HostPanelServices::Token(int32_t token_id) const {
  auto it = tokens_.find(token_id);
  return it == tokens_.end() ? 0.0 : it->second;  // unknown tokens read 0
}

void HostPanelServices::LookupTokenVariable(gauge::TokenVariable* record) {
  if (!record) return;
  record->previous_value = record->value;
  record->value = self_->Token(record->token_id);
}

int32_t HostPanelServices::RegisterNamedVariableService(const char* name) {
  // The -1 for a null name is an id that the two value services below turn away.
  return name ? self_->RegisterNamedVariable(name) : -1;
}

double HostPanelServices::GetNamedVariableValue(int32_t id) {
  if (id < 0 || static_cast<size_t>(id) >= self_->values_.size()) return 0.0;
  return self_->values_[id];
}

void HostPanelServices::SetNamedVariableValue(int32_t id, double value) {
  if (id < 0 || static_cast<size_t>(id) >= self_->values_.size()) return;
  self_->values_[id] = value;
}

}  // namespace simhost
