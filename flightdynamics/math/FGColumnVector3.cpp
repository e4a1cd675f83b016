// FGColumnVector3 is header-only; this unit keeps the one-pair-per-class layout.
#include "flightdynamics/math/FGColumnVector3.h"
