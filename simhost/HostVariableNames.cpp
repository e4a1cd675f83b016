/*
 * Decides whether a variable or unit name written by a user is one the host knows, and words the
 * message when it is not. Fixed lists hold the plain names, the names that need a number and the
 * units, and one comparison that ignores case searches them all. HostVariableProblem joins these
 * checks and also accepts a name for which the world already holds a value.
 */
#include "simhost/HostVariableNames.h"

#include <algorithm>
#include <cctype>

#include "simhost/SimConnectWorld.h"

namespace simhost {

namespace {

// What the module's connector reads and writes, what the world works out
// (times, weather, heights) and what the scenario's axes and the pilot
// stand-in move.
constexpr std::string_view kNames[] = {
    "ABSOLUTE TIME", "ACCELERATION BODY X", "ACCELERATION BODY Y", "ACCELERATION BODY Z", "AILERON POSITION",
    "AILERON TRIM PCT", "AIRCRAFT WIND Y", "AIRSPEED INDICATED", "AIRSPEED TRUE", "AMBIENT IN CLOUD",
    "AMBIENT PRECIP STATE", "AMBIENT TEMPERATURE", "AMBIENT VISIBILITY", "AMBIENT WIND DIRECTION",
    "AMBIENT WIND VELOCITY", "ATC ID", "AUTO COORDINATION", "BRAKE LEFT POSITION", "BRAKE PARKING POSITION",
    "BRAKE RIGHT POSITION", "CENTER WHEEL ROTATION ANGLE", "ELEVATOR POSITION", "ELEVATOR TRIM PCT",
    "EYEPOINT POSITION", "FLAPS HANDLE INDEX", "FUEL TANK LEFT MAIN LEVEL", "FUEL TANK RIGHT MAIN LEVEL", "G FORCE",
    "GEAR CENTER STEER ANGLE", "GEAR HANDLE POSITION", "GROUND ALTITUDE", "GROUND VELOCITY",
    "IS ALTITUDE FREEZE ON", "IS ATTITUDE FREEZE ON", "IS LATITUDE LONGITUDE FREEZE ON", "IS SLEW ACTIVE",
    "LEFT WHEEL ROTATION ANGLE", "LIGHT ON STATES", "LOCAL TIME", "NAV CODES", "NAV DME LATLONALT",
    "NAV GS LATLONALT", "NAV GSI", "NAV LOCALIZER", "NAV RAW GLIDE SLOPE", "NAV VOR LATLONALT",
    "PLANE ALT ABOVE GROUND", "PLANE ALTITUDE", "PLANE BANK DEGREES", "PLANE HEADING DEGREES TRUE",
    "PLANE LATITUDE", "PLANE LONGITUDE", "PLANE PITCH DEGREES", "PUSHBACK STATE", "RELATIVE WIND VELOCITY BODY Y",
    "RIGHT WHEEL ROTATION ANGLE", "RUDDER POSITION", "RUDDER TRIM PCT", "SEA LEVEL PRESSURE", "SIM DISABLED",
    "SIM ON GROUND", "SIMULATION RATE", "SPOILERS HANDLE POSITION", "TIME OF DAY", "TIME ZONE OFFSET", "TITLE",
    "VELOCITY BODY X", "VELOCITY BODY Y", "VELOCITY BODY Z", "VERTICAL SPEED", "ZULU TIME",
};
// Kept once for each engine, door or station: NAME:N.
constexpr std::string_view kNumberedNames[] = {
    "EXIT OPEN", "GENERAL ENG PROPELLER LEVER POSITION", "GENERAL ENG THROTTLE LEVER POSITION",
    "PAYLOAD STATION WEIGHT",
};
// Those the world converts (SimConnectWorld's factors) and those it keeps
// its values in or takes as they are.
constexpr std::string_view kUnits[] = {
    "Bool", "Celsius", "Degrees", "Enum", "Feet", "Feet per minute", "Feet per second", "GForce", "Hectopascal",
    "Hectopascals", "Hours", "Inches of mercury", "Kilograms", "Knots", "Mask", "Meter", "Meters",
    "Meters per second", "Minutes", "Number", "Percent", "Percent over 100", "Position", "Pounds", "Radians",
    "Seconds",
};

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts to unsigned char are needed since toupper is undefined for negative values other than EOF.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A template because the arrays differ in length and each length is its own type.
template <class List>
bool Listed(const List& list, std::string_view name) {
  return std::any_of(std::begin(list), std::end(list), [name](std::string_view n) { return SameIgnoringCase(n, name); });
}

}  // namespace

// Plain names are tried first, then NAME:N. For "PAYLOAD STATION WEIGHT:3" the last colon is at
// 22, the number is "3" and the 22 characters before it are looked up among the numbered names.
// "EXIT OPEN" without a number and "TITLE:1" both fail, since neither list holds the other's
// names.
bool IsHostVariableName(std::string_view name) {
  if (Listed(kNames, name)) return true;
  const size_t colon = name.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == name.size()) return false;
  const std::string_view number = name.substr(colon + 1);
  // One to three digits pass, so 0 to 999. Whether the aircraft has an engine, door or station of
  // that number is not checked here.
  if (number.size() > 3 || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return Listed(kNumberedNames, name.substr(0, colon));
}

bool IsHostUnitName(std::string_view units) { return Listed(kUnits, units); }

std::string HostUnitNames() {
  std::string names;
  for (std::string_view u : kUnits) names += (names.empty() ? "" : ", ") + std::string(u);
  return names;
}

// The name is checked before the units, so when both are wrong only the name is reported. Empty
// units are accepted.
std::string HostVariableProblem(const VariableRef& ref, const SimConnectWorld& world) {
  // The world's values are searched by the upper-case name, so the user's spelling may be in any
  // case, while the message shows it as written.
  std::string upper = ref.name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!IsHostVariableName(ref.name) && !world.Values().count(upper)) return "no host variable " + ref.name;
  if (!ref.units.empty() && !IsHostUnitName(ref.units))
    return "no unit " + ref.units + " for host variable " + ref.name + " (the host's units: " + HostUnitNames() + ")";
  return {};
}

}  // namespace simhost
