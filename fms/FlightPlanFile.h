#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "blocks/FMSFlightPlan.h"

// Pilot route files: the raw flight-plan record, exactly its 36,089 bytes,
// at install folder + "\nav\routes\" + name + ".fpr". A name that would
// leave the routes folder gives none, with one log line.
std::optional<std::string> RouteFilePath(std::string_view install_folder, std::string_view route_name);
// Writes the plan whole; on failure one log line names the file and the error
// and the old file stays as it was.
bool WriteRouteFile(const std::string& path, const tFMS_flight_plan& plan);
// Reads a file of exactly the record's size into plan; any other file leaves
// plan unchanged (with one log line), and so does a file with a course that
// is not a number. A count above 128 is held to 128.
bool ReadRouteFile(const std::string& path, tFMS_flight_plan& plan);
