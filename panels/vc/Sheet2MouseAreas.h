#pragma once
// The mouse-area table of the second cockpit sheet (VC_sheet2_gauges), which
// the sheet's gauge header hands to the host: an outer parent, four rows per
// control, three per tooltip-only area, the two closing rows. Filled once
// while the module loads; it never changes after.
#include <cstddef>

#include "platform/gauge/Gauge.h"

inline constexpr size_t kVCSheet2MouseAreaRows = 406;
extern gauge::MouseRect VCSheet2MouseAreaTable[kVCSheet2MouseAreaRows];
// The number of rows filled, the end row included.
size_t VCSheet2MouseAreaRowCount();
