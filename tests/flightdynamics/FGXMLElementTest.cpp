#include "flightdynamics/input_output/FGXMLElement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "flightdynamics/input_output/FGLoadError.h"
#include "flightdynamics/input_output/FGXMLReader.h"
#include "platform/win32/FileReplacer.h"
#include "tests/support/SourcePaths.h"

using namespace flightdynamics;

namespace {

// The message of the load error `action` throws; fails the test when it throws none.
template <class Action>
std::string LoadErrorOf(Action action) {
  try {
    action();
  } catch (const FGLoadError& error) {
    return error.what();
  }
  ADD_FAILURE() << "no FGLoadError thrown";
  return {};
}

}  // namespace

TEST(FGXMLElement, ReaderBuildsTreeWithAttributesTextAndLines) {
  auto root = FGXMLReader::ReadString(
      "<?xml version=\"1.0\"?>\n"
      "<engine name=\"TestEngine\" type='turbine'>\n"
      "  <!-- comment -->\n"
      "  <milthrust unit=\"HP\">  2750 </milthrust>\n"
      "  <tableData>\n"
      "     0.0  1.0\n"
      "\n"
      "     1.0\t2.5  \n"
      "  </tableData>\n"
      "  text before <child/> text after\n"
      "</engine>\n",
      "inline.xml");
  EXPECT_EQ(root->GetName(), "engine");
  EXPECT_EQ(root->GetFileName(), "inline.xml");
  EXPECT_EQ(root->GetLineNumber(), 2);
  EXPECT_EQ(root->GetAttributeValue("name"), "TestEngine");
  EXPECT_EQ(root->GetAttributeValue("type"), "turbine");
  EXPECT_FALSE(root->HasAttribute("file"));
  EXPECT_EQ(root->GetAttributeValue("file"), "");
  EXPECT_EQ(root->GetParent(), nullptr);
  ASSERT_EQ(root->GetNumElements(), 3u);

  FGXMLElement* thrust = root->FindElement("milthrust");
  ASSERT_NE(thrust, nullptr);
  EXPECT_EQ(thrust->GetParent(), root.get());
  EXPECT_EQ(thrust->GetLineNumber(), 4);
  EXPECT_EQ(thrust->GetDataLine(), "2750");
  EXPECT_EQ(thrust->GetDataAsNumber(), 2750.0);

  // Blank lines vanish; every data line remembers its file line.
  FGXMLElement* data = root->FindElement("tableData");
  ASSERT_EQ(data->GetNumDataLines(), 2u);
  EXPECT_EQ(data->GetDataLine(1), "1.0\t2.5");
  EXPECT_EQ(data->GetDataLineSourceLine(0), 6);
  EXPECT_EQ(data->GetDataLineSourceLine(1), 8);
  EXPECT_EQ(data->GetDataLineAsNumbers(1), (std::vector<double>{1.0, 2.5}));
  EXPECT_EQ(data->GetDataLine(5), "");

  // Text on both sides of a child stays with the parent, in order.
  ASSERT_EQ(root->GetNumDataLines(), 2u);
  EXPECT_EQ(root->GetDataLine(0), "text before");
  EXPECT_EQ(root->GetDataLine(1), "text after");
}

// An engine definition reads its scalars with FindElement and then walks to
// its functions with FindNextElement: the walk starts after the last element
// read, or at the first child when that element was absent.
TEST(FGXMLElement, ForwardWalkStartsAfterLastElementFound) {
  const char* xml =
      "<turboprop_2stage_engine>\n"
      "  <function name=\"Early\"/>\n"
      "  <tsfc>0.6</tsfc>\n"
      "  %s\n"
      "  <function name=\"IdleThrust\"/>\n"
      "  <table name=\"T\"/>\n"
      "  <function name=\"MilThrust\"/>\n"
      "</turboprop_2stage_engine>\n";
  auto walk = [&](const std::string& itt_delay) {
    std::string text(xml);
    text.replace(text.find("%s"), 2, itt_delay);
    auto root = FGXMLReader::ReadString(text);
    root->FindElementValueAsNumber("tsfc");
    if (root->FindElement("itt_delay")) root->FindElementValueAsNumber("itt_delay");
    std::string names;
    for (FGXMLElement* f = root->FindNextElement("function"); f; f = root->FindNextElement("function")) {
      names += f->GetAttributeValue("name") + " ";
    }
    return names;
  };
  EXPECT_EQ(walk("<itt_delay>0.5</itt_delay>"), "IdleThrust MilThrust ");
  EXPECT_EQ(walk(""), "Early IdleThrust MilThrust ");
}

TEST(FGXMLElement, CursorMovesWithEveryFindAndResetsAtTheEnd) {
  auto root = FGXMLReader::ReadString("<r><a n='1'/><b/><a n='2'/><c/><a n='3'/></r>");
  EXPECT_EQ(root->GetNumElements("a"), 3u);
  EXPECT_EQ(root->FindElement("b")->GetName(), "b");
  EXPECT_EQ(root->FindNextElement("a")->GetAttributeValue("n"), "2");
  EXPECT_EQ(root->FindNextElement()->GetName(), "c");  // empty name: any child
  EXPECT_EQ(root->FindNextElement("a")->GetAttributeValue("n"), "3");
  EXPECT_EQ(root->FindNextElement("a"), nullptr);
  // Back at the first child after the failed search.
  EXPECT_EQ(root->FindNextElement("a")->GetAttributeValue("n"), "1");
  // A failed FindElement resets the cursor too.
  EXPECT_EQ(root->FindElement("missing"), nullptr);
  EXPECT_EQ(root->GetNextElement()->GetAttributeValue("n"), "1");
  EXPECT_EQ(root->GetElement(3)->GetName(), "c");
  EXPECT_EQ(root->GetNextElement()->GetAttributeValue("n"), "3");
  EXPECT_EQ(root->GetNextElement(), nullptr);
  EXPECT_EQ(root->GetElement(9), nullptr);
}

TEST(FGXMLElement, ValueReaders) {
  auto root = FGXMLReader::ReadString(
      "<r>\n <idleNH>62.5</idleNH>\n <neg>-1.5e-2</neg>\n <plus>+.5</plus>\n <word>TestEngine</word>\n</r>");
  EXPECT_EQ(root->FindElementValueAsNumber("idleNH"), 62.5);
  EXPECT_EQ(root->FindElementValueAsNumber("neg"), -0.015);
  EXPECT_EQ(root->FindElementValueAsNumber("plus"), 0.5);
  EXPECT_EQ(root->FindElementValue("word"), "TestEngine");
  EXPECT_EQ(root->FindElementValue("missing"), "");
}

TEST(FGXMLElement, ValueErrorsNameFileAndLine) {
  auto root = FGXMLReader::ReadString(
      "<r x='abc' y='2'>\n <word>TestEngine</word>\n <two>1 2</two>\n <empty/>\n <hex>0x10</hex>\n <nan>nan</nan>\n</r>",
      "engine.xml");
  EXPECT_EQ(root->GetAttributeValueAsNumber("y"), 2.0);
  struct Case {
    std::function<void()> read;
    std::string message;
  } cases[] = {
      {[&] { root->FindElementValueAsNumber("word"); }, "engine.xml:2: <word> holds \"TestEngine\", not one number"},
      {[&] { root->FindElementValueAsNumber("two"); }, "engine.xml:3: <two> holds \"1 2\", not one number"},
      {[&] { root->FindElementValueAsNumber("empty"); }, "engine.xml:4: <empty> holds no number"},
      {[&] { root->FindElementValueAsNumber("hex"); }, "engine.xml:5: <hex> holds \"0x10\", not one number"},
      {[&] { root->FindElementValueAsNumber("nan"); }, "engine.xml:6: <nan> holds \"nan\", not one number"},
      {[&] { root->FindElementValueAsNumber("idlefc"); }, "engine.xml:1: <r> has no <idlefc> element"},
      {[&] { root->GetAttributeValueAsNumber("x"); }, "engine.xml:1: attribute x=\"abc\" of <r> is not a number"},
      {[&] { root->GetAttributeValueAsNumber("z"); }, "engine.xml:1: <r> has no attribute z"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadErrorOf(c.read), c.message);
}

TEST(FGXMLElement, UnitConversionOfElementValues) {
  auto root = FGXMLReader::ReadString(
      "<propeller>\n"
      "  <ixx unit=\"KG*M2\"> 1.35581795 </ixx>\n"
      "  <diameter unit=\"IN\"> 156 </diameter>\n"
      "  <bare> 13 </bare>\n"
      "  <same unit=\"FT\"> 13 </same>\n"
      "  <odd unit=\"FURLONG\"> 1 </odd>\n"
      "  <mass unit=\"KG\"> 1 </mass>\n"
      "</propeller>\n",
      "prop.xml");
  EXPECT_NEAR(root->FindElementValueAsNumberConvertTo("ixx", "SLUG*FT2"), 1.0, 1e-8);
  EXPECT_DOUBLE_EQ(root->FindElementValueAsNumberConvertTo("diameter", "FT"), 13.0);
  // No unit attribute: the number as written, whatever the target.
  EXPECT_EQ(root->FindElementValueAsNumberConvertTo("bare", "FT"), 13.0);
  EXPECT_EQ(root->FindElementValueAsNumberConvertTo("same", "FT"), 13.0);
  // Reading moves the cursor as FindElement does.
  EXPECT_EQ(root->FindNextElement()->GetName(), "odd");

  EXPECT_EQ(LoadErrorOf([&] { root->FindElementValueAsNumberConvertTo("odd", "FT"); }),
            "prop.xml:6: unknown unit \"FURLONG\" in <odd>");
  EXPECT_EQ(LoadErrorOf([&] { root->FindElementValueAsNumberConvertTo("mass", "FT"); }),
            "prop.xml:7: unit \"KG\" of <mass> cannot be converted to \"FT\"");
}

// A number that is finite as written but not in the unit it is taken in.
TEST(FGXMLElement, ANumberOutOfRangeAfterConversionIsALoadError) {
  auto root = FGXMLReader::ReadString(
      "<mass_balance>\n"
      "  <emptywt unit=\"KG\"> 1e308 </emptywt>\n"
      "  <location unit=\"M\"> <x> 1 </x>\n"
      "    <z> 1e308 </z> </location>\n"
      "  <light unit=\"KG\"> 1e307 </light>\n"
      "</mass_balance>\n",
      "mass.xml");
  EXPECT_EQ(LoadErrorOf([&] { root->FindElementValueAsNumberConvertTo("emptywt", "LBS"); }),
            "mass.xml:2: <emptywt> holds 1e308 KG, out of range in LBS");
  EXPECT_EQ(LoadErrorOf([&] { root->FindElement("location")->GetTripletConvertTo("IN"); }),
            "mass.xml:4: <z> of <location> is out of range in IN");
  EXPECT_NEAR(root->FindElementValueAsNumberConvertTo("light", "LBS"), 2.2046226e307, 1e301);
}

TEST(FGXMLReader, MalformedOrMissingFilesAreLoadErrors) {
  EXPECT_EQ(LoadErrorOf([] { FGXMLReader::ReadString("<a>\n<b>\n</a>", "bad.xml"); }),
            "bad.xml:3: XML error: mismatched tag");
  EXPECT_EQ(LoadErrorOf([] { FGXMLReader::ReadString("", "empty.xml"); }).rfind("empty.xml:1: XML error: ", 0), 0u);
  std::string missing = std::string(TestFixturesDir()) + "/flightdynamics/no_such_file.xml";
  EXPECT_EQ(LoadErrorOf([&] { FGXMLReader::ReadFile(missing); }), "cannot open " + missing);
}

// A load retried every pass reads a file that failed once only again when it
// has changed; a file past the size bound (sparse, no disk) is refused unread
// with its size. Each gives the same error every time.
TEST(FGXMLReader, AFileThatFailedIsNotReadAgainUntilItChanges) {
  const std::string path = "reader_failing.xml";
  struct Row {
    const char* note;
    const char* text;
    off_t size;  // 0: as written
    const char* error;
  };
  for (const Row& row : {Row{"malformed", "<a>\n<b>\n</a>", 0, "reader_failing.xml:3: XML error: mismatched tag"},
                         Row{"too large", "<a/>", static_cast<off_t>(FGXMLReader::kMaxFileBytes + 1),
                             "reader_failing.xml: 16777217 bytes, more than the 16 MiB a definition file may hold"}}) {
    SCOPED_TRACE(row.note);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << row.text;
    if (row.size != 0) {
      ASSERT_EQ(::truncate(path.c_str(), row.size), 0);
    }
    int reads = 0;
    win32::SetFileFaultHook([&](win32::FileStep step, const std::string& at) {
      if (step == win32::FileStep::kRead && at == path) ++reads;
      return 0;
    });
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(LoadErrorOf([&] { FGXMLReader::ReadFile(path); }), row.error);
    EXPECT_EQ(reads, 1);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "<a><b/></a>";
    EXPECT_EQ(FGXMLReader::ReadFile(path)->GetName(), "a") << "a changed file is read again";
    EXPECT_EQ(reads, 2);
    win32::SetFileFaultHook({});
  }
  std::remove(path.c_str());
}

// Every reader of the tree walks it recursively, so nesting is bounded; the
// bound is a load error at the line that breaks it, not a stack overflow.
TEST(FGXMLReader, NestingDeeperThanTheBoundIsALoadError) {
  auto nested = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "<f>\n";
    for (std::size_t i = 0; i < depth; ++i) text += "</f>";
    return text;
  };
  auto root = FGXMLReader::ReadString(nested(FGXMLReader::kMaxDepth), "deep.xml");
  EXPECT_EQ(root->GetName(), "f");
  EXPECT_EQ(LoadErrorOf([&] { FGXMLReader::ReadString(nested(FGXMLReader::kMaxDepth + 1), "deep.xml"); }),
            "deep.xml:" + std::to_string(FGXMLReader::kMaxDepth + 1) + ": elements nest deeper than " +
                std::to_string(FGXMLReader::kMaxDepth) + " levels");
  // Far deeper than any stack could take in recursion.
  EXPECT_NE(LoadErrorOf([&] { FGXMLReader::ReadString(nested(100000), "deeper.xml"); }).find("nest deeper"),
            std::string::npos);
}

// Free documentation may stand anywhere and hold markup of its own; it never
// reaches the tree, so no loader has to know it.
TEST(FGXMLReader, DocumentationElementsAreLeftOutWhereverTheyStand) {
  auto root = FGXMLReader::ReadString(
      "<axis name=\"LIFT\">\n"
      "  <documentation> Lift <b>due to</b> alpha\n <table/> </documentation>\n"
      "  <function name=\"a\"> <documentation/> <value> 1 </value> </function>\n"
      "  lift text\n"
      "</axis>\n");
  ASSERT_EQ(root->GetNumElements(), 1u);
  FGXMLElement* function = root->GetElement(0);
  EXPECT_EQ(function->GetName(), "function");
  EXPECT_EQ(function->GetLineNumber(), 4);
  ASSERT_EQ(function->GetNumElements(), 1u);
  EXPECT_EQ(function->GetElement(0)->GetName(), "value");
  ASSERT_EQ(root->GetNumDataLines(), 1u);
  EXPECT_EQ(root->GetDataLine(0), "lift text");
}

TEST(FGXMLReader, FileElementsCarryTheirPathForMessages) {
  std::string path = std::string(TestFixturesDir()) + "/flightdynamics/bad_unit_engine.xml";
  auto root = FGXMLReader::ReadFile(path);
  EXPECT_EQ(root->GetName(), "turboprop_2stage_engine");
  EXPECT_EQ(root->FindElementValueAsNumberConvertTo("milthrust", "HP"), 2750.0);
  EXPECT_EQ(LoadErrorOf([&] { root->FindElementValueAsNumberConvertTo("maxthrust", "HP"); }),
            path + ":4: unknown unit \"PS\" in <maxthrust>");
}
