#include "simhost/Situation.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <system_error>
#include <vector>

#include "platform/win32/PrivateProfile.h"
#include "simhost/SimConnectWorld.h"

namespace simhost {

namespace {

std::string ProfileNumber(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

bool TakeProfileNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *value = v;
  return true;
}


// The range a value of the host's aircraft can have in a flight, in its base
// unit (feet, radians, feet per second, pounds, fractions).
struct ValueRange {
  double low, high;
};
ValueRange RangeOf(const std::string& key) {
  if (key == "PLANE ALTITUDE") return {-1500.0, 100000.0};  // below the Dead Sea shore to far above the ceiling
  if (key == "GROUND ALTITUDE") return {-1500.0, 30000.0};  // the lowest and highest ground on Earth
  if (key == "PLANE LATITUDE") return {-std::numbers::pi / 2, std::numbers::pi / 2};
  if (key == "PLANE LONGITUDE") return {-2 * std::numbers::pi, 2 * std::numbers::pi};
  if (key.find("VELOCITY") != std::string::npos || key == "VERTICAL SPEED")
    return {-1700.0, 1700.0};  // 1,000 kt: well past what the airframe flies
  if (key.find("WEIGHT") != std::string::npos) return {0.0, 200000.0};
  if (key.find("FUEL TANK") != std::string::npos) return {0.0, 100.0};  // a tank's percent of its capacity
  if (key.find("HEADING") != std::string::npos || key.find("PITCH") != std::string::npos ||
      key.find("BANK") != std::string::npos)
    return {-4 * std::numbers::pi, 4 * std::numbers::pi};
  return {-1e9, 1e9};
}

}  // namespace

bool CheckHostValue(const std::string& key, double value, std::string* error) {
  const ValueRange range = RangeOf(key);
  if (std::isfinite(value) && value >= range.low && value <= range.high) return true;
  *error = key + " = " + ProfileNumber(value) + " is outside what a flight can have (" + ProfileNumber(range.low) +
           " to " + ProfileNumber(range.high) + ")";
  return false;
}

bool CheckHostAircraft(const HostAircraft& aircraft, std::string* error) {
  for (const auto& [name, value] : aircraft.values)
    if (!CheckHostValue(name, value, error)) return false;
  constexpr double kLatestAbsoluteTime_s = 1e12;
  if (!(aircraft.absolute_time_s >= 0.0 && aircraft.absolute_time_s <= kLatestAbsoluteTime_s)) {
    *error = std::string(kAbsoluteTimeKey) + " = " + ProfileNumber(aircraft.absolute_time_s) + " is outside 0 to 1e12";
    return false;
  }
  return true;
}

std::string HostAircraftLines(const HostAircraft& aircraft) {
  std::string lines;
  for (const auto& [name, value] : aircraft.values) lines += name + "=" + ProfileNumber(value) + "\n";
  lines += std::string(kAbsoluteTimeKey) + "=" + ProfileNumber(aircraft.absolute_time_s) + "\n";
  return lines;
}

std::string AbsoluteName(const std::string& name) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(name, error);
  // Without a working folder to resolve against, the name as given is the
  // best there is.
  return (error ? std::filesystem::path(name) : absolute).lexically_normal().string();
}

std::string SituationPath(const std::string& install_folder) {
  return AbsoluteName((std::filesystem::path(install_folder) / "kvz27-run").string());
}

HostAircraft TakeHostAircraft(const SimConnectWorld& world) {
  HostAircraft aircraft;
  aircraft.values.insert(world.Values().begin(), world.Values().end());
  aircraft.absolute_time_s = world.AbsoluteTime_s();
  return aircraft;
}

bool SaveHostAircraft(const HostAircraft& aircraft, const std::string& flight_file, std::string* error) {
  std::vector<win32::ProfileEntry> entries;
  for (const auto& [name, value] : aircraft.values) entries.push_back({kHostAircraftSection, name, ProfileNumber(value)});
  entries.push_back({kHostAircraftSection, kAbsoluteTimeKey, ProfileNumber(aircraft.absolute_time_s)});
  if (win32::WritePrivateProfileStringsA(entries, flight_file.c_str())) return true;
  *error = std::strerror(errno);
  return false;
}

bool SaveHostAircraft(const SimConnectWorld& world, const std::string& flight_file, std::string* error) {
  return SaveHostAircraft(TakeHostAircraft(world), flight_file, error);
}

bool ReadHostAircraft(const std::string& flight_file, HostAircraft* aircraft, std::string* error) {
  if (!win32::ProfileFileFits(flight_file.c_str())) {
    *error = "larger than 1 MiB";
    return false;
  }
  std::vector<char> section(win32::kMaxProfileFileBytes);
  const unsigned n = win32::GetPrivateProfileSectionA(kHostAircraftSection, section.data(),
                                                      static_cast<unsigned>(section.size()), flight_file.c_str());
  if (n == 0) {
    *error = std::string("no [") + kHostAircraftSection + "] section (not a flight this host saved, or missing)";
    return false;
  }
  HostAircraft read;
  bool has_time = false;
  for (const char* line = section.data(); *line; line += std::strlen(line) + 1) {
    const std::string text = line;
    if (text[0] == ';') continue;
    const size_t eq = text.find('=');
    double value = 0.0;
    if (eq == std::string::npos || eq == 0 || !TakeProfileNumber(text.substr(eq + 1), &value)) {
      *error = "bad line \"" + text + "\"";
      return false;
    }
    std::string key = text.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string why;
    if (key != kAbsoluteTimeKey && !CheckHostValue(key, value, &why)) {
      *error = why;
      return false;
    }
    if (key == kAbsoluteTimeKey) {
      // The clock turns into whole days and dates: held to years 0 to about 30,000.
      constexpr double kLatestAbsoluteTime_s = 1e12;
      if (value < 0.0 || value > kLatestAbsoluteTime_s) {
        *error = "bad line \"" + text + "\"";
        return false;
      }
      read.absolute_time_s = value;
      has_time = true;
    } else {
      read.values[key] = value;
    }
  }
  if (!has_time) {
    *error = std::string("no ") + kAbsoluteTimeKey;
    return false;
  }
  *aircraft = std::move(read);
  return true;
}

void RestoreHostAircraft(const HostAircraft& aircraft, SimConnectWorld& world) {
  for (const auto& [name, value] : aircraft.values) world.Set(name, nullptr, value);
  world.SetAbsoluteTime_s(aircraft.absolute_time_s);
}

}  // namespace simhost
