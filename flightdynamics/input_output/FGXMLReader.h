#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

// Reads a definition file (or text) with Expat into a tree of FGXMLElement and
// returns its root. A file that cannot be opened or is not well-formed XML
// throws FGLoadError with the file and line.
class FGXMLReader {
 public:
  static std::unique_ptr<FGXMLElement> ReadFile(const std::filesystem::path& path);
  // `file_name` stands for the file in element locations and messages.
  static std::unique_ptr<FGXMLElement> ReadString(std::string_view text, const std::string& file_name = "<text>");
};

}  // namespace flightdynamics
