#pragma once
// Colours (0xRRGGBB, scaled by the drawing object) and font pairs of the
// PFD elements. A pair is named by its nominal size and addressed by its even
// cell; PfdFont adds the face of the picture.
#include <cstdint>

#include "display/TextAlign.h"

inline constexpr uint32_t kPfdWhite = 0xFFFFFF;
inline constexpr uint32_t kPfdBlack = 0x000000;
inline constexpr uint32_t kPfdRed = 0xFD334E;
inline constexpr uint32_t kPfdGreen = 0x00FF00;
inline constexpr uint32_t kPfdCyan = 0x8BFDED;
inline constexpr uint32_t kPfdYellow = 0xFEEE62;
inline constexpr uint32_t kPfdMagenta = 0xFCA6EA;
inline constexpr uint32_t kPfdAmber = 0xFFD745;
inline constexpr uint32_t kPfdGrey = 0x9BA8A2;
inline constexpr uint32_t kPfdSky = 0x0FAAFF;
inline constexpr uint32_t kPfdGround = 0xC29800;
inline constexpr uint32_t kPfdSeparator = 0xE9FDF3;

inline constexpr int kPfdFont22 = 12;
inline constexpr int kPfdFont24 = 14;
inline constexpr int kPfdFont28 = 16;
inline constexpr int kPfdFont26 = 18;
inline constexpr int kPfdFont30 = 20;
inline constexpr int kPfdFont32 = 22;
inline constexpr int kPfdFont40 = 24;

