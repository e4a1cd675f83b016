// Shared cockpit: each seat's CDU key presses act on the same unit of the
// other seat while both show the same page. The presses travel in the unit's
// key queue of the shared-cockpit block, which the shared-cockpit transport
// keeps equal on both seats; every send and receive goes to the unit's key log.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "blocks/SharedCockpitSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduKeys.h"
#include "framework/ErrorLog.h"
#include "platform/win32/RegularFile.h"

namespace {

constexpr int kQueueEntries = 8;
constexpr int32_t kWaitAfterBacklog = 8;
constexpr int32_t kMaxWait = 64;
constexpr uint16_t kKeyBlockPasses = 8;
// Largest size of one key log; the log before it is kept beside it.
constexpr size_t kMaxKeyLogBytes = 256 * 1024;

const char* const kKeyLogNames[2] = {"CKVZ27FMS1.log", "CKVZ27FMS2.log"};

// Reports a failed key-log write once per run of failures, not once per pass.
void ReportKeyLogFailure(int unit, bool& reported, const std::string& why) {
  if (reported) return;
  reported = true;
  LogBaseError(("FMS: could not write the key log " + std::string(kKeyLogNames[unit]) + ": " + why).c_str());
}

// The lines of one key-replication pass reach their files with one flush at
// the pass's end (a write to the file each costs as much as the pass); a line
// written outside a pass is flushed at once.
thread_local int t_key_log_batch = 0;

class KeyLogBatch {
 public:
  KeyLogBatch(std::FILE* (&files)[2], bool (&failed)[2]) : files_(files), failed_(failed) { ++t_key_log_batch; }
  ~KeyLogBatch() {
    if (--t_key_log_batch != 0) return;
    for (int unit = 0; unit < 2; ++unit) {
      std::FILE*& file = files_[unit];
      if (!file || std::fflush(file) == 0) continue;
      // Opened again with the next line.
      ReportKeyLogFailure(unit, failed_[unit], std::strerror(errno));
      std::fclose(file);
      file = nullptr;
    }
  }
  KeyLogBatch(const KeyLogBatch&) = delete;
  KeyLogBatch& operator=(const KeyLogBatch&) = delete;

 private:
  std::FILE* (&files_)[2];
  bool (&failed_)[2];
};

struct KeyName {
  uint8_t code;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {1, "L1"},        {2, "L2"},      {3, "L3"},     {4, "L4"},     {5, "L5"},     {6, "R1"},
    {7, "R2"},        {8, "R3"},      {9, "R4"},     {10, "R5"},    {20, "DATA"},  {21, "NAV"},
    {22, "VNAV"},     {23, "DTO"},    {24, "LIST"},  {25, "PREV"},  {30, "FUEL"},  {31, "FPL"},
    {32, "PERF"},     {33, "TUNE"},   {34, "MENU"},  {35, "NEXT"},  {240, "BACK"}, {241, "MSG"},
    {242, "ONOFF"},   {243, "PLUSMINUS"}, {244, "ENTER"},
};

// The name of a key code; null for a code no key has. Letters and digits
// are named by their character.
const char* CduKeyName(uint8_t code, char (&single)[2]) {
  for (const KeyName& k : kKeyNames)
    if (k.code == code) return k.name;
  if (cdu_key::IsLetter(code)) {
    single[0] = cdu_key::LetterChar(code);
  } else if (cdu_key::IsDigit(code)) {
    single[0] = cdu_key::DigitChar(code);
  } else {
    return nullptr;
  }
  single[1] = '\0';
  return single;
}

bool IsKnownKey(uint8_t code) {
  char single[2];
  return CduKeyName(code, single) != nullptr;
}

uint8_t PageCode(const FMCEventStateType& e) {
  return static_cast<uint8_t>((e.page_id * 3u + e.sub_page % 3u) & 0xFFu);
}

}  // namespace

void CFMSSystem::WriteFmsLog(int unit, const std::string& text, int32_t value1, int32_t value2, int32_t value3,
                             int32_t value4) {
  if (unit < 0 || unit > 1) return;
  std::string line = text + ' ';
  const int32_t values[4] = {value1, value2, value3, value4};
  for (int i = 0; i < 4; ++i) {
    if (values[i] == kLogValueAbsent) continue;
    line += std::to_string(values[i]);
    if (i < 3) line += ", ";
  }
  line += '\n';

  // Lines are appended to the open log, one write each, so a line costs the
  // same however long the log is. A log that would pass its cap is kept
  // whole as "<name>.1" (replacing the one before) and a new log begun.
  const char* name = kKeyLogNames[unit];
  std::FILE*& file = fmsKeyLogFile[unit];
  size_t& bytes = fmsKeyLogBytes[unit];
  std::string failed;
  const auto open = [&] {
    file = win32::OpenRegularFile(name, win32::RegularFileMode::kAppend);
    if (!file) {
      failed = std::strerror(errno);
      return;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    bytes = size > 0 ? static_cast<size_t>(size) : 0;
  };
  if (!file) open();
  if (file && bytes > 0 && bytes + line.size() > kMaxKeyLogBytes) {
    std::fclose(file);
    const std::string kept = std::string(name) + ".1";
    std::rename(name, kept.c_str());
    open();
  }
  if (file) {
    if (std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
        (t_key_log_batch > 0 || std::fflush(file) == 0)) {
      bytes += line.size();
    } else {
      // Opened again with the next line.
      failed = std::strerror(errno);
      std::fclose(file);
      file = nullptr;
    }
  }
  if (failed.empty()) {
    fmsKeyLogFailed[unit] = false;
  } else {
    ReportKeyLogFailure(unit, fmsKeyLogFailed[unit], failed);
  }
}

void CFMSSystem::CloseFmsLogs() {
  for (std::FILE*& file : fmsKeyLogFile) {
    if (file) std::fclose(file);
    file = nullptr;
  }
}

void CFMSSystem::LogFmsKeyEvent(int unit, const char* message, uint8_t key, uint8_t page_code) {
  std::string text = message;
  text += " k:";
  char single[2];
  if (const char* name = CduKeyName(key, single)) text += name;
  text += " pg:" + std::to_string(page_code / 3) + " pn:" + std::to_string(page_code % 3);
  WriteFmsLog(unit, text, kLogValueAbsent, kLogValueAbsent, kLogValueAbsent, kLogValueAbsent);
}

uint8_t CFMSSystem::SyncSharedCockpitKeys(FMCUnitType& unit) {
  SharedCockpitSystemData* sc = sharedCockpitData;
  if (!sc || sc->connected == 0) return 0;
  const KeyLogBatch batch(fmsKeyLogFile, fmsKeyLogFailed);
  const int u = UnitIndex(unit);
  SharedCockpitKeyState& st = scKeys[u];
  fmsQueueDataType& q = sc->fmsQueue[u];
  FMCEventStateType& e = unit.eventState;
  // Written by the click handlers on the host's thread.
  std::atomic_ref<uint8_t> key_input(e.key_press_input);
  const uint8_t own_code = PageCode(e);

  if (st.sc_wait > 0) --st.sc_wait;
  if (st.sc_wait > kMaxWait) st.sc_wait = kMaxWait;
  if (st.sc_key_block > 0 && --st.sc_key_block > 0) key_input.store(0);

  if (q.signatures[0] == st.sc_last_signature) {
    // Nothing new from the other seat: send a new local key.
    const uint8_t key = key_input.load();
    if (key == st.sc_last_key) return 0;
    if (key != 0 && sc->broadcastNotAllowed == 0) {
      std::memmove(&q.page_codes[1], &q.page_codes[0], kQueueEntries - 1);
      std::memmove(&q.keys[1], &q.keys[0], kQueueEntries - 1);
      std::memmove(&q.signatures[1], &q.signatures[0], (kQueueEntries - 1) * sizeof q.signatures[0]);
      // The other seat tells a new entry by its signature: never 0 (its
      // start value) nor the one it replaces.
      uint16_t signature = 0;
      for (int tries = 0; tries < 8 && (signature == 0 || signature == q.signatures[1]); ++tries)
        signature = static_cast<uint16_t>(random_->Next() + random_->Next());
      if (signature == 0 || signature == q.signatures[1]) signature = static_cast<uint16_t>(q.signatures[1] + 1);
      if (signature == 0) signature = 1;
      q.page_codes[0] = own_code;
      q.keys[0] = key;
      q.signatures[0] = signature;
      q.sequence = static_cast<uint16_t>(q.sequence + 1);
      st.sc_sequence = q.sequence;
      st.sc_last_signature = signature;
      st.sc_queue_copy = q;
      LogFmsKeyEvent(u, "FMS SC SEND sig,page", key, own_code);
    }
    st.sc_last_key = key;
    return 0;
  }

  if (q.sequence < st.sc_sequence) {
    // The block went back to an older queue: put this seat's newer one back.
    q = st.sc_queue_copy;
    st.sc_last_signature = q.signatures[0];
    return 0;
  }

  // The entry next newer than the last one processed; a backlog the queue
  // no longer holds jumps to the newest.
  int g = 0;
  if (st.sc_last_signature != 0) {
    int found = -1;
    for (int i = 1; i < kQueueEntries; ++i)
      if (q.signatures[i] == st.sc_last_signature) found = i;
    if (found > 0) {
      g = found - 1;
    } else {
      st.sc_last_signature = q.signatures[0];
      g = 0;
    }
  }
  if (st.sc_wait > 0) return 0;

  const uint8_t entry_code = q.page_codes[g];
  const uint8_t entry_key = q.keys[g];
  if (entry_code != own_code) {
    WriteFmsLog(u, "FMS SC RECEIVE WRONG PAGE: ", entry_code, own_code, kLogValueAbsent, kLogValueAbsent);
    LogFmsKeyEvent(u, "FMS SC RECEIVE WRONG DATA:  sig,page: ", entry_key, entry_code);
    return 0;
  }
  st.sc_last_signature = q.signatures[g];
  // A code no key has is consumed but drives nothing here.
  if (entry_key == 0 || !IsKnownKey(entry_key)) return 0;
  e.key_edge = entry_key;
  if (g > 0) st.sc_wait = kWaitAfterBacklog;
  st.sc_queue_copy = q;
  st.sc_last_key = entry_key;
  st.sc_key_block = kKeyBlockPasses;
  LogFmsKeyEvent(u, "FMS SC RECEIVE sig,page: ", e.key_edge, entry_code);
  if (g > 0) WriteFmsLog(u, "FMS SC ProcPos>0: ", g, u, kLogValueAbsent, kLogValueAbsent);
  return entry_key;
}
