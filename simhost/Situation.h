#pragma once
#include <map>
#include <string>

namespace simhost {

class SimConnectWorld;

// A situation or flight name made absolute and normal, as a simulator names
// its flights: the module writes the name into the flight file's kneeboard
// entries, and a later load follows them from whatever folder it runs in; a
// relative name would only be found from the folder the saving run started in.
std::string AbsoluteName(const std::string& name);

// The situation the host saves at the end of every run, as a path without
// extension: the install folder's "kvz27-run".
std::string SituationPath(const std::string& install_folder);

// The host's own aircraft in a flight file, as a simulator keeps it there:
// every variable the world holds of the user aircraft (position, attitude,
// velocities, trims, levers, fuel, ...) in its base unit, and the clock.
inline constexpr const char* kHostAircraftSection = "KVZ27 host aircraft";
inline constexpr const char* kAbsoluteTimeKey = "ABSOLUTE TIME";
struct HostAircraft {
  std::map<std::string, double> values;
  double absolute_time_s = 0.0;
};

// False, with a line saying which value and why, when a value lies outside
// what a flight can have (a height, a speed, a weight) or is no finite number:
// such a value is neither saved nor loaded.
bool CheckHostValue(const std::string& key, double value, std::string* error);
bool CheckHostAircraft(const HostAircraft& aircraft, std::string* error);
// The aircraft and clock as "KEY=VALUE" lines, each ended by a line break.
std::string HostAircraftLines(const HostAircraft& aircraft);

// The world's aircraft and clock as they are now.
HostAircraft TakeHostAircraft(const SimConnectWorld& world);
// Writes the aircraft into the flight file's section; the file's other
// sections (the module's kneeboard entries) stay as they are. False, with
// the reason, when it could not be written.
bool SaveHostAircraft(const HostAircraft& aircraft, const std::string& flight_file, std::string* error);
bool SaveHostAircraft(const SimConnectWorld& world, const std::string& flight_file, std::string* error);
// Reads it back; false, with the reason, when the file or its section is
// missing or a value is not a finite number or out of range (nothing is
// then taken).
bool ReadHostAircraft(const std::string& flight_file, HostAircraft* aircraft, std::string* error);
// Puts the aircraft and the clock into the world.
void RestoreHostAircraft(const HostAircraft& aircraft, SimConnectWorld& world);

}  // namespace simhost
