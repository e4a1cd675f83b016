#include "flightdynamics/input_output/FGFileSearch.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace flightdynamics {
namespace fs = std::filesystem;
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The entry of `folder` named `part`, exactly or else in other letter case
// (the first such entry in name order, so the choice does not depend on the
// order the file system lists them in); empty when there is none.
fs::path FindEntry(const fs::path& folder, const std::string& part) {
  std::error_code error;
  fs::path exact = folder / part;
  if (fs::exists(exact, error)) return exact;
  std::vector<fs::path> matches;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (SameIgnoringCase(it->path().filename().string(), part)) matches.push_back(it->path());
  }
  if (matches.empty()) return {};
  return *std::min_element(matches.begin(), matches.end());
}

fs::path Resolve(const fs::path& folder, const std::string& relative) {
  fs::path current = folder;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    current = FindEntry(current, part);
    if (current.empty()) return {};
  }
  std::error_code error;
  return fs::is_regular_file(current, error) ? current : fs::path();
}

bool HasXmlExtension(const std::string& name) {
  return name.size() >= 4 && SameIgnoringCase(name.substr(name.size() - 4), ".xml");
}

}  // namespace

fs::path FGFileSearch::FindFile(const std::string& name, const std::vector<fs::path>& folders) {
  std::string relative = name;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  if (relative.empty()) return {};
  if (!HasXmlExtension(relative)) relative += ".xml";
  if (relative.front() == '/') return Resolve("/", relative);
  for (const fs::path& folder : folders) {
    if (folder.empty()) continue;
    fs::path found = Resolve(folder, relative);
    if (!found.empty()) return found;
  }
  return {};
}

fs::path FGFileSearch::FindAircraftFile(const fs::path& aircraft_path, const std::string& model,
                                        bool add_model_to_path) {
  return FindFile(add_model_to_path ? model + "/" + model : model, {aircraft_path});
}

// The aircraft folder's own subfolders go through the same letter-case
// matching as the names, hence the prefix on the name rather than on the folder.
fs::path FGFileSearch::FindEngineFile(const std::string& name, const fs::path& engine_path,
                                      const fs::path& aircraft_folder) {
  fs::path found = FindFile(name, {engine_path});
  return found.empty() ? FindFile("Engines/" + name, {aircraft_folder}) : found;
}

fs::path FGFileSearch::FindSystemFile(const std::string& name, const fs::path& systems_path,
                                      const fs::path& aircraft_folder) {
  fs::path found = FindFile(name, {systems_path});
  if (found.empty()) found = FindFile("Systems/" + name, {aircraft_folder});
  return found.empty() ? FindFile(name, {aircraft_folder}) : found;
}

}  // namespace flightdynamics
