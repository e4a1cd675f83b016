#pragma once
// The HGS control panel's keys, on the third cockpit sheet and on the aft 2
// console panel alike: one rule for both.
#include <cstdint>

// Key codes of HUDControlsType (blocks/HGSSystemData.h).
inline constexpr uint8_t kHgsKeyMode = 1, kHgsKeyStandby = 2, kHgsKeyRunway = 3, kHgsKeyGs = 4, kHgsKeyClear = 5,
                         kHgsKeyBright = 6, kHgsKeyDim = 7, kHgsKeyEnter = 8, kHgsKeyTest = 9, kHgsKeyDigit0 = 10;

// A left press or a wheel event writes `code` into HGS_->HUDControls (the HGS
// computer takes it and clears the byte itself) and posts click sound 4 at the
// centre console aft position; every other event does nothing. Without the
// HGS block the key does nothing; without the sound block it stays silent.
void PressHGSPanelKey(uint32_t flags, uint8_t code);
