/*
 * Draws the compass rose of a primary flight display with its needles, and the navigation texts
 * beside it. Shapes are stored as window coordinates for a needle pointing straight up; Turn sets
 * a rotation about (415, 1056) before such a shape is drawn, and Upright clears it for the fixed
 * parts. DrawHeadingIndicator picks DrawCard or DrawHeadingFailure by the heading's validity, then
 * draws the symbols common to both on top. DrawPfdNavReadouts sets neither rotation nor pen width,
 * so it works with whatever the shared drawing object was left with.
 */
#include "display/PfdHeadingIndicator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "display/PfdAnnunciators.h"
#include "display/PfdFormat.h"
#include "display/PfdLook.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"

namespace {

using gdiplus::Point;

// The indicator's centre; everything heading-referenced turns about it.
constexpr int32_t kCx = 415;
constexpr int32_t kCy = 1056;
// A needle of 0.5 moves the bar 60 units, onto the inner circle that DrawHeadingIndicator draws,
// and 1.0 moves it 120, onto the outer one.
constexpr float kDeviationUnitsPerDot = 120;  // one unit of needle, sideways
constexpr int32_t kFailureRingRadius = 239;

constexpr const char* kCardLabels[12] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};

constexpr Point kQuadrantTriangle[] = {{415, 816}, {406, 796}, {424, 796}, {415, 816}};
constexpr Point kLubber[] = {{404, 784}, {415, 818}, {426, 784}, {404, 784}};
constexpr Point kHeadingBug[] = {{415, 808}, {426, 793}, {442, 793}, {442, 813},
                                 {388, 813}, {388, 793}, {404, 793}, {415, 808}};
constexpr Point kDriftPointer[] = {{406, 809}, {415, 830}, {424, 809}, {406, 809}};
constexpr Point kCourseHead[] = {{415, 834}, {415, 869}, {405, 878}, {405, 967},
                                 {415, 953}, {425, 967}, {425, 878}, {415, 869}};
// The stroke runs out to y 1271 and back over itself, so one polyline can draw the shaft as well
// as the outline. The same retracing gives kBearing2Head and kBearing2Tail their branches.
constexpr Point kCourseTail[] = {{405, 1144}, {415, 1136}, {425, 1144}, {425, 1235}, {415, 1221},
                                 {415, 1271}, {415, 1221}, {405, 1235}, {405, 1144}};
constexpr Point kDeviationBar[] = {{405, 973}, {415, 959}, {425, 973}, {425, 1138},
                                   {415, 1127}, {405, 1138}, {405, 973}};
constexpr Point kToArrow[] = {{415, 980}, {399, 1010}, {431, 1010}, {415, 980}};
constexpr Point kFromArrow[] = {{415, 1010}, {399, 980}, {431, 980}, {415, 1010}};
constexpr Point kBearing2Head[] = {{415, 839}, {415, 893}, {395, 904}, {395, 937}, {395, 904},
                                   {415, 915}, {435, 904}, {435, 937}, {435, 904}, {415, 893}};
constexpr Point kBearing2Tail[] = {{395, 1171}, {395, 1218}, {415, 1207}, {415, 1274},
                                   {415, 1207}, {435, 1218}, {435, 1171}};
constexpr Point kBearing2Legend[] = {{869, 1232}, {850, 1232}, {837, 1220}, {818, 1220}, {837, 1220},
                                     {825, 1232}, {837, 1244}, {818, 1244}, {837, 1244}, {850, 1232}};

template <size_t N>
int32_t CountOf(const Point (&)[N]) {
  return static_cast<int32_t>(N);
}

// Each call replaces the previous rotation instead of adding to it; the loops below pass absolute
// angles and depend on that.
void Turn(GraphicalSubsystem& d, gdiplus::Graphics* g, float angle) { d.SetRotation(g, angle, kCx, kCy, 0); }
void Upright(GraphicalSubsystem& d, gdiplus::Graphics* g) { d.SetRotation(g, 0, 0, 0, 0); }

void Text(GraphicalSubsystem& d, gdiplus::Graphics* g, int pair, const char* text, float x, float y, uint32_t colour,
          uint8_t alignment) {
  d.DrawTextN(g, PfdFont(pair), text, static_cast<int32_t>(std::strlen(text)), x, y, colour, alignment, 0);
}

// A block angle as whole degrees for a three-digit readout: one correction
// step into 1..360 each way. Far-off values are held to a range an int keeps.
int32_t WholeDegrees(float degrees) {
  const double held = std::clamp(static_cast<double>(degrees), -1.0e6, 1.0e6);
  int32_t h = static_cast<int32_t>(std::trunc(held));
  // North reads 360, not 0: 0.4 truncates to 0 and becomes 360, 360 stays, 361 becomes 1 and -10
  // becomes 350.
  if (h > 360) h -= 360;
  if (h <= 0) h += 360;
  return h;
}

// The deviation bar slides across the course: moved sideways first, then
// turned with the course about the centre.
void ShiftedAndTurned(GraphicalSubsystem& d, gdiplus::Graphics* g, float shift, float angle) {
  d.Translate(g, 0, 0);
  d.Translate(g, shift, 0);
  // Appended steps apply after the shift: the centre goes to the origin, the turn is made there,
  // and the centre goes back. With a needle of 1 and an angle of 90, the bar moves 120 units right
  // and the turn then carries it to 120 units below the centre.
  d.matrix->Translate(-static_cast<float>(kCx), -static_cast<float>(kCy), gdiplus::MatrixOrderAppend);
  d.matrix->Rotate(angle, gdiplus::MatrixOrderAppend);
  d.matrix->Translate(static_cast<float>(kCx), static_cast<float>(kCy), gdiplus::MatrixOrderAppend);
  if (g) g->SetTransform(d.matrix.get());
}

// The flat cross over the deviation area when there is no deviation.
void NoDeviationCross(GraphicalSubsystem& d, gdiplus::Graphics* g) {
  d.DrawLine(g, kCx - 130, kCy - 15, kCx + 130, kCy + 15, kPfdRed);
  d.DrawLine(g, kCx - 130, kCy + 15, kCx + 130, kCy - 15, kPfdRed);
}

void DrawCard(GraphicalSubsystem& d, gdiplus::Graphics* g, const PfdSnapshot& s, uint32_t course_colour) {
  const float heading = s.MagHeading_dgr;
  for (int i = 0; i < 12; ++i) {
    // Subtracting the heading turns the card against the aircraft: at heading 90 the E, index 3,
    // gets 90 - 90 = 0 and stands at the top.
    Turn(d, g, 30.0f * i - heading);
    Text(d, g, kPfdFont26, kCardLabels[i], 415, 833, kPfdWhite, kAlignCentre);
  }
  // 73 ticks: the last one draws 5 degrees again.
  for (int k = 0; k <= 72; ++k) {
    // The angle starts at 5 degrees, so odd k falls on multiples of ten and gets the long tick: k
    // = 1 gives 10 degrees and ends at 838, k = 2 gives 15 and ends at 828.
    Turn(d, g, 5.0f * k + 5 - heading);
    d.DrawLine(g, 415, 813, 415, k % 2 != 0 ? 838 : 828, kPfdWhite);
  }
  if (s.DriftShown) {
    // The drift angle is used without subtracting the heading, so it counts from the top of the
    // display, while the bug below is placed on the card.
    Turn(d, g, s.WDA_dgr);
    d.FillPolygon(g, kDriftPointer, CountOf(kDriftPointer), kPfdMagenta);
  }
  Turn(d, g, s.HeadingBug_dgr - heading);
  d.FillPolygon(g, kHeadingBug, CountOf(kHeadingBug), kPfdCyan);
  Upright(d, g);
  d.FillPolygon(g, kLubber, CountOf(kLubber), kPfdWhite);

  const float course = s.NavCourse - heading;
  Turn(d, g, course);
  d.DrawPolyline(g, kCourseHead, CountOf(kCourseHead), course_colour);
  d.DrawPolyline(g, kCourseTail, CountOf(kCourseTail), course_colour);
  if (s.NeedleAvail) {
    if (s.ToFrom == 1) d.DrawPolyline(g, kToArrow, CountOf(kToArrow), course_colour);
    if (s.ToFrom == 2) d.DrawPolyline(g, kFromArrow, CountOf(kFromArrow), course_colour);
    Upright(d, g);
    ShiftedAndTurned(d, g, s.Needle * kDeviationUnitsPerDot, course);
    d.DrawPolyline(g, kDeviationBar, CountOf(kDeviationBar), course_colour);
    Upright(d, g);
  } else {
    // The cross keeps the course rotation, so it lies over the same gap in the needle that the bar
    // would fill.
    Turn(d, g, course);
    NoDeviationCross(d, g);
  }
}

// Without a heading only the course deviation is left, unrotated.
void DrawHeadingFailure(GraphicalSubsystem& d, gdiplus::Graphics* g, const PfdSnapshot& s, uint32_t course_colour) {
  Upright(d, g);
  d.DrawEllipse(g, kCx - kFailureRingRadius, kCy - kFailureRingRadius, 2 * kFailureRingRadius,
                2 * kFailureRingRadius, kPfdWhite);
  Text(d, g, kPfdFont40, "HDG", kCx, kCy - 229, kPfdRed, kAlignCentre);
  Text(d, g, kPfdFont40, "FAIL", kCx, kCy - 179, kPfdRed, kAlignCentre);
  if (s.NeedleAvail) {
    if (s.ToFrom == 1) d.FillPolygon(g, kToArrow, CountOf(kToArrow), course_colour);
    if (s.ToFrom == 2) d.FillPolygon(g, kFromArrow, CountOf(kFromArrow), course_colour);
    d.Translate(g, 0, 0);
    d.Translate(g, s.Needle * kDeviationUnitsPerDot, 0);
    d.DrawPolyline(g, kDeviationBar, CountOf(kDeviationBar), course_colour);
    d.Translate(g, 0, 0);
  } else {
    NoDeviationCross(d, g);
  }
}

}  // namespace

void DrawHeadingIndicator(gdi::HDC, gdiplus::Graphics* graphics, uint8_t) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (!drawing) return;
  GraphicalSubsystem& d = *drawing;
  gdiplus::Graphics* g = graphics;
  const PfdSnapshot& s = PfdSnapshotData();

  d.pen->SetWidth(std::max(PfdPenWidth, BasePenWidth));
  d.pen->SetLineJoin(gdiplus::LineJoinBevel);

  // The deviation circles turn by the same angle as the course needle so that the bar stays on
  // their scale; without a heading both lie level.
  Turn(d, g, s.HdgValid ? s.NavCourse - s.MagHeading_dgr : 0.0f);
  // The offsets are left edges of circles 12 wide, so the centres lie 60 and 120 units to either
  // side of x 415.
  for (int32_t dx : {-126, -66, 54, 114}) d.DrawEllipse(g, kCx + dx, kCy - 8, 12, 12, kPfdWhite);
  Upright(d, g);

  const uint32_t course_colour = s.NavTypeFlag ? kPfdMagenta : kPfdCyan;
  if (s.HdgValid)
    DrawCard(d, g, s, course_colour);
  else
    DrawHeadingFailure(d, g, s, course_colour);
  Upright(d, g);

  d.DrawLine(g, 383, 1055, 447, 1055, kPfdWhite);
  d.DrawLine(g, 415, 1030, 415, 1091, kPfdWhite);
  d.DrawLine(g, 404, 1091, 426, 1091, kPfdWhite);

  if (s.Brg2Valid) {
    // Both bearings are applied as they come, with no heading subtracted, and are drawn even in
    // the failure picture when their own flags are set.
    Turn(d, g, s.Brg2Bearing_dgr);
    d.DrawPolyline(g, kBearing2Head, CountOf(kBearing2Head), kPfdGreen);
    d.DrawPolyline(g, kBearing2Tail, CountOf(kBearing2Tail), kPfdGreen);
  }
  if (s.Brg1Valid) {
    Turn(d, g, s.Brg1Bearing_dgr);
    d.DrawLine(g, kCx, kCy - 136, kCx, kCy - 217, kPfdWhite);
    d.DrawEllipse(g, kCx - 17, kCy - 136, 34, 34, kPfdWhite);
    d.DrawLine(g, kCx, kCy + 135, kCx, kCy + 220, kPfdWhite);
  }
  // The top is left out because the lubber line stands there when the heading is valid.
  for (float angle : {-90.0f, 180.0f, 90.0f}) {
    Turn(d, g, angle);
    d.DrawLine(g, kCx, kCy - 236, kCx, kCy - 264, kPfdWhite);
  }
  for (float angle : {-45.0f, -135.0f, 45.0f, 135.0f}) {
    Turn(d, g, angle);
    d.FillPolygon(g, kQuadrantTriangle, CountOf(kQuadrantTriangle), kPfdWhite);
  }
  Upright(d, g);

  // The slaving indicator: how far the directional gyro is off the flux
  // valve, while the AHRS slaves to it.
  if (s.HdgValid && s.DgMode == 0) {
    d.DrawLine(g, 570, 1291, 586, 1291, kPfdWhite);
    d.DrawLine(g, 578, 1283, 578, 1299, kPfdWhite);
    d.DrawLine(g, 609, 1291, 625, 1291, kPfdWhite);
    // Zero error puts the bar at 598, about midway between the two signs; an error of 0.5 gives
    // 598 + 20 = 618.
    const int32_t x = static_cast<int32_t>(std::trunc(598 + 40 * s.SlaveError));
    d.DrawLine(g, x, 1276, x, 1305, kPfdGreen);
  }
}

void DrawPfdNavReadouts(gdi::HDC, gdiplus::Graphics* graphics, uint8_t) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (!drawing) return;
  GraphicalSubsystem& d = *drawing;
  gdiplus::Graphics* g = graphics;
  const PfdSnapshot& s = PfdSnapshotData();
  char text[64];

  Text(d, g, kPfdFont28, "HDG", 2, 895, kPfdWhite, kAlignLeft);
  std::snprintf(text, sizeof text, "%03d", WholeDegrees(s.HeadingBug_dgr));
  Text(d, g, kPfdFont30, text, 77, 891, kPfdCyan, kAlignLeft);
  // One byte, the degree sign in the Windows Latin code page; a UTF-8 literal would make strlen
  // count two.
  Text(d, g, kPfdFont30, "\xB0", 151, 891, kPfdWhite, kAlignLeft);

  // Both PFDs on one NAV source: yellow on both, over the FMS magenta.
  const uint32_t colour = s.SameNavSource ? kPfdYellow : s.FmsSource ? kPfdMagenta : kPfdCyan;
  Text(d, g, kPfdFont30, s.NavSourceText ? s.NavSourceText : "", 752, 888, colour, kAlignLeft);
  std::snprintf(text, sizeof text, "%03d", WholeDegrees(s.NavCourse));
  Text(d, g, kPfdFont30, text, 862, 888, colour, kAlignLeft);
  Text(d, g, kPfdFont30, "\xB0", 941, 884, kPfdWhite, kAlignLeft);

  if (s.FmsSource) {
    Text(d, g, kPfdFont28, s.NavIdent, 752, 937, colour, kAlignLeft);
  } else {
    std::snprintf(text, sizeof text, "%3.2f", static_cast<double>(s.NavFrequency_MHz));
    Text(d, g, kPfdFont28, text, 752, 937, colour, kAlignLeft);
  }

  const DmeReadoutText dme = FormatDmeReadout(s.NavDmeValid, s.NavDmeDistance_nm);
  // With tenths the number is drawn in three pieces at fixed places, so the decimal point does not
  // move when the digits before it grow in number.
  if (dme.in_tenths) {
    Text(d, g, kPfdFont30, dme.whole, 825, 980, colour, kAlignRight);
    Text(d, g, kPfdFont30, ".", 838, 980, colour, kAlignRight);
    Text(d, g, kPfdFont28, dme.tenth, 822, 982, colour, kAlignLeft);
  } else {
    Text(d, g, kPfdFont30, dme.whole, 870, 980, colour, kAlignRight);
  }
  Text(d, g, kPfdFont26, "NM", 866, 984, kPfdWhite, kAlignLeft);
  if (s.NavDmeHold) Text(d, g, kPfdFont26, "H", 760, 984, kPfdAmber, kAlignRight);

  if (s.RnavPhase == 1) Text(d, g, kPfdFont28, "TERM", 752, 1032, kPfdGreen, kAlignLeft);
  if (s.RnavPhase == 2) Text(d, g, kPfdFont28, "APPR", 752, 1032, kPfdGreen, kAlignLeft);

  const char* brg1 = s.Brg1Text ? s.Brg1Text : "";
  const char* brg2 = s.Brg2Text ? s.Brg2Text : "";
  // A text of one character or none counts as no source, and its symbol is left out as well. The
  // symbols repeat the look of the needles but do not depend on the bearing being valid.
  if (std::strlen(brg1) > 1) {
    d.DrawEllipse(g, 25, 1219, 28, 28, kPfdWhite);
    d.DrawLine(g, 53, 1233, 72, 1233, kPfdWhite);
    Text(d, g, kPfdFont22, brg1, 82, 1211, kPfdWhite, kAlignLeft);
  }
  if (std::strlen(brg2) >= 2) {
    d.DrawPolyline(g, kBearing2Legend, CountOf(kBearing2Legend), kPfdGreen);
    Text(d, g, kPfdFont22, brg2, 876, 1211, kPfdGreen, kAlignLeft);
  }
}
