// The navigation format's own drawing: the compass, pointers, map frame and
// the data fields around the picture, in the arc format (heading up, the
// aircraft at (497, 745) under an 88-degree compass arc of radius 634) and in
// the plan format (north up inside range rings about (497, 489)). The map
// pictures are drawn by their own elements at fixed points of the order.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/ASNSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/WXRSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/DrawingRoutines.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "display/NavFormat.h"
#include "display/NavMapElements.h"
#include "framework/BinaryAngle.h"
#include "framework/SaturatingCast.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"

namespace {

// Colours are written red first, as 0xRRGGBB, which is the reverse of a GDI COLORREF, so a value
// can't be passed to plain GDI unchanged.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kCyan = 0x8BFDED;
constexpr uint32_t kMagenta = 0xFCA6EA;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kRed = 0xFD334E;
constexpr uint32_t kYellow = 0xFEEE62;
constexpr uint32_t kBlue = 0x0FAAFF;
constexpr uint32_t kBlack = 0x000000;

// Even cells of the font pairs by nominal size.
constexpr int kFont24 = 14;
// The cell numbers don't rise with the size: size 26 is cell 18 while size 28 is cell 16. A
// neighbouring size can't be reached by adding to a constant.
constexpr int kFont26 = 18;
constexpr int kFont28 = 16;
constexpr int kFont30 = 20;
constexpr int kFont32 = 22;

// The outer compass arc, the half-range arc and the default pivot of Canvas::Rotate share this
// point. The arc's radius of 634 puts its top at y = 745 - 634 = 111, where the ticks and pointer
// shapes below begin.
constexpr float kArcCentreX = 497;
constexpr float kArcCentreY = 745;
constexpr int kHeadingLineFrames = 100;  // the counter's cap: 50 frames of growth by 2

using gdiplus::Point;

// The first point is repeated at the end because DrawHeadingReadout also draws this shape as a
// polyline, whose outline would otherwise stay open.
constexpr Point kHeadingReadoutBox[] = {{452, 37}, {452, 84}, {484, 84}, {497, 107},
                                        {510, 84}, {542, 84}, {542, 37}, {452, 37}};
// Shapes for the compass are stored as they look at the top of the arc; a rotation about the arc
// centre then carries them to their angle. The tip at y = 110 touches the arc.
constexpr Point kHeadingBug[] = {{497, 110}, {485, 94}, {468, 94}, {468, 110},
                                 {526, 110}, {526, 94}, {509, 94}, {497, 110}};
constexpr Point kTrackPointer[] = {{497, 117}, {486, 90}, {508, 90}, {497, 117}};
// The path runs back over some of its own points, such as (856, 862), so that one polyline can
// draw the branches of the symbol without lifting the pen.
constexpr Point kBearing2Legend[] = {{889, 875}, {869, 875}, {856, 862}, {831, 862}, {856, 862},
                                     {843, 875}, {856, 888}, {831, 888}, {856, 888}, {869, 875}};

struct Line {
  float x1, y1, x2, y2;
};

// Head and tail end 634 units above and below the arc centre (745 - 634 = 111, 745 + 634 = 1379),
// so both ends stay on the compass circle at any bearing.
constexpr Line kBearing2Pointer[] = {
    {497, 111, 497, 161},   {497, 161, 477, 173},   {477, 173, 497, 185},   {497, 185, 517, 173},
    {517, 173, 497, 161},   {477, 175, 477, 220},   {517, 175, 517, 220},   {497, 1379, 497, 1329},
    {497, 1329, 477, 1341}, {497, 1329, 517, 1341}, {477, 1341, 477, 1294}, {517, 1341, 517, 1294},
};
// The shaft is open between the head part, which ends at y = 608 to 625, and the tail part, which
// starts at y = 857 to 874. The deviation bar in DrawCoursePointer fills that opening with 5 units
// to spare at each end, so the two shapes must be changed together.
constexpr Line kCoursePointer[] = {
    {497, 111, 497, 153},   {497, 153, 485, 170},   {497, 153, 509, 170},   {485, 170, 485, 625},
    {509, 170, 509, 625},   {485, 625, 497, 608},   {509, 625, 497, 608},   {497, 857, 485, 874},
    {497, 857, 509, 874},   {485, 874, 485, 1337},  {509, 874, 509, 1337},  {485, 1337, 497, 1320},
    {509, 1337, 497, 1320}, {497, 1320, 497, 1379},
};

// Per side: the heading bug of the last frame and the selected-heading line
// counter; the target-alert blink is shared by both sides.
std::array<float, 2> g_last_heading_bug{};
// Indexed by side and not by clip slot, so pictures drawn for the same side in different slots
// step the same counter.
std::array<int, 2> g_heading_line_counter{};
bool g_target_blink = false;
uint32_t g_target_blink_tick = 0;

// What one body call draws with.
struct Canvas {
  // The references are bound anew in each DrawNavFormatBody call, so a Canvas must not be kept
  // beyond that call.
  GraphicalSubsystem& drawing;
  const FontsSubsystem& fonts;
  gdiplus::Graphics* graphics;

  // Pair is the even cell of a font pair; FontFaceSelector is added at each lookup, so a change of
  // face takes effect with the next text drawn.
  const gdiplus::Font* Font(int pair) const { return fonts.Font(pair + FontFaceSelector); }
  // The length comes from strlen, so the text must be zero-terminated. Alignment 0 starts the text
  // at x and 1 ends it there.
  void Text(int pair, const char* text, float x, float y, uint32_t colour, uint8_t alignment = 0) const {
    drawing.DrawTextN(graphics, Font(pair), text, static_cast<int32_t>(std::strlen(text)), x, y, colour, alignment, 0);
  }
  // Callers pass the full angle each time, often with no reset in between, and count on it
  // replacing the previous one. The rotation stays for whatever is drawn next until NoRotation.
  void Rotate(float angle, float cx = kArcCentreX, float cy = kArcCentreY) const {
    drawing.SetRotation(graphics, angle, cx, cy, 0);
  }
  void NoRotation() const { drawing.SetRotation(graphics, 0, 0, 0, 0); }
  // This calls the graphics object directly instead of going through the drawing routines, hence
  // its own null check.
  void Clip(gdi::HRGN region) const {
    if (graphics) graphics->SetClip(region);
  }
  void NoClip() const { drawing.ResetClip(graphics); }
  void Lines(const Line* lines, size_t count, uint32_t colour) const {
    for (size_t i = 0; i < count; ++i) drawing.DrawLineF(graphics, lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2, colour);
  }
  // The width is set on the drawing object's shared pen and lasts beyond the shape, so whoever
  // widens it must set it back. BasePenWidth is the lower limit.
  void Pen(float width) const { drawing.pen->SetWidth(std::max(width, BasePenWidth)); }
};

int Truncated(float value) { return SaturatingCast<int32_t>(value); }

// A distance below 100 in the split form: the whole part right-aligned at
// whole_x, the point right-aligned at point_x, the tenth from tenth_x in the
// next smaller font.
void DrawSplitTenths(const Canvas& c, float value, float whole_x, float point_x, float tenth_x, float y, float tenth_y,
                     int pair, int tenth_pair, uint32_t colour) {
  // The number is formatted once and then cut up, so whole part and tenth come from the same
  // rounding: 12.34 gives "12.3", drawn as "12", "." and "3". A value of 99.96 becomes "100.0" and
  // still splits correctly, with "100" as its whole part.
  char text[16];
  std::snprintf(text, sizeof text, "%2.1f", value);
  // The lower limit of 2 keeps n - 2 from wrapping round to a huge unsigned count in the memcpy.
  const size_t n = std::max<size_t>(std::strlen(text), 2);
  char whole[16] = {};
  std::memcpy(whole, text, n - 2);
  c.Text(pair, whole, whole_x, y, colour, 1);
  c.Text(pair, ".", point_x, y, colour, 1);
  const char tenth[2] = {text[n - 1], 0};
  c.Text(tenth_pair, tenth, tenth_x, tenth_y, colour, 0);
}

// x1 is the right edge of the dashes and of whole numbers from 100 up; x2, x3 and x4 place the
// whole part, point and tenth of smaller values. The dashes are white whatever colour the caller
// gives.
void DrawDistance(const Canvas& c, bool valid, float value, float x1, float x2, float x3, float x4, float y,
                  float tenth_y, uint32_t colour) {
  char text[16];
  if (!valid) {
    c.Text(kFont28, "---", x1, y, kWhite, 1);
  } else if (value >= 100) {
    std::snprintf(text, sizeof text, "%4d", Truncated(value));
    c.Text(kFont28, text, x1, y, colour, 1);
  } else {
    DrawSplitTenths(c, value, x2, x3, x4, y, tenth_y, kFont28, kFont26, colour);
  }
}

// Each label is drawn at the top of the arc and turned by its bearing minus the heading, taken the
// short way round. With heading 350, the label "3" (30 degrees) is turned by +40 and not by -320.
void DrawCompassLabelsAndTicks(const Canvas& c, const NdClipRegions& clips, float heading) {
  c.Clip(clips.ClipCompassBand);
  char text[12];  // room for any int, so the formatting can never be cut
  for (int t = 3; t <= 36; t += 3) {
    const float w = static_cast<float>(BinaryAngleDifference_deg(10.0 * t, heading));
    // The visible arc reaches 44 degrees to each side, so the cut at 80 only saves work; the
    // compass band's clip region does the trimming.
    if (std::fabs(w) >= 80) continue;
    c.Rotate(w);
    std::snprintf(text, sizeof text, "%d", t);
    c.Text(kFont28, text, 500, 33, kWhite, 2);
  }
  c.NoRotation();
  // Each long tick brings the short tick 5 degrees clockwise of it. A short tick whose long tick
  // is skipped is lost too, but that happens only far outside the visible arc.
  for (int a = 0; a < 360; a += 10) {
    const float w = static_cast<float>(BinaryAngleDifference_deg(a, heading));
    if (std::fabs(w) >= 80) continue;
    c.Rotate(w);
    c.drawing.DrawLineF(c.graphics, 497, 111, 497, 88, kWhite);
    c.Rotate(w + 5);
    c.drawing.DrawLineF(c.graphics, 497, 111, 497, 96, kWhite);
  }
  c.NoRotation();
  c.NoClip();
}

void DrawHeadingReadout(const Canvas& c, float heading) {
  // The black fill hides the compass labels that pass behind the box, so the readout has to be
  // drawn after the card.
  c.drawing.FillPolygon(c.graphics, kHeadingReadoutBox, std::size(kHeadingReadoutBox), kBlack);
  c.drawing.DrawPolyline(c.graphics, kHeadingReadoutBox, std::size(kHeadingReadoutBox), kWhite);
  char text[8];
  std::snprintf(text, sizeof text, "%03d", Truncated(heading));
  c.Text(kFont30, text, 501, 31, kWhite, 2);
}

// The dashed line to the selected heading shows for 50 frames after the bug
// moves and while the bug is more than 45 degrees from the heading.
void DrawSelectedHeadingLine(const Canvas& c, const NdClipRegions& clips, const NdSnapshot& s, uint8_t side) {
  c.Clip(clips.ClipHeadingLine);
  int& counter = g_heading_line_counter[side];
  // The comparison is exact, so the smallest movement of the bug restarts the 50 frames.
  if (g_last_heading_bug[side] != s.HeadingBug_dgr) counter = 0;
  g_last_heading_bug[side] = s.HeadingBug_dgr;
  // The counter is tested before it is stepped: frames with 0, 2, up to 98 draw the line, which
  // makes 50, and at 100 it stops.
  if (counter < kHeadingLineFrames) {
    c.Rotate(s.HeadingBug_dgr - s.MagHeading_dgr);
    // Sixteen dashes of 20 units with gaps of 20 run outwards from the aircraft: the first from y
    // = 745 to 725, the last from 145 to 125, just short of the arc at 111.
    for (int k = 0; k <= 150; k += 10)
      c.drawing.DrawLineF(c.graphics, 497, 745.0f - 4 * k, 497, 725.0f - 4 * k, kCyan);
  }
  const double d = BinaryAngleDifference_deg(s.MagHeading_dgr, s.HeadingBug_dgr);
  // Beyond 45 degrees the counter is held at 0, so the line stays. Once the heading comes within
  // 45 degrees of the bug, the count starts and the line goes about 50 frames later.
  counter = std::fabs(d) > 45 ? 0 : std::min(counter + 2, kHeadingLineFrames);
  c.NoRotation();
  c.NoClip();
}

// The bearings are used directly as angles from the top of the picture. No heading is subtracted
// here, unlike in DrawCoursePointer, so NdSnap must hold them relative to the heading. Pointer 2
// goes first, so pointer 1 lies on top where they cross.
void DrawBearingPointers(const Canvas& c, const NdSnapshot& s) {
  if (s.Brg2Valid && s.Brg2Kind != 0) {
    c.Rotate(s.Brg2Bearing_dgr);
    c.Lines(kBearing2Pointer, std::size(kBearing2Pointer), kGreen);
    c.NoRotation();
  }
  if (s.Brg1Valid && s.Brg1Kind != 0) {
    c.Rotate(s.Brg1Bearing_dgr);
    c.drawing.DrawLineF(c.graphics, 497, 178, 497, 111, kWhite);
    // The circle's left edge of 475.5 plus half of 43 centres it on the pointer's axis at x = 497,
    // and its top meets the end of the line at y = 178.
    c.drawing.DrawEllipseF(c.graphics, 475.5f, 178, 43, 43, kWhite);
    c.drawing.DrawLineF(c.graphics, 497, 1269, 497, 1377, kWhite);
    c.NoRotation();
  }
}

void DrawCoursePointer(const Canvas& c, const NdSnapshot& s) {
  // Only the two radio sources have a course pointer; with an FMS source the function leaves
  // without touching the rotation.
  if (s.NavSourceKind != 1 && s.NavSourceKind != 2) return;
  c.Rotate(static_cast<float>(s.NavCourse) - s.MagHeading_dgr);
  c.Lines(kCoursePointer, std::size(kCoursePointer), kCyan);
  for (float x : {313.0f, 399.0f, 571.0f, 657.0f}) c.drawing.DrawEllipseF(c.graphics, x, 735, 20, 20, kWhite);
  if (s.NeedleAvail) {
    // The needle moves the bar sideways at 210 units for each 1.0: a needle of 0.5 puts its centre
    // at x = 497 + 105 = 602. The rotation is already set, so sideways means across the course and
    // not across the screen.
    const float x = 497 + s.Needle * 210;
    const Line bar[] = {{x - 12, 630, x, 613},      {x + 12, 630, x, 613},      {x - 12, 630, x - 12, 869},
                        {x + 12, 630, x + 12, 869}, {x, 862, x - 12, 869},      {x, 862, x + 12, 869}};
    c.Lines(bar, std::size(bar), kCyan);
    // The TO triangle points to the head of the course pointer and the FROM triangle to its tail.
    // Any other value draws neither.
    if (s.ToFrom == 1) {
      const Line to[] = {{497, 661, 477, 701}, {477, 701, 517, 701}, {517, 701, 497, 661}};
      c.Lines(to, std::size(to), kCyan);
    } else if (s.ToFrom == 2) {
      const Line from[] = {{497, 701, 477, 661}, {477, 661, 517, 661}, {517, 661, 497, 701}};
      c.Lines(from, std::size(from), kCyan);
    }
    c.NoRotation();
  } else {
    // Without a usable needle a red cross takes the place of the bar and triangle, turned with the
    // course. This branch leaves the rotation set; DrawArcFormat clears it right after the
    // pointers.
    c.drawing.DrawLineF(c.graphics, 325, 700, 669, 790, kRed);
    c.drawing.DrawLineF(c.graphics, 325, 790, 669, 700, kRed);
  }
}

void DrawBearingLabels(const Canvas& c, const NdSnapshot& s) {
  static constexpr const char* kLabels1[] = {"VOR1", "ADF1", "FMS1", "AUX1"};
  // Pointer 2 on the AUX source is labelled like pointer 1.
  static constexpr const char* kLabels2[] = {"VOR2", "ADF2", "FMS2", "AUX1"};
  // The label depends on the kind alone and not on the valid flag, so it still names the chosen
  // source when its pointer is gone. The range check also keeps the table index within bounds.
  if (s.Brg1Kind >= 1 && s.Brg1Kind <= 4) {
    c.drawing.DrawEllipseF(c.graphics, 10, 859, 32, 32, kWhite);
    c.drawing.DrawLineF(c.graphics, 42, 875, 60, 875, kWhite);
    c.Text(kFont24, kLabels1[s.Brg1Kind - 1], 71, 855, kWhite);
  }
  if (s.Brg2Kind >= 1 && s.Brg2Kind <= 4) {
    c.drawing.DrawPolyline(c.graphics, kBearing2Legend, std::size(kBearing2Legend), kGreen);
    c.Text(kFont24, kLabels2[s.Brg2Kind - 1], 897, 855, kGreen);
  }
}

// The arrow points relative to the heading card, so it goes with the card when
// the heading fails; the wind's speed stays, as it does not depend on it.
void DrawWind(const Canvas& c, const NdSnapshot& s, bool heading_valid) {
  const PSEUSystemData* pseu = DisplayBlocks().PSEU_;
  // No wind is shown while WOW is set, nor without the block that tells.
  if (pseu == nullptr || pseu->outputs.WOW != 0) return;
  // Below 4 knots the text replaces both the speed and the arrow.
  if (s.WindSpeed_kts < 4) {
    c.Text(kFont30, "LGT/VAR", 0, 700, kGreen);
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%3d", Truncated(s.WindSpeed_kts));
  c.Text(kFont30, text, 77, 700, kWhite);
  if (!heading_valid) return;
  // The pivot is the middle of the arrow's shaft (y from 716 to 752), so it turns in place beside
  // the speed.
  c.Rotate(s.WindArrow_dgr, 43, 734);
  const Line arrow[] = {{43, 752, 43, 716}, {43, 716, 33, 726}, {43, 716, 53, 726}};
  c.Lines(arrow, std::size(arrow), kGreen);
  c.NoRotation();
}

void DrawArcFormat(const Canvas& c, gdi::HDC dc, const NdClipRegions& clips, const NdSnapshot& s, uint8_t side,
                   int slot) {
  // The weather or terrain picture is drawn first so that the map, card and symbols lie over it.
  DrawWxTerrainPicture(dc, c.graphics, side, slot);
  // Without a valid heading the card and everything turned with it (the
  // heading-up map, the bug, the bearing and course pointers) would stand
  // on a heading the aircraft no longer flies: the card is flagged instead,
  // as the PFD flags its own.
  const bool heading_valid = !s.HeadingFailed;
  if (heading_valid) {
    DrawMapNavaids(c.graphics, side, slot);
    DrawFmsRoute(c.graphics, side, slot);
    DrawCompassLabelsAndTicks(c, clips, s.MagHeading_dgr);
    DrawHeadingReadout(c, s.MagHeading_dgr);
  } else {
    c.Text(kFont30, "HDG FAIL", 501, 31, kRed, 2);
  }
  // Traffic is drawn even when the heading has failed, and after the map and card so that they
  // don't cover it.
  DrawTcasTraffic(c.graphics, side, slot);
  if (heading_valid) DrawSelectedHeadingLine(c, clips, s, side);

  // The difference is brought back to the short way round: heading 350 with the bug at 10 gives
  // -340, which becomes +20. A single correction is enough while both angles lie within 0 to 360.
  float bug = s.HeadingBug_dgr - s.MagHeading_dgr;
  if (bug < -180) bug += 360;
  else if (bug > 180) bug -= 360;
  // The limit of 44 is half the 88-degree arc; beyond it the bug would stand off the end of the
  // arc.
  if (heading_valid && std::fabs(bug) < 44) {
    c.Rotate(bug);
    c.drawing.FillPolygon(c.graphics, kHeadingBug, std::size(kHeadingBug), kCyan);
  }
  // This angle is applied without the heading, so the pointer stays when the heading has failed.
  if (std::fabs(s.WDA_dgr) < 44) {
    c.Rotate(s.WDA_dgr);
    c.drawing.FillPolygon(c.graphics, kTrackPointer, std::size(kTrackPointer), kMagenta);
  }
  c.NoRotation();
  // The inner arc has radius 317, half of 634, and so marks half the range; its label below shows
  // Range_nm / 2. Both boxes are centred on (497, 745), and the outer sweep of 226 to 314 degrees
  // lies evenly about the top at 270.
  c.drawing.DrawArcF(c.graphics, 180, 428, 634, 634, 184, 172, kWhite);
  c.drawing.DrawArcF(c.graphics, -137, 111, 1268, 1268, 226, 88, kWhite);

  c.Clip(clips.ClipMapArc);
  if (heading_valid) {
    DrawBearingPointers(c, s);
    DrawCoursePointer(c, s);
  }
  c.NoClip();
  // This reset is needed because DrawCoursePointer can return with its rotation still set, which
  // would turn the labels and wind that follow.
  c.NoRotation();
  DrawBearingLabels(c, s);
  DrawWind(c, s, heading_valid);
  char text[16];
  std::snprintf(text, sizeof text, "%3d", Truncated(s.Range_nm / 2));
  c.Text(kFont24, text, 160, 719, kCyan);
  std::snprintf(text, sizeof text, "%3d", Truncated(s.Range_nm));
  c.Text(kFont24, text, 32, 290, kCyan);
  c.NoClip();
  // The aircraft symbol is drawn with the wide pen; the normal width must be back before the next
  // line is drawn.
  c.Pen(MfdWidePenWidth);
  c.drawing.DrawLineF(c.graphics, 497, 712, 497, 780, kWhite);
  c.drawing.DrawLineF(c.graphics, 466, 745, 528, 745, kWhite);
  c.drawing.DrawLineF(c.graphics, 485, 781, 509, 781, kWhite);
  c.Pen(MfdPenWidth);
}

void DrawPlanFormat(const Canvas& c, const NdSnapshot& s, uint8_t side, int slot) {
  // Both rings are centred on (497, 489), with radii 376 and 188 for the full and half range.
  // Their sweeps of 350 and 340 degrees leave gaps at the lower left, where the range labels are
  // placed.
  c.drawing.DrawArc(c.graphics, 121, 113, 752, 752, 140, 350, kWhite);
  c.drawing.DrawArc(c.graphics, 309, 301, 376, 376, 145, 340, kWhite);
  DrawFmsRoute(c.graphics, side, slot);
  DrawMapNavaids(c.graphics, side, slot);
  char text[16];
  std::snprintf(text, sizeof text, "%3d", Truncated(s.Range_nm / 2));
  c.Text(kFont24, text, 348, 607, kCyan, 2);
  std::snprintf(text, sizeof text, "%3d", Truncated(s.Range_nm));
  c.Text(kFont24, text, 216, 737, kCyan, 2);
  c.Text(kFont24, "W", 86, 467, kWhite);
  c.Text(kFont24, "N", 485, 62, kWhite);
  c.Text(kFont24, "E", 881, 467, kWhite);
  c.Text(kFont24, "S", 485, 871, kWhite);
  const EFISSystemData& efis = *DisplayBlocks().EFISdata_;
  const double centre = efis.FMCPathDataCenter_latrad[side] + efis.FMCPathDataCenter_lonrad[side];
  if (centre == 0 && !s.HeadingFailed) {
    // The plan picture has north at the top, so the aircraft symbol itself turns, by true heading:
    // at 90 degrees its nose points to the E. The pivot is given because the default one belongs
    // to the arc format.
    c.Rotate(s.TrueHeading_dgr, 497, 489);
    c.Pen(MfdWidePenWidth);
    c.drawing.DrawLineF(c.graphics, 497, 456, 497, 524, kWhite);
    c.drawing.DrawLineF(c.graphics, 466, 489, 528, 489, kWhite);
    c.drawing.DrawLineF(c.graphics, 485, 525, 509, 525, kWhite);
    c.Pen(MfdPenWidth);
    c.NoRotation();
  }
}

bool HasValidPositionSensor(uint8_t side) {
  const FMCSystemData* fmc = DisplayBlocks().FMC_;
  if (fmc == nullptr) return false;
  const FMCSensorDataType& sensors = fmc->FMC[side].sensorData;
  // One sensor is enough, but it must be both powered and available. The result decides only
  // whether the ground speed is shown.
  return (sensors.GPS_.powered != 0 && sensors.GPS_.available != 0) ||
         (sensors.IRS_.powered != 0 && sensors.IRS_.available != 0);
}

void DrawSpeeds(const Canvas& c, const NdSnapshot& s, uint8_t side) {
  c.Text(kFont24, "TAS", 1, 752, kWhite);
  c.Text(kFont24, "GS", 1, 787, kWhite);
  char text[16];
  if (s.TasValid) {
    std::snprintf(text, sizeof text, "%3d", Truncated(s.TAS_kts));
    c.Text(kFont28, text, 88, 748, kWhite);
  } else {
    c.Text(kFont28, "---", 88, 748, kWhite);
  }
  // This check reads the FMC block at drawing time, whereas the speed itself comes from the
  // snapshot.
  if (HasValidPositionSensor(side)) {
    std::snprintf(text, sizeof text, "%3d", Truncated(s.GS_kts));
    c.Text(kFont28, text, 88, 784, kMagenta);
  } else {
    c.Text(kFont28, "---", 88, 784, kWhite);
  }
}

void DrawDmeFields(const Canvas& c, const NdSnapshot& s) {
  c.Text(kFont24, "DME1", 0, 920, kWhite);
  c.Text(kFont24, "NM", 216, 920, kWhite);
  c.Text(kFont24, "DME2", 719, 920, kWhite);
  c.Text(kFont24, "NM", 935, 920, kWhite);
  // The four x positions of the DME2 field are those of DME1 moved right by 719, the same distance
  // as between their captions. Move all of them together.
  DrawDistance(c, s.Dme1Valid, s.Dme1Distance_nm, 199, 164, 176, 161, 915, 917, kWhite);
  DrawDistance(c, s.Dme2Valid, s.Dme2Distance_nm, 918, 883, 895, 880, 915, 917, kWhite);
}

void DrawOverlayStatus(const Canvas& c, const NdSnapshot& s, uint8_t side) {
  const DisplayBlockPointers& b = DisplayBlocks();
  const char* text = nullptr;
  // A status without a case, such as 8 or the default 10, leaves text null and writes no status
  // text.
  switch (s.WxTerrStatus) {
    case 0: text = "WX OFF"; break;
    case 1: text = "WX STBY"; break;
    case 2: text = "WX TEST"; break;
    case 3: text = b.ASN_ != nullptr && b.ASN_->data_avail != 0 ? "WX.ON" : "WX ON"; break;
    case 4: text = "WX ALRT"; break;
    case 5: text = "WX GMAP"; break;
    case 6: text = "WX FAIL"; break;
    case 7: {
      const bool inhibit = b.EGPWS_ != nullptr && (side == 0 ? b.EGPWS_->GPWS_terrain_inhibit_status_L
                                                             : b.EGPWS_->GPWS_terrain_inhibit_status_R) != 0;
      text = inhibit ? "TERR INHIBIT" : "TERR ON";
      break;
    }
    case 9: text = "DSPL OFF"; break;
    default: break;
  }
  const uint32_t colour = s.WxTerrStatus <= 5 ? kCyan : s.WxTerrStatus == 6 ? kYellow : kWhite;
  if (text != nullptr) c.Text(kFont30, text, -4, -3, colour);
  // Only the TGT mark blinks; the WX ALRT text stays on. StepTargetBlink runs later in the
  // picture, so a change of state shows from the next one.
  if (s.WxTerrStatus == 4 && b.WXR_->TGT_ind != 0 && g_target_blink) c.Text(kFont30, "TGT", 167, -3, kMagenta);
  if (s.WxTerrStatus >= 2 && s.WxTerrStatus <= 5) {
    // The sign is drawn on its own at a fixed place and the number is formatted from the absolute
    // value, so that no second minus appears.
    c.Text(kFont28, s.AntennaTilt_dgr >= 0 ? "+" : "-", 0, 40, kBlue);
    char tilt[16];
    std::snprintf(tilt, sizeof tilt, "%2.1f", std::fabs(s.AntennaTilt_dgr));
    const size_t n = std::max<size_t>(std::strlen(tilt), 2);
    char whole[16] = {};
    std::memcpy(whole, tilt, n - 2);
    // The whole degrees end at 78, which leaves the sign room for one digit:
    // a tilt of 10 degrees and more sets the number 14 units further right,
    // so that its first digit stays clear of the sign.
    const int dx = n > 3 ? 14 : 0;
    c.Text(kFont32, whole, 78 + dx, 35, kBlue, 1);
    c.Text(kFont32, ".", 76 + dx, 34, kBlue, 2);
    const char tenth[2] = {tilt[n - 1], 0};
    c.Text(kFont24, tenth, 72 + dx, 45, kBlue);
    c.drawing.DrawText(c.graphics, c.Font(kFont32), u"\u00B0", 1, 105 + dx, 40, kBlue, 2, 0);
  }
  // GAIN MAN and STAB OFF share the same place, and status 5 takes it first.
  if (s.WxTerrStatus == 5) {
    c.Text(kFont24, "GAIN", 5, 101, kWhite);
    c.Text(kFont24, "MAN", 5, 130, kWhite);
  } else if (s.StabOff) {
    c.Text(kFont24, "STAB", 5, 101, kYellow);
    c.Text(kFont24, "OFF", 5, 130, kYellow);
  }
}

void DrawTcasFields(const Canvas& c, const NdSnapshot& s) {
  const char* first = nullptr;
  const char* second = nullptr;
  uint32_t second_colour = kWhite;
  switch (s.TcasStatus) {
    case 0: first = "TCAS", second = "FAIL", second_colour = kYellow; break;
    case 4: first = "TCAS", second = "OFF", second_colour = kYellow; break;
    case 3:
      first = "TCAS";
      if (s.TcasTestOk) second = "TEST OK";
      else second = "TEST", second_colour = kYellow;
      break;
    case 2:
    case 1:
      first = s.TcasStatus == 2 ? "TA ONLY" : "TA/RA";
      // The second line has one place and a fixed priority: AUTO, then ABS, then the altitude
      // window. The window shows only in the arc format at ranges up to 40, and its normal setting
      // 1 writes nothing.
      if (s.TcasAuto) second = "AUTO";
      else if (s.TcasAbsolute != 0) second = "ABS";
      else if (s.Range_nm <= 40 && s.NdFormat == kNdFormatArc)
        second = s.TcasAltWindow == 2 ? "ABV" : s.TcasAltWindow == 0 ? "BLW" : nullptr;
      break;
    default: break;
  }
  if (first != nullptr) c.Text(kFont28, first, 846, 753, kWhite);
  if (second != nullptr) c.Text(kFont28, second, 846, 793, second_colour);
  // The marks of the 2.5 NM ring; a zero range has no ring to mark.
  const bool marks = s.TcasStatus >= 1 && s.TcasStatus <= 3 && s.Range_nm <= 40 && s.Range_nm > 0;
  if (s.NdFormat == kNdFormatArc && marks) {
    // The arc's 634 units stand for the whole range, so at range 40 the ring's radius is 634 / 40
    // x 2.5 = 39.6 and r is about 705.4. Twelve short marks, 30 degrees apart, are drawn across
    // that radius instead of a full ring.
    const float r = 745 - (634 / s.Range_nm) * 2.5f;
    for (int a = 0; a < 360; a += 30) {
      c.Rotate(static_cast<float>(a));
      c.drawing.DrawLine(c.graphics, 497, Truncated(r - 3), 497, Truncated(r + 2), kWhite);
    }
    c.NoRotation();
  }
}

void DrawNavSourceInfo(const Canvas& c, const EFIS_MFD_DataType& record, const NdSnapshot& s) {
  const NavSystemData& nav = *DisplayBlocks().Nav_;
  const uint8_t index = record.NAVSource;
  // An index outside the table gives a null source. The name and course are still drawn, with the
  // radio named as a VOR, and the function then returns before the fields that need the source.
  const NavSourceType* source = index < NavSystemData::kSourceCount ? &nav.NavSources[index] : nullptr;
  const bool is_radio = s.NavSourceKind == 1 || s.NavSourceKind == 2;
  const uint32_t colour = is_radio ? kCyan : kMagenta;
  const bool is_ils = source != nullptr && IsIlsFrequency(source->freq_value);
  const char* name = s.NavSourceKind == 1   ? (is_ils ? "ILS1" : "VOR1")
                     : s.NavSourceKind == 2 ? (is_ils ? "ILS2" : "VOR2")
                     : s.NavSourceKind == 0 ? "FMS1"
                                            : "FMS2";
  c.Text(kFont30, name, 784, -3, colour);
  char text[24];
  std::snprintf(text, sizeof text, "%03d", s.NavCourse);
  c.Text(kFont30, text, 900, -3, colour);
  c.drawing.DrawText(c.graphics, c.Font(kFont30), u"\u00B0", 1, 973, -3, kWhite, 0, 0);
  if (source == nullptr) return;
  if (is_radio) {
    std::snprintf(text, sizeof text, "%3.2f", FiniteOr(source->freq_value, 0));
    c.Text(kFont28, text, 867, 42, colour);
  } else {
    // One extra zeroed byte ends the string even when the block's ident fills its whole field, as
    // Canvas::Text relies on strlen.
    char ident[sizeof source->ident + 1] = {};
    std::memcpy(ident, source->ident, sizeof source->ident);
    c.Text(kFont28, ident, 867, 42, colour);
  }
  c.Text(kFont28, "NM", 940, 80, kWhite);
  const bool valid = source->dme_valid != 0;
  const float distance = static_cast<float>(FiniteOr(source->dme_distance, 0));
  // The x positions are those of the DME2 field moved right by 17, and the colour follows the
  // source.
  DrawDistance(c, valid, distance, 935, 900, 912, 897, 80, 83, colour);
  const uint16_t time = source->dme_time;
  if (valid && time > 0) {
    // The cap of 5999 keeps the minutes to two digits, at most 99:59. A time of 754 shows as
    // 12:34.
    const int t = std::min<int>(time, 5999);
    std::snprintf(text, sizeof text, "%02d", t / 60);
    c.Text(kFont24, text, 900, 123, colour);
    c.Text(kFont24, ":", 938, 120, colour);
    std::snprintf(text, sizeof text, "%02d", t % 60);
    c.Text(kFont24, text, 949, 123, colour);
  }
}

void StepTargetBlink() {
  const WXRSystemData& wxr = *DisplayBlocks().WXR_;
  if (wxr.WXA_requested != 0 && wxr.wxr_mode == 3 && wxr.WXR_submode == 0) {
    const uint32_t now = DisplayTickCount();
    // The blink is timed by ticks and not by calls, so drawing both sides doesn't speed it up. The
    // unsigned subtraction stays correct when the tick count wraps.
    if (now - g_target_blink_tick > 16) {
      g_target_blink = !g_target_blink;
      g_target_blink_tick = now;
    }
  } else {
    // Leaving the alert condition turns the mark off at once. The tick of the last change is kept,
    // so a new alert can switch on immediately if more than 16 ticks have passed since.
    g_target_blink = false;
  }
}

}  // namespace

// With the counters at 0, the selected-heading line shows again for its 50 frames in the arc
// format, even though the bug hasn't moved.
void ResetNdHeadingLineCounters() { g_heading_line_counter = {}; }

bool NdTargetBlinkOn() { return g_target_blink; }

void ResetNdTargetBlink() {
  g_target_blink = false;
  g_target_blink_tick = 0;
}

int DrawNavFormatBody(gdi::HDC dc, gdiplus::Graphics* graphics, const EFIS_MFD_DataType& record, uint8_t side,
                      int slot) {
  const DisplayBlockPointers& b = DisplayBlocks();
  // The drawing object and fonts are dereferenced without a check, so this body relies on
  // DrawNavFormat having found them present.
  const Canvas c{*LoadDisplayPointer(b.graphics), *b.fonts, graphics};
  // The snapshot is shared by both sides, so TakeNdSnapshot must have run for this side just
  // before; otherwise the picture shows the other side's values.
  const NdSnapshot& s = NdSnap;
  const NdClipRegions& clips = NdClipSlotOf(slot).regions;
  // Any format other than the arc is drawn as the plan.
  if (s.NdFormat == kNdFormatArc) DrawArcFormat(c, dc, clips, s, side, slot);
  else DrawPlanFormat(c, s, side, slot);

  // The fields below use fixed window positions, so no rotation or clip region left by the map
  // elements may remain.
  c.NoRotation();
  c.NoClip();
  DrawSpeeds(c, s, side);
  DrawDmeFields(c, s);
  DrawOverlayStatus(c, s, side);
  DrawTcasFields(c, s);
  DrawNavSourceInfo(c, record, s);
  // Storing the bug in the other branch matters in the plan format or with a failed heading, where
  // DrawSelectedHeadingLine doesn't run: a bug moved meanwhile then doesn't count as a change on
  // return to the arc. While HDG1 or HDG2 is shown it isn't stored, so such a move does restart
  // the line.
  if (s.AttHdgSourceSelector == 1 || s.AttHdgSourceSelector == 2)
    c.Text(kFont30, s.AttHdgSourceSelector == 1 ? "HDG1" : "HDG2", 330, 3, kYellow);
  else
    g_last_heading_bug[side] = s.HeadingBug_dgr;
  StepTargetBlink();
  c.NoClip();
  return static_cast<int>(kNavFormatInterval);
}
