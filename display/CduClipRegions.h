#pragma once
// The CDU screen's clip regions per slot (side + 2 x DisplayVariant). The CDU
// screen is not drawn yet and builds none, so freeing them does nothing.
void FreeCduClipRegions(int slot);
