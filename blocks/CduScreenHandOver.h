#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "blocks/FMCUnitType.h"

// What the CDU page writer and the CDU renderer share of the screen in
// FMCInterfaceType: the cell attributes and the hand-over between them.
// Attributes: colour in bits 0-2, size 0x00 small or 0x20 large, 0x40 reverse
// video, 0x80 blink.
namespace cdu_screen {
inline constexpr uint8_t kGreen = 1;
inline constexpr uint8_t kAmber = 2;
inline constexpr uint8_t kYellow = 3;
inline constexpr uint8_t kGrey = 4;
inline constexpr uint8_t kWhite = 5;
inline constexpr uint8_t kMagenta = 6;
inline constexpr uint8_t kSmall = 0x00;
inline constexpr uint8_t kLarge = 0x20;
inline constexpr uint8_t kReverse = 0x40;
inline constexpr uint8_t kBlink = 0x80;
inline constexpr int kDrawnRows = 11;  // rows 0..10; row 11 is never shown
}  // namespace cdu_screen

// The handshake between the page writer (FMS pass) and the CDU renderer
// (render thread). Each side raises its own byte first and only then looks at
// the other's, both sequentially consistent; a side that finds the other's
// byte raised lowers its own and tries again later. So the two can never be
// inside the screen at the same time, which testing the other's byte first
// and raising one's own afterwards would allow.
inline bool TryBeginCduBuild(FMCInterfaceType& screen) {
  std::atomic_ref<uint8_t>(screen.writer_busy).store(1);
  if (std::atomic_ref<uint8_t>(screen.vector_in_redraw).load() == 0) return true;
  std::atomic_ref<uint8_t>(screen.writer_busy).store(0);
  return false;
}
// Tries until the renderer has left the screen or the time is up; a renderer
// holds it only while it draws one picture.
inline bool BeginCduBuildWithin(FMCInterfaceType& screen, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!TryBeginCduBuild(screen)) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::yield();
  }
  return true;
}
inline void EndCduBuild(FMCInterfaceType& screen) { std::atomic_ref<uint8_t>(screen.writer_busy).store(0); }

inline bool TryBeginCduDraw(FMCInterfaceType& screen) {
  std::atomic_ref<uint8_t>(screen.vector_in_redraw).store(1);
  if (std::atomic_ref<uint8_t>(screen.writer_busy).load() == 0) return true;
  std::atomic_ref<uint8_t>(screen.vector_in_redraw).store(0);
  return false;
}
inline void EndCduDraw(FMCInterfaceType& screen) { std::atomic_ref<uint8_t>(screen.vector_in_redraw).store(0); }
