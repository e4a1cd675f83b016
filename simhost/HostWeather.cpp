/*
 * Turns weather changes written as text into checked records, applies them to the world's weather
 * and passes the wind on to the panel's tokens. The command line's form is first split into the
 * same words a scenario step has, so both go through one set of range checks. Tokens are copies:
 * after the weather changes, AnswerWeatherTokens has to run again before the panel shows the new
 * wind.
 */
#include "simhost/HostWeather.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "simhost/HostNumbers.h"
#include "simhost/HostPanelServices.h"
#include "simhost/SimConnectWorld.h"

namespace simhost {
namespace {

constexpr int32_t kTokenWindSpeed = 343;      // knots
constexpr int32_t kTokenWindDirection = 344;  // degrees, true
constexpr int32_t kTokenVerticalWind = 346;   // metres per second
constexpr double kTropopause_ft = 36089.24;

}  // namespace

// Falls by 1.98122 degrees per 1000 ft from 15 at sea level: 10000 ft gives 15 - 19.8122 = -4.8.
// Above the tropopause the height is capped, so the result stays at about -56.5.
double StandardTemperature_c(double altitude_ft) {
  return 15.0 - 1.98122 * std::min(altitude_ft, kTropopause_ft) / 1000.0;
}

void AnswerWeatherTokens(HostPanelServices& panel, const WorldWeather& weather) {
  panel.SetToken(kTokenWindSpeed, weather.wind_speed_kt);
  panel.SetToken(kTokenWindDirection, weather.wind_direction_deg);
  panel.SetToken(kTokenVerticalWind, 0.0);  // the world's air does not rise or sink
}

// The numbers are parsed straight into change and kind is set last, so change is meaningful only
// when the returned text is empty. No words at all gives the general message at the end.
std::string ParseWeatherChange(const std::vector<std::string>& words, WeatherChange& change) {
  const size_t n = words.size();
  const std::string what = n > 0 ? words[0] : std::string();
  if (what == "wind") {
    // Calm is "wind 0 0"; a direction of 360 is north, as a report writes it.
    if (n != 3 || !FiniteNumber(words[1], &change.value) || !FiniteNumber(words[2], &change.speed_kt) || change.value < 0 ||
        change.value > 360 || change.speed_kt < 0 || change.speed_kt > 200)
      return "wind DIR SPEED (0 to 360 degrees true, 0 to 200 kt)";
    change.kind = WeatherChange::Kind::kWind;
    return {};
  }
  if (what == "pressure") {
    if (n != 2 || !FiniteNumber(words[1], &change.value) || change.value < 900 || change.value > 1100)
      return "pressure HPA (sea-level pressure, 900 to 1100 hPa)";
    change.kind = WeatherChange::Kind::kPressure;
    return {};
  }
  if (what == "temperature") {
    if (n != 2 || !FiniteNumber(words[1], &change.value) || std::fabs(change.value) > 50)
      return "temperature DEV (degrees Celsius from the standard atmosphere, -50 to +50)";
    change.kind = WeatherChange::Kind::kTemperature;
    return {};
  }
  return "wind DIR SPEED, pressure HPA or temperature DEV";
}

std::string ParseWeatherOption(const std::string& text, WeatherChange& change) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return "wind=DIR/SPEED, pressure=HPA or temperature=DEV";
  std::vector<std::string> words{text.substr(0, eq)};
  const std::string value = text.substr(eq + 1);
  const size_t slash = value.find('/');
  // Only wind is split at the slash: "wind=270/15" becomes wind, 270, 15. Without a slash it stays
  // at two words and fails the count of three.
  if (words[0] == "wind" && slash != std::string::npos) {
    words.push_back(value.substr(0, slash));
    words.push_back(value.substr(slash + 1));
  } else {
    words.push_back(value);
  }
  const std::string error = ParseWeatherChange(words, change);
  if (error.empty()) return {};
  // The wind message is replaced because the parser's own shows the form with spaces; the other
  // messages go out as they are.
  return words[0] == "wind" ? "wind=DIR/SPEED (0 to 360 degrees true, 0 to 200 kt)" : error;
}

void ApplyWeatherChange(WorldWeather& weather, const WeatherChange& change) {
  switch (change.kind) {
    case WeatherChange::Kind::kWind:
      // A direction of 360 is stored as 0, so north has one value.
      weather.wind_direction_deg = std::fmod(change.value, 360.0);
      weather.wind_speed_kt = change.speed_kt;
      break;
    case WeatherChange::Kind::kPressure: weather.sea_level_pressure_hpa = change.value; break;
    case WeatherChange::Kind::kTemperature: weather.temperature_deviation_c = change.value; break;
  }
}

}  // namespace simhost
