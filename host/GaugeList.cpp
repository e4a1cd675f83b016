/*
 * Gives out a static list of gauge headers that holds just a null entry.
 */
#include "host/GaugeList.h"

#include "platform/gauge/Gauge.h"

gauge::GaugeHeader** LinkedGaugeHeaders() {
  static gauge::GaugeHeader* list[] = {nullptr};
  return list;
}
