#include "tests/support/LogCapture.h"

#include "framework/ErrorLog.h"

LogCapture::LogCapture() {
  SetBaseErrorObserver([](const std::string& line, void* self) { static_cast<LogCapture*>(self)->lines_.push_back(line); },
                       this);
}

LogCapture::~LogCapture() { SetBaseErrorObserver(nullptr, nullptr); }

bool LogCapture::Contains(const std::string& text) const {
  for (const auto& line : lines_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}
