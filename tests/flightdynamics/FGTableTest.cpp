#include "flightdynamics/math/FGTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "flightdynamics/input_output/FGLoadError.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/input_output/FGXMLReader.h"

using namespace flightdynamics;

namespace {

struct TableFixture : ::testing::Test {
  std::unique_ptr<FGTable> Build(const std::string& xml) {
    document = FGXMLReader::ReadString(xml, "table.xml");
    return std::make_unique<FGTable>(pm, *document);
  }
  std::string ErrorOf(const std::string& xml) {
    try {
      Build(xml);
    } catch (const FGLoadError& error) {
      return error.what();
    }
    return "no error";
  }

  FGPropertyManager pm;
  std::unique_ptr<FGXMLElement> document;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST_F(TableFixture, OneDimensionInterpolatesAndHoldsItsEnds) {
  auto t = Build(
      "<table name='FF_NH_MIN_SPINUP'>\n"
      "  <independentVar>propulsion/engine[0]/NH</independentVar>\n"
      "  <tableData>\n"
      "    10  100\n"
      "    20  300\n"
      "    40  200\n"
      "  </tableData>\n"
      "</table>");
  EXPECT_EQ(t->GetDimension(), 1);
  EXPECT_EQ(t->GetNumRows(), 3u);
  EXPECT_EQ(t->GetName(), "FF_NH_MIN_SPINUP");
  struct Row {
    double key, expected;
    const char* note;
  } rows[] = {
      {-5, 100, "below the first key: held"}, {10, 100, "first breakpoint"}, {15, 200, "midpoint, rising"},
      {20, 300, "inner breakpoint"},          {35, 225, "three quarters, falling"}, {40, 200, "last breakpoint"},
      {1e9, 200, "far above: held"},          {kNaN, 100, "NaN key stays inside the table"},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(t->GetValue(r.key), r.expected) << r.note;
    pm.SetDouble("propulsion/engine[0]/NH", r.key);
    EXPECT_DOUBLE_EQ(t->GetValue(), r.expected) << r.note << " (through the property)";
  }
}

TEST_F(TableFixture, TwoDimensionsInterpolateRowsAndColumns) {
  auto t = Build(
      "<table>\n"
      "  <independentVar lookup='row'>aero/alpha-rad</independentVar>\n"
      "  <independentVar lookup='column'>fcs/flap-pos-deg</independentVar>\n"
      "  <tableData>\n"
      "            0     30\n"
      "    -0.2   -1.0   -0.5\n"
      "     0.0    0.0    1.0\n"
      "     0.2    2.0    4.0\n"
      "  </tableData>\n"
      "</table>");
  EXPECT_EQ(t->GetDimension(), 2);
  EXPECT_EQ(t->GetNumColumns(), 2u);
  struct Row {
    double row, column, expected;
    const char* note;
  } rows[] = {
      {0.0, 0, 0.0, "breakpoint"},
      {0.1, 0, 1.0, "between rows"},
      {0.0, 15, 0.5, "between columns"},
      {0.1, 15, 1.75, "between both: bilinear"},
      {-0.1, 30, 0.25, "between rows, last column"},
      {-1.0, 15, -0.75, "row held low, column interpolated"},
      {1.0, 99, 4.0, "both held high"},
      {0.1, -10, 1.0, "column held low, row interpolated"},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(t->GetValue(r.row, r.column), r.expected) << r.note;
    pm.SetDouble("aero/alpha-rad", r.row);
    pm.SetDouble("fcs/flap-pos-deg", r.column);
    EXPECT_DOUBLE_EQ(t->GetValue(), r.expected) << r.note << " (through the properties)";
  }
}

// Each slice of a 3-D table has breakpoints of its own.
TEST_F(TableFixture, ThreeDimensionsInterpolateBetweenSlices) {
  auto t = Build(
      "<table>\n"
      "  <independentVar lookup='row'>r</independentVar>\n"
      "  <independentVar lookup='column'>c</independentVar>\n"
      "  <independentVar lookup='table'>t</independentVar>\n"
      "  <tableData breakPoint='0'>\n"
      "         0   10\n"
      "    0    0   10\n"
      "    1   20   30\n"
      "  </tableData>\n"
      "  <tableData breakPoint='100'>\n"
      "         0   20\n"
      "    0  100  120\n"
      "    2  140  160\n"
      "  </tableData>\n"
      "</table>");
  EXPECT_EQ(t->GetDimension(), 3);
  struct Row {
    double row, column, table, expected;
    const char* note;
  } rows[] = {
      {0, 0, 0, 0, "first slice, corner"},
      {1, 10, 0, 30, "first slice, far corner"},
      {0.5, 5, 0, 15, "first slice, centre"},
      {1, 10, 100, 130, "second slice: its own breakpoints (half way in both axes)"},
      {0, 0, 50, 50, "between slices"},
      {1, 10, 50, 80, "between slices, each slice looked up on its own breakpoints"},
      {9, 99, -5, 30, "everything held low in the table axis, high in the others"},
      {9, 99, 500, 160, "everything held high"},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(t->GetValue(r.row, r.column, r.table), r.expected) << r.note;
    pm.SetDouble("r", r.row);
    pm.SetDouble("c", r.column);
    pm.SetDouble("t", r.table);
    EXPECT_DOUBLE_EQ(t->GetValue(), r.expected) << r.note << " (through the properties)";
  }
}

// Engine tables are looked up with the model's own keys; ITT_NL is a 2-D
// table read at column key 1.
TEST_F(TableFixture, InternalTablesTakeKeysFromTheCaller) {
  auto t = Build(
      "<table name='ITT_NL' type='internal'>\n"
      "  <tableData>\n"
      "         1\n"
      "    30   400\n"
      "    100  800\n"
      "  </tableData>\n"
      "</table>");
  EXPECT_EQ(t->GetDimension(), 2);
  EXPECT_FALSE(t->HasIndependentVariables());
  EXPECT_DOUBLE_EQ(t->GetValue(65, 1), 600);
  EXPECT_DOUBLE_EQ(t->GetValue(65), 600);   // a missing key reads 0: one column, held
  EXPECT_DOUBLE_EQ(t->GetValue(), 400);     // no variable: key 0, held low
}

TEST_F(TableFixture, EqualBreakpointsMakeAStep) {
  auto t = Build("<table><tableData>0 0\n1 10\n1 20\n2 30</tableData></table>");
  EXPECT_DOUBLE_EQ(t->GetValue(0.5), 5);
  EXPECT_DOUBLE_EQ(t->GetValue(1.0), 20);
  EXPECT_DOUBLE_EQ(t->GetValue(1.5), 25);
}

TEST_F(TableFixture, MalformedTablesAreLoadErrorsAtTheirLine) {
  struct Case {
    const char* xml;
    const char* message;
  } cases[] = {
      {"<table>\n<tableData>\n0 1\n2 3\n4 5 6\n</tableData>\n</table>",
       "table.xml:5: table row has 3 numbers, expected 2"},
      {"<table>\n<tableData>\n0 1\n2 3\n4\n</tableData>\n</table>", "table.xml:5: table row has 1 numbers, expected 2"},
      {"<table>\n<tableData>\n  0  1\n2 3 4\n5 6\n</tableData>\n</table>",
       "table.xml:5: table row has 2 numbers, expected 3"},
      {"<table>\n<tableData>\n0 1\n-1 3\n</tableData>\n</table>", "table.xml:4: row breakpoints decrease"},
      {"<table>\n<tableData>\n 5 1\n0 1 2\n</tableData>\n</table>", "table.xml:3: column breakpoints decrease"},
      {"<table>\n<tableData>\n0 one\n</tableData>\n</table>", "table.xml:3: \"one\" in <tableData> is not a number"},
      {"<table>\n<tableData/>\n</table>", "table.xml:2: empty <tableData>"},
      {"<table>\n</table>", "table.xml:1: table has no <tableData>"},
      {"<table type='external'><tableData>0 1</tableData></table>", "table.xml:1: unknown table type \"external\""},
      {"<table>\n<independentVar lookup='diagonal'>x</independentVar>\n<tableData>0 1</tableData></table>",
       "table.xml:2: unknown lookup \"diagonal\""},
      {"<table>\n<independentVar lookup='column'>x</independentVar>\n<tableData>\n0 1\n1 2 3\n</tableData></table>",
       "table.xml:1: table needs an independentVar with lookup=\"row\""},
      {"<table>\n<independentVar>x</independentVar>\n<independentVar lookup='column'>y</independentVar>\n"
       "<tableData>0 1</tableData></table>",
       "table.xml:1: a 1-D table takes no column independentVar"},
      {"<table>\n<tableData breakPoint='1'>\n0 1\n</tableData>\n</table>",
       "table.xml:2: each tableData of a 3-D table needs two dimensions"},
      {"<table>\n<tableData breakPoint='1'>0\n0 1</tableData>\n<tableData breakPoint='0'>0\n0 1</tableData>\n</table>",
       "table.xml:4: table breakpoints decrease"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.xml), c.message) << c.xml;
}
