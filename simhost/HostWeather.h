#pragma once
// The stand-in host's weather as the module meets it: the one weather record
// of the world, the token variables through which the module reads the wind,
// the outside temperature at the aircraft's height, and the changes a
// scenario step or the command line makes to it.
#include <string>
#include <vector>

namespace simhost {

class HostPanelServices;
struct WorldWeather;

// The standard atmosphere's temperature at a pressure altitude.
double StandardTemperature_c(double altitude_ft);

// Tokens 343 (wind speed, knots), 344 (wind direction, degrees true) and 346
// (vertical wind, metres per second) as the simulator answers them.
void AnswerWeatherTokens(HostPanelServices& panel, const WorldWeather& weather);

// One change of the weather: "wind DIR SPEED" (degrees true the wind comes
// from, knots), "pressure HPA" (sea-level pressure) or "temperature DEV"
// (degrees Celsius above the standard atmosphere).
struct WeatherChange {
  enum class Kind { kWind, kPressure, kTemperature };
  Kind kind = Kind::kWind;
  double value = 0;      // direction, pressure or deviation
  double speed_kt = 0;   // wind only
};
// Parses the words of one change; empty on success, else what was expected.
std::string ParseWeatherChange(const std::vector<std::string>& words, WeatherChange& change);
// The command line's form, "wind=DIR/SPEED", "pressure=HPA" or
// "temperature=DEV".
std::string ParseWeatherOption(const std::string& text, WeatherChange& change);
void ApplyWeatherChange(WorldWeather& weather, const WeatherChange& change);

}  // namespace simhost
