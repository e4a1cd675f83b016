#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace flightdynamics {

// Finds definition files by name in a list of folders. Aircraft files name
// their engines, thrusters and systems by file name without extension
// (file="TestEngine"), so ".xml" is added unless the name has it. Names written
// for a case-blind file system ("Engines\TestEngine") are found here too: '\'
// separates folders, and a part of the path that does not exist as written
// matches an entry that differs only in letter case.
//
//   FindEngineFile("TestEngine", install, aircraft_folder)
//     tries install/TestEngine.xml, then aircraft_folder/Engines/TestEngine.xml
class FGFileSearch {
 public:
  // The file in the first folder that holds it; empty when none does.
  static std::filesystem::path FindFile(const std::string& name, const std::vector<std::filesystem::path>& folders);

  // The aircraft definition `model`.xml in `aircraft_path`, or in
  // `aircraft_path`/`model`/ when `add_model_to_path` is set.
  static std::filesystem::path FindAircraftFile(const std::filesystem::path& aircraft_path, const std::string& model,
                                                bool add_model_to_path);
  // Engine and thruster files: the engine folder, then the aircraft folder's "Engines".
  static std::filesystem::path FindEngineFile(const std::string& name, const std::filesystem::path& engine_path,
                                              const std::filesystem::path& aircraft_folder);
  // System files: the systems folder, then the aircraft folder's "Systems",
  // then the aircraft folder itself.
  static std::filesystem::path FindSystemFile(const std::string& name, const std::filesystem::path& systems_path,
                                              const std::filesystem::path& aircraft_folder);
};

}  // namespace flightdynamics
