/*
 * Draws the vertical scale and the expanded localizer scale from the shared snapshot, each with a
 * pointer that follows its needle and is pinned at the end of its travel. The vertical scale takes
 * a glideslope or an FMS form by the source flags, and writes the needle it has held to range back
 * into the snapshot. The localizer scale only reads the snapshot; an excessive deviation makes it
 * leave a message that DrawPfdMessage prints at the end of the picture.
 */
#include "display/PfdDeviationScales.h"

#include <algorithm>
#include <cmath>

#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/GraphicalSubsystem.h"
#include "display/PfdFormat.h"
#include "display/PfdLook.h"
#include "display/PfdMarkerPoints.h"

namespace {

using gdiplus::Point;

// The vertical scale's centre and its pointer travel: 140 units a dot,
// pinned at 160 beyond the scale's last dot.
constexpr float kVerticalScaleX = 691;
constexpr float kVerticalScaleY = 475;
// A needle of 1 moves the pointer 140 units, level with the outer dot (475 + 140 = 615; the dot's
// centre is 605 + 9 = 614).
constexpr float kVerticalUnitsPerDot = 140;
constexpr float kVerticalTravel = 160;
// The pointer is already pinned at a needle of about 1.14 (160 / 140), before its diamond is
// halved beyond 1.24. This limit must stay above 1.24, or a held needle could never select a half.
constexpr float kGsNeedleLimit = 1.25f;
constexpr float kGsFullDiamondLimit = 1.24f;

// The expanded localizer scale below the sphere: its full travel of 117
// units is a sixth of the needle's range.
constexpr float kLocalizerScaleY = 749;
constexpr float kLocalizerUnitsPerNeedle = 6 * 117.0f;
constexpr float kLocalizerTravel = 117;
constexpr float kLocalizerFullDiamondLimit = 1.0f / 6;
// An excessive deviation close to the ground flashes the scale yellow.
constexpr float kExcessNeedle = 0.5f;
constexpr float kExcessFloor_ft = 45;
constexpr float kExcessCeiling_ft = 1200;
constexpr uint32_t kExcessFlashBit = 0x10;

constexpr Point kLocDiamond[] = {{-26, 0}, {0, -18}, {26, 0}, {0, 18}, {-26, 0}};
constexpr Point kLocRightHalf[] = {{0, -18}, {0, 18}, {26, 0}, {0, -18}};
constexpr Point kLocLeftHalf[] = {{-26, 0}, {0, -18}, {0, 18}, {-26, 0}};
constexpr Point kGsDiamond[] = {{-17, 0}, {0, -25}, {17, 0}, {0, 25}, {-17, 0}};
constexpr Point kGsUpperHalf[] = {{-17, 0}, {0, -25}, {17, 0}, {-17, 0}};
constexpr Point kGsLowerHalf[] = {{-17, 0}, {17, 0}, {0, 25}, {-17, 0}};
constexpr Point kPathBar[] = {{-23, -7}, {23, -7}, {23, 7}, {-23, 7}, {-23, -7}};

template <size_t N>
int32_t CountOf(const Point (&)[N]) {
  return static_cast<int32_t>(N);
}

void Letter(GraphicalSubsystem& d, gdiplus::Graphics* g, const char* letter, uint32_t colour) {
  d.DrawTextN(g, PfdFont(kPfdFont30), letter, 1, 693, 240, colour, kAlignCentre, 0);
}

// The pointer's offset below the centre, with the needle held to the scale
// in the snapshot for the rest of the picture.
float VerticalPointerOffset(PfdSnapshot& s) {
  // Written back, so elements drawn later see at most 1.25 either way. A needle of 2 is held at
  // 1.25, which gives 175 units and is then pinned at 160; a needle of 0.5 gives 70.
  s.GsNeedle = std::clamp(s.GsNeedle, -kGsNeedleLimit, kGsNeedleLimit);
  return std::clamp(s.GsNeedle * kVerticalUnitsPerDot, -kVerticalTravel, kVerticalTravel);
}

}  // namespace

void DrawVerticalDeviationScale(gdi::HDC, gdiplus::Graphics* graphics, uint8_t) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (!drawing) return;
  GraphicalSubsystem& d = *drawing;
  gdiplus::Graphics* g = graphics;
  PfdSnapshot& s = PfdSnapshotData();
  d.Translate(g, 0, 0);
  d.ResetClip(g);

  // An FMS source takes the other form of the scale, so at most one of the two pointers below is
  // drawn.
  const bool is_glideslope = s.VerticalSourceTuned && !s.FmsSource;
  if (is_glideslope) {
    d.DrawEllipse(g, 682, 325, 18, 18, kPfdWhite);
    d.DrawEllipse(g, 683, 396, 16, 16, kPfdWhite);
    d.DrawEllipse(g, 683, 536, 16, 16, kPfdWhite);
    d.DrawEllipse(g, 682, 605, 18, 18, kPfdWhite);
    d.DrawLine(g, 682, 475, 700, 475, kPfdWhite);
    Letter(d, g, "G", kPfdCyan);
  }
  if (s.FmsSource && s.GsAvail)
    for (int i = -2; i <= 2; ++i) d.DrawLine(g, 682, 475 + 70 * i, 700, 475 + 70 * i, kPfdWhite);

  if (is_glideslope && s.GsAvail) {
    const float o = VerticalPointerOffset(s);
    d.Translate(g, kVerticalScaleX, kVerticalScaleY + o);
    // Off the scale only the half pointing the way to the glideslope is left.
    if (std::fabs(s.GsNeedle) <= kGsFullDiamondLimit)
      d.FillPolygon(g, kGsDiamond, CountOf(kGsDiamond), kPfdCyan);
    else if (s.GsNeedle < 0)
      d.FillPolygon(g, kGsUpperHalf, CountOf(kGsUpperHalf), kPfdCyan);
    else
      d.FillPolygon(g, kGsLowerHalf, CountOf(kGsLowerHalf), kPfdCyan);
    d.Translate(g, 0, 0);
  }
  if (s.VerticalSourceTuned && s.GsAvail && s.FmsSource) {
    Letter(d, g, "V", kPfdMagenta);
    const float o = VerticalPointerOffset(s);
    d.Translate(g, kVerticalScaleX, kVerticalScaleY + o);
    d.FillPolygon(g, kPathBar, CountOf(kPathBar), kPfdMagenta);
    d.Translate(g, 0, 0);
  }
  // Set only while GsAvail is zero, so the cross never lies over a pointer.
  if (s.IlsWithoutGs) {
    d.DrawLine(g, 672, 332, 710, 618, kPfdRed);
    d.DrawLine(g, 710, 332, 672, 618, kPfdRed);
  }
}

// Sets neither origin nor clip before it draws, so the elements before it must leave both as the
// window's own.
void DrawIlsDeviation(gdi::HDC, gdiplus::Graphics* graphics, uint8_t) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (!drawing) return;
  GraphicalSubsystem& d = *drawing;
  gdiplus::Graphics* g = graphics;
  const PfdSnapshot& s = PfdSnapshotData();
  if (!s.LocalizerScale) return;

  // The flash bit is part of the condition, so the colours and the message below switch together:
  // at 500 ft with a needle of 0.6, 16 ticks on and 16 ticks off.
  const bool is_excess = s.NeedleAvail && s.RadioAltitude_ft > kExcessFloor_ft &&
                         s.RadioAltitude_ft < kExcessCeiling_ft && std::fabs(s.Needle) > kExcessNeedle &&
                         (DisplayTickCount() & kExcessFlashBit) != 0;
  const uint32_t line_colour = is_excess ? kPfdYellow : kPfdWhite;
  const uint32_t fill_colour = is_excess ? kPfdYellow : kPfdCyan;

  const auto& centre_line = PfdMarkerPoints::LocPointerLine;
  d.DrawPolyline(g, centre_line.data(), static_cast<int32_t>(centre_line.size()), line_colour);
  d.DrawEllipse(g, 325, 740, 16, 16, line_colour);
  d.DrawEllipse(g, 496, 740, 16, 16, line_colour);
  if (!s.NeedleAvail) {
    d.DrawLine(g, 325, 733, 509, 763, kPfdRed);
    d.DrawLine(g, 325, 763, 509, 733, kPfdRed);
    return;
  }

  // A needle of 0.1 moves the pointer 70.2 units. Beyond 1/6 it stays at 117 and only the half on
  // the side of the deviation is drawn.
  const float o = std::clamp(s.Needle * kLocalizerUnitsPerNeedle, -kLocalizerTravel, kLocalizerTravel);
  d.Translate(g, kSphereCentreX + o, kLocalizerScaleY);
  if (std::fabs(s.Needle) <= kLocalizerFullDiamondLimit)
    d.FillPolygon(g, kLocDiamond, CountOf(kLocDiamond), fill_colour);
  else if (s.Needle > 0)
    d.FillPolygon(g, kLocRightHalf, CountOf(kLocRightHalf), fill_colour);
  else
    d.FillPolygon(g, kLocLeftHalf, CountOf(kLocLeftHalf), fill_colour);
  d.Translate(g, 0, 0);

  // Has to be raised anew in each picture, since DrawPfdMessage empties the buffer.
  if (is_excess) SetPfdMessage(u"LOC EXCESS DEV");
}
