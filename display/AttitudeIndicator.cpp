#include "display/AttitudeIndicator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "display/PfdFormat.h"
#include "display/PfdLook.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"

namespace {

using gdiplus::Point;

constexpr float kUnitsPerDegree = 9;  // pitch scale
constexpr float kCx = kSphereCentreX;
constexpr float kCy = kSphereCentreY;
// The sky band under the roll scale covers the ladder's top while the
// attitude is near level; the sky pointer and slip indicator leave the roll
// scale at steep bank.
constexpr float kSkyBandPitchLimit_dgr = 22;
constexpr float kSkyBandBankLimit_dgr = 65;
constexpr float kPointerBankLimit_dgr = 59;
constexpr double kSlipUnitsPerFilterUnit = 12.37;
constexpr double kSlipLimit = 110;
// Where the chevrons' arms end: 417 -+ 322.5.
constexpr float kChevronLeftX = 94.5f;
constexpr float kChevronRightX = 739.5f;
// The ground is filled below the horizon to 90 degrees of pitch plus the
// sphere's radius, so a vertical dive still shows only ground.
constexpr int32_t kGroundDepth = 1100;

constexpr Point kSkyPointer[] = {{417, 201}, {404, 227}, {430, 227}, {417, 201}};
constexpr Point kSlipIndicator[] = {{389, 254}, {398, 234}, {436, 234}, {445, 254}};
constexpr Point kRollIndex[] = {{417, 202}, {403, 175}, {431, 175}, {417, 202}};
constexpr Point kRollSmallTriangle[] = {{417, 202}, {406, 187}, {428, 187}, {417, 202}};
constexpr Point kLeftWing[] = {{383, 487}, {383, 462}, {292, 462}, {292, 475}, {370, 475}, {370, 487}, {383, 487}};
constexpr Point kRightWing[] = {{448, 487}, {448, 462}, {539, 462}, {539, 475}, {461, 475}, {461, 487}, {448, 487}};
constexpr Point kCentreSquare[] = {{409, 462}, {422, 462}, {422, 475}, {409, 475}, {409, 462}};

template <size_t N>
int32_t CountOf(const Point (&)[N]) {
  return static_cast<int32_t>(N);
}

// The pitched frame: turned by the bank about the point the pitch puts
// below the centre, then moved up by the pitch, so the horizon (y 460 in
// this frame) passes 9 units per degree above the sphere's centre.
void PitchedFrame(GraphicalSubsystem& d, gdiplus::Graphics* g, const PfdSnapshot& s) {
  const float shift = kUnitsPerDegree * s.Pitch_dgr;
  d.SetRotation(g, s.Bank_dgr, kCx, kCy + shift, shift);
}

void RolledFrame(GraphicalSubsystem& d, gdiplus::Graphics* g, const PfdSnapshot& s) {
  d.SetRotation(g, s.Bank_dgr, kCx, kCy, 0);
}

void ClearFrame(GraphicalSubsystem& d, gdiplus::Graphics* g) { d.SetRotation(g, 0, 0, 0, 0); }

void Text(GraphicalSubsystem& d, gdiplus::Graphics* g, int pair, const char* text, float x, float y, uint32_t colour,
          uint8_t alignment) {
  d.DrawTextN(g, PfdFont(pair), text, static_cast<int32_t>(std::char_traits<char>::length(text)), x, y, colour,
              alignment, 0);
}

// The radio altitude in steps of 10 ft above 200 ft and 5 ft at or below.
int32_t RadioAltitudeReadout(float radio_ft) {
  const double v = radio_ft;
  const double k = v > 200 ? 10 : 5;
  const double q = v / k;
  return static_cast<int32_t>(std::lround(v - (q + 0.0000001 - std::trunc(q)) * k));
}

void DrawSphere(GraphicalSubsystem& d, gdi::HDC dc, gdiplus::Graphics* g, const PfdSnapshot& s, int slot) {
  const PfdClipRegion ladder_clip = RadioAltitudeBoxInUse(s) ? ClipLadderLowAltitude : ClipLadder;

  ClipPfd(g, slot, ClipSphere);
  ClearFrame(d, g);
  d.FillRect(g, 163, 206, 508, 920, kPfdSky);
  PitchedFrame(d, g, s);
  d.FillRect(g, 163, 460, 798, kGroundDepth, kPfdGround);

  ClipPfd(g, slot, ladder_clip);
  // Chevrons pointing back to the horizon at 90 and 105 degrees up and 80
  // and 95 degrees down.
  const struct {
    float apex, arms;
  } kChevrons[] = {{-386.4f, -810}, {-524.4f, -945}, {294.4f, 720}, {432.4f, 855}};
  for (const auto& c : kChevrons) {
    d.DrawLineF(g, kCx, kCy + c.apex, kChevronLeftX, kCy + c.arms, kPfdRed);
    d.DrawLineF(g, kCx, kCy + c.apex, kChevronRightX, kCy + c.arms, kPfdRed);
  }
  for (int i = 0; i < 36; ++i) {
    if (i == 18) continue;  // the horizon
    const float y = kCy - 810 + 45.0f * i;
    if (i % 2 == 0)
      d.DrawLineF(g, 363, y, 471, y, kPfdWhite);
    else
      d.DrawLineF(g, 385, y, 449, y, kPfdWhite);
  }
  d.DrawLineF(g, kCx - 1.3f * kSphereRadius, kCy, kCx + 1.3f * kSphereRadius, kCy, kPfdWhite);

  ClipPfd(g, slot, ladder_clip);
  for (int n = 10; n <= 90; n += 10) {
    char label[12];
    std::snprintf(label, sizeof label, "%d", n);
    for (float y : {437.0f - kUnitsPerDegree * n, 437.0f + kUnitsPerDegree * n}) {
      Text(d, g, kPfdFont24, label, 357, y, kPfdWhite, kAlignRight);
      Text(d, g, kPfdFont24, label, 477, y, kPfdWhite, kAlignLeft);
    }
  }

  if (s.Pitch_dgr < kSkyBandPitchLimit_dgr && std::fabs(s.Bank_dgr) < kSkyBandBankLimit_dgr) {
    ClipPfd(g, slot, ClipSphere);
    RolledFrame(d, g, s);
    d.FillRect(g, 163, 184, 508, 73, kPfdSky);
  }

  ClipPfd(g, slot, ClipSphere);
  if (std::fabs(s.Bank_dgr) < kPointerBankLimit_dgr) {
    RolledFrame(d, g, s);
    d.DrawPolyline(g, kSkyPointer, CountOf(kSkyPointer), kPfdWhite);
    // The slip indicator slides along the rolled scale: moved first, then
    // turned with it.
    const double slip = std::clamp(s.SlipFilter * kSlipUnitsPerFilterUnit, -kSlipLimit, kSlipLimit);
    d.Translate(g, 0, 0);
    d.Translate(g, static_cast<float>(slip), 0);
    d.matrix->Translate(-kCx, -kCy, gdiplus::MatrixOrderAppend);
    d.matrix->Rotate(s.Bank_dgr, gdiplus::MatrixOrderAppend);
    d.matrix->Translate(kCx, kCy, gdiplus::MatrixOrderAppend);
    if (g) g->SetTransform(d.matrix.get());
    d.FillPolygon(g, kSlipIndicator, CountOf(kSlipIndicator), kPfdWhite);
    d.Translate(g, 0, 0);
  }
  ClearFrame(d, g);
  d.ResetClip(g);

  // Black arcs smooth the sphere's top and bottom edges.
  d.DrawArc(g, 157, 201, 512, 512, 210, 120, kPfdBlack);
  d.DrawArc(g, 157, 199, 512, 512, 30, 120, kPfdBlack);

  for (const auto& [shape, count] : {std::pair{kLeftWing, CountOf(kLeftWing)}, std::pair{kRightWing, CountOf(kRightWing)},
                                     std::pair{kCentreSquare, CountOf(kCentreSquare)}}) {
    d.FillPolygon(g, shape, count, kPfdBlack);
    d.DrawPolyline(g, shape, count, kPfdWhite);
  }

  // The fixed roll scale, each mark drawn upright and turned to its angle.
  for (float angle : {-45.0f, -30.0f, -20.0f, -10.0f, 0.0f, 10.0f, 20.0f, 30.0f, 45.0f}) {
    d.SetRotation(g, angle, kCx, kCy, 0);
    const float a = std::fabs(angle);
    if (a == 45)
      d.FillPolygon(g, kRollSmallTriangle, CountOf(kRollSmallTriangle), kPfdWhite);
    else if (a == 30)
      d.DrawLine(g, 417, 202, 417, 183, kPfdWhite);
    else if (a == 0)
      d.DrawPolyline(g, kRollIndex, CountOf(kRollIndex), kPfdWhite);
    else
      d.DrawLine(g, 417, 202, 417, 191, kPfdWhite);
  }
  ClearFrame(d, g);

  if (s.DhAlert) {
    d.FillRect(g, 215, 339, 55, 40, kPfdBlack);
    d.DrawRect(g, 214, 338, 57, 42, kPfdYellow);
    Text(d, g, kPfdFont32, "DH", 246, 328, kPfdYellow, kAlignCentre);
  }
  if (s.MdaAlert) {
    d.FillRect(g, 536, 339, 82, 40, kPfdBlack);
    d.DrawRect(g, 535, 338, 84, 42, kPfdYellow);
    Text(d, g, kPfdFont32, "MDA", 581, 328, kPfdYellow, kAlignCentre);
  }
  if (!s.RadioAltitudeValid) {
    // A radio altimeter without power or in its test gives no height: its
    // box shows the failure flag at any altitude, never a reading of 0.
    d.ClearRect(dc, 354, 673, 124, 68);
    Text(d, g, kPfdFont30, "RA", 418, 667, kPfdRed, kAlignCentre);
  } else if (s.RadioAltitude_ft <= kRadioReadoutCeiling_ft) {
    d.ClearRect(dc, 354, 673, 124, 68);
    char value[16];
    std::snprintf(value, sizeof value, "%d", RadioAltitudeReadout(s.RadioAltitude_ft));
    Text(d, g, kPfdFont30, value, 418, 667, kPfdWhite, kAlignCentre);
  }
}

void DrawFailure(GraphicalSubsystem& d, gdiplus::Graphics* g) {
  d.DrawArc(g, 163, 206, 508, 508, -147, 114, kPfdWhite);
  d.DrawArc(g, 163, 206, 508, 508, 33, 114, kPfdWhite);
  d.DrawLine(g, 202, 325, 202, 595, kPfdWhite);
  d.DrawLine(g, 632, 325, 632, 595, kPfdWhite);
  Text(d, g, kPfdFont40, "ATT", 427, 310, kPfdRed, kAlignCentre);
  Text(d, g, kPfdFont40, "FAIL", 427, 375, kPfdRed, kAlignCentre);
}

}  // namespace

void DrawAttitudeIndicator(gdi::HDC dc, gdiplus::Graphics* graphics, uint8_t, int slot) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (!drawing) return;
  GraphicalSubsystem& d = *drawing;
  const PfdSnapshot& s = PfdSnapshotData();

  if (s.AttValid)
    DrawSphere(d, dc, graphics, s, slot);
  else
    DrawFailure(d, graphics);

  char value[16];
  if (s.MDA_ft > 0) {
    Text(d, graphics, kPfdFont24, "MDA", 711, 692, kPfdWhite, kAlignRight);
    std::snprintf(value, sizeof value, "%d", s.MDA_ft);
    Text(d, graphics, kPfdFont26, value, 644, 690, kPfdCyan, kAlignRight);
  }
  if (s.DH_ft > 0) {
    Text(d, graphics, kPfdFont24, "DH", 320, 692, kPfdWhite, kAlignRight);
    std::snprintf(value, sizeof value, "%d", s.DH_ft);
    Text(d, graphics, kPfdFont26, value, 274, 690, kPfdCyan, kAlignRight);
  }
  if (s.AlignShown) Text(d, graphics, kPfdFont40, "ALIGNING", 417, 540, kPfdWhite, kAlignCentre);
  ClearFrame(d, graphics);
  d.ResetClip(graphics);
}
