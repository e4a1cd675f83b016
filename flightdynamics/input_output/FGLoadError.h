#pragma once
#include <stdexcept>
#include <string>

namespace flightdynamics {

// A definition file that cannot be used: malformed XML, a missing element,
// a number that is not one, an unknown unit or operation. The message names
// the file and line ("engine.xml:12: unknown unit \"FURLONG\""), so that the
// loader can report it and refuse the model instead of ending the process.
class FGLoadError : public std::runtime_error {
 public:
  FGLoadError(const std::string& file, int line, const std::string& text);
  // For failures that belong to no line, such as a file that cannot be opened.
  explicit FGLoadError(const std::string& text);

  const std::string& File() const { return file_; }
  int Line() const { return line_; }  // 0 when the failure has no line
  const std::string& Text() const { return text_; }

 private:
  std::string file_;
  int line_ = 0;
  std::string text_;
};

}  // namespace flightdynamics
