/*
 * Computes and checks the signature line of a script. Lines stripped of their ends go through
 * SignatureSum, which adds up the characters and keeps a marker line apart; ExpectedLine then
 * turns the finished sum into the text to compare or write. Checking reads from disk, signing
 * works on contents in memory, and both must strip and limit lines alike, or a freshly signed file
 * would fail the test.
 */
#include "scripting/ScriptSignature.h"

#include <cstdio>
#include <cstring>

#include "framework/PathIgnoringCase.h"
#include "scripting/Md5.h"

namespace {

// Lines are read into a buffer of this size: a line of as many characters or
// more ends the reading, and what follows it is neither summed nor searched.
constexpr size_t kLineBufferChars = kScriptSignatureMaxLineChars + 1;

class SignatureSum {
 public:
  // False once reading must stop.
  bool AddLine(std::string_view line) {
    if (line.size() >= kLineBufferChars) return false;
    // Marker lines stay out of the sum, so adding or replacing a signature does not change it.
    if (line.substr(0, std::strlen(kScriptSignatureMarker)) == kScriptSignatureMarker) {
      signature_line_ = line;
      has_signature_ = true;
      return true;
    }
    for (const char c : line) {
      // Plain char is signed on some platforms only; the cast makes byte 0xE9 count as -23 on all.
      // The sum wraps at 16 bits: a lone 'A' gives 65 * 40503 = 2632695, kept as 11255.
      const int value = static_cast<signed char>(c);
      sum_ = static_cast<uint16_t>(sum_ + static_cast<uint16_t>(value * kScriptSignatureMultiplier));
    }
    return true;
  }
  uint16_t sum() const { return sum_; }
  bool has_signature() const { return has_signature_; }
  const std::string& signature_line() const { return signature_line_; }

 private:
  uint16_t sum_ = 0;
  bool has_signature_ = false;
  std::string signature_line_;
};

std::string ExpectedLine(uint16_t sum) {
  // Low byte first whatever the host's byte order: 11255 is hashed as F7 2B.
  const uint8_t message[2] = {static_cast<uint8_t>(sum & 0xFF), static_cast<uint8_t>(sum >> 8)};
  const auto digest = Md5Digest(message, sizeof message);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = kScriptSignatureMarker;
  for (const uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// Strips the line feed and a carriage return before it, as a text-mode read does.
std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

bool VerifyScriptSignature(const char* file_path, uint32_t* unread_line) {
  if (unread_line) *unread_line = 0;
  if (!file_path) return false;
  std::FILE* file = OpenRegularFile(file_path);
  if (!file) return false;
  SignatureSum sum;
  std::string line;
  bool reading = true;
  uint32_t line_number = 0;
  int c;
  while (reading && (c = std::fgetc(file)) != EOF) {
    if (c != '\n') {
      // Past the buffer the line is already too long; stop collecting.
      if (line.size() <= kLineBufferChars) line.push_back(static_cast<char>(c));
      continue;
    }
    ++line_number;
    // A too-long line is collected up to 513 characters, so it still has 512 after losing a
    // carriage return and is refused.
    reading = sum.AddLine(WithoutLineEnd(line));
    line.clear();
  }
  // A last line without a line feed is still pending here.
  if (reading && !line.empty()) {
    ++line_number;
    reading = sum.AddLine(WithoutLineEnd(line));
  }
  if (!reading && unread_line) *unread_line = line_number;
  std::fclose(file);
  if (!sum.has_signature()) return false;
  const std::string expected = ExpectedLine(sum.sum());
  // Text after the 32 digits is ignored; a shorter line fails.
  return sum.signature_line().compare(0, expected.size(), expected) == 0;
}

uint32_t FirstUnreadableSignatureLine(std::string_view contents) {
  uint32_t number = 0;
  size_t pos = 0;
  while (pos < contents.size()) {
    size_t end = contents.find('\n', pos);
    if (end == std::string_view::npos) end = contents.size();
    ++number;
    if (WithoutLineEnd(contents.substr(pos, end - pos)).size() >= kLineBufferChars) return number;
    pos = end + 1;
  }
  return 0;
}

std::string ScriptSignatureLine(std::string_view contents) {
  SignatureSum sum;
  size_t pos = 0;
  while (pos < contents.size()) {
    size_t end = contents.find('\n', pos);
    if (end == std::string_view::npos) end = contents.size();
    if (!sum.AddLine(WithoutLineEnd(contents.substr(pos, end - pos)))) break;
    pos = end + 1;
  }
  return ExpectedLine(sum.sum());
}
