#pragma once
#include <cstdint>
#include <string>

// Value slot that LogBaseError leaves out of the line. A real value equal to it
// cannot be logged; callers with fewer than three values pass it in the rest.
inline constexpr int32_t kLogValueAbsent = 0x5642F3;

// Appends "message v1, v2, v3" (values in lower-case hex, absent slots left out)
// to the base error log. Any thread may call it; a log that cannot be opened
// loses the line silently.
void LogBaseError(const char* message, int32_t value1 = kLogValueAbsent,
                  int32_t value2 = kLogValueAbsent, int32_t value3 = kLogValueAbsent);

// The line LogBaseError writes, without the line end.
std::string FormatBaseErrorLine(const char* message, int32_t value1, int32_t value2, int32_t value3);

// Where the log goes: "CKVZ27BaseErr.log" in the current folder unless changed.
void SetBaseErrorLogPath(const std::string& path);

// Tests watch the log through an observer that sees every line (without the
// line end) before it is written; null removes it.
using BaseErrorObserver = void (*)(const std::string& line, void* context);
void SetBaseErrorObserver(BaseErrorObserver observer, void* context);
