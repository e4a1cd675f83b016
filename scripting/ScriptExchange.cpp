// Shared-cockpit exchange of script writes: the role of this seat, the queue
// of system-variable writes the master publishes in the block, and the slave's
// application of the writes it receives in the same fields.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "blocks/InterfaceSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "framework/ErrorLog.h"
#include "framework/IcpTable.h"
#include "scripting/CScriptingSystem.h"
#include "scripting/ScriptLog.h"
#include "scripting/ScriptValues.h"

namespace {

constexpr uint16_t kModePasses = 64;

// Code of a descriptor name: the sum of every character (as a signed byte)
// times its 1-based position, in 32 bits with wrap-around.
int32_t NameCode(const char* name) {
  uint32_t sum = 0;
  for (uint32_t position = 1; name && name[position - 1] != '\0'; ++position)
    sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(name[position - 1]))) * position;
  return static_cast<int32_t>(sum);
}

}  // namespace

const std::vector<int32_t>& CScriptingSystem::SharedNameCodes() {
  // The Interface System collects its records once; a count that moved on
  // (records collected after this system started) is looked at again.
  const int32_t records =
      interfaceData ? std::clamp(interfaceData->recordCount, int32_t{0}, int32_t{InterfaceSystemData::kMaxRecords}) : 0;
  if (records == sharedCodesRecords_) return sharedNameCodes_;
  sharedCodesRecords_ = records;
  sharedNameCodes_.clear();
  std::vector<std::pair<int32_t, const char*>> codes;
  for (int32_t r = 0; r < records; ++r) {
    const IcpTableHeader* header = interfaceData->records[r];
    const IcpDescriptor* table = header ? header->Table() : nullptr;
    if (!table) continue;
    for (int32_t e = 0; e < header->count && e < 1024; ++e)
      if (table[e].name) codes.emplace_back(NameCode(table[e].name), table[e].name);
  }
  // A name that more than one record describes names one variable to both
  // seats; only different names under one code are ambiguous.
  std::stable_sort(codes.begin(), codes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t first = 0, next = 0; first < codes.size(); first = next) {
    const int32_t code = codes[first].first;
    const char* other = nullptr;
    for (next = first + 1; next < codes.size() && codes[next].first == code; ++next)
      if (!other && std::strcmp(codes[next].second, codes[first].second) != 0) other = codes[next].second;
    if (!other) continue;
    sharedNameCodes_.push_back(code);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(code));
    LogScriptError(std::string("Shared cockpit: ") + codes[first].second + " and " + other + " share the name code " + hex +
                   "; writes received for it are refused");
  }
  return sharedNameCodes_;
}

void CScriptingSystem::ScriptSCMode() {
  if (!block_) return;
  SharedNameCodes();
  const bool connected = sharedCockpitData && std::atomic_ref<uint8_t>(sharedCockpitData->connected).load() != 0;
  const bool broadcast_off = sharedCockpitData && sharedCockpitData->broadcastNotAllowed != 0;
  const uint32_t published = block_->sc_scriptLeaderHash;
  slaveRole = connected && (leaderNumber < published || broadcast_off) ? 1 : 0;

  if (connected && published != 0 && slaveRole != lastModeShown) {
    std::snprintf(block_->strOutput.text, sizeof block_->strOutput.text, "%s",
                  slaveRole ? "Shared Cockpit: Scripting in the slave mode"
                            : "Shared Cockpit: Scripting in the master mode");
    LogBaseError(slaveRole ? "ScriptSCMode: Slave" : "ScriptSCMode: Master");
    lastModeShown = slaveRole;
  }

  // Entries already queued when a connection starts are never applied: the
  // newest sequence number is followed on every pass without one.
  if (!connected) {
    lastSeenSeq = block_->scExchangeVar.sequence[0];
    return;
  }

  if (slaveRole) ScriptReceive();

  if (++scPassCount < kModePasses) return;
  scPassCount = 0;
  if (slaveRole) {
    for (int s = 0; s < scriptCount; ++s)
      for (ScriptThread& thread : slots[s].threads) std::atomic_ref<uint8_t>(thread.running).store(0);
  } else {
    if (block_->sc_scriptLeaderHash < leaderNumber) block_->sc_scriptLeaderHash = leaderNumber;
    ++block_->scExchangeVarChangeCount;
  }
}

void CScriptingSystem::ScriptReceive() {
  const scExchangeVarData& queue = block_->scExchangeVar;
  // The entries newer than the last one seen; all eight when the last one
  // seen has left the queue (more writes than it holds since then).
  int newer = scExchangeVarData::kEntries;
  for (int i = 0; i < scExchangeVarData::kEntries; ++i) {
    if (queue.sequence[i] == lastSeenSeq) {
      newer = i;
      break;
    }
  }
  for (int i = newer - 1; i >= 0; --i) {
    const int32_t code = queue.nameCode[i];
    if (code == 0) continue;
    const double value = queue.value[i];
    LogBaseError("ScriptReceive: ", code, i, ScriptInt32(value));
    SetVarICPAsDouble(code, value);
  }
  lastSeenSeq = queue.sequence[0];
}

void CScriptingSystem::SetVarICPAsDouble(int32_t name_code, double value) {
  const std::vector<int32_t>& shared = SharedNameCodes();
  if (std::binary_search(shared.begin(), shared.end(), name_code)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(name_code));
    LogScriptError(std::string("SetVarICPAsDouble: KVZ var name code shared by several variables, not written : ") + hex);
    return;
  }
  IcpDescriptor* descriptor = nullptr;
  for (const auto& [code, d] : receiveCache_) {
    if (code == name_code) {
      descriptor = d;
      break;
    }
  }
  if (!descriptor && interfaceData) {
    const int32_t records = std::clamp(interfaceData->recordCount, int32_t{0}, int32_t{InterfaceSystemData::kMaxRecords});
    for (int32_t r = 0; r < records && !descriptor; ++r) {
      const IcpTableHeader* header = interfaceData->records[r];
      IcpDescriptor* table = header ? header->Table() : nullptr;
      if (!table) continue;
      for (int32_t e = 0; e < header->count && e < 1024; ++e) {
        if (!table[e].name || NameCode(table[e].name) != name_code) continue;
        descriptor = &table[e];
        break;
      }
    }
    if (descriptor && receiveCache_.size() < kReceiveCacheSize) receiveCache_.emplace_back(name_code, descriptor);
  }
  if (!descriptor) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(name_code));
    LogScriptError(std::string("SetVarICPAsDouble: KVZ var not found : ") + hex);
    return;
  }
  // A value from the other seat that is no finite number would stay in every
  // filter and sum of the system reading the variable: it is not written.
  if (WriteSystemVariable(*descriptor, value) == SystemVariableWrite::kUnknownType)
    LogScriptError(std::string("KVZ Var Type not recognized: ") + (descriptor->typeName ? descriptor->typeName : ""));
}

void CScriptingSystem::QueueExchangeVariable(const ScriptOperandRef& ref, double value) {
  if (!block_ || leaderNumber < block_->sc_scriptLeaderHash || !ref.descriptor) return;
  if (sharedCockpitData && sharedCockpitData->broadcastNotAllowed != 0) return;
  scExchangeVarData& queue = block_->scExchangeVar;
  for (int i = scExchangeVarData::kEntries - 1; i > 0; --i) {
    queue.nameCode[i] = queue.nameCode[i - 1];
    queue.value[i] = queue.value[i - 1];
    queue.sequence[i] = queue.sequence[i - 1];
  }
  const int32_t code = NameCode(ref.descriptor->name);
  queue.nameCode[0] = code;
  queue.value[0] = value;
  queue.sequence[0] = static_cast<uint8_t>(queue.sequence[1] + 1);
  LogBaseError("Scripting SetVar: ", code, ScriptInt32(value));
  // Raised only after the entry is complete: the exchange sends on its change.
  std::atomic_ref<uint8_t>(block_->scExchangeVarChangeCount).fetch_add(1);
}
