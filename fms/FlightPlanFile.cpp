#include "fms/FlightPlanFile.h"

#include <fstream>
#include <memory>

#include "framework/ErrorLog.h"
#include "framework/InstallPath.h"
#include "platform/win32/FileReplacer.h"

std::string RouteFilePath(std::string_view install_folder, std::string_view route_name) {
  return InstallPath(install_folder, "\\nav\\routes\\" + std::string(route_name) + ".fpr");
}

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
  plan = *read;
  return true;
}
