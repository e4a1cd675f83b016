#include "simhost/HostWeather.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simhost/HostPanelServices.h"
#include "simhost/SimConnectWorld.h"

namespace {

using namespace simhost;

// The module reads the wind through the host's tokens: they say what the
// world's weather record says.
TEST(HostWeather, TheWindTokensAnswerTheWorldsWind) {
  HostPanelServices panel;
  WorldWeather weather;
  weather.wind_direction_deg = 300.0;
  weather.wind_speed_kt = 30.0;
  AnswerWeatherTokens(panel, weather);
  EXPECT_DOUBLE_EQ(panel.Token(343), 30.0);
  EXPECT_DOUBLE_EQ(panel.Token(344), 300.0);
  EXPECT_DOUBLE_EQ(panel.Token(346), 0.0);
}

TEST(HostWeather, ChangesAreParsedCheckedAndApplied) {
  const struct {
    std::string option;  // the command line's form
    bool ok;
    double direction = 0, speed = 0, pressure = 0, deviation = 0;
  } kRows[] = {
      {"wind=300/30", true, 300, 30, 1013.25, 0},
      {"wind=360/15", true, 0, 15, 1013.25, 0},
      {"wind=0/0", true, 0, 0, 1013.25, 0},
      {"pressure=1030", true, 270, 0, 1030, 0},
      {"temperature=+20", true, 270, 0, 1013.25, 20},
      {"temperature=-15.5", true, 270, 0, 1013.25, -15.5},
      {"wind=300", false},
      {"wind=361/10", false},
      {"wind=300/-1", false},
      {"wind=nan/10", false},
      {"pressure=1200", false},
      {"temperature=60", false},
      {"humidity=80", false},
      {"wind", false},
  };
  for (const auto& row : kRows) {
    WeatherChange change;
    const std::string error = ParseWeatherOption(row.option, change);
    EXPECT_EQ(error.empty(), row.ok) << row.option << ": " << error;
    if (!row.ok) continue;
    WorldWeather weather;
    ApplyWeatherChange(weather, change);
    EXPECT_DOUBLE_EQ(weather.wind_direction_deg, row.direction) << row.option;
    EXPECT_DOUBLE_EQ(weather.wind_speed_kt, row.speed) << row.option;
    EXPECT_DOUBLE_EQ(weather.sea_level_pressure_hpa, row.pressure) << row.option;
    EXPECT_DOUBLE_EQ(weather.temperature_deviation_c, row.deviation) << row.option;
  }
  // The scenario step's words parse the same way.
  WeatherChange change;
  EXPECT_EQ(ParseWeatherChange({"wind", "300", "30"}, change), "");
  EXPECT_EQ(change.speed_kt, 30);
  EXPECT_NE(ParseWeatherChange({"wind", "300", "30", "gusting"}, change), "");
}

TEST(HostWeather, StandardTemperatureFallsToTheTropopauseAndStaysThere) {
  EXPECT_DOUBLE_EQ(StandardTemperature_c(0), 15.0);
  EXPECT_NEAR(StandardTemperature_c(10000), -4.81, 0.01);
  EXPECT_NEAR(StandardTemperature_c(36089.24), -56.5, 0.01);
  EXPECT_NEAR(StandardTemperature_c(45000), -56.5, 0.01);
}

}  // namespace
