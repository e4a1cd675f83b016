#pragma once
// Raised by the forward centre console when an update has committed redrawn
// elements; the lever quadrant, drawn over the same base picture, consumes
// it and has its base redrawn in the same pass.
#include <cstdint>

extern uint8_t CntFwdRedrawFlag;
