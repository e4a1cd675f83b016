#include "simhost/TracePlot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simhost/HostOptions.h"

namespace {

bool Parse(std::vector<const char*> args, simhost::HostOptions& options) {
  args.insert(args.begin(), {"kvz27-host", "--install", "install"});
  return simhost::ParseHostOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), options);
}

// Each traced quantity is named in words with its unit: the table's words for
// a known reference, the label given with --var for any other, the raw
// reference only when neither names it.
TEST(TracePlot, LinesAreTitledInWordsWithTheirUnit) {
  simhost::HostOptions options;
  ASSERT_TRUE(Parse({"--var", "FADEC_->FADEC_engines[0].sensors.Nh", "--var", "FADEC_->FADEC_engines[1].sensors.Nh",
                     "--var", "fdeData_->flightInstrumentData.IAS_kt", "--var",
                     "AFCS_->inputs.selected_altitude=Selected altitude (ft)", "--var", "lvar:KVZ_THING",
                     "--var", "fdeData_->flightInstrumentData.IAS_kt=Pilot's IAS (kt)"},
                    options));
  EXPECT_EQ(options.trace_variables,
            (std::vector<std::string>{"FADEC_->FADEC_engines[0].sensors.Nh", "FADEC_->FADEC_engines[1].sensors.Nh",
                                      "fdeData_->flightInstrumentData.IAS_kt", "AFCS_->inputs.selected_altitude",
                                      "lvar:KVZ_THING", "fdeData_->flightInstrumentData.IAS_kt"}));

  std::string script;
  ASSERT_TRUE(simhost::TracePlotScript("run.csv", options.trace_variables, options.trace_labels, "run.png", &script));
  for (const char* title : {"title 'Engine 1 NH (%)'", "title 'Engine 2 NH (%)'", "title 'IAS (kt)'",
                            "title 'Selected altitude (ft)'", "title 'lvar:KVZ_THING'", "title 'Pilot''s IAS (kt)'"})
    EXPECT_NE(script.find(title), std::string::npos) << title << "\n" << script;
  // The two engines share one panel, and the header row still names the columns.
  EXPECT_NE(script.find("using 1:2 with lines lw 1.5 title 'Engine 1 NH (%)', 'run.csv' using 1:3"), std::string::npos)
      << script;
  EXPECT_NE(script.find("autotitle columnhead"), std::string::npos);
}

TEST(TracePlot, DefaultTraceIsNamedEntirelyFromTheTable) {
  for (const std::string& reference : simhost::kDefaultTraceVariables)
    EXPECT_NE(simhost::TraceLineTitle(reference, ""), reference) << reference;
}

TEST(TracePlot, ALabelThatIsEmptyOrHoldsAControlCharacterIsRefused) {
  for (const char* bad : {"IAS_kt=", "=IAS (kt)", "fdeData_->flightInstrumentData.IAS_kt=IAS\n(kt)"}) {
    simhost::HostOptions options;
    EXPECT_FALSE(Parse({"--var", bad}, options)) << bad;
  }
}

}  // namespace
