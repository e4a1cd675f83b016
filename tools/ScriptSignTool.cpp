// Signs script files: drops their signature lines and appends the one that
// matches their contents, so that the scripts may write system variables.
// A file with a line longer than the signature test reads is refused: the
// test would stop there and never reach the signature line.
//   kvz27-scriptsign FILE...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/FileReplacer.h"
#include "scripting/ScriptSignature.h"

namespace {

bool Sign(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
    return false;
  }
  std::string contents, line;
  for (uint32_t number = 1; std::getline(in, line); ++number) {
    if (line.rfind(kScriptSignatureMarker, 0) == 0) continue;
    if (FirstUnreadableSignatureLine(line) != 0) {
      std::fprintf(stderr, "%s, line %u: longer than %zu characters, which the signature test cannot read past; not signed\n",
                   path.c_str(), number, kScriptSignatureMaxLineChars);
      return false;
    }
    contents += line + "\n";
  }
  contents += ScriptSignatureLine(contents) + "\n";
  win32::FileReplacer out(path);
  if (!out.Write(contents.data(), contents.size()) || !out.Commit()) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), out.error().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  bool ok = true;
  for (int i = 1; i < argc; ++i) ok = Sign(argv[i]) && ok;
  return ok ? 0 : 1;
}
