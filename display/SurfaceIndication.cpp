// The primary flight-control surface picture of the MFD lower strips: the
// rudder dial, the two elevator dials and the four roll-spoiler dials on a
// stylised wing, each with a pointer driven by the flight-control
// computer's indication bytes; full size on MFD1's own strip, moved up and
// left in the combined strip.
#include <algorithm>
#include <iterator>

#include "blocks/FlightControlsSystemData.h"
#include "display/GraphicalSubsystem.h"
#include "display/MfdPageParts.h"

using namespace mfd_colours;
using namespace mfd_fonts;

namespace {

// Full deflections the indication bytes stand for, degrees, before the
// block's indication scales.
constexpr double kRudderFull_dgr = 43;
// Slightly below the 43 degrees of a full byte, so with a scale of 1 the bytes 127 (42.66) and
// -128 (43) both rest at 42.5.
constexpr double kRudderStop_dgr = 42.5;
constexpr double kElevatorDownFull_dgr = 50;  // positive bytes
constexpr double kElevatorUpFull_dgr = 33;    // negative bytes
constexpr double kSpoilerFull_dgr = 80;

// Rotation 0 points straight down; y down.
constexpr gdiplus::Point kRudderPointer[] = {{-13, 22}, {13, 22}, {0, 85}, {-13, 22}};
constexpr gdiplus::Point kElevatorPointer[] = {{-12, 18}, {12, 18}, {0, 86}, {-12, 18}};
constexpr gdiplus::Point kSpoilerPointer[] = {{-11, 17}, {11, 17}, {0, 62}, {-11, 22}};

// A value held to the scale's ends; 0 for NaN (a scale of the block that a
// situation file set to NaN).
double OnScale(double value, double lowest, double highest) {
  // Only NaN differs from itself. The test has to come before the clamp, whose comparisons are all
  // false for NaN and would pass it on to the pointer angle.
  if (value != value) return 0;
  return std::clamp(value, lowest, highest);
}

// The sign is turned over and each direction has its own full deflection. With a gain of 1, byte
// 64 gives -25 and byte -64 gives 16.5. The negation is done in int, so -128 does not overflow and
// gives 33.
double ElevatorAngle(int8_t b, double gain) {
  const double full = b > 0 ? kElevatorDownFull_dgr : kElevatorUpFull_dgr;
  return OnScale(-b / 128.0 * full * gain, -kElevatorDownFull_dgr, kElevatorUpFull_dgr);
}

double SpoilerAngle(uint8_t b, double gain) {
  // The byte is unsigned and divided by 256: 128 gives 40 degrees and 255 gives 79.7 at a gain of
  // 1. A larger gain is held at 80.
  return OnScale(b / 256.0 * kSpoilerFull_dgr * gain, 0, kSpoilerFull_dgr);
}

// Drawing shorthand in white for both strip layouts. It keeps references only, so the drawing and
// the snapshot must outlive it.
class Pfcs {
 public:
  Pfcs(const MfdDrawing& m, const SurfaceSnapshot& s) : m_(m), s_(s) {}

  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const { m_.d.DrawLine(m_.g, x1, y1, x2, y2, kWhite); }
  // The position is the top left corner of the bounding square, not the centre: 406, 1126 with
  // size 184 is centred on 498, 1218. Hub takes its position the same way.
  void Arc(int32_t x, int32_t y, int32_t size, float start, float sweep) const {
    m_.d.DrawArc(m_.g, x, y, size, size, start, sweep, kWhite);
  }
  void Hub(int32_t x, int32_t y, int32_t size) const { m_.d.DrawEllipse(m_.g, x, y, size, size, kWhite); }
  void Label(float x, float y, const char* text) const { m_.Text(x, y, kAlignCentre, k24, text, kWhite); }
  // The rotation stays in force until the next call. Callers step through several angles by
  // calling this again, then call Unrotate once.
  void Rotate(float angle, float cx, float cy) const { m_.d.SetRotation(m_.g, angle, cx, cy, 0); }
  void Unrotate() const { m_.d.SetRotation(m_.g, 0, 0, 0, 0); }
  // A mark drawn under each of two rotations about a point.
  template <class Draw>
  void Marks(float a1, float a2, float cx, float cy, Draw draw) const {
    for (float angle : {a1, a2}) {
      Rotate(angle, cx, cy);
      draw();
    }
    // Without this, whatever is drawn next would keep the second angle.
    Unrotate();
  }
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h) const { m_.d.FillRect(m_.g, x, y, w, h, kWhite); }

  void Rudder(float x, float y) const {
    DrawPointer(m_, kRudderPointer, PointCount(kRudderPointer), static_cast<float>(s_.RudderAngle_dgr), x, y);
  }
  // Elevators at 0 point outboard horizontally.
  void Elevators(float left_x, float right_x, float y) const {
    // The two sides mirror each other. An angle of 33 turns the left pointer to 57 and the right
    // one to -57; -50 gives 140 and -140.
    DrawPointer(m_, kElevatorPointer, PointCount(kElevatorPointer), static_cast<float>(90 - s_.ElevatorLeft_dgr),
                left_x, y);
    DrawPointer(m_, kElevatorPointer, PointCount(kElevatorPointer), static_cast<float>(s_.ElevatorRight_dgr - 90),
                right_x, y);
  }
  // Spoilers at 0 point outboard horizontally and rise towards vertical.
  void Spoilers(float li_x, float lo_x, float ri_x, float ro_x, float y) const {
    // Left pointers add 90 and right ones negate and subtract 90, so equal deflections look
    // symmetrical: 40 becomes 130 and -130. The full 80 gives 170, 10 degrees short of vertical.
    Spoiler(static_cast<float>(s_.SpoilerLI_dgr + 90), li_x, y);
    Spoiler(static_cast<float>(s_.SpoilerLO_dgr + 90), lo_x, y);
    Spoiler(static_cast<float>(-s_.SpoilerRI_dgr - 90), ri_x, y);
    Spoiler(static_cast<float>(-s_.SpoilerRO_dgr - 90), ro_x, y);
  }

 private:
  void Spoiler(float angle, float x, float y) const {
    DrawPointer(m_, kSpoilerPointer, PointCount(kSpoilerPointer), angle, x, y);
  }
  const MfdDrawing& m_;
  const SurfaceSnapshot& s_;
};

}  // namespace

// Turns the indication bytes into held pointer angles, so the strip functions need neither the
// block nor its scales.
SurfaceSnapshot TakeSurfaceSnapshot(const FlightControlsSystemData& fc) {
  const FCECU_data_type& ind = fc.FCECU;
  // The roll spoilers share the aileron channel's indication scale.
  const double rudder_gain = fc.ini_params.RudderIndScale;
  const double elevator_gain = fc.ini_params.ElevatorIndScale;
  const double spoiler_gain = fc.ini_params.AileronIndScale;
  SurfaceSnapshot s{};
  // Byte 64 at a scale of 1 gives -21.5 degrees.
  s.RudderAngle_dgr =
      OnScale(-ind.Rudder_ind / 128.0 * kRudderFull_dgr * rudder_gain, -kRudderStop_dgr, kRudderStop_dgr);
  s.ElevatorLeft_dgr = ElevatorAngle(ind.Elevator0_ind, elevator_gain);
  s.ElevatorRight_dgr = ElevatorAngle(ind.Elevator1_ind, elevator_gain);
  s.SpoilerLO_dgr = SpoilerAngle(ind.SpoilerLO_ind, spoiler_gain);
  s.SpoilerLI_dgr = SpoilerAngle(ind.SpoilerLI_ind, spoiler_gain);
  s.SpoilerRO_dgr = SpoilerAngle(ind.SpoilerRO_ind, spoiler_gain);
  s.SpoilerRI_dgr = SpoilerAngle(ind.SpoilerRI_ind, spoiler_gain);
  return s;
}

void DrawPfcsStrip(const MfdDrawing& m, const SurfaceSnapshot& s) {
  const Pfcs p(m, s);
  m.d.DrawRectF(m.g, 435.5f, 994, 125, 54, kWhite);
  m.Text(500, 991, kAlignCentre, k30, "PFCS", kWhite);

  p.Hub(476, 1196, 44);
  // Runs from 47 to 133 degrees, which is 43 either side of straight down, the rudder's full
  // deflection.
  p.Arc(406, 1126, 184, 47, 86);
  for (float angle : {-45.0f, -23.0f, -1.0f, 21.0f, 43.0f}) {
    p.Rotate(angle, 498, 1233);
    p.Line(496, 1298, 496, 1309);
  }
  // The tick loop leaves its last angle, 43, in force.
  p.Unrotate();
  // The marks start 85 below the pivot, at the pointer's tip, and end just inside the arc's radius
  // of 92.
  p.Marks(-35, 35, 498, 1218, [&] { p.Fill(493, 1303, 10, 6); });
  m.Text(467, 1152, kAlignLeft, k24, "RUD", kWhite);
  p.Rudder(498, 1218);

  p.Label(664, 1237, "R");
  p.Label(664, 1277, "ELEV");
  p.Label(332, 1237, "L");
  p.Label(332, 1277, "ELEV");

  p.Line(460, 1218, 479, 1218);
  p.Line(536, 1218, 517, 1218);
  p.Hub(424, 1200, 36);
  p.Hub(536, 1200, 36);

  // An arc angle is the pointer's rotation plus 90. This arc spans 145 to 230, and the left
  // pointer's limits of 57 and 140 fall on 147 and 230. The right arc is its mirror image.
  p.Arc(356, 1132, 172, 145, 85);
  p.Line(359, 1218, 368, 1218);
  p.Marks(47, -32.2f, 442, 1218, [&] { p.Fill(358, 1211, 5, 14); });
  p.Arc(468, 1132, 172, -50, 85);
  p.Line(637, 1218, 628, 1218);
  p.Marks(-47, 32.2f, 554, 1218, [&] { p.Fill(633, 1211, 5, 14); });
  p.Elevators(442, 554, 1218);

  p.Line(498, 1156, 498, 1116);
  p.Line(355, 1135, 641, 1135);
  p.Line(355, 1135, 322, 1156);
  p.Line(641, 1135, 674, 1156);
  // Hub centres lie at y 1158, the spoiler arcs and marks turn about 1160 and the pointers about
  // 1159, so a dial has to be moved in all of these together.
  p.Hub(287, 1141, 34);
  p.Hub(188, 1141, 34);
  p.Hub(675, 1141, 34);
  p.Hub(774, 1141, 34);

  // The 80 degree sweep is the spoilers' full range: 180 to 260 on the left, 280 to 360 on the
  // right.
  p.Arc(236, 1092, 136, 180, 80);
  p.Arc(137, 1092, 136, 180, 80);
  p.Arc(624, 1092, 136, 280, 80);
  p.Arc(723, 1092, 136, 280, 80);
  p.Marks(0, 75, 304, 1160, [&] { p.Fill(234, 1152, 9, 12); });
  p.Marks(0, 75, 205, 1160, [&] { p.Fill(135, 1152, 9, 12); });
  p.Marks(0, -75, 692, 1160, [&] { p.Fill(753, 1152, 9, 12); });
  p.Marks(0, -75, 791, 1160, [&] { p.Fill(852, 1152, 9, 12); });

  p.Label(509, 1076, "SPOILERS");
  p.Label(198, 1191, "LO");
  p.Label(289, 1191, "LI");
  p.Label(718, 1191, "RI");
  p.Label(812, 1191, "RO");
  p.Spoilers(304, 205, 692, 791, 1159);
}

// Repeats the picture with its own coordinates, so a change to one layout does not reach the
// other. The rudder and elevator pivots lie 136 further in x and 97 less in y than in the
// full-size strip, the spoiler pivots 136 and 102. The title box and the five rudder ticks are
// left out.
void DrawPfcsStripCompact(const MfdDrawing& m, const SurfaceSnapshot& s) {
  const Pfcs p(m, s);
  p.Hub(613, 1100, 42);
  p.Arc(547, 1034, 174, 47, 86);
  // The marks run inwards from the arc, from radius 87 to 79, so the 85 long pointer overlaps
  // them.
  p.Marks(40, -40, 634, 1121, [&] { p.Line(634, 1208, 634, 1200); });
  m.Text(604, 1053, kAlignLeft, k24, "RUD", kWhite);
  p.Label(801, 1131, "R");
  p.Label(801, 1171, "ELEV");
  p.Label(469, 1131, "L");
  p.Label(469, 1171, "ELEV");
  p.Rudder(634, 1121);

  p.Line(596, 1121, 615, 1121);
  p.Line(672, 1121, 653, 1121);
  p.Hub(560, 1103, 36);
  p.Hub(672, 1103, 36);

  p.Arc(492, 1035, 172, 145, 85);
  p.Line(495, 1121, 504, 1121);
  p.Marks(47, -32.2f, 578, 1121, [&] { p.Line(494, 1121, 506, 1121); });
  p.Arc(604, 1035, 172, -50, 85);
  p.Line(773, 1121, 764, 1121);
  p.Marks(-47, 32.2f, 690, 1121, [&] { p.Line(762, 1121, 774, 1121); });
  p.Elevators(578, 690, 1121);

  p.Line(634, 1057, 634, 1016);
  p.Line(491, 1033, 777, 1033);
  p.Line(491, 1033, 458, 1054);
  p.Line(777, 1033, 810, 1054);
  p.Hub(423, 1039, 34);
  p.Hub(324, 1039, 34);
  p.Hub(811, 1039, 34);
  p.Hub(910, 1039, 34);

  p.Arc(372, 990, 136, 180, 80);
  p.Arc(273, 990, 136, 180, 80);
  p.Arc(760, 990, 136, 280, 80);
  p.Arc(859, 990, 136, 280, 80);
  // The arc is centred on 440, 1058 with radius 68, so this line starts on it and points inwards.
  p.Marks(1, 75, 440, 1058, [&] { p.Line(372, 1058, 381, 1058); });
  p.Marks(1, 75, 341, 1058, [&] { p.Line(273, 1058, 282, 1058); });
  p.Marks(-1, -75, 828, 1058, [&] { p.Line(896, 1058, 887, 1058); });
  p.Marks(-1, -75, 927, 1058, [&] { p.Line(995, 1058, 986, 1058); });

  p.Label(644, 974, "SPOILERS");
  p.Label(330, 1073, "LO");
  p.Label(436, 1073, "LI");
  p.Label(840, 1073, "RI");
  p.Label(949, 1073, "RO");
  p.Spoilers(440, 341, 828, 927, 1057);
  m.d.Translate(m.g, 0, 0);
}
