#include "systems/StallShakerSpeed.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

struct Row {
  double weight_lbs;
  double expected_kt;
  const char* note;
};

// Each band's reference speed over the weights: below the range, every
// breakpoint, midpoints between breakpoints, above the range.
void ExpectReference(uint8_t flap_angle_dgr, std::initializer_list<Row> rows) {
  for (const Row& r : rows)
    EXPECT_NEAR(StallReferenceCurve(flap_angle_dgr).Evaluate(r.weight_lbs), r.expected_kt, 1e-9)
        << "flaps " << int{flap_angle_dgr} << ": " << r.note;
}

TEST(StallShakerSpeed, ReferenceFlapsUp) {
  ExpectReference(0, {{30000, 130, "below the range: held"}, {44000, 130, "breakpoint"}, {46000, 132.5, "midpoint"},
                      {48000, 135, "breakpoint"}, {52000, 141, "breakpoint"}, {53000, 142, "midpoint"},
                      {54000, 143, "breakpoint"}, {56000, 146, "breakpoint"}, {58000, 149, "breakpoint"},
                      {60000, 151.5, "midpoint"}, {62000, 154, "breakpoint"}, {64000, 157, "last breakpoint"},
                      {80000, 157, "above the range: held"}});
}

TEST(StallShakerSpeed, ReferenceFlaps3To7) {
  ExpectReference(5, {{30000, 119, "below the range: held"}, {44000, 119, "breakpoint"}, {46000, 122, "midpoint"},
                      {48000, 125, "breakpoint"}, {52000, 130, "breakpoint"}, {54000, 132, "breakpoint"},
                      {55000, 133.5, "midpoint"}, {56000, 135, "breakpoint"}, {58000, 137, "breakpoint"},
                      {62000, 142, "breakpoint"}, {63000, 143, "midpoint"}, {64000, 144, "last breakpoint"},
                      {80000, 144, "above the range: held"}});
}

TEST(StallShakerSpeed, ReferenceFlaps8To12) {
  ExpectReference(10, {{30000, 111, "below the range: held"}, {44000, 111, "breakpoint"}, {48000, 116, "breakpoint"},
                       {50000, 118.5, "midpoint"}, {52000, 121, "breakpoint"}, {54000, 123, "breakpoint"},
                       {56000, 126, "breakpoint"}, {57000, 127, "midpoint"}, {58000, 128, "breakpoint"},
                       {62000, 132, "breakpoint"}, {64000, 134, "last breakpoint"},
                       {80000, 134, "above the range: held"}});
}

TEST(StallShakerSpeed, ReferenceFlaps13To22) {
  ExpectReference(15, {{30000, 106, "below the range: held"}, {44000, 106, "breakpoint"}, {48000, 111, "breakpoint"},
                       {52000, 115, "breakpoint"}, {53000, 116.5, "midpoint"}, {54000, 118, "breakpoint"},
                       {56000, 120, "breakpoint"}, {58000, 122, "breakpoint"}, {60000, 124, "midpoint"},
                       {62000, 126, "breakpoint"}, {64000, 128, "last breakpoint"},
                       {80000, 128, "above the range: held"}});
}

TEST(StallShakerSpeed, ReferenceFlaps23To36) {
  ExpectReference(30, {{30000, 101, "below the range: held"}, {44000, 101, "breakpoint"}, {48000, 106, "breakpoint"},
                       {52000, 110, "breakpoint"}, {54000, 112, "breakpoint"}, {56000, 114, "breakpoint"},
                       {57000, 115, "midpoint"}, {58000, 116, "breakpoint"}, {62000, 120, "breakpoint"},
                       {63000, 121, "midpoint"}, {64000, 122, "last breakpoint"},
                       {80000, 122, "above the range: held"}});
}

TEST(StallShakerSpeed, ReferenceFlaps37AndMoreIsTheSameAtEveryWeight) {
  ExpectReference(37, {{30000, 120, "below the range"}, {44000, 120, "first breakpoint"},
                       {53000, 120, "midpoint"}, {64000, 120, "last breakpoint"}, {80000, 120, "above the range"}});
}

TEST(StallShakerSpeed, FlapAngleSelectsItsBand) {
  struct Band {
    uint8_t flap_angle_dgr;
    const LookupCurve* curve;
  };
  const Band bands[] = {{0, &kStallRefFlapsUp},   {2, &kStallRefFlapsUp},   {3, &kStallRefFlaps5},
                        {7, &kStallRefFlaps5},    {8, &kStallRefFlaps10},   {12, &kStallRefFlaps10},
                        {13, &kStallRefFlaps15},  {22, &kStallRefFlaps15},  {23, &kStallRefFlaps35},
                        {36, &kStallRefFlaps35},  {37, &kStallRefFlapsFull}, {255, &kStallRefFlapsFull}};
  for (const Band& b : bands) EXPECT_EQ(&StallReferenceCurve(b.flap_angle_dgr), b.curve) << int{b.flap_angle_dgr};
}

TEST(StallShakerSpeed, AddsTheIncrementAndTakesOffTheTorqueCredit) {
  struct Case {
    uint8_t flaps;
    double weight_lbs;
    bool increment;
    double torque1_pct, torque2_pct;
    double expected_kt;
    const char* note;
  };
  const Case cases[] = {
      {0, 44000, false, 0, 0, 130 / 1.23 + 10, "no power: about 115.7 kt"},
      {0, 44000, false, 40, 40, 130 / 1.23 + 8, "credit of 1 kt per 40 % on each engine"},
      {0, 44000, false, -40, 40, 130 / 1.23 + 8, "reverse torque counts by its size"},
      {0, 44000, false, 150, 150, 130 / 1.23 + 5, "credit held at 5 kt"},
      {0, 44000, true, 0, 0, 150 / 1.23 + 10, "the increment adds 20 kt to the reference"},
      {40, 60000, false, 0, 0, 120 / 1.23 + 10, "full flaps"},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ShakerSpeed_kt(c.flaps, c.weight_lbs, c.increment, c.torque1_pct, c.torque2_pct), c.expected_kt, 1e-9)
        << c.note;
}

}  // namespace
