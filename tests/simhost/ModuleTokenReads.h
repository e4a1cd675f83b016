#pragma once
// A host token variable as the module reads it, through the panel service.
#include <cstdint>

#include "platform/gauge/PanelServices.h"
#include "simhost/HostPanelServices.h"

inline double ModuleReads(simhost::HostPanelServices& panel, int32_t token) {
  gauge::TokenVariable record{};
  record.token_id = token;
  reinterpret_cast<void (*)(gauge::TokenVariable*)>(panel.table()->slots[gauge::kLookupTokenVariable])(&record);
  return record.value;
}
