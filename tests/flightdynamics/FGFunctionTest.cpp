#include "flightdynamics/math/FGFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "flightdynamics/input_output/FGConsoleCapture.h"
#include "flightdynamics/input_output/FGLoadError.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/input_output/FGXMLReader.h"

using namespace flightdynamics;

namespace {

struct FunctionFixture : ::testing::Test {
  void SetUp() override {
    pm.SetDouble("x", 3.0);
    pm.SetDouble("y", -2.0);
    pm.SetDouble("zero", 0.0);
    pm.SetDouble("half", 0.5);
  }
  std::unique_ptr<FGFunction> Build(const std::string& xml, const std::string& prefix = "") {
    documents.push_back(FGXMLReader::ReadString(xml, "function.xml"));
    return std::make_unique<FGFunction>(pm, *documents.back(), prefix);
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
  std::vector<std::unique_ptr<FGXMLElement>> documents;
};

}  // namespace

// x = 3, y = -2, half = 0.5, zero = 0.
TEST_F(FunctionFixture, OperationsOnPropertiesAndValues) {
  struct Row {
    const char* body;
    double expected;
    const char* note;
  } rows[] = {
      {"<sum><p>x</p><p>y</p><v>10</v></sum>", 11, "sum"},
      {"<difference><v>10</v><p>x</p><p>y</p></difference>", 9, "first less the others"},
      {"<product><p>x</p><p>y</p><p>half</p></product>", -3, "product"},
      {"<quotient><p>x</p><p>y</p></quotient>", -1.5, "quotient"},
      {"<pow><p>y</p><v>3</v></pow>", -8, "pow"},
      {"<abs><p>y</p></abs>", 2, "abs"},
      {"<sin><p>half</p></sin>", std::sin(0.5), "sin, radians"},
      {"<cos><p>half</p></cos>", std::cos(0.5), "cos"},
      {"<tan><p>half</p></tan>", std::tan(0.5), "tan"},
      {"<asin><p>half</p></asin>", std::asin(0.5), "asin"},
      {"<acos><p>half</p></acos>", std::acos(0.5), "acos"},
      {"<atan><p>x</p></atan>", std::atan(3.0), "atan"},
      {"<atan2><p>y</p><p>x</p></atan2>", std::atan2(-2.0, 3.0), "atan2 takes y then x"},
      {"<min><p>x</p><p>y</p><v>0</v></min>", -2, "min"},
      {"<max><p>x</p><p>y</p><v>0</v></max>", 3, "max"},
      {"<lt><p>y</p><p>x</p></lt>", 1, "lt"},
      {"<le><p>x</p><v>3</v></le>", 1, "le at equality"},
      {"<gt><p>y</p><p>x</p></gt>", 0, "gt"},
      {"<ge><p>x</p><v>3</v></ge>", 1, "ge at equality"},
      {"<eq><p>x</p><v>3</v></eq>", 1, "eq"},
      {"<nq><p>x</p><v>3</v></nq>", 0, "nq"},
      {"<and><p>x</p><p>y</p></and>", 1, "and of non-zero values"},
      {"<and><p>x</p><p>zero</p></and>", 0, "and with a zero"},
      {"<or><p>zero</p><p>y</p></or>", 1, "or"},
      {"<or><p>zero</p><v>0</v></or>", 0, "or of zeros"},
      {"<not><p>zero</p></not>", 1, "not"},
      {"<not><p>y</p></not>", 0, "not of a non-zero"},
      {"<ifthen><p>zero</p><p>x</p><p>y</p></ifthen>", -2, "ifthen, else branch"},
      {"<ifthen><p>half</p><p>x</p><p>y</p></ifthen>", 3, "ifthen, then branch"},
      {"<avg><p>x</p><p>y</p><v>2</v></avg>", 1, "avg"},
      {"<fraction><v>-2.75</v></fraction>", -0.75, "fraction toward zero"},
      {"<integer><v>-2.75</v></integer>", -2, "integer toward zero"},
      {"<mod><v>-7</v><p>x</p></mod>", -1, "mod keeps the sign of the first"},
      {"<sqrt><v>16</v></sqrt>", 4, "sqrt"},
      {"<exp><v>0</v></exp>", 1, "exp"},
      {"<ln><v>1</v></ln>", 0, "ln"},
      {"<log10><v>1000</v></log10>", 3, "log10"},
      {"<log2><v>8</v></log2>", 3, "log2"},
      {"<floor><p>y</p></floor>", -2, "floor"},
      {"<ceil><v>-2.5</v></ceil>", -2, "ceil"},
      {"<product><pi/><v>2</v></product>", 2 * std::numbers::pi, "pi"},
      {"<sum><property>-x</property><v>1</v></sum>", -2, "a leading minus negates the property"},
      {"<p>x</p>", 3, "a lone property"},
  };
  for (const Row& r : rows) {
    auto f = Build(std::string("<function>") + r.body + "</function>");
    EXPECT_NEAR(f->GetValue(), r.expected, 1e-12) << r.note << ": " << r.body;
  }
}

TEST_F(FunctionFixture, Interpolate1DIsLinearBetweenPairsAndHoldsOutside) {
  auto f = Build(
      "<function><interpolate1d>\n"
      "  <p>velocities/mach</p>\n"
      "  <v>0.0</v> <v>0.25</v>\n"
      "  <v>0.8</v> <v>0.50</v>\n"
      "  <v>0.9</v> <p>x</p>\n"
      "</interpolate1d></function>");
  struct Row {
    double mach, expected;
    const char* note;
  } rows[] = {
      {-1, 0.25, "held below"}, {0.0, 0.25, "first pair"}, {0.4, 0.375, "first interval"},
      {0.8, 0.5, "inner pair"}, {0.85, 1.75, "value from a property"}, {1.5, 3.0, "held above"},
  };
  for (const Row& r : rows) {
    pm.SetDouble("velocities/mach", r.mach);
    EXPECT_NEAR(f->GetValue(), r.expected, 1e-12) << r.note;
  }
}

// A nested tree reads the properties as they stand at each evaluation.
TEST_F(FunctionFixture, FunctionTreeFollowsItsProperties) {
  auto lift = Build(
      "<function name='aero/coefficient/CLalpha'>\n"
      "  <description>Lift due to alpha</description>\n"
      "  <product>\n"
      "    <property>aero/qbar-psf</property>\n"
      "    <property>metrics/Sw-sqft</property>\n"
      "    <sum>\n"
      "      <table>\n"
      "        <independentVar>aero/alpha-rad</independentVar>\n"
      "        <tableData>\n"
      "          -0.2  -0.6\n"
      "           0.2   1.4\n"
      "        </tableData>\n"
      "      </table>\n"
      "      <ifthen>\n"
      "        <gt><property>fcs/flap-pos-deg</property><value>10</value></gt>\n"
      "        <value>0.3</value>\n"
      "        <value>0</value>\n"
      "      </ifthen>\n"
      "    </sum>\n"
      "  </product>\n"
      "</function>");
  pm.SetDouble("metrics/Sw-sqft", 100.0);
  pm.SetDouble("aero/qbar-psf", 2.0);
  pm.SetDouble("aero/alpha-rad", 0.0);
  EXPECT_DOUBLE_EQ(lift->GetValue(), 2.0 * 100.0 * 0.4);
  pm.SetDouble("fcs/flap-pos-deg", 15.0);
  pm.SetDouble("aero/alpha-rad", 0.1);
  EXPECT_DOUBLE_EQ(lift->GetValue(), 2.0 * 100.0 * (0.9 + 0.3));
  // The result is published under the function's name, read-only.
  EXPECT_EQ(lift->GetName(), "aero/coefficient/CLalpha");
  EXPECT_DOUBLE_EQ(pm.GetDouble("aero/coefficient/CLalpha"), 240.0);
  pm.SetDouble("aero/qbar-psf", 1.0);
  EXPECT_DOUBLE_EQ(pm.GetDouble("aero/coefficient/CLalpha"), 120.0);
  EXPECT_FALSE(pm.SetDouble("aero/coefficient/CLalpha", 5.0));
}

// Engine functions take the engine's property prefix; functions can read
// each other's properties, and a destroyed function leaves its value behind.
TEST_F(FunctionFixture, NamedFunctionsPublishUnderTheirPrefixUntilDestroyed) {
  auto idle = Build("<function name='IdleThrust'><product><p>x</p><v>2</v></product></function>",
                    "propulsion/engine[1]/");
  EXPECT_EQ(idle->GetPropertyName(), "propulsion/engine[1]/IdleThrust");
  auto twice = Build("<function name='twice'><product><p>propulsion/engine[1]/IdleThrust</p><v>2</v></product></function>");
  EXPECT_DOUBLE_EQ(twice->GetValue(), 12.0);
  pm.SetDouble("x", 1.0);
  EXPECT_DOUBLE_EQ(twice->GetValue(), 4.0);

  idle.reset();
  EXPECT_FALSE(pm.IsTied("propulsion/engine[1]/IdleThrust"));
  EXPECT_DOUBLE_EQ(pm.GetDouble("propulsion/engine[1]/IdleThrust"), 2.0);
}

// A definition that feeds a function its own output must not recurse forever:
// the inner read sees the previous result.
TEST_F(FunctionFixture, SelfReferenceReadsThePreviousValue) {
  auto f = Build("<function name='loop'><sum><p>loop</p><v>1</v></sum></function>");
  EXPECT_DOUBLE_EQ(f->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(f->GetValue(), 2.0);
  EXPECT_DOUBLE_EQ(pm.GetDouble("loop"), 3.0);
}

TEST_F(FunctionFixture, MalformedFunctionsAreLoadErrorsAtTheirLine) {
  FGConsoleCapture console;
  double taken = 0.0;
  pm.Tie("taken", &taken);
  struct Case {
    const char* xml;
    const char* message;
  } cases[] = {
      {"<function>\n<integral><p>x</p></integral>\n</function>", "function.xml:2: unknown operation <integral>"},
      {"<function>\n<sum>\n<v>1</v>\n<bogus/>\n</sum></function>", "function.xml:4: unknown operation <bogus>"},
      {"<function>\n<quotient><v>1</v></quotient></function>", "function.xml:2: <quotient> takes 2 argument(s), has 1"},
      {"<function>\n<sin/></function>", "function.xml:2: <sin> takes 1 argument(s), has 0"},
      {"<function>\n<sum/></function>", "function.xml:2: <sum> needs at least 1 argument(s), has 0"},
      {"<function>\n<ifthen><v>1</v><v>2</v></ifthen></function>", "function.xml:2: <ifthen> takes 3 argument(s), has 2"},
      {"<function>\n<interpolate1d><p>x</p><v>0</v><v>1</v><v>2</v></interpolate1d></function>",
       "function.xml:2: <interpolate1d> takes a key and breakpoint-value pairs; an argument is unpaired"},
      {"<function>\n<v>1</v>\n<v>2</v>\n</function>", "function.xml:3: a function holds one operation; <v> is a second"},
      {"<function>\n<description>only words</description>\n</function>", "function.xml:1: function has no operation"},
      {"<function>\n<abs><v>one</v></abs></function>", "function.xml:2: <v> holds \"one\", not one number"},
      {"<function>\n<abs><p></p></abs></function>", "function.xml:2: <p> names no property"},
      {"<function>\n<abs><p>9lives</p></abs></function>", "function.xml:2: \"9lives\" is not a valid property path"},
      {"<function>\n<abs>\n<table><tableData>0 1</tableData></table>\n</abs></function>",
       "function.xml:3: a table inside a function needs its independentVar"},
      {"<function name='taken'>\n<v>1</v></function>",
       "function.xml:1: function \"taken\" cannot be published as property \"taken\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.xml), c.message) << c.xml;
  EXPECT_TRUE(console.Contains("Failed to tie property taken: it is already tied"));
}
