#pragma once
// The sixteen two-dimensional panel gauges. They are built into the module
// but not listed in its linkage record: the stand-in host asks for them by
// name (host port) when its panel configuration places them in a window.
#include <span>

namespace gauge {
struct GaugeHeader;
}

std::span<gauge::GaugeHeader* const> PanelGaugeHeaders();
// The panel gauge of that name; null for any other name.
gauge::GaugeHeader* FindPanelGauge(const char* name);
