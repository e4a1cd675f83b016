#include "display/HudAnnunciations.h"

namespace hud {

void DrawHudModeGroup() {}

}  // namespace hud
