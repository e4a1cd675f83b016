#include "systems/ElectricalBreakers.h"

#include <algorithm>
#include <cmath>

#include "blocks/ElectricalSystemData.h"
#include "systems/ElectricalInputs.h"

namespace {

constexpr double kDcLiveVolts = 15.0;

// An inclusive block of rows and columns of one grid.
struct CellBlock {
  int first_row, last_row, first_column, last_column;
};

template <int Rows, int Columns>
double SumCells(const electricsCBType (&grid)[Rows][Columns], CellBlock b, double scale) {
  double sum = 0.0;
  for (int r = b.first_row; r <= b.last_row; ++r)
    for (int c = b.first_column; c <= b.last_column; ++c) {
      const electricsCBType& cell = grid[r][c];
      if (cell.powered) sum += static_cast<double>(cell.load) * cell.rating * scale;
    }
  return sum;
}

template <int Rows, int Columns>
void Power(electricsCBType (&grid)[Rows][Columns], CellBlock b, bool feed) {
  for (int r = b.first_row; r <= b.last_row; ++r)
    for (int c = b.first_column; c <= b.last_column; ++c) grid[r][c].powered = (feed && grid[r][c].closed) ? 1 : 0;
}

void Power(electricsCBType& cell, bool feed) { cell.powered = (feed && cell.closed) ? 1 : 0; }

// One of the cells [row][first..last] is pushed in.
template <int Rows, int Columns>
bool AnyClosed(const electricsCBType (&grid)[Rows][Columns], int row, int first, int last) {
  for (int c = first; c <= last; ++c)
    if (grid[row][c].closed) return true;
  return false;
}

template <int Rows, int Columns>
int32_t Signature(const electricsCBType (&grid)[Rows][Columns]) {
  int32_t sum = 0;
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Columns; ++c) sum += (grid[r][c].closed + grid[r][c].powered) * (3 * c + 2 * r);
  return sum;
}

double TruDraw(const ElectricalElement& tru) { return std::fabs(tru.Load * 0.0005); }

// A TRU's draw in its feed breakers' load byte: 0 while it delivers nothing,
// 255 from a load of about 1.42.
uint8_t TruFeedLoad(const ElectricalElement& tru) {
  const double load = tru.Load * 180.0;
  if (!(load > 0.0)) return 0;
  return static_cast<uint8_t>(std::min(load, 255.0));
}

}  // namespace

void SumBreakerLoads(electricsCBsType& cb) {
  const double k = cb.load_scale;
  cb.LeftBatteryBus_g = SumCells(cb.LeftDC, {1, 2, 6, 9}, k);
  cb.RightBatteryBus_g = SumCells(cb.RightDC, {1, 3, 5, 12}, k);
  cb.LeftEssentialBus_g = SumCells(cb.LeftDC, {1, 10, 6, 12}, k) + SumCells(cb.Avionics, {7, 9, 1, 10}, k);
  cb.RightEssentialBus_g = SumCells(cb.RightDC, {1, 10, 5, 12}, k) + SumCells(cb.Avionics, {10, 11, 1, 7}, k);
  // Avionics rows 1..3 hang on the left main bus, so their loads count there.
  cb.LeftMainBus_g = SumCells(cb.LeftDC, {1, 10, 1, 5}, k) + SumCells(cb.Avionics, {1, 3, 1, 15}, k);
  cb.RightMainBus_g = SumCells(cb.RightDC, {1, 10, 1, 5}, k) + SumCells(cb.Avionics, {4, 6, 1, 13}, k);
  cb.LeftSecondaryBus_g = SumCells(cb.LeftDC, {1, 10, 13, 17}, k);
  cb.RightSecondaryBus_g = SumCells(cb.RightDC, {1, 10, 13, 17}, k);
  cb.Left_ACBus_A_g = SumCells(cb.ACVAR_a, {1, 7, 1, 3}, k);
  cb.Left_ACBus_B_g = SumCells(cb.ACVAR_b, {1, 7, 1, 3}, k);
  cb.Left_ACBus_C_g = SumCells(cb.ACVAR_c, {1, 7, 1, 3}, k);
  cb.Right_ACBus_A_g = SumCells(cb.ACVAR_a, {1, 7, 4, 6}, k);
  cb.Right_ACBus_B_g = SumCells(cb.ACVAR_b, {1, 7, 4, 6}, k);
  cb.Right_ACBus_C_g = SumCells(cb.ACVAR_c, {1, 7, 4, 6}, k);
}

// Applied in order; later rows overwrite earlier ones where they overlap.
void UpdateBreakerPower(electricsCBsType& cb, const electricTypeOutputs& o) {
  auto& L = cb.LeftDC;
  auto& R = cb.RightDC;
  auto& A = cb.Avionics;
  const auto dc_live = [](const ElectricalElement& bus) { return bus.Voltage > kDcLiveVolts; };
  const auto ac_live = [](const ElectricalElement& bus) { return bus.Voltage > kAcLiveVolts; };

  Power(L, {1, 10, 1, 5}, dc_live(o.LeftMainBus) && AnyClosed(L, 10, 1, 4));
  Power(L, {1, 10, 6, 12}, dc_live(o.LeftEssentialBus));
  Power(L, {1, 10, 13, 17}, dc_live(o.LeftSecondaryBus) && AnyClosed(L, 10, 13, 16));
  Power(L, {1, 2, 6, 9}, dc_live(o.LeftBatteryBus));

  Power(R, {1, 10, 1, 4}, dc_live(o.RightSecondaryBus) && AnyClosed(R, 10, 1, 4));
  const bool right_main = dc_live(o.RightMainBus) && (R[10][14].closed || R[10][15].closed);
  Power(R, {1, 6, 13, 17}, right_main);
  Power(R, {8, 9, 13, 17}, right_main);
  Power(R, {1, 10, 5, 12}, dc_live(o.RightEssentialBus));
  Power(R, {7, 7, 13, 16}, dc_live(o.RightEssentialBus));
  const bool right_battery = dc_live(o.RightBatteryBus);
  const uint8_t essential_2_12 = R[2][12].powered;
  Power(R, {1, 3, 6, 12}, right_battery);
  R[2][12].powered = essential_2_12;

  Power(A, {10, 11, 1, 15}, dc_live(o.RightEssentialBus) && (R[9][6].closed || R[9][7].closed));
  Power(A, {7, 9, 1, 15}, dc_live(o.LeftEssentialBus) && AnyClosed(L, 9, 6, 8));
  Power(A, {4, 6, 1, 15}, dc_live(o.RightMainBus) && AnyClosed(R, 8, 15, 17));
  Power(A, {1, 3, 1, 15}, dc_live(o.LeftMainBus) && AnyClosed(L, 8, 1, 3));

  Power(cb.ACVAR_a, {4, 7, 1, 1}, cb.ACVAR_a[4][1].closed && ac_live(o.acA.LeftACBus));
  const bool left_b = cb.ACVAR_b[4][2].closed && ac_live(o.acB.LeftACBus);
  Power(cb.ACVAR_b, {4, 7, 2, 2}, left_b);
  Power(cb.ACVAR_c, {4, 7, 3, 3}, cb.ACVAR_c[4][3].closed && ac_live(o.acC.LeftACBus));
  Power(cb.ACVAR_a, {4, 7, 4, 4}, cb.ACVAR_a[4][4].closed && ac_live(o.acA.RightACBus));
  const bool right_b = cb.ACVAR_b[4][5].closed && ac_live(o.acB.RightACBus);
  Power(cb.ACVAR_b, {4, 7, 5, 5}, right_b);
  Power(cb.ACVAR_c, {4, 7, 6, 6}, cb.ACVAR_c[4][6].closed && ac_live(o.acC.RightACBus));
  // The three-phase breakers of rows 1 and 2 (the TRU feeds among them)
  // follow phase B.
  for (auto* grid : {&cb.ACVAR_a, &cb.ACVAR_b, &cb.ACVAR_c}) {
    Power(*grid, {1, 2, 2, 2}, left_b);
    Power(*grid, {1, 2, 5, 5}, right_b);
  }

  Power(cb.RCCB_a, o.acA.K7a.Voltage > kAcLiveVolts);
  Power(cb.RCCB_b, o.acB.K7a.Voltage > kAcLiveVolts);
  Power(cb.RCCB_c, o.acC.K7a.Voltage > kAcLiveVolts);
}

void ComputeBreakerSignatures(electricsCBsType& cb) {
  cb.signature_LeftDC = Signature(cb.LeftDC);
  cb.signature_RightDC = Signature(cb.RightDC);
  cb.signature_Avionics = Signature(cb.Avionics);
  cb.signature_AC = Signature(cb.ACVAR_a) + Signature(cb.ACVAR_b) + Signature(cb.ACVAR_c);
}

void UpdateBusWeights(ElectricalSystemData& d) {
  electricTypeOutputs& o = d.out;
  electricsCBsType& cb = d.CBs;
  const auto dc_weight = [](double sum) { return std::max(sum * 0.05, 0.01); };
  const auto ac_weight = [](double sum) { return std::max(sum * 0.025, 0.007); };
  o.LeftEssentialBus.SourceWeight = dc_weight(cb.LeftEssentialBus_g);
  o.RightEssentialBus.SourceWeight = dc_weight(cb.RightEssentialBus_g);
  o.LeftMainBus.SourceWeight = dc_weight(cb.LeftMainBus_g);
  o.RightMainBus.SourceWeight = dc_weight(cb.RightMainBus_g);
  o.LeftSecondaryBus.SourceWeight = dc_weight(cb.LeftSecondaryBus_g);
  o.RightSecondaryBus.SourceWeight = dc_weight(cb.RightSecondaryBus_g);
  o.acA.LeftACBus.SourceWeight = ac_weight(cb.Left_ACBus_A_g);
  o.acB.LeftACBus.SourceWeight = ac_weight(cb.Left_ACBus_B_g);
  o.acC.LeftACBus.SourceWeight = ac_weight(cb.Left_ACBus_C_g);
  o.acA.RightACBus.SourceWeight = ac_weight(cb.Right_ACBus_A_g);
  o.acB.RightACBus.SourceWeight = ac_weight(cb.Right_ACBus_B_g);
  o.acC.RightACBus.SourceWeight = ac_weight(cb.Right_ACBus_C_g);

  const electricsCBType* left_feeds[3] = {&cb.ACVAR_a[2][2], &cb.ACVAR_b[2][2], &cb.ACVAR_c[2][2]};
  const electricsCBType* right_feeds[3] = {&cb.ACVAR_a[2][5], &cb.ACVAR_b[2][5], &cb.ACVAR_c[2][5]};
  ElectricalElement* left_buses[3] = {&o.acA.LeftACBus, &o.acB.LeftACBus, &o.acC.LeftACBus};
  ElectricalElement* right_buses[3] = {&o.acA.RightACBus, &o.acB.RightACBus, &o.acC.RightACBus};
  for (int p = 0; p < 3; ++p) {
    if (left_feeds[p]->powered) left_buses[p]->SourceWeight += TruDraw(o.LeftTRU);
    if (right_feeds[p]->powered) right_buses[p]->SourceWeight += TruDraw(o.RightTRU);
  }
  cb.ACVAR_c[2][2].load = cb.ACVAR_b[2][2].load = cb.ACVAR_a[2][2].load = TruFeedLoad(o.LeftTRU);
  cb.ACVAR_c[2][5].load = cb.ACVAR_b[2][5].load = cb.ACVAR_a[2][5].load = TruFeedLoad(o.RightTRU);
}
