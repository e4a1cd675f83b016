// Situation save and load of InterfaceSystem: ".kz1" holds the described
// variables, ".kz2" the bytes of the state callbacks, and the host's ".FLT"
// file points at the latest situation from its "Kneeboard" section.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "blocks/InterfaceSystemData.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "framework/InterfaceSystem.h"
#include "framework/SaveState.h"
#include "platform/win32/FileReplacer.h"
#include "platform/win32/PrivateProfile.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

void Put16(win32::FileReplacer& f, uint16_t v) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
  f.Write(bytes, 2);
}

// One line naming the file and the error; the save is then not done.
bool LogSaveFailure(const std::string& path, const std::string& error) {
  LogBaseError(("InterfaceSystem: situation not saved, " + path + ": " + error).c_str());
  return false;
}

bool Get16(std::FILE* f, uint16_t& v) {
  uint8_t bytes[2];
  if (std::fread(bytes, 1, 2, f) != 2) return false;
  v = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

std::string KneeboardKey(const char* stem, int digit) { return stem + std::to_string(digit); }

std::string ReadKneeboard(const std::string& flt, int digit) {
  char value[256];
  win32::GetPrivateProfileStringA("Kneeboard", KneeboardKey("radiomsg", digit).c_str(), "", value, 255,
                                  flt.c_str());
  return value;
}

bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// True when the file at path starts with the tag; an empty, short or foreign
// file is logged and refused.
bool CheckTag(std::FILE* f, uint16_t tag, const std::string& path) {
  uint16_t found = 0;
  if (!Get16(f, found)) {
    LogBaseError(("InterfaceSystem: empty situation file " + path).c_str());
    return false;
  }
  if (found != tag) {
    LogBaseError(("InterfaceSystem: situation file of another kind " + path).c_str(), found);
    return false;
  }
  return true;
}

}  // namespace

bool InterfaceSystem::SaveSituation(const char* name, uint16_t tag) {
  if (!data_ || !name || !*name) return false;
  const std::string base = name;
  // Both files are written in full before either replaces its old one, so a
  // failed save leaves the previous pair as it was.
  win32::FileReplacer kz1(base + ".kz1");
  Put16(kz1, tag);
  for (int32_t r = 0; r < data_->recordCount; ++r) {
    const IcpTableHeader* header = data_->records[r];
    const IcpDescriptor* table = header->Table();
    for (int32_t e = 0; table && e < header->count; ++e) {
      const IcpDescriptor& d = table[e];
      if (d.flags & ICP_NO_SITUATION) continue;
      Put16(kz1, static_cast<uint16_t>(header->idBase + e));
      Put16(kz1, d.size);
      Put16(kz1, 0);
      kz1.Write(d.address, d.size);
    }
  }
  win32::FileReplacer kz2(base + ".kz2");
  Put16(kz2, tag);
  std::vector<uint8_t> buffer(kSaveStateCapacity);
  for (int32_t i = 0; i < registry_->count(); ++i) {
    if (std::strncmp(registry_->nameAt(i), "SAVESTATE", 9) != 0 || !registry_->objectAt(i)) continue;
    auto callback = reinterpret_cast<SaveStateCallback>(registry_->objectAt(i));
    const uint16_t written = callback(buffer.data(), kSaveStateCapacity, registry_);
    kz2.Write(buffer.data(), written);
  }
  for (win32::FileReplacer* file : {&kz1, &kz2}) {
    if (!file->Close()) return LogSaveFailure(file->path(), file->error());
  }
  for (win32::FileReplacer* file : {&kz1, &kz2}) {
    if (!file->Commit()) return LogSaveFailure(file->path(), file->error());
  }

  const std::string flt = base + ".FLT";
  int slot = 9;
  for (int digit = 0; digit <= 9; ++digit) {
    if (ReadKneeboard(flt, digit).empty()) {
      slot = digit;
      break;
    }
  }
  for (const auto& [key, value] : {std::pair{KneeboardKey("radiomsg", slot), base},
                                   std::pair{KneeboardKey("radiomsgkind", slot), std::string("0")}}) {
    if (!win32::WritePrivateProfileStringA("Kneeboard", key.c_str(), value.c_str(), flt.c_str()))
      return LogSaveFailure(flt, std::string("cannot write: ") + std::strerror(errno));
  }
  return true;
}

void InterfaceSystem::LoadSituation(const char* name, uint16_t tag) {
  if (!data_ || !name || !*name) return;
  std::string base = name;
  bool own_file = static_cast<bool>(Open(base + ".kz1", "rb"));
  if (!own_file || EndsWith(base, "Previous flight")) {
    const std::string flt = base + ".FLT";
    for (int digit = 9; digit >= 0; --digit) {
      const std::string entry = ReadKneeboard(flt, digit);
      if (!entry.empty()) {
        base = entry;
        break;
      }
    }
  }

  const std::string kz1_path = base + ".kz1";
  File kz1 = Open(kz1_path, "rb");
  if (!kz1 || !CheckTag(kz1.get(), tag, kz1_path)) return;
  std::vector<uint8_t> bytes(65536);
  for (;;) {
    uint16_t id, size, third;
    if (!Get16(kz1.get(), id)) break;  // a clean end of file
    if (!Get16(kz1.get(), size) || !Get16(kz1.get(), third) ||
        std::fread(bytes.data(), 1, size, kz1.get()) != size) {
      // Nothing past the damage is applied.
      LogBaseError(("InterfaceSystem: situation file truncated " + kz1_path).c_str(), id);
      return;
    }
    const IcpDescriptor* d = FindVariableById(data_, id);
    if (!d || (d->flags & ICP_NO_SITUATION)) continue;
    const IcpVariableMessage message{id, size, third, bytes.data()};
    ApplyVariable(&message, nullptr);
  }
  kz1.reset();

  const std::string kz2_path = base + ".kz2";
  File kz2 = Open(kz2_path, "rb");
  if (!kz2 || !CheckTag(kz2.get(), tag, kz2_path)) return;
  std::vector<uint8_t> buffer(kSaveStateCapacity);
  bool is_truncated = false;
  for (int32_t i = 0; i < registry_->count(); ++i) {
    if (std::strncmp(registry_->nameAt(i), "LOADSTATE", 9) != 0 || !registry_->objectAt(i)) continue;
    auto callback = reinterpret_cast<SaveStateCallback>(registry_->objectAt(i));
    // The call with null is also what tells a component that wants no bytes
    // of the load, so it is made for every callback, even past a short file.
    const uint16_t wanted = callback(nullptr, kSaveStateCapacity, registry_);
    if (wanted == 0 || is_truncated) continue;
    // A callback never gets fewer bytes than it asked for: a short file ends
    // the state records at that callback.
    if (std::fread(buffer.data(), 1, wanted, kz2.get()) != wanted) {
      LogBaseError(("InterfaceSystem: situation state file truncated " + kz2_path).c_str(), wanted);
      is_truncated = true;
      continue;
    }
    callback(buffer.data(), kSaveStateCapacity, registry_);
  }
}
