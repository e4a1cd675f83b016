#include "platform/graphics/ScanlineRasterizer.h"

#include <gtest/gtest.h>

#include <agg_gamma_functions.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Covers per pixel of a picture, as a rasteriser's rows left them.
using Covers = std::vector<uint8_t>;

Covers FromScanlines(agg::rasterizer_scanline_aa<>& rasterizer) {
  Covers covers(kWidth * kHeight, 0);
  if (!rasterizer.rewind_scanlines()) return covers;
  agg::scanline_u8 scanline;
  scanline.reset(rasterizer.min_x(), rasterizer.max_x());
  while (rasterizer.sweep_scanline(scanline)) {
    auto span = scanline.begin();
    for (unsigned n = scanline.num_spans(); n > 0; --n, ++span)
      for (int i = 0; i < span->len; ++i) covers[scanline.y() * kWidth + span->x + i] = span->covers[i];
  }
  return covers;
}

using Way = gdi::detail::ScanlineRasterizer::Way;

Covers FromRows(gdi::detail::ScanlineRasterizer& rasterizer) {
  Covers covers(kWidth * kHeight, 0);
  if (!rasterizer.rewind_scanlines()) return covers;
  struct Rows {
    Covers& covers;
    int y = 0;
    void Begin(int row) { y = row; }
    void Cell(int x, unsigned alpha) { Span(x, 1, alpha); }
    void Span(int x, int length, unsigned alpha) {
      for (int i = std::max(x, 0); i < std::min(x + length, kWidth); ++i)
        if (y >= 0 && y < kHeight) covers[y * kWidth + i] = static_cast<uint8_t>(alpha);
    }
    void End(int) {}
  } rows{covers};
  rasterizer.SweepRows(rows);
  return covers;
}

const char* NameOf(Way way) { return way == Way::kCells ? "by cells" : "by sums"; }

// Shapes in pixels: polygons of a list of points each, closed by the
// rasteriser unless the path closes them.
struct Shape {
  const char* note;
  std::vector<std::vector<double>> polygons;  // x0, y0, x1, y1, ...
  bool is_closed_by_path = true;
};

agg::path_storage PathOf(const Shape& shape) {
  agg::path_storage path;
  for (const std::vector<double>& p : shape.polygons) {
    path.move_to(p[0], p[1]);
    for (size_t i = 2; i + 1 < p.size(); i += 2) path.line_to(p[i], p[i + 1]);
    if (shape.is_closed_by_path) path.close_polygon();
  }
  return path;
}

// A star of five points about a centre: its middle is wound twice.
std::vector<double> Star(double cx, double cy, double r) {
  std::vector<double> points;
  for (int k = 0; k < 5; ++k) {
    const double a = 4 * std::numbers::pi * k / 5 - std::numbers::pi / 2;
    points.push_back(cx + r * std::cos(a));
    points.push_back(cy + r * std::sin(a));
  }
  return points;
}

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> kShapes = {
      {"a triangle at subpixel corners", {{3.3, 2.7, 40.1, 9.9, 12.6, 30.2}}},
      {"a thin turned bar", {{10.2, 40.5, 50.7, 4.25, 51.9, 5.6, 11.4, 41.8}}},
      {"a star wound twice in its middle", {Star(30, 24, 20)}},
      {"two overlapping squares", {{5, 5, 30, 5, 30, 30, 5, 30}, {20.5, 18.5, 45.5, 18.5, 45.5, 43.5, 20.5, 43.5}}},
      {"a square across every edge of the clip", {{-10, -10, 80, -6, 70, 60, -4, 55}}},
      {"a polygon beyond the left edge", {{-30, 5, -2, 10, -20, 40}}},
      {"a polygon beyond the right and bottom edges", {{66, 50, 90, 52, 70, 70}}},
      {"polygons the path leaves open", {{4, 4, 30, 8, 8, 30}, {34, 30, 60, 34, 40, 46}}, false},
      {"a rectangle on whole pixels", {{4, 6, 20, 6, 20, 30, 4, 30}}},
      {"a sliver nearly flat across the picture", {{1.2, 20.1, 62.7, 22.9, 62.7, 23.3}}},
      {"a sliver nearly upright", {{30.1, 1.5, 31.4, 46.8, 30.9, 46.9}}},
  };
  return kShapes;
}

// Given a table of shapes under each filling rule and gamma, the rasteriser
// gives every pixel the cover AGG's own rasteriser gives it, whether it
// makes the covers by cells or by per-pixel sums.
TEST(ScanlineRasterizer, GivesTheCoversOfAggsRasteriser) {
  for (const Shape& shape : Shapes()) {
    for (const agg::filling_rule_e rule : {agg::fill_non_zero, agg::fill_even_odd}) {
      for (const bool is_threshold : {false, true}) {
        for (const Way way : {Way::kCells, Way::kSums}) {
          agg::path_storage path = PathOf(shape);
          agg::rasterizer_scanline_aa<> agg_rasterizer;
          gdi::detail::ScanlineRasterizer ours;
          ours.way(way);
          ours.clip_box(0, 0, kWidth, kHeight);
          agg_rasterizer.clip_box(0, 0, kWidth, kHeight);
          agg_rasterizer.filling_rule(rule);
          ours.filling_rule(rule);
          if (is_threshold) {
            agg_rasterizer.gamma(agg::gamma_threshold(0.5));
            ours.gamma(agg::gamma_threshold(0.5));
          }
          agg_rasterizer.add_path(path);
          ours.add_path(path);
          const std::string note = std::string(shape.note) + (rule == agg::fill_even_odd ? ", even-odd" : ", non-zero") +
                                   (is_threshold ? ", aliased, " : ", ") + NameOf(way);
          EXPECT_EQ(FromRows(ours), FromScanlines(agg_rasterizer)) << note;
        }
      }
    }
  }
}

// Given the table's shapes by cells and by sums, then each row taken into
// a row of the picture, alone or keeping the larger of its covers and
// those there, and each row by sums taken by painting pixel by pixel,
// holds the covers the sweep hands over; and a row taken has no covers
// left.
TEST(ScanlineRasterizer, RowsTakenIntoARowOrPaintedHoldTheSweepsCovers) {
  for (const Shape& shape : Shapes()) {
    for (const Way way : {Way::kCells, Way::kSums}) {
      agg::path_storage path = PathOf(shape);
      gdi::detail::ScanlineRasterizer swept_rasterizer, alone, over_covers, painter;
      for (auto* rasterizer : {&swept_rasterizer, &alone, &over_covers, &painter}) {
        rasterizer->way(way);
        rasterizer->clip_box(0, 0, kWidth, kHeight);
        rasterizer->add_path(path);
        rasterizer->rewind_scanlines();
      }
      const Covers swept = FromRows(swept_rasterizer);
      Covers written(kWidth * kHeight, 0), over(kWidth * kHeight), larger(kWidth * kHeight), painted(kWidth * kHeight, 0);
      for (int i = 0; i < kWidth * kHeight; ++i) {
        over[i] = static_cast<uint8_t>(i * 37 % 256);
        larger[i] = std::max(over[i], swept[i]);
      }
      for (int y = 0; y < kHeight; ++y) {
        int32_t from = INT32_MAX, to = INT32_MIN;
        alone.RowInto(y, &written[y * kWidth], kWidth, false, from, to);
        for (int x = 0; x < kWidth; ++x) {
          const bool is_inside = written[y * kWidth + x] == 0 || (x >= from && x < to);
          EXPECT_TRUE(is_inside) << shape.note << ": a cover outside the row's written pixels, row " << y;
        }
        int32_t over_from = INT32_MAX, over_to = INT32_MIN;
        over_covers.RowInto(y, &over[y * kWidth], kWidth, true, over_from, over_to);
        painter.PaintRow(y, 0, kWidth, [&](int32_t x, unsigned alpha) { painted[y * kWidth + x] = static_cast<uint8_t>(alpha); });
      }
      const std::string note = std::string(shape.note) + ", " + NameOf(way);
      EXPECT_EQ(written, swept) << note;
      EXPECT_EQ(over, larger) << note;
      EXPECT_EQ(painted, painter.IsBySums() ? swept : Covers(kWidth * kHeight, 0)) << note;
      if (way == Way::kSums) {
        for (int y = 0; y < kHeight; ++y) EXPECT_FALSE(alone.HasRow(y) || painter.HasRow(y)) << note << ", row " << y;
      }
    }
  }
}

// Given shapes reaching beyond the picture's left and right edges drawn
// without clipping, then the rows by sums taken into the picture and
// painted hold the covers the sweep by cells gives inside it: the sums
// left of the picture still count towards the pixels in it.
TEST(ScanlineRasterizer, SumsBeyondThePictureCountTowardsThePixelsInIt) {
  const Shape shapes[] = {
      {"a triangle from left of the picture", {{-9.3, 4.2, 20.6, 10.1, -4.8, 30.7}}},
      {"a bar across the whole picture", {{-12.5, 20.2, 75.3, 24.9, 75.1, 29.4, -12.2, 26.6}}},
  };
  for (const Shape& shape : shapes) {
    agg::path_storage path = PathOf(shape);
    gdi::detail::ScanlineRasterizer by_cells, by_sums, painter;
    by_cells.way(Way::kCells);
    for (auto* rasterizer : {&by_sums, &painter}) rasterizer->way(Way::kSums);
    for (auto* rasterizer : {&by_cells, &by_sums, &painter}) {
      rasterizer->reset_clipping();
      rasterizer->add_path(path);
    }
    const Covers expected = FromRows(by_cells);
    for (auto* rasterizer : {&by_sums, &painter}) {
      ASSERT_TRUE(rasterizer->rewind_scanlines());
      ASSERT_TRUE(rasterizer->IsBySums());
    }
    Covers written(kWidth * kHeight, 0), painted(kWidth * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
      int32_t from = INT32_MAX, to = INT32_MIN;
      by_sums.RowInto(y, &written[y * kWidth], kWidth, false, from, to);
      painter.PaintRow(y, 0, kWidth, [&](int32_t x, unsigned alpha) { painted[y * kWidth + x] = static_cast<uint8_t>(alpha); });
    }
    EXPECT_GT(std::count(expected.begin(), expected.end(), 255), 100) << shape.note;
    EXPECT_EQ(written, expected) << shape.note;
    EXPECT_EQ(painted, expected) << shape.note;
  }
}

// Given shapes inside the clip box, rasterising them without the clip
// gives the same covers: the clip passes their lines as they are.
TEST(ScanlineRasterizer, ShapesInsideTheClipNeedNoClipping) {
  for (const Shape& shape : Shapes()) {
    agg::path_storage path = PathOf(shape);
    agg::rect_d bounds{1e9, 1e9, -1e9, -1e9};
    for (unsigned i = 0; i < path.total_vertices(); ++i) {
      double x, y;
      if (!agg::is_vertex(path.vertex(i, &x, &y))) continue;
      bounds = {std::min(bounds.x1, x), std::min(bounds.y1, y), std::max(bounds.x2, x), std::max(bounds.y2, y)};
    }
    if (bounds.x1 < 0 || bounds.y1 < 0 || bounds.x2 > kWidth || bounds.y2 > kHeight) continue;
    gdi::detail::ScanlineRasterizer clipped, unclipped;
    clipped.clip_box(0, 0, kWidth, kHeight);
    clipped.add_path(path);
    unclipped.reset_clipping();
    unclipped.add_path(path);
    EXPECT_EQ(FromRows(unclipped), FromRows(clipped)) << shape.note;
  }
}

// Given two small turned squares at a table of distances and subpixel
// places, rasterised as one shape, then every pixel gets the cover of the
// square it lies by, as when each is rasterised alone, wherever two pixels
// apart: no pixel holds cells of both.
TEST(ScanlineRasterizer, ShapesTwoPixelsApartKeepTheirOwnCoversInOneShape) {
  const auto square = [](double cx, double cy, double half, double turn) {
    std::vector<double> points;
    for (int k = 0; k < 4; ++k) {
      const double a = turn + std::numbers::pi / 2 * k;
      points.push_back(cx + half * std::sqrt(2.0) * std::cos(a));
      points.push_back(cy + half * std::sqrt(2.0) * std::sin(a));
    }
    return points;
  };
  for (const double gap : {2.01, 2.4, 3.7}) {
    for (const double turn : {0.0, 0.3, 0.785}) {
      for (const double phase : {0.0, 0.37, 0.5, 0.93}) {
        const double half = 3.1;
        const double reach = half * std::sqrt(2.0);  // a corner from the centre
        const std::vector<double> a = square(20 + phase, 20.25 + phase, half, turn);
        const std::vector<double> b = square(20 + phase + 2 * reach + gap, 21 - phase, half, -turn);
        gdi::detail::ScanlineRasterizer together, first, second;
        for (auto* r : {&together, &first, &second}) r->clip_box(0, 0, kWidth, kHeight);
        const Shape both{"", {a, b}}, only_a{"", {a}}, only_b{"", {b}};
        agg::path_storage path_both = PathOf(both), path_a = PathOf(only_a), path_b = PathOf(only_b);
        together.add_path(path_both);
        first.add_path(path_a);
        second.add_path(path_b);
        Covers alone = FromRows(first);
        const Covers covers_b = FromRows(second);
        for (size_t i = 0; i < alone.size(); ++i) {
          ASSERT_TRUE(alone[i] == 0 || covers_b[i] == 0) << "the squares share a pixel";
          alone[i] = std::max(alone[i], covers_b[i]);
        }
        EXPECT_EQ(FromRows(together), alone) << "gap " << gap << ", turn " << turn << ", phase " << phase;
      }
    }
  }
}

}  // namespace
