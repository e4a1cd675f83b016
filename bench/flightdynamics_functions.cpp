// Cost of the look-ups the flight model makes every 8 ms step: a 2-D
// aerodynamic table (by keys and through its properties) and a 20-node
// function of the size aircraft definitions use for one coefficient.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/input_output/FGXMLReader.h"
#include "flightdynamics/math/FGFunction.h"
#include "flightdynamics/math/FGTable.h"

using namespace flightdynamics;

namespace {

// 12 rows of angle of attack by 6 columns of flap angle.
const char* const kTable =
    "<table>\n"
    "  <independentVar lookup='row'>aero/alpha-rad</independentVar>\n"
    "  <independentVar lookup='column'>fcs/flap-pos-deg</independentVar>\n"
    "  <tableData>\n"
    "           0     5     10    15    25    35\n"
    "   -0.20 -0.68 -0.55 -0.45 -0.35 -0.20 -0.05\n"
    "   -0.10 -0.25 -0.10  0.00  0.10  0.25  0.40\n"
    "    0.00  0.20  0.35  0.45  0.55  0.70  0.85\n"
    "    0.05  0.45  0.60  0.70  0.80  0.95  1.10\n"
    "    0.10  0.70  0.85  0.95  1.05  1.20  1.35\n"
    "    0.15  0.95  1.10  1.20  1.30  1.45  1.60\n"
    "    0.20  1.15  1.30  1.40  1.50  1.65  1.80\n"
    "    0.25  1.30  1.45  1.55  1.65  1.80  1.95\n"
    "    0.30  1.35  1.50  1.60  1.70  1.85  2.00\n"
    "    0.35  1.25  1.40  1.50  1.60  1.75  1.90\n"
    "    0.40  1.05  1.20  1.30  1.40  1.55  1.70\n"
    "    0.60  0.80  0.90  1.00  1.10  1.20  1.30\n"
    "  </tableData>\n"
    "</table>\n";

// Nodes, numbered: 1 sum; 2 product, 3-4 properties, 5 the table above;
// 6 product, 7 property, 8 value, 9 abs, 10 property; 11 ifthen, 12 gt,
// 13 property, 14 value, 15 pow, 16 property, 17 value, 18 value;
// 19 min, 20 property (and the table's own two variables, not counted).
const char* const kFunction =
    "<function name='aero/coefficient/bench'>\n"
    "  <sum>\n"
    "    <product>\n"
    "      <property>aero/qbar-psf</property>\n"
    "      <property>metrics/Sw-sqft</property>\n"
    "      %TABLE%"
    "    </product>\n"
    "    <product>\n"
    "      <property>aero/qbar-psf</property>\n"
    "      <value>0.02</value>\n"
    "      <abs><property>aero/beta-rad</property></abs>\n"
    "    </product>\n"
    "    <ifthen>\n"
    "      <gt><property>fcs/flap-pos-deg</property><value>10</value></gt>\n"
    "      <pow><property>velocities/mach</property><value>2</value></pow>\n"
    "      <value>0</value>\n"
    "    </ifthen>\n"
    "    <min><property>aero/alpha-rad</property></min>\n"
    "  </sum>\n"
    "</function>\n";

struct Setup {
  Setup() {
    std::string text(kFunction);
    text.replace(text.find("%TABLE%"), 7, kTable);
    table_document = FGXMLReader::ReadString(kTable);
    function_document = FGXMLReader::ReadString(text);
    table = std::make_unique<FGTable>(pm, *table_document);
    function = std::make_unique<FGFunction>(pm, *function_document);
    pm.SetDouble("aero/qbar-psf", 80.0);
    pm.SetDouble("metrics/Sw-sqft", 590.0);
    pm.SetDouble("aero/beta-rad", -0.02);
    pm.SetDouble("velocities/mach", 0.4);
    // Tied like the model members they stand for, so that a loop can move
    // them without a tree write inside the timing.
    pm.Tie("aero/alpha-rad", &alpha_rad);
    pm.Tie("fcs/flap-pos-deg", &flap_deg);
  }
  double alpha_rad = 0.0;
  double flap_deg = 0.0;
  FGPropertyManager pm;
  std::unique_ptr<FGXMLElement> table_document;
  std::unique_ptr<FGXMLElement> function_document;
  std::unique_ptr<FGTable> table;
  std::unique_ptr<FGFunction> function;
};

// Keys spread over the table and beyond its ends, so that every branch of the
// search is taken in turn.
constexpr std::array<double, 8> kAlpha{-0.3, -0.12, 0.0, 0.07, 0.18, 0.29, 0.45, 0.9};
constexpr std::array<double, 8> kFlap{0.0, 3.0, 12.0, 35.0, 7.5, 40.0, 20.0, 15.0};

void BM_Table2DLookupByKeys(benchmark::State& state) {
  Setup s;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.table->GetValue(kAlpha[i], kFlap[i]));
    i = (i + 1) & 7;
  }
}
BENCHMARK(BM_Table2DLookupByKeys);

void BM_Table2DLookupFromProperties(benchmark::State& state) {
  Setup s;
  size_t i = 0;
  for (auto _ : state) {
    s.alpha_rad = kAlpha[i];
    s.flap_deg = kFlap[i];
    benchmark::DoNotOptimize(s.table->GetValue());
    i = (i + 1) & 7;
  }
}
BENCHMARK(BM_Table2DLookupFromProperties);

void BM_Function20Nodes(benchmark::State& state) {
  Setup s;
  size_t i = 0;
  for (auto _ : state) {
    s.alpha_rad = kAlpha[i];
    s.flap_deg = kFlap[i];
    benchmark::DoNotOptimize(s.function->GetValue());
    i = (i + 1) & 7;
  }
}
BENCHMARK(BM_Function20Nodes);

}  // namespace
