#pragma once
// Typed calls into the host's panel-service table. Each does nothing (and
// returns its neutral value) while the host has not given us a table, as in
// tests and before the module is initialised.
#include <cstdint>

namespace gauge {
struct PanelServiceTable;
struct TokenVariable;
}

bool TriggerHostKeyEvent(uint32_t event_id, int32_t parameter);
int32_t RegisterHostNamedVariable(const char* name);  // -1 without a table
void SetHostNamedVariable(int32_t id, double value);
double GetHostNamedVariable(int32_t id);  // 0 without a table
double ReadHostToken(int32_t token_id);    // the token variable's value; 0 without a table
void LookupHostTokenVariable(gauge::TokenVariable* record);  // the record untouched without a table
bool IsHostPanelWindowVisible(int32_t window_ident);  // false without a table
bool ShowHostPanelWindow(int32_t window_ident);
bool ToggleHostPanelWindow(int32_t window_ident);

// Tests point the calls at a table of their own; null returns to the host's.
void SetPanelServiceTableOverride(gauge::PanelServiceTable* table);
