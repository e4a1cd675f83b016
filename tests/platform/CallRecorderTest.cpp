/*
 * Checks what a recorder notes about drawing calls, and that recording leaves the drawing itself
 * unchanged. A recorder is attached either to a Graphics or straight to a device context; calls
 * then append records in call order, holding the arguments as given, the state in force and the
 * pixel bounds actually written. The tests draw on a small surface and compare records with
 * coordinates worked out by hand and with the surface's pixels. The text observer is a separate
 * hook, set through a free function, that reports the ink of text without a recorder. Recorders
 * and observers refer to locals of the test, so several tests detach them before those locals go
 * away.
 */
#include "platform/graphics/CallRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/Text.h"
#include "tests/platform/GdiPlusTestSupport.h"

namespace {

using namespace gdiplus;

class CallRecorderTest : public NoLeakedObjects {};

// Reduces the records to their names, so that one comparison checks which calls were recorded, how
// many and in what order.
std::vector<std::string> Operations(const gdi::CallRecorder& recorder) {
  std::vector<std::string> names;
  for (const gdi::CallRecord& record : recorder.records) names.push_back(record.operation);
  return names;
}

TEST_F(CallRecorderTest, EveryPrimitiveIsRecordedAndDrawn) {
  DrawingSurface surface(80, 60);
  surface.MapLogical(40, 30);  // two pixels per unit
  Graphics graphics(surface.dc());
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);

  Pen pen(kOpaqueWhite, 2);
  pen.SetLineJoin(LineJoinBevel);
  pen.SetStartCap(LineCapSquare);
  pen.SetEndCap(LineCapRound);
  SolidBrush brush(kOpaqueGreen);
  const Point polyline[] = {{2, 2}, {10, 2}, {10, 8}};
  const Point polygon[] = {{20, 2}, {30, 2}, {25, 10}};
  const PointF curve[] = {{2, 20}, {10, 14}, {18, 20}};
  graphics.DrawLine(&pen, 1, 12, 15, 12);
  graphics.DrawLines(&pen, polyline, 3);
  graphics.FillRectangle(&brush, 32, 2, 6, 4);
  graphics.DrawEllipse(&pen, 20.0f, 14.0f, 8.0f, 6.0f);
  graphics.FillEllipse(&brush, 30, 14, 8, 8);
  graphics.FillPolygon(&brush, polygon, 3);
  graphics.DrawArc(&pen, 2, 22, 10, 6, 0.0f, 180.0f);
  graphics.DrawCurve(&pen, curve, 3);
  // Borrowing the context draws nothing but is recorded too, as two entries of its own.
  const gdi::HDC dc = graphics.GetHDC();
  graphics.ReleaseHDC(dc);

  EXPECT_EQ(Operations(recorder),
            (std::vector<std::string>{"DrawLine", "DrawLines", "FillRectangle", "DrawEllipse", "FillEllipse",
                                      "FillPolygon", "DrawArc", "DrawCurve", "GetHDC", "ReleaseHDC"}));
  for (const gdi::CallRecord& record : recorder.records) {
    EXPECT_FALSE(record.is_dropped) << record.operation;
    EXPECT_EQ(record.status, Ok) << record.operation;
    // Elements 0 and 3 are the horizontal and vertical scale: 80 pixels over 40 units and 60 over
    // 30 both give 2.
    EXPECT_EQ(record.mapping[0], 2.0) << record.operation;
    EXPECT_EQ(record.mapping[3], 2.0) << record.operation;
    EXPECT_EQ(record.smoothing_mode, SmoothingModeAntiAlias);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // it leaves out the fills and the two context calls.
    if (record.operation.rfind("Draw", 0) == 0) {
      // Every stroke lies inside the picture: its bounds are not empty.
      EXPECT_LT(record.bounds.left, record.bounds.right) << record.operation;
      EXPECT_LT(record.bounds.top, record.bounds.bottom) << record.operation;
    }
  }
  const gdi::CallRecord& line = recorder.records[0];
  // Arguments stay in the caller's units; only the bounds below are in pixels.
  EXPECT_EQ(line.arguments, (std::vector<double>{1, 12, 15, 12}));
  ASSERT_TRUE(line.has_pen);
  EXPECT_FALSE(line.has_brush);
  EXPECT_EQ(line.pen.colour, kOpaqueWhite);
  EXPECT_EQ(line.pen.width, 2.0f);
  EXPECT_EQ(line.pen.line_join, LineJoinBevel);
  EXPECT_EQ(line.pen.start_cap, LineCapSquare);
  EXPECT_EQ(line.pen.end_cap, LineCapRound);
  // Units 1..15 are pixels 2..30; the square cap adds a unit (2 pixels) at
  // the start, the round one at the end; the pen is 2 units (4 pixels) wide.
  EXPECT_NEAR(line.bounds.left, 0, 1);
  EXPECT_NEAR(line.bounds.right, 33, 1);
  // The line at unit 12 is centred on pixel 24, and half the pen's width is 2 pixels, which gives
  // 22 to 26. Bottom is exclusive and anti-aliasing may touch one more row, hence 27 and the
  // tolerance of 1.
  EXPECT_NEAR(line.bounds.top, 22, 1);
  EXPECT_NEAR(line.bounds.bottom, 27, 1);

  const gdi::CallRecord& polyline_record = recorder.records[1];
  // Point lists are recorded with their count first, then x and y of each point in turn.
  EXPECT_EQ(polyline_record.arguments, (std::vector<double>{3, 2, 2, 10, 2, 10, 8}));
  const gdi::CallRecord& rectangle = recorder.records[2];
  ASSERT_TRUE(rectangle.has_brush);
  EXPECT_EQ(rectangle.brush_colour, kOpaqueGreen);
  // Pixels 64..76 x 4..12: anti-aliased, the edges on whole coordinates
  // half-cover the pixels on both sides.
  EXPECT_EQ(rectangle.bounds.left, 64);
  EXPECT_EQ(rectangle.bounds.right, 77);
  EXPECT_EQ(rectangle.bounds.top, 4);
  EXPECT_EQ(rectangle.bounds.bottom, 13);
  EXPECT_EQ(recorder.records[6].arguments, (std::vector<double>{2, 22, 10, 6, 0, 180}));
  // The call passes no tension, so the record shows the default that was applied, as its last
  // argument.
  EXPECT_EQ(recorder.records[7].arguments.back(), 0.5) << "the curve's tension";

  // And drawn: the rectangle's pixels are green.
  EXPECT_EQ(surface.Pixel(70, 8), gdi::ToRgb555(gdi::RGB(0, 0xF8, 0)));
}

TEST_F(CallRecorderTest, TransformAndClipAreRecordedAsResolved) {
  DrawingSurface surface(40, 40);
  Graphics graphics(surface.dc());
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  Matrix matrix;
  // Appending applies the steps in the order written: move (20, 20) to the origin, turn, move
  // back. A point (x, y) ends at (40 - y, x), so the rectangle's y range 18 to 22 becomes x 18 to
  // 22, and its x range 10 to 30 becomes y.
  matrix.Translate(-20, -20, MatrixOrderAppend);
  matrix.Rotate(90, MatrixOrderAppend);
  matrix.Translate(20, 20, MatrixOrderAppend);
  graphics.SetTransform(&matrix);
  const gdi::HRGN clip = gdi::CreateRectRgn(0, 0, 20, 40);
  // The region is taken in device pixels and is not turned by the transform set before it; turned,
  // its right edge would be at 40 rather than 20.
  graphics.SetClip(clip);
  // The handle can go at once: the clip still has to cut the fill drawn afterwards.
  gdi::DeleteObject(clip);
  SolidBrush brush(kOpaqueWhite);
  graphics.FillRectangle(&brush, 10, 18, 20, 4);  // turned upright: x 18..21, y 10..29

  ASSERT_EQ(recorder.records.size(), 1u);
  const gdi::CallRecord& record = recorder.records[0];
  EXPECT_NEAR(record.world[0], 0, 1e-9);
  EXPECT_NEAR(record.world[1], 1, 1e-9);
  EXPECT_NEAR(record.world[2], -1, 1e-9);
  // Elements 4 and 5 are the translation, so this is the 40 in x' = 40 - y.
  EXPECT_NEAR(record.world[4], 40, 1e-9);
  EXPECT_TRUE(record.is_clipped);
  EXPECT_EQ(record.clip_bounds.right, 20);
  EXPECT_EQ(record.bounds.left, 18);
  EXPECT_EQ(record.bounds.right, 20) << "the clip cut it at x 20";
  EXPECT_EQ(record.bounds.top, 10);
  EXPECT_EQ(record.bounds.bottom, 30);
}

TEST_F(CallRecorderTest, RefusedCallsAreRecordedAsDroppedAndDrawNothing) {
  DrawingSurface surface(20, 20);
  Graphics graphics(surface.dc());
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  Pen pen(kOpaqueWhite, 1);
  const Point one[] = {{1, 1}};
  graphics.DrawLine(&pen, 0.0f, std::numeric_limits<float>::quiet_NaN(), 5.0f, 5.0f);
  // A polyline needs at least two points, so this one is refused.
  graphics.DrawLines(&pen, one, 1);
  const gdi::HDC dc = graphics.GetHDC();
  graphics.DrawLine(&pen, 0, 5, 10, 5);  // busy while the context is out
  graphics.ReleaseHDC(dc);
  Pen clear(0x00FFFFFF, 1);
  graphics.DrawLine(&clear, 0, 5, 10, 5);  // alpha 0: drawn, but no pixel changes

  // Six, because GetHDC and ReleaseHDC count as well: they are records 2 and 4, which puts the
  // busy line at 3 and the transparent one at 5.
  ASSERT_EQ(recorder.records.size(), 6u);
  EXPECT_TRUE(recorder.records[0].is_dropped);
  EXPECT_EQ(recorder.records[0].status, InvalidParameter);
  EXPECT_TRUE(recorder.records[1].is_dropped);
  // Even a refused call keeps its arguments: a count of 1, then the point (1, 1).
  EXPECT_EQ(recorder.records[1].arguments, (std::vector<double>{1, 1, 1}));
  EXPECT_TRUE(recorder.records[3].is_dropped);
  EXPECT_EQ(recorder.records[3].status, ObjectBusy);
  EXPECT_FALSE(recorder.records[5].is_dropped);
  EXPECT_EQ(recorder.records[5].bounds.right, 0) << "nothing written";
  EXPECT_EQ(surface.LitCount(), 0);
}

TEST_F(CallRecorderTest, DetachedNothingIsRecorded) {
  DrawingSurface surface(20, 20);
  Graphics graphics(surface.dc());
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  // Attaching null detaches; drawing must go on as before, which the lit pixels below confirm.
  graphics.AttachRecorder(nullptr);
  Pen pen(kOpaqueWhite, 1);
  graphics.DrawLine(&pen, 0, 5, 10, 5);
  EXPECT_TRUE(recorder.records.empty());
  EXPECT_EQ(surface.LitInRow(5), 10);
}

TEST_F(CallRecorderTest, GdiFillsOnTheContextAreRecorded) {
  DrawingSurface surface(20, 20);
  surface.MapLogical(10, 10);
  gdi::CallRecorder recorder;
  ASSERT_TRUE(gdi::AttachRecorder(surface.dc(), &recorder));
  // A null context has nothing to attach to, and the call reports that instead of succeeding
  // silently.
  EXPECT_FALSE(gdi::AttachRecorder(gdi::HDC{}, &recorder));
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
  const gdi::RECT rect{2, 3, 20, 5};  // runs off the right edge
  gdi::FillRect(surface.dc(), &rect, brush);
  gdi::ClearBitmap(surface.dc(), 0);
  gdi::DeleteObject(brush);

  ASSERT_EQ(Operations(recorder), (std::vector<std::string>{"FillRect", "ClearBitmap"}));
  const gdi::CallRecord& fill = recorder.records[0];
  // The arguments keep the right edge of 20 units as passed. In pixels that is 40, so only the
  // bounds are cut to the bitmap's width of 20.
  EXPECT_EQ(fill.arguments, (std::vector<double>{2, 3, 20, 5}));
  EXPECT_EQ(fill.brush_colour, gdi::RGB(255, 0, 0));
  EXPECT_EQ(fill.mapping[0], 2.0);
  EXPECT_EQ(fill.bounds.left, 4);
  EXPECT_EQ(fill.bounds.top, 6);
  EXPECT_EQ(fill.bounds.right, 20) << "held to the bitmap";
  EXPECT_EQ(fill.bounds.bottom, 10);
  EXPECT_EQ(recorder.records[1].bounds.right, 20);
  // The recorder is declared after the surface and so is destroyed first; without this the context
  // would be left with a pointer to a dead object.
  gdi::AttachRecorder(surface.dc(), nullptr);
}

// Text is one more call of the graphics: recorded with what it asked for and
// drawn with the same pixels as the line drawn on the context directly.
TEST_F(CallRecorderTest, TextIsRecordedWithItsArgumentsAndStillDraws) {
  const FontFamily family(u"DejaVu Sans");
  const Font font(&family, 16, FontStyleBold);
  const Font quartz_font(nullptr, 16);  // no family: refused, still recorded
  DrawingSurface surface(90, 40);
  // The second surface gets the same text without a recorder, as the reference for the pixel
  // comparison at the end.
  DrawingSurface direct(90, 40);
  surface.MapLogical(45, 20);  // two pixels per unit
  direct.MapLogical(45, 20);
  Graphics graphics(surface.dc());
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  Matrix shift;
  shift.Translate(3, 1);
  graphics.SetTransform(&shift);
  SolidBrush brush(kOpaqueGreen);

  ASSERT_EQ(graphics.DrawString(u"Hg1", -1, &font, PointF{2, 2}, nullptr, &brush), Ok);
  EXPECT_NE(graphics.DrawString(u"H", 1, &quartz_font, PointF{2, 2}, nullptr, &brush), Ok);
  EXPECT_EQ(graphics.DrawString(u"H", 1, &font, PointF{2, 2}, nullptr, nullptr), InvalidParameter);
  graphics.AttachRecorder(nullptr);

  ASSERT_EQ(Operations(recorder), (std::vector<std::string>{"DrawString", "DrawString", "DrawString"}));
  const gdi::CallRecord& drawn = recorder.records[0];
  // The position and the number of characters: the length of -1 given above is recorded as the 3
  // it stands for.
  EXPECT_EQ(drawn.arguments, (std::vector<double>{2, 2, 3}));
  EXPECT_FALSE(drawn.is_dropped);
  EXPECT_TRUE(drawn.has_brush);
  EXPECT_EQ(drawn.brush_colour, kOpaqueGreen);
  EXPECT_EQ(drawn.world[4], 3.0);
  EXPECT_EQ(drawn.mapping[0], 2.0);
  ASSERT_TRUE(drawn.has_text);
  EXPECT_EQ(drawn.text.text, "Hg1");
  EXPECT_EQ(drawn.text.requested_face, "DejaVu Sans");
  EXPECT_EQ(drawn.text.em_size, 16);
  EXPECT_TRUE(drawn.text.is_bold);
  EXPECT_EQ(drawn.text.used_families, (std::vector<std::string>{"DejaVu Sans"}));
  // The text starts at unit 2, the transform adds 3, and two pixels per unit make that 10.
  EXPECT_GE(drawn.bounds.left, 10) << "the transform and the mapping moved it";
  EXPECT_LT(drawn.bounds.left, drawn.bounds.right);
  EXPECT_TRUE(recorder.records[1].is_dropped);
  EXPECT_TRUE(recorder.records[1].has_text);
  EXPECT_TRUE(recorder.records[2].is_dropped);

  // The six numbers are the same matrix as shift, passed by hand; the mapping comes from the
  // context.
  EXPECT_EQ(DrawString(direct.dc(), {1, 0, 0, 1, 3, 1}, u"Hg1", -1, font, 2, 2, nullptr, kOpaqueGreen), Ok);
  // Two blank surfaces would also compare equal, so first make sure that something was drawn.
  ASSERT_GT(surface.LitCount(), 0);
  EXPECT_EQ(std::memcmp(surface.bytes(), direct.bytes(), surface.size_bytes()), 0);
}

// The graphics' clip holds text as it holds every other drawing.
TEST_F(CallRecorderTest, TextKeepsToTheGraphicsClip) {
  const FontFamily family(u"DejaVu Sans");
  const Font font(&family, 30);
  DrawingSurface surface(80, 40);
  Graphics graphics(surface.dc());
  const gdi::HRGN left_half = gdi::CreateRectRgn(0, 0, 20, 40);
  graphics.SetClip(left_half);
  gdi::DeleteObject(left_half);
  SolidBrush brush(kOpaqueWhite);
  graphics.DrawString(u"HHH", 3, &font, PointF{2, 2}, nullptr, &brush);
  // Without this the loop below would pass on an empty surface too.
  EXPECT_GT(surface.LitCount(), 0);
  for (int32_t x = 20; x < 80; ++x) EXPECT_EQ(surface.LitInColumn(x), 0) << x;
}

// What the text observer hears of a line: where its glyphs drew, after the
// clip, on any graphics or context without a recorder attached.
TEST_F(CallRecorderTest, TheTextObserverHearsWhereEachLineDrew) {
  std::vector<gdi::fonts::TextRecord> heard;
  // The observer is not tied to this surface and captures heard by reference, so it has to be
  // removed before the test returns.
  gdi::fonts::SetTextObserver([&](const gdi::fonts::TextRecord& record) { heard.push_back(record); });
  const FontFamily family(u"DejaVu Sans");
  const Font font(&family, 30);
  DrawingSurface surface(80, 80);
  Graphics graphics(surface.dc());
  const gdi::HRGN left_half = gdi::CreateRectRgn(0, 0, 20, 80);
  graphics.SetClip(left_half);
  gdi::DeleteObject(left_half);
  SolidBrush brush(kOpaqueWhite);
  graphics.DrawString(u"HHH", 3, &font, PointF{2, 2}, nullptr, &brush);
  const gdi::HFONT gdi_font = gdi::CreateFontA(20, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::DEFAULT_CHARSET, 0, 0, 0, 0,
                                               "DejaVu Sans");
  const gdi::HGDIOBJ previous = gdi::SelectObject(surface.dc(), gdi_font);
  gdi::SetBkMode(surface.dc(), gdi::TRANSPARENT);
  gdi::SetTextColor(surface.dc(), gdi::RGB(0, 255, 0));
  gdi::TextOutA(surface.dc(), 30, 50, "II", 2);
  // GDI does not delete a font that is still selected into a context, so the previous one goes
  // back first.
  gdi::SelectObject(surface.dc(), previous);
  gdi::DeleteObject(gdi_font);
  graphics.DrawString(u"H", 1, &font, PointF{40, 2}, nullptr, &brush);  // all outside the clip
  // Removed ahead of the assertions, since a failing ASSERT leaves the test early.
  gdi::fonts::SetTextObserver({});

  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].text, "HHH");
  EXPECT_EQ(heard[0].x, 2) << "the line box asked for, not the padded glyph start";
  // 5 is a sixth of the em size of 30, the padding GDI+ puts before the first glyph.
  EXPECT_GE(heard[0].ink_left, 2 + 5);
  EXPECT_EQ(heard[0].ink_right, 20) << "the clip cut it";
  EXPECT_LT(heard[0].ink_top, heard[0].ink_bottom);
  EXPECT_EQ(heard[1].text, "II");
  // The limits start crossed over, so the first lit pixel sets both. Scanning from row 48 takes in
  // the text placed at y 50 and leaves out the larger text at the top; x + 1 makes the right edge
  // exclusive, like the ink's.
  int32_t lit_left = 80, lit_right = 0;
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 48; y < 80; ++y)
      if (surface.IsLit(x, y)) lit_left = std::min(lit_left, x), lit_right = std::max(lit_right, x + 1);
  EXPECT_EQ(heard[1].ink_left, lit_left);
  EXPECT_EQ(heard[1].ink_right, lit_right);
  // A line clipped away completely is still reported, with empty ink.
  EXPECT_EQ(heard[2].ink_right, 0) << "nothing drawn, no ink";
}

// A GDI DrawText line wider than its rectangle is cut at the rectangle's
// right edge, and so is the ink the observer hears.
TEST_F(CallRecorderTest, TheInkOfADrawTextLineEndsAtItsRectangle) {
  std::vector<gdi::fonts::TextRecord> heard;
  gdi::fonts::SetTextObserver([&](const gdi::fonts::TextRecord& record) { heard.push_back(record); });
  DrawingSurface surface(80, 40);
  const gdi::HFONT gdi_font = gdi::CreateFontA(20, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::DEFAULT_CHARSET, 0, 0, 0, 0,
                                               "DejaVu Sans");
  const gdi::HGDIOBJ previous = gdi::SelectObject(surface.dc(), gdi_font);
  gdi::SetBkMode(surface.dc(), gdi::TRANSPARENT);
  gdi::SetTextColor(surface.dc(), gdi::RGB(0, 255, 0));
  // The box is 28 pixels wide, too narrow for five capitals of this font, and its right edge is
  // exclusive: column 32 is the last that may be lit.
  gdi::RECT box{5, 5, 33, 35};
  gdi::DrawTextA(surface.dc(), "HHHHH", -1, &box, gdi::DT_SINGLELINE);
  gdi::SelectObject(surface.dc(), previous);
  gdi::DeleteObject(gdi_font);
  gdi::fonts::SetTextObserver({});

  ASSERT_EQ(heard.size(), 1u);
  EXPECT_GT(surface.LitInColumn(32), 0) << "the line reaches the edge";
  EXPECT_EQ(surface.LitInColumn(33), 0);
  EXPECT_EQ(heard[0].ink_right, 33);
}

TEST_F(CallRecorderTest, GdiTextOnTheContextIsRecorded) {
  DrawingSurface surface(120, 60);
  gdi::CallRecorder recorder;
  ASSERT_TRUE(gdi::AttachRecorder(surface.dc(), &recorder));
  const gdi::HFONT font = gdi::CreateFontA(20, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::DEFAULT_CHARSET, 0, 0, 0, 0,
                                           "Quartz");
  const gdi::HGDIOBJ previous = gdi::SelectObject(surface.dc(), font);
  gdi::SetBkMode(surface.dc(), gdi::TRANSPARENT);
  gdi::SetTextColor(surface.dc(), gdi::RGB(0, 255, 0));
  // The digits exist in the seven-segment face but the sign does not, so one call has to draw with
  // two families.
  gdi::TextOutA(surface.dc(), 4, 2, "12@", 3);
  gdi::RECT rect{0, 24, 60, 60};
  gdi::DrawTextA(surface.dc(), "88 88 88", -1, &rect, gdi::DT_WORDBREAK);
  gdi::SelectObject(surface.dc(), previous);
  gdi::DeleteObject(font);
  gdi::AttachRecorder(surface.dc(), nullptr);

  ASSERT_EQ(Operations(recorder), (std::vector<std::string>{"TextOut", "DrawText"}));
  const gdi::CallRecord& out = recorder.records[0];
  EXPECT_EQ(out.arguments, (std::vector<double>{4, 2, 3}));
  EXPECT_EQ(out.brush_colour, gdi::RGB(0, 255, 0));
  ASSERT_TRUE(out.has_text);
  EXPECT_EQ(out.text.text, "12@");
  EXPECT_EQ(out.text.requested_face, "Quartz");
  EXPECT_EQ(out.text.used_families, (std::vector<std::string>{"KVZSevenSegment", "DejaVu Sans"}))
      << "the sign the seven-segment face lacks comes from the fallback";
  const gdi::CallRecord& box = recorder.records[1];
  // The rectangle comes first and the format flags last, converted to double like the other
  // arguments.
  EXPECT_EQ(box.arguments, (std::vector<double>{0, 24, 60, 60, double(gdi::DT_WORDBREAK)}));
  // Text that may be broken over several lines still makes one record, holding the whole string.
  EXPECT_EQ(box.text.text, "88 88 88");
  EXPECT_EQ(box.text.y, 24);
  EXPECT_GT(surface.LitCount(), 0) << "and drawn";
}

}  // namespace
