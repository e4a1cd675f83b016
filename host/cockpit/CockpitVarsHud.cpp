// Head-up display group: the combiner (stowed or deployed) and the symbol
// brightness, both ways. This group rounds the host key instead of
// truncating it and plays no clicks.
#include <array>

#include "blocks/EFISSystemData.h"
#include "blocks/HGSSystemData.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/cockpit/CockpitVarsCore.h"

namespace {

constexpr std::array<const char*, 2> kNames = {"R715_HUD", "R715_HUD_BRIGHTNESS"};
enum Var { kHud, kHudBrightness };

int32_t g_ids[kNames.size()];
VarGroup g_group{kNames, g_ids};
ChangeDetectorSlots<128> g_detect;

// Brightness byte 0..255 shown on 0..100. A full byte comes back as 254
// (100 x 2.55 is just below 255 in double arithmetic), which is then stable.
void BrightnessStep(GroupPass& pass, const Blocks& b) {
  const uint8_t v = b.EFISdata_->HUD_brightness;
  const bool a = pass.detect.OnByte(v);
  const bool host = pass.detect(pass.HostKey(pass.Get(kHudBrightness)));
  if (a) {
    pass.Set(kHudBrightness, v / 2.55);
  } else if (host) {
    // Limited to the byte's range: a model value below 0 or above 100 must
    // not wrap into the opposite end of the scale.
    const int32_t t = TruncToInt(pass.Get(kHudBrightness) * 2.55);
    b.EFISdata_->HUD_brightness = static_cast<uint8_t>(t < 0 ? 0 : (t > 255 ? 255 : t));
  }
}

const Step kSteps[] = {
    SwitchRow{kHud, [](const Blocks& b) { return &b.HGS_->hudDeployed; }},
    CustomStep{BrightnessStep},
};

}  // namespace

void RegisterHudVars() { RegisterGroup(g_group); }

void SyncHudVars() {
  const Blocks& b = ModuleBlocks();
  if (!g_group.registered || !b.EFISdata_ || !b.HGS_) return;
  g_detect.StartPass();
  GroupPass pass{g_detect, g_ids, true};
  RunSteps(pass, b, kSteps);
}

void ReleaseHudVars() { g_group.registered = false; }

void ResetHudVarsState() {
  g_detect.Clear();
  g_detect.StartPass();
}
