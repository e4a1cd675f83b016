#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "blocks/StatesSystemData.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/ErrorLog.h"
#include "framework/InstallPath.h"
#include "platform/win32/FileReplacer.h"
#include "platform/win32/RegularFile.h"

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr uint32_t kRecordBytes = sizeof(PilotWaypointType);
constexpr uint32_t kMaxRecords = 65535;  // the count is 16 bits wide

constexpr const char* kFiles[2] = {"\\nav\\pltwpt1.bin", "\\nav\\pltwpt2.bin"};
constexpr const char* kDeletes[2] = {"DELETE FROM Waypoints WHERE (ID>999999 AND ID<2000000)",
                                     "DELETE FROM Waypoints WHERE (ID>1999999 AND ID<3000000)"};
constexpr const char* kInsert = "INSERT INTO Waypoints (ID, Ident, Name, Latitude, Longtitude) VALUES (?, ?, ?, ?, ?)";

double DegreesRounded(double rad) { return std::round(rad * kRadToDeg * 1e6) / 1e6; }

void LogFile(const char* what, const std::string& path) {
  LogBaseError(("Nav System: " + std::string(what) + " " + path).c_str());
}

// The file's bytes, as many as the longest list takes; false when it is
// missing or no regular file (a FIFO, a folder).
bool ReadExchangeFile(const std::string& path, std::istringstream* in) {
  std::string bytes;
  const size_t longest = sizeof(uint32_t) + size_t{kMaxRecords} * kRecordBytes;
  if (win32::ReadRegularFile(path, longest, &bytes, false) != win32::RegularFileRead::kOk) return false;
  in->str(std::move(bytes));
  return true;
}

}  // namespace

void CNavDataSystem::ImportPilotWaypoints(uint8_t unit) {
  // The exchange is disabled in the module: the lists live in memory only.
  if (!pilotWaypointExchange_ || unit > 1) return;
  const std::string path = InstallPath(states_ ? states_->installFolder : "", kFiles[unit]);

  if (pilotWaypoints[unit]) {
    const uint32_t bytes = kRecordBytes * pilotWaypointCount[unit];
    win32::FileReplacer out(path);
    out.Write(&bytes, sizeof bytes);
    out.Write(pilotWaypoints[unit].get(), bytes);
    if (!out.Commit()) LogBaseError(("Nav System: could not save " + path + ": " + out.error()).c_str());
  } else if (std::istringstream in; ReadExchangeFile(path, &in)) {
    // A missing or empty file is a first use: the list stays empty, quietly.
    uint32_t bytes = 0;
    in.read(reinterpret_cast<char*>(&bytes), sizeof bytes);
    const auto got = static_cast<size_t>(in.gcount());
    if (got != sizeof bytes) {
      if (got != 0) LogFile("short pilot waypoint file", path);
    } else if (bytes % kRecordBytes != 0 || bytes / kRecordBytes > kMaxRecords) {
      LogFile("pilot waypoint file of a foreign length ignored:", path);
    } else {
      // Read into a new list first: a short file leaves the old one in place.
      const uint32_t count = bytes / kRecordBytes;
      std::unique_ptr<PilotWaypointType[]> list(new (std::nothrow) PilotWaypointType[count]());
      if (list) in.read(reinterpret_cast<char*>(list.get()), bytes);
      if (!list || static_cast<size_t>(in.gcount()) != bytes) {
        LogFile("short pilot waypoint file", path);
      } else {
        pilotWaypoints[unit] = std::move(list);
        pilotWaypointCount[unit] = static_cast<uint16_t>(count);
      }
    }
  }

  // A statement that cannot run is skipped; the next one is still tried.
  Execute(kDeletes[unit]);
  command_.Close();
  for (uint16_t i = 0; i < pilotWaypointCount[unit] && pilotWaypoints[unit]; ++i) {
    const PilotWaypointType& w = pilotWaypoints[unit][i];
    if (w.ID == 0) continue;
    const std::string ident(w.ident, strnlen(w.ident, 5));
    Execute(kInsert, {int32_t{w.ID}, ident, ident, DegreesRounded(w.latitude), DegreesRounded(w.longitude)});
    command_.Close();
  }
}

void CNavDataSystem::DeletePilotWaypoint(uint8_t unit, int32_t id) {
  if (unit > 1 || !pilotWaypoints[unit] || pilotWaypointCount[unit] == 0) return;
  PilotWaypointType* list = pilotWaypoints[unit].get();
  const uint16_t count = pilotWaypointCount[unit];
  for (int i = count - 1; i >= 0; --i) {
    if (list[i].ID != id) continue;
    std::memmove(&list[i], &list[i + 1], (count - 1 - i) * sizeof(PilotWaypointType));
    pilotWaypointCount[unit] = static_cast<uint16_t>(count - 1);
    break;
  }
  ImportPilotWaypoints(unit);
}
