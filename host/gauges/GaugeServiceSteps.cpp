/*
 * Maps four host services onto a gauge's table of function pointers, testing each pointer because
 * unset steps default to null.
 */
#include "host/gauges/GaugeServiceSteps.h"

#include "platform/gauge/Gauge.h"

void RunGaugeServiceStep(const GaugeServiceSteps& steps, gauge::GaugeHeader* gauge_header, int32_t service_id) {
  // Also skips pre_draw and pre_kill, though neither takes the header, so cleanup needs a non-null
  // one.
  if (!gauge_header) return;
  switch (service_id) {
    case gauge::PANEL_SERVICE_POST_INSTALL:
      if (steps.post_install) steps.post_install(gauge_header);
      break;
    case gauge::PANEL_SERVICE_PRE_UPDATE:
      if (steps.pre_update) steps.pre_update(gauge_header);
      break;
    case gauge::PANEL_SERVICE_PRE_DRAW:
      if (steps.pre_draw) steps.pre_draw();
      break;
    case gauge::PANEL_SERVICE_PRE_KILL:
      if (steps.pre_kill) steps.pre_kill();
      break;
    default:
      break;
  }
}
