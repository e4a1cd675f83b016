#pragma once
// The host services the popup and panel-window gauges (CDU, radio control
// unit, standby instrument, shared-cockpit panel) answer, dispatched in one
// place: each gauge names its steps.
#include <cstdint>

namespace gauge {
struct GaugeHeader;
}  // namespace gauge

// A gauge's steps for the services it answers; a null step is not answered.
struct GaugeServiceSteps {
  void (*post_install)(gauge::GaugeHeader* gauge_header) = nullptr;
  void (*pre_update)(gauge::GaugeHeader* gauge_header) = nullptr;
  void (*pre_draw)() = nullptr;
  void (*pre_kill)() = nullptr;
};

// Runs the step of service_id; nothing for a null gauge header or a service
// the gauge does not answer.
void RunGaugeServiceStep(const GaugeServiceSteps& steps, gauge::GaugeHeader* gauge_header, int32_t service_id);
