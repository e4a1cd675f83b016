#pragma once
#include <cstdint>

class VectorCanvas;
struct HGSSystemData;
struct HUDOutputType;

// The HGS control panel's four-line green screen, drawn into a canvas whose
// world is the panel's 132 x 113 window: active mode, standby mode, runway
// length or elevation, glide path angle, and the entry cursor while a value
// is keyed in. Drawn while the HGS computer's redraw count is not 0, which
// each redraw lowers by one; an unpowered panel is black and keeps its count.
// Reads the HGS and EFIS blocks of DisplayBlocks(); the two further
// arguments are not used.
void RenderHgsPanel(VectorCanvas* canvas, int32_t unused_a, int32_t unused_b);

// The panel's inputs under their display names, from the HGS block's fields.
namespace hgs_panel {
inline constexpr const char* kFontName = "KVZHUDpanel_font";
inline constexpr uint32_t kGreen = 0x5DFF5D;
inline constexpr int32_t kWorldWidth = 132;
inline constexpr int32_t kWorldHeight = 113;

bool PanelPowered(const HGSSystemData& hgs);
bool HUDCATIIIArmed(const HUDOutputType& out);
bool HUDNoAIII(const HUDOutputType& out);
bool TOActive(const HUDOutputType& out);
bool TOAvailable(const HUDOutputType& out);
bool HUDTOWarning(const HUDOutputType& out);
}  // namespace hgs_panel
