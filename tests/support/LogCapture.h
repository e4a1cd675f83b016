#pragma once
#include <string>
#include <vector>

// Records every base error log line written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(const std::string& text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};
