// Situation save and load of InterfaceSystem: ".kz1" holds the described
// variables, ".kz2" the bytes of the state callbacks, and the host's ".FLT"
// file points at the latest situation from its "Kneeboard" section.
//
// The two files are replaced one after the other, so a save killed between
// the renames would pair new variables with old engine state. A small
// sidecar, ".kzp", written before either rename, names the ".kz1" of its save
// (size and hash) and carries a copy of that save's ".kz2". A load takes the
// state bytes from the sidecar when the ".kz1" is the one it names, and from
// ".kz2" otherwise: a save stopped at any point loads as the old pair or as
// the new one.
//
// Two savers of one name (two hosts saving the same flight) would still
// interleave their renames and leave one's ".kz1" with the other's ".kz2"
// and sidecar. A saver holds an flock on "<name>.kzl" from its first rename
// to the end of its flight file's update: a second waits for it, at most
// kSituationLockWait_s, then reports the situation in use. The lock file
// holds nothing and stays; removing it would race with the next saver.
//
// The flight file is the save's last piece. It is written once, under the
// lock, with the kneeboard entry, the host's own section of the save (handed
// over by SetSituationHostSection) and a section naming the pair of this
// save: the ".kz1" and the state bytes by size and fingerprint. A flight file
// whose pair section names other files than those beside it belongs to
// another save (one killed after its renames, or another saver's). So that
// a save killed after its renames still loads as the new one, the host's
// section and the pair section are written first into "<name>.kzh", renamed
// before the pair: when the flight file names another pair and the ".kzh"
// names the one beside it, CheckSituation points the host at the ".kzh" for
// its aircraft; when neither does, the host refuses to load it rather than
// fly one save's aircraft with another's state.
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "blocks/InterfaceSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/CStatesSystem.h"
#include "framework/ErrorLog.h"
#include "framework/InterfaceSystem.h"
#include "framework/SaveState.h"
#include "platform/win32/FileReplacer.h"
#include "platform/win32/PrivateProfile.h"
#include "platform/win32/RegularFile.h"

namespace {

void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void Put64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t Get64(const std::string& in, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
  return v;
}

// FNV-1a: enough to tell one save's ".kz1" from another's.
uint64_t Fingerprint(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
  return h;
}

// The sidecar: tag, size and fingerprint of the ".kz1", then the ".kz2" bytes.
constexpr size_t kSidecarHeadBytes = 2 + 8 + 8;
// A ".kz1" holds at most every described variable once; far more is no situation.
constexpr size_t kMaxSituationBytes = 64u << 20;

// The flight file's section that binds it to its pair.
constexpr const char* kPairSection = "KVZ27 situation pair";

std::string PairText(const std::string& bytes) {
  char text[48];
  std::snprintf(text, sizeof text, "%zu %016llx", bytes.size(), static_cast<unsigned long long>(Fingerprint(bytes)));
  return text;
}

// The host's part of the next save, handed over by another thread.
std::mutex g_host_section_mutex;
std::string g_host_section;
std::vector<std::pair<std::string, std::string>> g_host_entries;

// One line naming the file and the error; the save is then not done.
uint8_t LogSaveFailure(const std::string& path, const std::string& error) {
  LogBaseError(("InterfaceSystem: situation not saved, " + path + ": " + error).c_str());
  return kSituationNotSaved;
}

// A save waits this long for another saver of its name; the host waits for a
// save being served to its end, and another save takes well under this.
constexpr double kSituationLockWait_s = 5.0;

// The lock on a situation name while it is held; error() empty when taken.
class SituationLock {
 public:
  explicit SituationLock(const std::string& path) : path_(path) {
    fd_ = win32::OpenRegularDescriptor(path, O_RDWR | O_CREAT | O_NOFOLLOW);
    if (fd_ < 0) {
      error_ = std::string("cannot lock: ") + std::strerror(errno);
      return;
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSituationLockWait_s);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= give_up) {
        error_ = errno == EWOULDBLOCK ? "situation in use: another save of this name holds it"
                                      : std::string("cannot lock: ") + std::strerror(errno);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ~SituationLock() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
  }
  SituationLock(const SituationLock&) = delete;
  SituationLock& operator=(const SituationLock&) = delete;

  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::string error_;
};

// Reads a little-endian word at *at of bytes and moves past it.
bool Get16(const std::string& bytes, size_t* at, uint16_t& v) {
  if (bytes.size() - *at < 2) return false;
  v = static_cast<uint16_t>(static_cast<uint8_t>(bytes[*at]) | (static_cast<uint8_t>(bytes[*at + 1]) << 8));
  *at += 2;
  return true;
}

std::string KneeboardKey(const char* stem, int digit) { return stem + std::to_string(digit); }

// The ten kneeboard entries, "radiomsg0" to "radiomsg9", from one reading
// of the file; each as a text of at most 254 characters.
constexpr int kKneeboardEntries = 10;
std::vector<std::string> ReadKneeboard(const std::string& flt) {
  std::vector<std::string> keys;
  for (int digit = 0; digit < kKneeboardEntries; ++digit) keys.push_back(KneeboardKey("radiomsg", digit));
  std::vector<std::string> entries = win32::GetPrivateProfileStringsA("Kneeboard", keys, "", 255, flt.c_str());
  for (std::string& entry : entries) entry = entry.c_str();  // a text ends at its first zero
  return entries;
}

bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// True when the file's bytes start with the tag; an empty, short or foreign
// file is logged and refused.
bool CheckTag(const std::string& bytes, uint16_t tag, const std::string& path) {
  uint16_t found = 0;
  size_t at = 0;
  if (!Get16(bytes, &at, found)) {
    LogBaseError(("InterfaceSystem: empty situation file " + path).c_str());
    return false;
  }
  if (found != tag) {
    LogBaseError(("InterfaceSystem: situation file of another kind " + path).c_str(), found);
    return false;
  }
  return true;
}

// The whole file, or false when there is no regular file to read.
bool ReadSituationFile(const std::string& path, std::string* bytes) {
  return win32::ReadRegularFile(path, kMaxSituationBytes, bytes) == win32::RegularFileRead::kOk;
}

// The ".kz2" bytes the sidecar holds for this ".kz1", or false when the
// sidecar is missing, damaged or belongs to another save's ".kz1".
bool StateFromSidecar(const std::string& base, uint16_t tag, const std::string& kz1, std::string* kz2) {
  std::string sidecar;
  if (!ReadSituationFile(base + ".kzp", &sidecar) || sidecar.size() < kSidecarHeadBytes) return false;
  size_t at = 0;
  uint16_t found = 0;
  if (!Get16(sidecar, &at, found) || found != tag) return false;
  if (Get64(sidecar, 2) != kz1.size() || Get64(sidecar, 10) != Fingerprint(kz1)) return false;
  *kz2 = sidecar.substr(0, 2) + sidecar.substr(kSidecarHeadBytes);
  return true;
}

// The bytes a described variable is saved from. The GMT record is rewritten
// byte by byte on another thread: a variable inside it comes from the whole
// copy taken at the start of the save, never from the live record.
const char* SavedBytes(const IcpDescriptor& d, const StatesTimeType* live, const StatesTimeType& copy) {
  const auto at = reinterpret_cast<uintptr_t>(d.address);
  const auto begin = reinterpret_cast<uintptr_t>(live);
  if (live && at >= begin && at + d.size <= begin + sizeof copy)
    return reinterpret_cast<const char*>(&copy) + (at - begin);
  return static_cast<const char*>(d.address);
}

// Where a described variable inside the live GMT record lies in the copy;
// null for any other variable.
char* GmtCopyAt(const IcpDescriptor& d, const StatesTimeType* live, StatesTimeType& copy) {
  const auto at = reinterpret_cast<uintptr_t>(d.address);
  const auto begin = reinterpret_cast<uintptr_t>(live);
  if (live && at >= begin && at + d.size <= begin + sizeof copy) return reinterpret_cast<char*>(&copy) + (at - begin);
  return nullptr;
}

bool TakeState(const std::string& base, uint16_t tag, const std::string& kz1, std::string* kz2, std::string* path);
std::string PairMismatch(const std::string& flt, const std::string& kz1_path, const std::string& kz1,
                         const std::string& kz2_path, const std::string& kz2);

}  // namespace

uint8_t InterfaceSystem::SaveSituation(const char* name, uint16_t tag) {
  if (!data_ || !name || !*name) return kSituationNotSaved;
  const std::string base = name;
  std::string host_section;
  std::vector<std::pair<std::string, std::string>> host_entries;
  {
    const std::lock_guard<std::mutex> hold(g_host_section_mutex);
    host_section.swap(g_host_section);
    host_entries.swap(g_host_entries);
  }
  // Both files are written in full before either replaces its old one, so a
  // failed save leaves the previous pair as it was.
  const StatesTimeType* live_gmt = states_ ? &states_->time_GMT : nullptr;
  const StatesTimeType gmt = states_ ? ReadGmtTime(*states_) : StatesTimeType{};
  // Its size first, so that the bytes are written into one buffer rather
  // than copied along as it grows.
  size_t kz1_size = 2;
  for (int32_t r = 0; r < data_->recordCount; ++r) {
    const IcpTableHeader* header = data_->records[r];
    const IcpDescriptor* table = header->Table();
    for (int32_t e = 0; table && e < header->count; ++e)
      if (!(table[e].flags & ICP_NO_SITUATION)) kz1_size += 6 + table[e].size;
  }
  std::string kz1_bytes;
  kz1_bytes.reserve(kz1_size);
  Put16(kz1_bytes, tag);
  for (int32_t r = 0; r < data_->recordCount; ++r) {
    const IcpTableHeader* header = data_->records[r];
    const IcpDescriptor* table = header->Table();
    for (int32_t e = 0; table && e < header->count; ++e) {
      const IcpDescriptor& d = table[e];
      if (d.flags & ICP_NO_SITUATION) continue;
      Put16(kz1_bytes, static_cast<uint16_t>(header->idBase + e));
      Put16(kz1_bytes, d.size);
      Put16(kz1_bytes, 0);
      kz1_bytes.append(SavedBytes(d, live_gmt, gmt), d.size);
    }
  }
  std::string kz2_bytes;
  Put16(kz2_bytes, tag);
  std::vector<uint8_t> buffer(kSaveStateCapacity);
  for (int32_t i = 0; i < registry_->count(); ++i) {
    if (std::strncmp(registry_->nameAt(i), "SAVESTATE", 9) != 0 || !registry_->objectAt(i)) continue;
    auto callback = reinterpret_cast<SaveStateCallback>(registry_->objectAt(i));
    const uint16_t written = callback(buffer.data(), kSaveStateCapacity, registry_);
    kz2_bytes.append(reinterpret_cast<const char*>(buffer.data()), written);
  }
  std::string sidecar_bytes;
  Put16(sidecar_bytes, tag);
  Put64(sidecar_bytes, kz1_bytes.size());
  Put64(sidecar_bytes, Fingerprint(kz1_bytes));
  sidecar_bytes += kz2_bytes.substr(2);

  // The host's part of the flight file, and the names of this pair, as the
  // flight file will hold them.
  std::string journal_bytes;
  if (!host_entries.empty()) {
    journal_bytes = "[" + host_section + "]\r\n";
    for (const auto& [key, value] : host_entries) journal_bytes += key + "=" + value + "\r\n";
    journal_bytes += std::string("\r\n[") + kPairSection + "]\r\nkz1=" + PairText(kz1_bytes) +
                     "\r\nstate=" + PairText(kz2_bytes) + "\r\n";
  }

  win32::FileReplacer kz1(base + ".kz1"), kz2(base + ".kz2"), sidecar(base + ".kzp");
  std::unique_ptr<win32::FileReplacer> journal;
  std::vector<win32::FileReplacer*> files = {&kz1, &kz2, &sidecar};
  if (!journal_bytes.empty()) {
    journal = std::make_unique<win32::FileReplacer>(base + ".kzh");
    journal->Write(journal_bytes.data(), journal_bytes.size());
    files.push_back(journal.get());
  }
  kz1.Write(kz1_bytes.data(), kz1_bytes.size());
  kz2.Write(kz2_bytes.data(), kz2_bytes.size());
  sidecar.Write(sidecar_bytes.data(), sidecar_bytes.size());
  for (win32::FileReplacer* file : files) {
    if (!file->Close()) return LogSaveFailure(file->path(), file->error());
  }
  // One saver of the name at a time, from the first rename to the flight file.
  const SituationLock lock(base + ".kzl");
  if (!lock.error().empty()) return LogSaveFailure(lock.path(), lock.error());
  // The order of the renames keeps, at every moment, the state of the ".kz1"
  // in place at its name: when the sidecar names the ".kz1" there now (the
  // ".kz2" may be of an older save, one stopped before its ".kz2"), the
  // ".kz2" goes first, then the ".kz1", then the sidecar; otherwise the
  // ".kz2" is that state, and the sidecar goes first, the ".kz2" last. The
  // host's part goes before either, so that a new ".kz1" always finds it in
  // the ".kzh" until the flight file holds it.
  std::string present_kz1, present_state;
  const bool sidecar_names_present =
      ReadSituationFile(base + ".kz1", &present_kz1) && StateFromSidecar(base, tag, present_kz1, &present_state);
  // A save stopped after its renames left its host's part in the ".kzh"
  // alone: it goes into the flight file first, so that the ".kz1" in place
  // has a file naming it while this save replaces the ".kzh".
  if (journal && !present_kz1.empty()) {
    std::string state, state_path;
    const std::string flt = base + ".FLT", kzh = base + ".kzh";
    if (TakeState(base, tag, present_kz1, &state, &state_path) &&
        !PairMismatch(flt, base + ".kz1", present_kz1, state_path, state).empty() &&
        !win32::GetPrivateProfileStringsA(kPairSection, {"kz1"}, "", 64, kzh.c_str())[0].empty() &&
        PairMismatch(kzh, base + ".kz1", present_kz1, state_path, state).empty()) {
      std::vector<win32::ProfileEntry> entries;
      for (const char* section : {host_section.c_str(), kPairSection}) {
        std::vector<char> lines(win32::kMaxProfileFileBytes);
        win32::GetPrivateProfileSectionA(section, lines.data(), static_cast<unsigned>(lines.size()), kzh.c_str());
        for (const char* line = lines.data(); *line; line += std::strlen(line) + 1) {
          const char* eq = std::strchr(line, '=');
          if (eq) entries.push_back({section, std::string(line, eq), eq + 1});
        }
      }
      if (!win32::WritePrivateProfileStringsA(entries, flt.c_str()))
        return LogSaveFailure(flt, std::string("cannot complete the save stopped before it: ") + std::strerror(errno));
    }
  }
  std::vector<win32::FileReplacer*> order;
  if (journal) order.push_back(journal.get());
  if (sidecar_names_present)
    order.insert(order.end(), {&kz2, &kz1, &sidecar});
  else
    order.insert(order.end(), {&sidecar, &kz1, &kz2});
  for (win32::FileReplacer* file : order) {
    if (!file->Commit()) return LogSaveFailure(file->path(), file->error());
  }

  const std::string flt = base + ".FLT";
  const std::vector<std::string> entries = ReadKneeboard(flt);
  int slot = kKneeboardEntries - 1;
  for (int digit = 0; digit < kKneeboardEntries; ++digit) {
    if (entries[static_cast<size_t>(digit)].empty()) {
      slot = digit;
      break;
    }
  }
  // Every key in one writing: the file never names the save without its
  // kind, nor holds the host's part of it beside another save's pair.
  std::vector<win32::ProfileEntry> entries_out = {{"Kneeboard", KneeboardKey("radiomsg", slot), base},
                                                  {"Kneeboard", KneeboardKey("radiomsgkind", slot), "0"},
                                                  {kPairSection, "kz1", PairText(kz1_bytes)},
                                                  {kPairSection, "state", PairText(kz2_bytes)}};
  for (auto& [key, value] : host_entries) entries_out.push_back({host_section, key, value});
  bool unreadable = false;
  if (!win32::WritePrivateProfileStringsA(entries_out, flt.c_str(), &unreadable)) {
    const int error = errno;
    // The pair is in place and loads by its name: only the flight file's
    // pointer to it is missing.
    LogBaseError(("InterfaceSystem: situation saved to " + base + ".kz1 and .kz2, its flight file not, " + flt +
                  ": " + (unreadable ? "cannot read, not written over: " : "cannot write: ") + std::strerror(error))
                     .c_str());
    return kSituationSavedWithoutFlightFile;
  }
  return kSituationSaved;
}

namespace {

// The name a load takes its pair from: the given one when its ".kz1" is
// there and it is no "Previous flight", else the latest kneeboard entry of
// its flight file.
std::string ChooseSituationBase(const std::string& name) {
  std::string base = name;
  std::string probe;
  const bool own_file = win32::ReadRegularFile(base + ".kz1", 0, &probe, false) == win32::RegularFileRead::kOk;
  if (!own_file || EndsWith(base, "Previous flight")) {
    const std::string flt = base + ".FLT";
    if (!win32::ProfileFileFits(flt.c_str()))
      LogBaseError(("InterfaceSystem: flight file larger than 1 MiB, not read " + flt).c_str());
    const std::vector<std::string> entries = ReadKneeboard(flt);
    for (int digit = kKneeboardEntries - 1; digit >= 0; --digit) {
      const std::string& entry = entries[static_cast<size_t>(digit)];
      if (!entry.empty()) {
        base = entry;
        break;
      }
    }
  }
  return base;
}

// The state bytes of the save that wrote this ".kz1": from the sidecar when
// it names this file, else from the ".kz2" beside it; false when neither is
// there. *path names the file they came from.
bool TakeState(const std::string& base, uint16_t tag, const std::string& kz1, std::string* kz2, std::string* path) {
  *path = base + ".kz2";
  if (StateFromSidecar(base, tag, kz1, kz2)) {
    *path = base + ".kzp";
    return true;
  }
  return ReadSituationFile(*path, kz2);
}

// Empty when the flight file names no pair (a save of an earlier version)
// or names this one; else which of the files differs, and how.
std::string PairMismatch(const std::string& flt, const std::string& kz1_path, const std::string& kz1,
                         const std::string& kz2_path, const std::string& kz2) {
  const std::vector<std::string> named =
      win32::GetPrivateProfileStringsA(kPairSection, {"kz1", "state"}, "", 64, flt.c_str());
  const std::pair<const std::string&, const std::string&> files[] = {{kz1_path, kz1}, {kz2_path, kz2}};
  for (size_t i = 0; i < 2; ++i) {
    const std::string& text = named[i];
    const std::string& bytes = files[i].second;
    if (text.empty() || text == PairText(bytes)) continue;
    const unsigned long long size = std::strtoull(text.c_str(), nullptr, 10);
    if (bytes.size() < size)
      return files[i].first + ": cut short (" + std::to_string(bytes.size()) + " of the " + std::to_string(size) +
             " bytes its flight file names)";
    return files[i].first + ": of another save than its flight file " + flt +
           " (a save cut short, or two saves of one name)";
  }
  return "";
}

}  // namespace

void SetSituationHostSection(const std::string& section, std::vector<std::pair<std::string, std::string>> entries) {
  const std::lock_guard<std::mutex> hold(g_host_section_mutex);
  g_host_section = section;
  g_host_entries = section.empty() ? decltype(entries){} : std::move(entries);
}

std::string CheckSituation(const char* name, uint16_t tag, std::string* aircraft_file) {
  if (!name || !*name) return "no situation name";
  const std::string flt = std::string(name) + ".FLT";
  if (aircraft_file) *aircraft_file = flt;
  const std::string base = ChooseSituationBase(name);
  const std::string kz1_path = base + ".kz1";
  std::string kz1;
  if (!ReadSituationFile(kz1_path, &kz1)) return kz1_path + ": missing or unreadable";
  uint16_t found = 0;
  size_t at = 0;
  if (!Get16(kz1, &at, found) || found != tag) return kz1_path + ": empty or not a situation file";
  while (at < kz1.size()) {
    uint16_t id = 0, size = 0, third = 0;
    if (!Get16(kz1, &at, id) || !Get16(kz1, &at, size) || !Get16(kz1, &at, third) || kz1.size() - at < size)
      return kz1_path + ": cut short";
    at += size;
  }
  std::string kz2, kz2_path;
  if (!TakeState(base, tag, kz1, &kz2, &kz2_path)) return kz2_path + ": missing or unreadable";
  at = 0;
  if (!Get16(kz2, &at, found) || found != tag) return kz2_path + ": empty or not a situation file";
  const std::string mismatch = PairMismatch(flt, kz1_path, kz1, kz2_path, kz2);
  if (mismatch.empty()) return "";
  // A save stopped after its renames: its ".kzh" holds what the flight file
  // was to hold.
  const std::string journal = base + ".kzh";
  if (base == name && !win32::GetPrivateProfileStringsA(kPairSection, {"kz1"}, "", 64, journal.c_str())[0].empty() &&
      PairMismatch(journal, kz1_path, kz1, kz2_path, kz2).empty()) {
    if (aircraft_file) *aircraft_file = journal;
    return "";
  }
  return mismatch;
}

void InterfaceSystem::LoadSituation(const char* name, uint16_t tag) {
  if (!data_ || !name || !*name) return;
  const std::string base = ChooseSituationBase(name);

  const std::string kz1_path = base + ".kz1";
  std::string kz1;
  if (!ReadSituationFile(kz1_path, &kz1) || !CheckTag(kz1, tag, kz1_path)) return;
  // The GMT record is the states system's to write while others copy it: its
  // variables are gathered into a copy, handed over whole below.
  StatesTimeType* live_gmt = states_ ? &states_->time_GMT : nullptr;
  StatesTimeType gmt = states_ ? ReadGmtTime(*states_) : StatesTimeType{};
  bool gmt_loaded = false;
  for (size_t at = 2; at < kz1.size();) {
    uint16_t id = 0, size = 0, third = 0;
    if (!Get16(kz1, &at, id)) break;  // a clean end of file
    if (!Get16(kz1, &at, size) || !Get16(kz1, &at, third) || kz1.size() - at < size) {
      // Nothing past the damage is applied.
      LogBaseError(("InterfaceSystem: situation file truncated " + kz1_path).c_str(), id);
      if (gmt_loaded) WriteGmtTime(*states_, gmt);
      return;
    }
    const char* value = kz1.data() + at;
    at += size;
    const IcpDescriptor* d = FindVariableById(data_, id);
    if (!d || (d->flags & ICP_NO_SITUATION)) continue;
    if (char* into = GmtCopyAt(*d, live_gmt, gmt)) {
      if (size > d->size) continue;
      if (!FloatValuesAreSound(d->typeName, value, size)) {
        LogBaseError(("InterfaceSystem: variable not applied, not a finite number: " + std::string(d->name ? d->name : "(unnamed)") +
                      " from " + kz1_path).c_str());
        continue;
      }
      std::memcpy(into, value, size);
      gmt_loaded = true;
      continue;
    }
    const IcpVariableMessage message{id, size, third, value};
    applying_file_ = kz1_path.c_str();
    ApplyVariable(&message, nullptr);
    applying_file_ = nullptr;
  }
  if (gmt_loaded) WriteGmtTime(*states_, gmt);

  std::string kz2_path, kz2;
  if (!TakeState(base, tag, kz1, &kz2, &kz2_path) || !CheckTag(kz2, tag, kz2_path)) return;
  std::vector<uint8_t> buffer(kSaveStateCapacity);
  size_t at = 2;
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
    if (kz2.size() - at < wanted) {
      LogBaseError(("InterfaceSystem: situation state file truncated " + kz2_path).c_str(), wanted);
      is_truncated = true;
      continue;
    }
    std::memcpy(buffer.data(), kz2.data() + at, wanted);
    at += wanted;
    callback(buffer.data(), kSaveStateCapacity, registry_);
  }
}
