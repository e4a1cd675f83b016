#include "flightdynamics/input_output/FGUnitConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace flightdynamics;

// Every pair converts both ways: the reverse of each row is checked too.
TEST(FGUnitConverter, ConvertsWithinAQuantityBothWays) {
  struct Row {
    const char* from;
    const char* to;
    double factor;  // one `from` in `to`
    const char* note;
  } rows[] = {
      {"FT", "IN", 12.0, "length"},
      {"M", "FT", 3.280839895013123, "length, metric"},
      {"IN", "M", 0.0254, "length, metric"},
      {"DEG", "RAD", 0.017453292519943295, "angle"},
      {"KG", "LBS", 2.2046226218487757, "mass"},
      {"SLUG", "LBS", 32.17404855643044, "mass: slug is lbf*s^2/ft"},
      {"N", "LBS", 0.2248089430997105, "force: LBS is a force too"},
      {"M2", "FT2", 10.763910416709722, "area"},
      {"KG*M2", "SLUG*FT2", 0.7375621492772654, "inertia"},
      {"HP", "WATTS", 745.6998715822702, "power"},
      {"LBS/MIN", "KG/SEC", 0.45359237 / 60.0, "fuel flow"},
      {"LBS/HR", "LBS/MIN", 1.0 / 60.0, "fuel flow"},
      {"LBS/FT", "N/M", 14.593902937206362, "spring"},
      {"LBS/FT/SEC", "N/M/SEC", 14.593902937206362, "damping"},
      {"LBS/FT2/SEC2", "N/M2/SEC2", 47.88025898033584, "square-law damping: force per speed squared"},
      {"KTS", "FT/SEC", 1.6878098571011957, "speed"},
      {"KTS", "M/S", 0.5144444444444445, "speed"},
      {"PSF", "PA", 47.88025898033584, "pressure"},
      {"PSI", "PSF", 144.0, "pressure"},
      {"INHG", "PSF", 70.72620474736303, "pressure"},
      {"FT3", "LTR", 28.316846592, "volume"},
  };
  for (const Row& row : rows) {
    std::optional<double> forward = FGUnitConverter::Convert(2.0, row.from, row.to);
    std::optional<double> back = FGUnitConverter::Convert(2.0 * row.factor, row.to, row.from);
    ASSERT_TRUE(forward && back) << row.from << " -> " << row.to << " (" << row.note << ")";
    EXPECT_NEAR(*forward, 2.0 * row.factor, 1e-12 * std::fabs(row.factor)) << row.from << " -> " << row.to;
    EXPECT_NEAR(*back, 2.0, 1e-12) << row.to << " -> " << row.from;
  }
}

TEST(FGUnitConverter, UnknownUnitsAndOtherQuantitiesDoNotConvert) {
  EXPECT_EQ(FGUnitConverter::Convert(1.0, "FT", "FT"), 1.0);
  EXPECT_FALSE(FGUnitConverter::Convert(1.0, "FURLONG", "FT"));
  EXPECT_FALSE(FGUnitConverter::Convert(1.0, "FURLONG", "FURLONG"));
  EXPECT_FALSE(FGUnitConverter::Convert(1.0, "FT", "KG"));
  EXPECT_FALSE(FGUnitConverter::Convert(1.0, "KG", "N"));  // a mass is no force
  EXPECT_FALSE(FGUnitConverter::Convert(1.0, "LBS/FT2/SEC2", "LBS/FT/SEC"));  // square-law is no linear damping
  EXPECT_FALSE(FGUnitConverter::Convert(1.0, "ft", "IN"));  // names are upper case
  EXPECT_TRUE(FGUnitConverter::IsKnown("SLUG*FT2"));
  EXPECT_FALSE(FGUnitConverter::IsKnown(""));
}
