#include "display/GraphicalSubsystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "display/DisplayGraphics.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "tests/support/TextTestSurface.h"

namespace {

// Where the world transform of a record takes a point.
struct Mapped {
  double x, y;
};
Mapped Apply(const double* m, double x, double y) { return {x * m[0] + y * m[2] + m[4], x * m[1] + y * m[3] + m[5]}; }

class GraphicalSubsystemTest : public ::testing::Test {
 protected:
  GraphicalSubsystemTest() : surface_(64, 48), graphics_(surface_.dc()) { graphics_.AttachRecorder(&recorder_); }

  // The world transform of the last line drawn.
  const double* LastWorld() const { return recorder_.Of("DrawLine").back()->world; }

  GraphicalSubsystem drawing_;
  TextTestSurface surface_;
  gdiplus::Graphics graphics_;
  gdi::CallRecorder recorder_;
};

TEST(GraphicalSubsystemLifetime, StartsGdiPlusWithTheSharedObjectsAndLeavesNothingBehind) {
  const size_t objects_before = gdi::LiveObjectCount();
  const int startups_before = gdiplus::GdiplusStartupCount();
  {
    GraphicalSubsystem drawing;
    EXPECT_EQ(gdiplus::GdiplusStartupCount(), startups_before + 1);
    EXPECT_NE(drawing.gdiplusToken, 0u);
    const gdiplus::Pen& pen = *drawing.pen;
    EXPECT_EQ(pen.GetColor(), 0xFF00FF00u);
    EXPECT_EQ(pen.GetWidth(), 2.0f);
    EXPECT_EQ(pen.GetLineJoin(), gdiplus::LineJoinMiter);
    EXPECT_EQ(pen.GetStartCap(), gdiplus::LineCapSquare);
    EXPECT_EQ(pen.GetEndCap(), gdiplus::LineCapSquare);
    EXPECT_EQ(pen.GetDashCap(), gdiplus::DashCapFlat);
    EXPECT_EQ(drawing.textBrush->GetColor(), 0xFF0000FFu);
    EXPECT_EQ(drawing.shapeBrush->GetColor(), 0xFF000000u);
    EXPECT_TRUE(drawing.matrix->IsIdentity());
    EXPECT_EQ(drawing.brightness, 255);
    EXPECT_EQ(drawing.alphaMask, 0u);
    EXPECT_EQ(drawing.smoothingMode, GraphicalSubsystem::kSmoothingHighSpeed);
  }
  EXPECT_EQ(gdiplus::GdiplusStartupCount(), startups_before);
  EXPECT_EQ(gdi::LiveObjectCount(), objects_before) << "fonts, pen, brushes and matrix all deleted";
}

TEST_F(GraphicalSubsystemTest, NothingIsDrawnUntilAnEntrySetsTheAlphaMask) {
  const gdiplus::Point triangle[3] = {{5, 5}, {40, 5}, {20, 30}};
  auto draw_all = [&] {
    drawing_.DrawLine(&graphics_, 0, 10, 60, 10, 0xFFFFFF);
    drawing_.FillRect(&graphics_, 2, 2, 20, 20, 0xFFFFFF);
    drawing_.FillPolygon(&graphics_, triangle, 3, 0xFFFFFF);
    drawing_.DrawEllipse(&graphics_, 10, 10, 20, 20, 0xFFFFFF);
  };
  draw_all();
  EXPECT_EQ(surface_.InkCount(), 0);
  drawing_.alphaMask = 0xFF000000;
  draw_all();
  EXPECT_GT(surface_.InkCount(), 0);
  // The colours drawn are the scaled ones, on the pen and on each brush.
  EXPECT_EQ(recorder_.Of("DrawLine").back()->pen.colour, 0xFFF8F8F8u);
  EXPECT_EQ(recorder_.Of("FillPolygon").back()->brush_colour, 0xFFF8F8F8u);
  EXPECT_EQ(drawing_.shapeBrush->GetColor(), 0xFFF8F8F8u);
}

TEST_F(GraphicalSubsystemTest, RotationTurnsAboutTheCentreThenMovesUpAndTranslateZeroUndoesBoth) {
  drawing_.alphaMask = 0xFF000000;
  // 90 degrees clockwise about (30, 20), then 4 up.
  drawing_.SetRotation(&graphics_, 90, 30, 20, 4);
  drawing_.DrawLine(&graphics_, 30, 20, 40, 20, 0xFFFFFF);
  Mapped centre = Apply(LastWorld(), 30, 20);
  Mapped east = Apply(LastWorld(), 40, 20);
  EXPECT_NEAR(centre.x, 30, 1e-4);
  EXPECT_NEAR(centre.y, 16, 1e-4);
  EXPECT_NEAR(east.x, 30, 1e-4) << "east of the centre turns to south";
  EXPECT_NEAR(east.y, 26, 1e-4);

  // A translation after the rotation moves the rotated drawing in surface units.
  drawing_.Translate(&graphics_, 5, 0);
  drawing_.DrawLine(&graphics_, 30, 20, 40, 20, 0xFFFFFF);
  east = Apply(LastWorld(), 40, 20);
  EXPECT_NEAR(east.x, 35, 1e-4);
  EXPECT_NEAR(east.y, 26, 1e-4);

  drawing_.Translate(&graphics_, 0, 0);
  drawing_.DrawLine(&graphics_, 30, 20, 40, 20, 0xFFFFFF);
  EXPECT_TRUE(drawing_.matrix->IsIdentity());
  east = Apply(LastWorld(), 40, 20);
  EXPECT_DOUBLE_EQ(east.x, 40);
  EXPECT_DOUBLE_EQ(east.y, 20);

  // All four 0: the identity; only a y offset still shifts everything up.
  drawing_.SetRotation(&graphics_, 0, 0, 0, 0);
  drawing_.DrawLine(&graphics_, 1, 1, 2, 2, 0xFFFFFF);
  centre = Apply(LastWorld(), 10, 10);
  EXPECT_DOUBLE_EQ(centre.y, 10);
  drawing_.SetRotation(&graphics_, 0, 0, 0, 6);
  drawing_.DrawLine(&graphics_, 1, 1, 2, 2, 0xFFFFFF);
  centre = Apply(LastWorld(), 10, 10);
  EXPECT_NEAR(centre.x, 10, 1e-6);
  EXPECT_NEAR(centre.y, 4, 1e-6);
}

TEST(GraphicalSubsystemPointRotation, TheAngleIsFoldedOnceAndItsSineKeptUntilItChanges) {
  GraphicalSubsystem drawing;
  const struct {
    float given, kept;
  } kFolds[] = {{-30, 330}, {725, 365}, {360, 0}, {359.5f, 359.5f}, {-400, -40}};
  for (const auto& row : kFolds) {
    drawing.SetPointRotation(row.given, 0, 0, 0);
    EXPECT_FLOAT_EQ(drawing.pointRotation.angle, row.kept) << row.given;
  }

  drawing.SetPointRotation(90, 100, 50, 3);
  EXPECT_NEAR(drawing.RotateX(110, 50), 100, 1e-4);
  EXPECT_NEAR(drawing.RotateY(110, 50), 57, 1e-4) << "turned clockwise to below the centre, then 3 up";

  // The same angle again computes nothing; the centre and offset are always kept.
  drawing.pointRotation.sine = 0.5f;
  drawing.SetPointRotation(90, 10, 20, 0);
  EXPECT_EQ(drawing.pointRotation.sine, 0.5f);
  EXPECT_EQ(drawing.pointRotation.centre_x, 10);
  drawing.SetPointRotation(450, 10, 20, 0);  // folds to 90 as well
  EXPECT_EQ(drawing.pointRotation.sine, 0.5f);
  drawing.SetPointRotation(30, 10, 20, 0);
  EXPECT_NEAR(drawing.pointRotation.sine, 0.5f, 1e-6);
  EXPECT_NEAR(drawing.pointRotation.cosine, std::sqrt(3.0f) / 2, 1e-6);

  // At the angle 0 x passes through and y still loses the offset.
  drawing.SetPointRotation(0, 5, 5, 7);
  EXPECT_EQ(drawing.RotateX(10, 20), 10);
  EXPECT_EQ(drawing.RotateY(10, 20), 13);
}

TEST(GraphicalSubsystemPointRotation, TheFirstCallComputesEvenForTheAngleZero) {
  GraphicalSubsystem drawing;
  drawing.pointRotation.cosine = 0.25f;  // whatever was there before
  drawing.SetPointRotation(0, 0, 0, 0);
  EXPECT_EQ(drawing.pointRotation.cosine, 1.0f);
}

TEST(GraphicalSubsystemDisplayGraphics, ANewGraphicsTakesTheDisplaySettings) {
  TextTestSurface surface(8, 8);
  for (uint8_t quality : {0, 1}) {
    GraphicalSubsystem drawing;
    drawing.SetSmoothingQuality(quality);
    DisplayGraphics* graphics = drawing.CreateDisplayGraphics(surface.dc());
    EXPECT_EQ(graphics->GetSmoothingMode(), quality ? gdiplus::SmoothingModeAntiAlias : gdiplus::SmoothingModeHighSpeed);
    EXPECT_EQ(graphics->GetCompositingQuality(), 1);
    EXPECT_EQ(graphics->GetPixelOffsetMode(), 2);
    EXPECT_EQ(graphics->GetTextRenderingHint(), 4);
    EXPECT_EQ(graphics->GetLastStatus(), gdiplus::Ok);
    delete graphics;
  }
}

}  // namespace
