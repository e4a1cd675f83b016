#pragma once
// The mouse-area table of the third cockpit sheet (VC_sheet3_gauges), which
// the sheet's gauge header hands to the host. Filled once while the module
// loads, before the host reads any gauge header; it never changes after.
#include <cstddef>

#include "platform/gauge/Gauge.h"

// Room for every row the sheet's controls take.
inline constexpr size_t kSheet3MouseAreaCapacity = 932;
extern gauge::MouseRect Sheet3MouseAreaTable[kSheet3MouseAreaCapacity];
// The number of rows filled, the end row included.
size_t Sheet3MouseAreaRows();
