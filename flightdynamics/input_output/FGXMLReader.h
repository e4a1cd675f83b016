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
// A file larger than kMaxFileBytes is refused unread. A file that failed
// once fails again with the same error, unread, until it changes (its size,
// its time of change or the file at the name): a load retried every pass
// costs one look at the file, not a reading and parse of it.
class FGXMLReader {
 public:
  static constexpr std::size_t kMaxDepth = 256;
  // Aircraft, engine and system files hold from a few to some hundreds of
  // kilobytes, tables and all; 16 MiB is far above any of them.
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

  static std::unique_ptr<FGXMLElement> ReadFile(const std::filesystem::path& path);
  // `file_name` stands for the file in element locations and messages.
  static std::unique_ptr<FGXMLElement> ReadString(std::string_view text, const std::string& file_name = "<text>");
};

}  // namespace flightdynamics
