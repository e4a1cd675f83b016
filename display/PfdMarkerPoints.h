#pragma once
// The fixed marks of the primary flight display's attitude indicator and
// localizer scale, as integer point lists in the PFD's 1002 x 1336 window,
// built around the attitude indicator's centre x. The PFD drawing turns them
// about the attitude centre (417, 460) where needed. The closed triangles
// repeat their first point, so a 4-point polyline closes the outline;
// RollTriangle45 and SlipIndicator are drawn as filled polygons.
#include <array>

#include "platform/graphics/GdiPlusTypes.h"

namespace PfdMarkerPoints {

inline constexpr int32_t kCentreX = 417;
inline constexpr int32_t kAttitudeCentreY = 460;

using gdiplus::Point;
constexpr int32_t c = kCentreX;

inline constexpr std::array<Point, 2> RollTickShort{{{c, 202}, {c, 191}}};
inline constexpr std::array<Point, 2> RollTickLong{{{c, 202}, {c, 183}}};
inline constexpr std::array<Point, 4> RollZeroIndex{{{c, 202}, {c - 14, 175}, {c + 14, 175}, {c, 202}}};
inline constexpr std::array<Point, 4> RollTriangle45{{{c, 202}, {c - 11, 187}, {c + 11, 187}, {c, 202}}};
inline constexpr std::array<Point, 4> RollPointer{{{c, 201}, {c - 13, 227}, {c + 13, 227}, {c, 201}}};
inline constexpr std::array<Point, 4> SlipIndicator{{{c - 28, 254}, {c - 19, 234}, {c + 19, 234}, {c + 28, 254}}};
inline constexpr std::array<Point, 2> LocPointerLine{{{c, 733}, {c, 766}}};

}  // namespace PfdMarkerPoints
