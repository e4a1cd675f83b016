#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flightdynamics/input_output/FGConsoleCapture.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGAircraft.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "tests/flightdynamics/TwinFixture.h"

using namespace flightdynamics;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A copy of the test aircraft's folder in which `file` (relative to it) has
// every `from` replaced by `to`.
// A second pair (from2, to2) is replaced likewise when given.
struct Variant {
  fs::path folder;
  Variant(const std::string& tag, const std::string& file, const std::string& from, const std::string& to,
          const std::string& from2 = "", const std::string& to2 = "") {
    folder = fs::temp_directory_path() / ("kvz_fd_variant_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::copy(TwinFolder(), folder, fs::copy_options::recursive);
    std::string text = ReadText(folder / file);
    Replace(text, from, to);
    if (!from2.empty()) Replace(text, from2, to2);
    std::ofstream(folder / file) << text;
  }
  ~Variant() { fs::remove_all(folder); }
  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    EXPECT_NE(text.find(from), std::string::npos) << "fixture text not found: " << from;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
};

}  // namespace

TEST(AircraftLoader, TheTestAircraftLoadsWithEveryModel) {
  FGFDMExec exec;
  ASSERT_TRUE(LoadTwin(exec)) << exec.GetLoadError();
  EXPECT_TRUE(exec.ModelLoaded());
  EXPECT_TRUE(exec.GetLoadError().empty());
  EXPECT_EQ(exec.GetFullAircraftPath(), TwinFolder());

  FGAircraft& ac = *exec.GetAircraft();
  EXPECT_DOUBLE_EQ(ac.GetWingArea(), 590);
  EXPECT_DOUBLE_EQ(ac.GetWingSpan(), 89);
  EXPECT_DOUBLE_EQ(ac.Getcbar(), 7.3);
  EXPECT_EQ(ac.GetXYZrp(), FGColumnVector3(460, 0, 0));
  EXPECT_EQ(ac.GetXYZep(), FGColumnVector3(90, -20, 30));
  FGPropertyManager& pm = *exec.GetPropertyManager();
  EXPECT_DOUBLE_EQ(pm.GetDouble("metrics/Sw-sqft"), 590);
  EXPECT_DOUBLE_EQ(pm.GetDouble("metrics/eyepoint-y-in"), -20);

  EXPECT_EQ(exec.GetGroundReactions()->GetNumGearUnits(), 11);
  EXPECT_EQ(exec.GetGroundReactions()->GetGearUnit(8)->GetName(), "NOSE_2");
  FGPropulsion& prop = *exec.GetPropulsion();
  EXPECT_EQ(prop.GetNumEngines(), 2);
  EXPECT_EQ(prop.GetNumTanks(), 2);
  EXPECT_EQ(prop.GetNumFuelTanks(), 2);
  EXPECT_EQ(exec.GetFCS()->GetNumThrottles(), 2);
  EXPECT_TRUE(prop.HaveFamily(FGPropulsion::kTurbine));
  EXPECT_FALSE(prop.HaveFamily(FGPropulsion::kTurboprop));
  // The right tank's capacity is given in kilograms.
  EXPECT_NEAR(prop.GetTank(1)->GetCapacity(), 5000.0, 0.01);
}

TEST(AircraftLoader, LoadingAgainReplacesTheAircraftAndReleasesItsProperties) {
  FGFDMExec exec;
  ASSERT_TRUE(LoadTwin(exec));
  exec.GetPropertyManager()->SetDouble("inertia/pointmass-weight-lbs[0]", 900);
  FGConsoleCapture console;
  ASSERT_TRUE(LoadTwin(exec)) << exec.GetLoadError();
  // No property was still tied to the first aircraft (a clash writes a line).
  EXPECT_TRUE(console.Lines().empty()) << console.Lines().front();
  exec.Run();
  EXPECT_TRUE(exec.ModelLoaded());
}

// Each fault of a definition fails the load with the file, the line and the
// reason, writes the console line the loader's users look for, and leaves
// the executive able to load the sound aircraft at once.
TEST(AircraftLoader, AFaultyDefinitionIsALoadErrorAndLeavesTheExecutiveReusable) {
  struct Case {
    const char* tag;
    const char* file;
    const char* from;
    const char* to;
    const char* error;    // in GetLoadError
    const char* console;  // a further console line, or ""
    const char* from2 = "";
    const char* to2 = "";
  };
  // A drag term of sums nested past the reader's bound.
  std::string deep_sum;
  for (int i = 0; i < 300; ++i) deep_sum += "<sum>";
  deep_sum += "<value>0.03</value>";
  for (int i = 0; i < 300; ++i) deep_sum += "</sum>";
  const Case cases[] = {
      {"element", "TWIN.xml", "<metrics>", "<gizmo/>\n  <metrics>", "TWIN.xml:8: unknown element <gizmo>", ""},
      {"number", "TWIN.xml", "<wingarea unit=\"FT2\"> 590 <", "<wingarea unit=\"FT2\"> 5x90 <", "TWIN.xml:9: <wingarea> holds \"5x90\", not one number", ""},
      {"unit", "TWIN.xml", "unit=\"LBS/FT\"", "unit=\"FURLONG\"", "unknown unit \"FURLONG\"", ""},
      {"contact", "TWIN.xml", "type=\"STRUCTURE\" name=\"TAIL\"", "type=\"SKID\" name=\"TAIL\"",
       "unknown contact type \"SKID\"", ""},
      {"brake", "TWIN.xml", "<brake_group> LEFT", "<brake_group> PORT", "unknown brake group \"PORT\"", ""},
      {"engine", "Engines/TestEngine.xml", "test_engine", "steam_engine", "unknown engine type",
       "Unknown engine type: steam_engine"},
      {"nofile", "TWIN.xml", "<engine file=\"TestEngine\">", "<engine>", "did not supply an engine file",
       "Engine definition did not supply an engine file."},
      {"tank", "TWIN.xml", "type=\"FUEL\" name=\"LEFT\"", "type=\"WATER\" name=\"LEFT\"", "unknown tank type",
       "Unknown tank type specified."},
      {"feed", "TWIN.xml", "<feed> 1 </feed>", "<feed> 7 </feed>", "fed from tank 7", ""},
      {"component", "TWIN.xml", "deadband", "dead_band",
       "unknown component type <dead_band>", ""},
      {"system", "TWIN.xml", "<autopilot file=\"YawDamper\"/>", "<autopilot file=\"Nope\"/>",
       "system file \"Nope\" not found", ""},
      {"axis", "TWIN.xml", "<axis name=\"SIDE\">", "<axis name=\"SIDEWAYS\">", "unknown axis \"SIDEWAYS\"", ""},
      {"massbalance", "TWIN.xml", "<emptywt unit=\"LBS\"> 28000", "<emptywt unit=\"LBS\"> -1", "empty weight", ""},
      {"emptyzero", "TWIN.xml", "<emptywt unit=\"LBS\"> 28000", "<emptywt unit=\"LBS\"> 0",
       "TWIN.xml:24: the empty weight must be positive", ""},
      {"emptyhuge", "TWIN.xml", "<emptywt unit=\"LBS\"> 28000", "<emptywt unit=\"KG\"> 1e308",
       "TWIN.xml:24: <emptywt> holds 1e308 KG, out of range in LBS", ""},
      {"ixx", "TWIN.xml", "<ixx unit=\"SLUG*FT2\"> 250000", "<ixx unit=\"SLUG*FT2\"> 0", "<ixx> must be above 0", ""},
      {"izz", "TWIN.xml", "<izz unit=\"SLUG*FT2\"> 600000", "<izz unit=\"SLUG*FT2\"> -600000",
       "<izz> must be above 0", ""},
      {"iyy", "TWIN.xml", "<iyy unit=\"SLUG*FT2\"> 400000 </iyy>", "", "<mass_balance> has no <iyy>", ""},
      {"crossproduct", "TWIN.xml", "<mass_balance>", "<mass_balance negated_crossproduct_inertia=\"yes\">",
       "negated_crossproduct_inertia=\"yes\" is neither true nor false", ""},
      {"wingarea", "TWIN.xml", "<wingarea unit=\"FT2\"> 590 <", "<wingarea unit=\"FT2\"> -590 <",
       "TWIN.xml:9: <wingarea> cannot be negative", ""},
      {"spring", "TWIN.xml", "<spring_coeff unit=\"LBS/FT\"> 20000 <", "<spring_coeff unit=\"LBS/FT\"> -20000 <",
       "the spring of contact \"NOSE\" must be above 0", ""},
      {"springtable", "TWIN.xml", "<spring_coeff unit=\"LBS/FT\"> 20000 </spring_coeff>",
       "<spring_table> 0 0 \n 6 8000 \n 9 7000 </spring_table>",
       "TWIN.xml:40: the spring table's compression and force must rise from row to row", ""},
      {"springboth", "TWIN.xml", "<spring_coeff unit=\"LBS/FT\"> 20000 </spring_coeff>",
       "<spring_coeff unit=\"LBS/FT\"> 20000 </spring_coeff> <spring_table> 0 0 \n 6 8000 </spring_table>",
       "contact \"NOSE\" has both <spring_coeff> and <spring_table>", ""},
      {"dampingtable", "TWIN.xml", "<spring_coeff unit=\"LBS/FT\"> 20000 </spring_coeff>",
       "<spring_coeff unit=\"LBS/FT\"> 20000 </spring_coeff> <damping_table> 0 0.1 \n 4 1 \n 4 2 </damping_table>",
       "TWIN.xml:40: the damping table's compression must rise from row to row", ""},
      {"damping", "TWIN.xml", "<damping_coeff unit=\"LBS/FT/SEC\"> 2000 <",
       "<damping_coeff unit=\"LBS/FT/SEC\"> -2000 <", "the damping of contact \"NOSE\" cannot be negative", ""},
      {"dampingtype", "TWIN.xml", "<damping_coeff unit=\"LBS/FT/SEC\"> 2000 <",
       "<damping_coeff type=\"CUBIC\" unit=\"LBS/FT/SEC\"> 2000 <", "unknown damping type \"CUBIC\"", ""},
      {"contactchild", "TWIN.xml", "<max_steer unit=\"DEG\"> 60 </max_steer>",
       "<max_steer unit=\"DEG\"> 60 </max_steer> <bogey_radius unit=\"IN\"> 10 </bogey_radius>",
       "unknown element <bogey_radius> in contact \"NOSE\"", ""},
      {"pointmasschild", "TWIN.xml", "<weight unit=\"LBS\"> 400 </weight>",
       "<weight unit=\"LBS\"> 400 </weight> <form shape=\"tube\"/>", "unknown element <form> in <pointmass> \"Crew\"",
       ""},
      {"metricschild", "TWIN.xml", "<chord unit=\"FT\"> 7.3 </chord>", "<chord unit=\"FT\"> 7.3 </chord> <cord/>",
       "TWIN.xml:11: unknown element <cord> in <metrics>", ""},
      {"nometrics", "TWIN.xml", "<metrics>", "<!-- <metrics>", "TWIN.xml:5: the aircraft definition has no <metrics>",
       "", "</metrics>", "</metrics> -->"},
      {"nomassbalance", "TWIN.xml", "<mass_balance>", "<!-- <mass_balance>",
       "TWIN.xml:5: the aircraft definition has no <mass_balance>", "", "</mass_balance>", "</mass_balance> -->"},
      {"sectionfile", "TWIN.xml", "<metrics>", "<metrics file=\"NoMetrics\">", "<metrics> file \"NoMetrics\" not found",
       ""},
      {"nesting", "TWIN.xml", "<value>0.03</value>", deep_sum.c_str(), "nest deeper than", ""},
  };
  FGFDMExec exec;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Variant variant(c.tag, c.file, c.from, c.to, c.from2, c.to2);
    FGConsoleCapture console;
    EXPECT_FALSE(LoadTwin(exec, variant.folder));
    EXPECT_NE(exec.GetLoadError().find(c.error), std::string::npos) << exec.GetLoadError();
    EXPECT_TRUE(console.Contains(exec.GetLoadError()));
    if (*c.console) {
      EXPECT_TRUE(console.Contains(c.console));
    }
    EXPECT_FALSE(exec.ModelLoaded());
    EXPECT_EQ(exec.GetFCS(), nullptr);
    EXPECT_EQ(exec.GetGroundReactions(), nullptr);
    console.Clear();
    ASSERT_TRUE(LoadTwin(exec)) << exec.GetLoadError();
    EXPECT_TRUE(console.Lines().empty()) << console.Lines().front();
  }
}

TEST(AircraftLoader, AMissingDefinitionIsALoadError) {
  FGFDMExec exec;
  FGConsoleCapture console;
  EXPECT_FALSE(exec.LoadModel(TwinFolder(), TwinFolder(), TwinFolder(), "NOPE", false));
  EXPECT_NE(exec.GetLoadError().find("aircraft definition \"NOPE\" not found"), std::string::npos);
  EXPECT_TRUE(console.Contains("NOPE"));
  // Without a model the executive still runs the bare body.
  exec.Run();
}

TEST(AircraftLoader, EngineTypesAreTestedInTableOrderAndRegisteredTypesSlotIn) {
  TestEngine::Register();
  FGPropulsion::RegisterEngineType("later_engine", FGPropulsion::kTurboprop, nullptr, "turboprop_engine");
  std::vector<std::string> keywords;
  for (const auto& entry : FGPropulsion::GetEngineTypes()) keywords.push_back(entry.keyword);
  auto position = [&](const std::string& k) { return std::find(keywords.begin(), keywords.end(), k) - keywords.begin(); };
  EXPECT_EQ(position("piston_engine"), 0);
  EXPECT_EQ(position("test_engine"), position("turbine_engine") + 1);
  EXPECT_EQ(position("later_engine"), position("turboprop_engine") + 1);
  EXPECT_LT(position("later_engine"), position("rocket_engine"));
  // Registering a listed keyword again fills it in place.
  std::size_t count = keywords.size();
  TestEngine::Register();
  EXPECT_EQ(FGPropulsion::GetEngineTypes().size(), count);
}

// A known type without a model in this build refuses the load instead of
// creating nothing.
TEST(AircraftLoader, AListedEngineTypeWithoutAModelIsALoadError) {
  Variant variant("listed", "Engines/TestEngine.xml", "test_engine", "turboprop_2stage_engine");
  FGFDMExec exec;
  FGConsoleCapture console;
  EXPECT_FALSE(LoadTwin(exec, variant.folder));
  EXPECT_NE(exec.GetLoadError().find("engine type \"turboprop_2stage_engine\" has no model"), std::string::npos);
}

// A function reading a property that nothing defines or publishes by the end
// of the load: the aircraft loads, the property reads 0, and one console line
// names it and the file, however often it is read. Properties published by
// models or components read later in the file raise no line.
TEST(AircraftLoader, APropertyNobodyPublishesLoadsWithOneConsoleLineNamingIt) {
  Variant variant("undefined", "TWIN.xml", "<axis name=\"DRAG\">",
                  "<axis name=\"DRAG\">\n"
                  "      <function name=\"aero/force/drag-typo\"> <product>\n"
                  "        <property>aero/qbar-psf</property> <property>aero/no-such-coefficient</property>\n"
                  "        <property>aero/no-such-coefficient</property> <property>fcs/speedbrake-drag</property>\n"
                  "      </product> </function>");
  FGFDMExec exec;
  FGConsoleCapture console;
  ASSERT_TRUE(LoadTwin(exec, variant.folder)) << exec.GetLoadError();
  const std::string line = "Property \"aero/no-such-coefficient\" read in " + (variant.folder / "TWIN.xml").string() +
                           " is neither defined nor published; it reads 0";
  ASSERT_EQ(console.Lines().size(), 1u) << console.Lines().front();
  EXPECT_EQ(console.Lines().front(), line);
  exec.Run();
  EXPECT_EQ(exec.GetPropertyManager()->GetDouble("aero/force/drag-typo"), 0.0);
}

// The standard outputs a definition commonly reads are all published: a
// function reading each of them loads without a console line.
TEST(AircraftLoader, TheStandardOutputsAreAllPublished) {
  const char* const outputs[] = {
      "attitude/phi-deg",           "attitude/theta-deg",          "attitude/psi-deg",
      "attitude/roll-rad",          "attitude/pitch-rad",          "attitude/heading-true-rad",
      "flight-path/gamma-deg",      "accelerations/pdot-rad_sec2", "accelerations/qdot-rad_sec2",
      "accelerations/rdot-rad_sec2", "forces/load-factor",         "position/geod-alt-ft",
      "atmosphere/pressure-altitude", "atmosphere/sigma",          "atmosphere/delta",
      "atmosphere/theta",           "atmosphere/rho-sl-slugs_ft3", "inertia/ixz-slugs_ft2",
      "aero/Re",                    "simulation/sim-time-sec"};
  std::string reads;
  for (const char* name : outputs) reads += std::string("<property>") + name + "</property> ";
  Variant variant("outputs", "TWIN.xml", "<axis name=\"DRAG\">",
                  "<axis name=\"DRAG\">\n      <function name=\"aero/force/reads-outputs\"> <product> <value>0</value> " +
                      reads + "</product> </function>");
  FGFDMExec exec;
  FGConsoleCapture console;
  ASSERT_TRUE(LoadTwin(exec, variant.folder)) << exec.GetLoadError();
  EXPECT_TRUE(console.Lines().empty()) << console.Lines().front();
  FGPropertyManager& pm = *exec.GetPropertyManager();
  for (const char* name : outputs) EXPECT_TRUE(pm.IsTied(name)) << name;
}

// <property> declares in any section: a new one takes its value (0 without
// one); one the host set before the load keeps its value unless the
// declaration gives one.
TEST(AircraftLoader, PropertyDeclarationsWorkInEverySection) {
  Variant variant("declare", "TWIN.xml", "<ground_reactions>",
                  "<ground_reactions>\n <property value=\"3\"> test/declared </property>\n"
                  " <property> test/zero </property>\n <property> KVZ/WingLiftFactorLeft </property>\n",
                  "<axis name=\"LIFT\">",
                  "<property value=\"0.5\"> KVZ/WingLiftFactorRight </property>\n <axis name=\"LIFT\">");
  FGFDMExec exec;
  FGConsoleCapture console;
  ASSERT_TRUE(LoadTwin(exec, variant.folder)) << exec.GetLoadError();
  EXPECT_TRUE(console.Lines().empty()) << console.Lines().front();
  FGPropertyManager& pm = *exec.GetPropertyManager();
  EXPECT_EQ(pm.GetDouble("test/declared"), 3.0);
  EXPECT_TRUE(pm.HasNode("test/zero"));
  EXPECT_EQ(pm.GetDouble("test/zero", -1.0), 0.0);
  EXPECT_EQ(pm.GetDouble("KVZ/WingLiftFactorLeft"), 1.0);  // the bridge's value stays
  EXPECT_EQ(pm.GetDouble("KVZ/WingLiftFactorRight"), 0.5);
}

// A section read from its own file must be that section.
TEST(AircraftLoader, ASectionFileOfAnotherSectionIsALoadError) {
  Variant variant("wrongroot", "TWIN.xml", "<autopilot file=\"YawDamper\"/>",
                  "<autopilot file=\"YawDamper\"/>\n  <external_reactions file=\"Systems/YawDamper\"/>");
  FGFDMExec exec;
  FGConsoleCapture console;
  EXPECT_FALSE(LoadTwin(exec, variant.folder));
  EXPECT_NE(exec.GetLoadError().find("YawDamper.xml:2: <autopilot> in place of <external_reactions>"),
            std::string::npos)
      << exec.GetLoadError();
}
