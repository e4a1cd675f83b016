#pragma once
namespace gauge {
struct GaugeHeader;
}

// The null-terminated list of gauge headers the linkage record exports.
gauge::GaugeHeader** LinkedGaugeHeaders();
