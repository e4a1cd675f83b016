#pragma once
// Breaker pictures that must be drawn again. The fourth virtual-cockpit sheet
// and the four two-dimensional breaker panels each consume their own byte; a
// click on any breaker of a grid sets both bytes of that grid.
#include <cstdint>

enum BreakerGrid : int {
    kBreakerGridAvionics = 0,
    kBreakerGridLeftDc = 1,
    kBreakerGridRightDc = 2,
    kBreakerGridAc = 3,
};

// Bytes 0..3: the sheet's breaker layer, one per grid; bytes 4..7: the
// two-dimensional panels', in the same grid order.
extern uint8_t BreakerRedrawFlags[8];

inline uint8_t& SheetBreakerRedraw(int grid) { return BreakerRedrawFlags[grid]; }
inline uint8_t& PanelBreakerRedraw(int grid) { return BreakerRedrawFlags[4 + grid]; }
inline void RequestBreakerRedraw(int grid)
{
    SheetBreakerRedraw(grid) = 1;
    PanelBreakerRedraw(grid) = 1;
}
