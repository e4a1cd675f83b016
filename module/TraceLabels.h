#pragma once
// Words and units for the quantities a host traces, by the reference the
// trace's CSV header keeps: the plot labels its lines with these. A reference
// that is not here keeps its raw name unless the host is given a label.
#include <string_view>

namespace gauge {

struct TraceLabel {
  std::string_view reference;  // descriptor name, lvar:NAME or host:NAME@UNITS
  std::string_view label;      // what the plot shows, unit in brackets
};

inline constexpr TraceLabel kTraceLabels[] = {
    {"host:PLANE_ALTITUDE@Feet", "Altitude (ft)"},
    {"host:VERTICAL_SPEED@Feet_per_minute", "Vertical speed (ft/min)"},
    {"host:PLANE_ALT_ABOVE_GROUND@Feet", "Height above ground (ft)"},
    {"fdeData_->flightInstrumentData.IAS_kt", "IAS (kt)"},
    {"FADEC_->FADEC_engines[0].sensors.Nh", "Engine 1 NH (%)"},
    {"FADEC_->FADEC_engines[1].sensors.Nh", "Engine 2 NH (%)"},
    {"FADEC_->FADEC_engines[0].sensors.prop_rpm", "Engine 1 propeller speed (rpm)"},
    {"FADEC_->FADEC_engines[1].sensors.prop_rpm", "Engine 2 propeller speed (rpm)"},
    {"FADEC_->FADEC_engines[0].sensors.prop_trq", "Engine 1 torque (%)"},
    {"FADEC_->FADEC_engines[1].sensors.prop_trq", "Engine 2 torque (%)"},
    {"FADEC_->FADEC_engines[0].sensors.ITT", "Engine 1 ITT (°C)"},
    {"FADEC_->FADEC_engines[1].sensors.ITT", "Engine 2 ITT (°C)"},
    {"FADEC_->FADEC_engines[0].sensors.FF", "Engine 1 fuel flow (lb/h)"},
    {"FADEC_->FADEC_engines[1].sensors.FF", "Engine 2 fuel flow (lb/h)"},
    {"electricsData_->out.LeftMainBus.Voltage", "Left main bus (V)"},
    {"electricsData_->out.RightMainBus.Voltage", "Right main bus (V)"},
};

// The label of a traced reference, or an empty view when the table has none.
constexpr std::string_view TraceLabelOf(std::string_view reference) {
  for (const TraceLabel& row : kTraceLabels)
    if (row.reference == reference) return row.label;
  return {};
}

}  // namespace gauge
