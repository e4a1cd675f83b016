#pragma once
#include <string>
#include <vector>

// Stand-in for the modal message box: nothing is shown and nothing blocks.
// Every call is printed to stderr and recorded,
// so tests can see the text and caption.
namespace win32 {

struct MessageBoxRecord {
  std::string text;
  std::string caption;
  unsigned type;
};

inline constexpr unsigned MB_OK = 0x0;

// Always answers IDOK (1).
int MessageBoxA(void* owner, const char* text, const char* caption, unsigned type);
// The top-level window of the given class; the stand-in host has none.
void* FindWindowA(const char* class_name, const char* window_name);

std::vector<MessageBoxRecord> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

}  // namespace win32
