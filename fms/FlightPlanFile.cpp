/*
 * Keeps flight plans on disk as raw images of the plan record and lists them by name. A caller
 * turns a route name into a path with RouteFilePath and hands that path to WriteRouteFile or
 * ReadRouteFile, which take it as given and do not test where it lies. ListRouteFiles scans the
 * folder itself and, when filtering, loads candidates through ReadRouteFile, so they meet the same
 * size and course checks as a normal load. Nothing is remembered between calls.
 */
#include "fms/FlightPlanFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/ErrorLog.h"
#include "framework/InstallPath.h"
#include "framework/PathIgnoringCase.h"
#include "framework/SafePath.h"
#include "platform/win32/FileReplacer.h"

namespace {

constexpr std::string_view kRouteSuffix = ".fpr";
constexpr size_t kFilterChars = 5;  // idents are compared on their first five characters

// Courses go into the geodesy, which cannot place a point on a course that
// is not a number.
bool HasNonFiniteCourse(const tFMS_flight_plan& plan) {
  // The count bounds this loop, so ReadRouteFile holds it to the array size before calling here.
  // Entries beyond the count are not checked.
  for (int i = 0; i < plan.count; ++i)
    if (!std::isfinite(plan.entries[i].course)) return true;
  return !std::isfinite(plan.approach.approach_runway_heading);
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool HasRouteSuffix(std::string_view name) {
  // Keeps the subtraction below from wrapping on short names. A bare ".fpr" passes and would give
  // an empty stem, but ListRouteFiles has already dropped names with a leading dot.
  if (name.size() < kRouteSuffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - kRouteSuffix.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (UpperAscii(tail[i]) != UpperAscii(kRouteSuffix[i])) return false;
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A stored ident need not be terminated in a file from elsewhere.
bool IdentEquals(const char (&ident)[NavSearchResult::kIdentChars], std::string_view filter) {
  const std::string_view stored(ident, strnlen(ident, sizeof ident));
  // Both sides are cut, so the filter "ABCDEFG" matches a stored "ABCDE", while "ABC" does not
  // match "ABCD". Letter case counts.
  return stored.substr(0, kFilterChars) == filter.substr(0, kFilterChars);
}

bool StartsAt(const tFMS_flight_plan& plan, std::string_view filter) {
  if (plan.count == 0) return false;
  const tFMS_waypoint& first = plan.entries[0];
  // The fix decides alone when there is one: if its ident differs, the navaid is not tried.
  if (first.fix.kind != 0) return IdentEquals(first.fix.ident, filter);
  if (first.navaid.kind != 0) return IdentEquals(first.navaid.ident, filter);
  return false;
}

struct RouteEntry {
  std::string stem;
  std::string file;
  bool operator<(const RouteEntry& other) const {
    // Comparing stems first puts "A" before "A-1", which whole file names would reverse because
    // '-' sorts before '.'. The file name settles equal stems such as "A.FPR" and "A.fpr".
    return stem != other.stem ? stem < other.stem : file < other.file;
  }
};

}  // namespace

std::string RouteFolder(std::string_view install_folder) {
  return ResolvePathIgnoringCase(InstallPath(install_folder, "\\nav\\routes"));
}

std::optional<std::string> RouteFilePath(std::string_view install_folder, std::string_view route_name) {
  const std::string name = std::string(route_name) + ".fpr";
  std::optional<std::string> path = JoinInside(RouteFolder(install_folder), name);
  if (!path) {
    LogBaseError(("FMS: a route name outside the routes folder is refused: " + name).c_str());
    return path;
  }
  return ResolvePathIgnoringCase(*path);
}

bool WriteRouteFile(const std::string& path, const tFMS_flight_plan& plan) {
  win32::FileReplacer out(path);
  out.Write(&plan, sizeof plan);
  if (out.Commit()) return true;
  LogBaseError(("FMS: could not save the route " + path + ": " + out.error()).c_str());
  return false;
}

bool ReadRouteFile(const std::string& path, tFMS_flight_plan& plan) {
  std::FILE* in = OpenRegularFile(path);
  if (!in) {
    LogBaseError(("FMS: could not open the route " + path).c_str());
    return false;
  }
  // Read beside the plan: a short or long file must not leave half a plan.
  auto read = std::make_unique<tFMS_flight_plan>();
  const size_t got = std::fread(read.get(), 1, sizeof *read, in);
  // Reading one byte more tells an exact file from a longer one. fgetc also gives EOF on a read
  // error, hence the ferror test, which must come before the close.
  const bool whole = got == sizeof *read && std::fgetc(in) == EOF && !std::ferror(in);
  std::fclose(in);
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

int ListRouteFiles(std::string_view install_folder, RouteNameSlots& names, std::string_view filter) {
  // Clears all 1024 bytes; the copy at the end relies on these zeros for its terminators.
  std::memset(names, 0, sizeof names);
  const std::string folder = RouteFolder(install_folder);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    // Saved at once, since building the log text could change errno.
    const int error = errno;
    if (error != ENOENT)
      LogBaseError(("FMS: could not read the route folder " + folder + ": " + std::strerror(error)).c_str());
    return 0;
  }
  std::vector<RouteEntry> routes;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name.front() == '.' || !HasRouteSuffix(name)) continue;
    if (!IsRegularFile(folder + "/" + entry->d_name)) continue;
    const std::string_view stem = name.substr(0, name.size() - kRouteSuffix.size());
    if (stem.size() >= static_cast<size_t>(kRouteNameChars)) {
      LogBaseError(("FMS: a route name longer than 15 characters is not listed: " + std::string(name)).c_str());
      continue;
    }
    // Copies are needed because both views point into the directory entry, which the next readdir
    // may overwrite.
    routes.push_back({std::string(stem), std::string(name)});
  }
  ::closedir(dir);
  std::sort(routes.begin(), routes.end());

  int count = 0;
  std::unique_ptr<tFMS_flight_plan> plan;  // 36 KB: not on the worker thread's stack
  for (const RouteEntry& route : routes) {
    // The limit counts kept routes, so with a filter the search goes on past 64 files until 64
    // have matched.
    if (count >= kRouteNameSlots) break;
    if (!filter.empty()) {
      if (!plan) plan = std::make_unique<tFMS_flight_plan>();
      // The buffer serves every route in turn, and a failed read leaves it untouched. Without the
      // clearing, an unreadable file would be judged by the plan read before it.
      std::memset(plan.get(), 0, sizeof *plan);
      // A file that cannot be read leaves the plan empty: it starts nowhere.
      ReadRouteFile(folder + "/" + route.file, *plan);
      if (!StartsAt(*plan, filter)) continue;
    }
    route.stem.copy(names[count], kRouteNameChars - 1);
    ++count;
  }
  return count;
}
