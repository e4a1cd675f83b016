#include "fms/FlightPlanFile.h"

#include <cmath>
#include <fstream>
#include <memory>

#include "framework/ErrorLog.h"
#include "framework/InstallPath.h"
#include "framework/SafePath.h"
#include "platform/win32/FileReplacer.h"

std::optional<std::string> RouteFilePath(std::string_view install_folder, std::string_view route_name) {
  const std::string name = std::string(route_name) + ".fpr";
  std::optional<std::string> path = JoinInside(InstallPath(install_folder, "\\nav\\routes"), name);
  if (!path) LogBaseError(("FMS: a route name outside the routes folder is refused: " + name).c_str());
  return path;
}

namespace {

// Courses go into the geodesy, which cannot place a point on a course that
// is not a number.
bool HasNonFiniteCourse(const tFMS_flight_plan& plan) {
  for (int i = 0; i < plan.count; ++i)
    if (!std::isfinite(plan.entries[i].course)) return true;
  return !std::isfinite(plan.approach.approach_runway_heading);
}

}  // namespace

bool WriteRouteFile(const std::string& path, const tFMS_flight_plan& plan) {
  win32::FileReplacer out(path);
  out.Write(&plan, sizeof plan);
  if (out.Commit()) return true;
  LogBaseError(("FMS: could not save the route " + path + ": " + out.error()).c_str());
  return false;
}

bool ReadRouteFile(const std::string& path, tFMS_flight_plan& plan) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogBaseError(("FMS: could not open the route " + path).c_str());
    return false;
  }
  // Read beside the plan: a short or long file must not leave half a plan.
  auto read = std::make_unique<tFMS_flight_plan>();
  in.read(reinterpret_cast<char*>(read.get()), sizeof *read);
  const bool whole = static_cast<size_t>(in.gcount()) == sizeof *read && in.peek() == std::ifstream::traits_type::eof();
  if (!whole) {
    LogBaseError(("FMS: not a route file of 36089 bytes: " + path).c_str());
    return false;
  }
  if (read->count > tFMS_flight_plan::kMaxEntries) read->count = tFMS_flight_plan::kMaxEntries;
  if (HasNonFiniteCourse(*read)) {
    LogBaseError(("FMS: a course in the route is not a number: " + path).c_str());
    return false;
  }
  plan = *read;
  return true;
}
