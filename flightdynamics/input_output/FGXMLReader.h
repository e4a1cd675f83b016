#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "flightdynamics/input_output/FGXMLElement.h"

namespace flightdynamics {

// Reads a definition file (or text) with Expat into a tree of FGXMLElement and
// returns its root. A file that cannot be opened or is not well-formed XML
// throws FGLoadError with the file and line, and so does one whose elements
// nest deeper than kMaxDepth (every reader of the tree walks it recursively).
// <documentation> elements are left out of the tree, wherever they stand.
class FGXMLReader {
 public:
  static constexpr std::size_t kMaxDepth = 256;

  static std::unique_ptr<FGXMLElement> ReadFile(const std::filesystem::path& path);
  // `file_name` stands for the file in element locations and messages.
  static std::unique_ptr<FGXMLElement> ReadString(std::string_view text, const std::string& file_name = "<text>");
};

}  // namespace flightdynamics
