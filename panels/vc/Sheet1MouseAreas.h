#pragma once
// The mouse-area table of the first cockpit sheet (VC_sheet1_gauges), which
// the sheet's gauge header hands to the host: the eighteen controls, each a
// parent area with its tooltip row, the end of that parent and its click
// area. Filled once while the module loads, before the host reads any gauge
// header; it never changes after.
#include <cstddef>

#include "platform/gauge/Gauge.h"

// The outer parent, four rows per control, the two closing rows.
inline constexpr size_t kVCSheet1MouseAreaRows = 75;
extern gauge::MouseRect VCSheet1MouseAreaTable[kVCSheet1MouseAreaRows];
// The number of rows filled, the end row included.
size_t VCSheet1MouseAreaRowCount();
