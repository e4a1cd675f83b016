#include "panels/vc/ClickHandlers.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "framework/ModuleContext.h"

namespace {
constexpr const char* kTooltipLoadText = "KVZ27";
}

char TooltipBuffer[kTooltipBufferBytes] = "KVZ27";

void SetTooltip(const char* text) {
  TooltipBuffer[0] = '\0';
  AppendTooltip(text);
}

void AppendTooltip(const char* text) {
  const size_t used = std::strlen(TooltipBuffer);
  std::snprintf(TooltipBuffer + used, kTooltipBufferBytes - used, "%s", text);
}

void AppendTooltipNumber(int32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  AppendTooltip(digits);
}

void ResetTooltipBuffer() { SetTooltip(kTooltipLoadText); }

const sound3DPosType ClickSoundPositions[kClickSoundPositionRows] = {
    {0.0, 0.0, 0.0},    {0.0, 0.0, 0.0},     {-1.0, 1.3, -0.3},  {-1.0, 0.7, -1.4},  {1.0, 1.3, -0.3},
    {1.0, 0.7, -1.4},   {-3.0, -1.5, -2.0},  {3.0, -1.5, -2.0},  {0.0, 0.0, 0.0},    {0.0, 0.0, 0.0},
    {0.0, -2.2, -2.7},  {0.0, -1.9, -1.7},   {0.0, -2.3, -0.4},  {0.0, 0.0, 0.0},    {-2.3, -0.9, -2.7},
    {0.0, -0.9, -2.7},  {2.3, -0.9, -2.7},   {-4.5, -1.9, -2.9}, {0.0, -1.5, -3.3},  {4.5, -1.9, -2.9},
};

void RequestClickSound(uint16_t sound_id, int position_row) {
  SoundSystemData* sound = ModuleBlocks().Sound_;
  if (!sound || position_row < 0 || position_row >= kClickSoundPositionRows) return;
  PostSwitchSoundRequest(*sound, sound_id, ClickSoundPositions[position_row]);
}

void MomentaryButton(uint8_t& button, uint32_t flags, uint32_t press_flags, uint32_t release_flags,
                     uint8_t press_value) {
  std::atomic_ref<uint8_t> b(button);
  if (flags & press_flags)
    b.store(press_value);
  else if (flags & release_flags)
    b.store(0);
}

uint16_t DimmerDown(uint16_t value, uint16_t step) {
  return value > step ? static_cast<uint16_t>(value - step) : 0;
}

uint16_t DimmerUp(uint16_t value, uint16_t step, uint16_t cap) {
  const uint32_t up = uint32_t{value} + step;
  return up >= cap ? cap : static_cast<uint16_t>(up);
}

int32_t DimmerPercent(uint16_t value) { return static_cast<int32_t>(value / 655.35); }
