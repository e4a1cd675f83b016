#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "blocks/FMSFlightPlan.h"

// Pilot route files: the raw flight-plan record, exactly its 36,089 bytes,
// at install folder + "\nav\routes\" + name + ".fpr". Route folders are
// often copied from systems that ignore letter case, so the folder and the
// files in it are found ignoring case ("ROUTE1.FPR" is the route "ROUTE1").

// The routes folder, found ignoring letter case; as the install folder names
// it when there is none.
std::string RouteFolder(std::string_view install_folder);
// The file of a route, an existing one found ignoring letter case. A name
// that would leave the routes folder gives none, with one log line.
std::optional<std::string> RouteFilePath(std::string_view install_folder, std::string_view route_name);
// Writes the plan whole; on failure one log line names the file and the error
// and the old file stays as it was.
bool WriteRouteFile(const std::string& path, const tFMS_flight_plan& plan);
// Reads a regular file of exactly the record's size into plan; any other
// file leaves plan unchanged (with one log line), and so does a file with a
// course that is not a number. A count above 128 is held to 128.
bool ReadRouteFile(const std::string& path, tFMS_flight_plan& plan);

// The names of the stored routes: each route file's name without ".fpr", in
// a slot of 16 characters with its terminator.
inline constexpr int kRouteNameSlots = 64;
inline constexpr int kRouteNameChars = 16;
using RouteNameSlots = char[kRouteNameSlots][kRouteNameChars];

// Fills the slots with the routes of the folder and returns how many
// (0..64). Only regular files whose names end in ".fpr" in any letter case
// are routes; names beginning with '.' are left out, and so is a name too
// long for its slot (with one log line), since a shortened name would name
// another file. The names come in byte order, the same on every file system,
// and the first 64 are kept. With a filter (a fix ident) a route is kept only
// when its stored plan starts at that fix: the first entry's fix ident
// equals it, or, for an entry without a fix, its navaid's ident. A missing
// folder lists nothing; a folder that cannot be read logs one line.
int ListRouteFiles(std::string_view install_folder, RouteNameSlots& names, std::string_view filter);
