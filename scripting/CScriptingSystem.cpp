/*
 * Serves the script requests that other systems post in the shared block. A command byte with a
 * key and a file path loads, starts, stops, rewinds or unloads a script in slots kept packed from
 * index 0, and a separate key asks for a script's sound list. The list is published as handles to
 * tables this object owns, so they are released before the tables change. Part-life calls are
 * passed on to a part store, and free functions let other systems ask about a script through the
 * instance registered under one key.
 */
#include "scripting/CScriptingSystem.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "blocks/CabinSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/MaintenanceSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/Random.h"

namespace {

constexpr const char* kInstanceKey = "Scripting System instance";

// Destination byte of a sound-list entry.
uint8_t ListDestination(const char* text) {
  // A name that matches none of the three still yields a byte, 0, so the destination table keeps
  // one entry per listed text.
  if (std::strcmp(text, "COCKPIT") == 0) return 1;
  if (std::strcmp(text, "CABIN") == 0) return 2;
  if (std::strcmp(text, "COCKPITOPS") == 0) return 3;
  return 0;
}

// The marker counts only as the last operand of a three- or four-operand line. Counting and
// filling both use this test, which keeps the published count equal to the table length.
bool IsListLine(const ScriptLine& line) {
  if (line.op != kOpSound) return false;
  return (line.operandCount == 3 && std::strcmp(line.operand[2], "FMSLIST") == 0) ||
         (line.operandCount == 4 && std::strcmp(line.operand[3], "FMSLIST") == 0);
}

// Leaves each thread's current untouched, so a stopped script is not rewound by a plain start;
// command 4 does that.
void SetRunning(ScriptSlot& slot, uint8_t running) {
  for (ScriptThread& thread : slot.threads) std::atomic_ref<uint8_t>(thread.running).store(running);
}

}  // namespace

CScriptingSystem::CScriptingSystem(CProp* registry) : CScriptingSystem(registry, ModuleRandom()) {}

CScriptingSystem::CScriptingSystem(CProp* registry, Random15& random) : BlockSystem(registry, 1), random_(random) {
  interfaceData = GetInterfaceSystemData(registry);
  statesData = GetStatesSystemData(registry);
  soundData = GetSoundSystemData(registry);
  efisData = GetEFISSystemData(registry);
  sharedCockpitData = GetSharedCockpitSystemData(registry);
  cabinData = GetCabinSystemData(registry);
  maintenanceData = GetMaintenanceSystemData(registry);
  if (block_) {
    // Negative means no request. A 0 here would be taken as a request for the list of key 0.
    block_->listRequestKey = -1;
    for (int i = 0; i < scExchangeVarData::kEntries; ++i) {
      block_->scExchangeVar.nameCode[i] = 0;
      block_->scExchangeVar.value[i] = 0.0;
      // Numbers count down from the first entry: entry 0 gets 28, entry 1 gets 27.
      block_->scExchangeVar.sequence[i] = static_cast<uint8_t>(28 - i);
    }
  }
  // Two statements fix the order of the draws. Draws of 2 and 5 give 2 * 65536 + 5 = 131077.
  const uint32_t high = static_cast<uint32_t>(random_.Next());
  const uint32_t low = static_cast<uint32_t>(random_.Next());
  leaderNumber = (high << 16) + low;
  partStore_ = std::make_unique<PartLifeStore>(statesData, maintenanceData, *this, random_);
  // The store gets the flag's address, not its value, so a later pause can be seen through it.
  if (FDESystemData* fde = GetFDESystemData(registry)) partStore_->SetPauseFlag(&fde->hostPaused);
  registry->addObject(kInstanceKey, this);
  constructed = 1;
}

// Spins until updating reads 0, so destroying the object from code that itself holds the flag
// would never return. The instance then leaves the registry before its slots are cleared, so
// lookups no longer find it.
CScriptingSystem::~CScriptingSystem() {
  while (std::atomic_ref<uint8_t>(updating).load() != 0) std::this_thread::yield();
  registry_->removeObject(kInstanceKey);
  ReleasePartRecords();
  ReleaseScripts();
  ReleaseSoundList();
}

// With duplicate keys the last slot wins, the same choice UnloadScript makes. The pointer names a
// position, so after an unload it may show another script.
ScriptSlot* CScriptingSystem::FindSlot(int32_t key) {
  ScriptSlot* found = nullptr;
  for (int i = 0; i < scriptCount; ++i)
    if (slots[i].key == key) found = &slots[i];
  return found;
}

void CScriptingSystem::ProcessRequests() {
  if (!block_) return;
  auto command = std::atomic_ref<uint8_t>(block_->requestCommand);
  // Read before the key and path: a poster such as CMaintenanceSystem fills those first and stores
  // the command last.
  const uint8_t request = command.load();
  if (request != 0) {
    const int32_t key = block_->requestKey;
    // The field may be filled to its end by a careless writer; the path read
    // here always ends inside it. Backslashes read as slashes, so that a
    // request written the host's way compares equal to the loaded file.
    char* file = block_->requestFile;
    file[ScriptingSystemData::kRequestFileChars - 1] = '\0';
    for (char* p = file; *p; ++p)
      if (*p == '\\') *p = '/';
    switch (request) {
      case 1:
      case 5: {
        const ScriptSlot* found = FindSlot(key);
        // An empty path means the script already under the key, and an unchanged path is not
        // loaded again, so a repeated start keeps its place.
        if (file[0] != '\0' && (!found || std::strcmp(found->fileName, file) != 0)) LoadScript(key, file);
        // Looked up again because the load may have changed the slots. Command 5 stops short of
        // starting, as does a non-zero slaveRole.
        if (request == 1 && slaveRole == 0)
          if (ScriptSlot* loaded = FindSlot(key)) SetRunning(*loaded, 1);
        break;
      }
      case 2:
        if (ScriptSlot* found = FindSlot(key)) SetRunning(*found, 0);
        break;
      case 3:
        UnloadScript();
        break;
      case 4:
        // The rewind happens in any role; only the start depends on slaveRole.
        if (ScriptSlot* found = FindSlot(key)) {
          for (ScriptThread& thread : found->threads) {
            thread.current = 0;
            if (slaveRole == 0) std::atomic_ref<uint8_t>(thread.running).store(1);
          }
        }
        break;
      default:
        break;
    }
    // Cleared last, even for an unknown command. Posters wait for 0, so an earlier clear would let
    // them overwrite the key and path still in use.
    command.store(0);
  }

  // Handled after the command, so a load and a list request for the same script can be met in one
  // call.
  if (block_->listRequestKey >= 0) {
    block_->listKey = block_->listRequestKey;
    if (const ScriptSlot* found = FindSlot(block_->listKey)) BuildSoundList(*found);
    block_->listRequestKey = -1;
  }
}

void CScriptingSystem::BuildSoundList(const ScriptSlot& slot) {
  ReleaseSoundList();
  size_t count = 0;
  for (const ScriptThread& thread : slot.threads)
    for (const ScriptLine& line : thread.lines) count += IsListLine(line);
  // Without list lines nothing is published, not even the script's music.
  if (count == 0) return;
  // A script holds at most kMaxScriptLines lines, so the count fits the field.
  listTexts_.reserve(count);
  bool has_music = false;
  for (const ScriptThread& thread : slot.threads) {
    for (const ScriptLine& line : thread.lines) {
      if (IsListLine(line)) {
        listTexts_.emplace_back(line.operand[1]);
        listDestinationBytes_.push_back(ListDestination(line.operand[0]));
      } else if (line.op == kOpMusic && !has_music && std::strcmp(line.operand[0], "PLAY") == 0 &&
                 line.operand[1][0] != '\0') {
        listMusicText_ = line.operand[1];
        has_music = true;
      }
    }
  }
  // Pointers are taken once all texts are in place, since a growing vector could move them. The
  // vectors must then stay unchanged until ReleaseSoundList.
  for (std::string& text : listTexts_) listTextPointers_.push_back(text.data());
  block_->listFiles = ScriptListFileHandles::Register(listTextPointers_.data());
  block_->listDestinations = ScriptListDestinationHandles::Register(listDestinationBytes_.data());
  block_->listMusicFile = has_music ? ScriptListMusicHandles::Register(listMusicText_.data()) : 0;
  // Without a handle the table cannot be reached, so it does not count.
  block_->listCount = block_->listFiles && block_->listDestinations ? static_cast<uint16_t>(count) : 0;
}

void CScriptingSystem::ReleaseSoundList() {
  if (block_) {
    // Handles go before the storage they refer to is cleared.
    ScriptListFileHandles::Release(block_->listFiles);
    ScriptListDestinationHandles::Release(block_->listDestinations);
    ScriptListMusicHandles::Release(block_->listMusicFile);
    block_->listFiles = 0;
    block_->listDestinations = 0;
    block_->listMusicFile = 0;
    block_->listCount = 0;
  }
  listTexts_.clear();
  listTextPointers_.clear();
  listDestinationBytes_.clear();
  listMusicText_.clear();
}

void CScriptingSystem::ClearSlot(ScriptSlot& slot) { slot = ScriptSlot{}; }

// Takes its key from requestKey, so that must be set before the call.
void CScriptingSystem::UnloadScript() {
  if (!block_) return;
  int index = -1;
  for (int i = 0; i < scriptCount; ++i)
    if (slots[i].key == block_->requestKey) index = i;
  if (index < 0) return;
  SaveScriptVariables(slots[index]);
  // Closes the gap in order: with four scripts and index 1, slots 2 and 3 move to 1 and 2, and
  // slot 3 is cleared. The variables are saved first because the move overwrites the slot.
  for (int i = index; i + 1 < scriptCount; ++i) slots[i] = std::move(slots[i + 1]);
  --scriptCount;
  ClearSlot(slots[scriptCount]);
}

void CScriptingSystem::ReleaseScripts() {
  for (int i = 0; i < scriptCount; ++i) {
    SaveScriptVariables(slots[i]);
    ClearSlot(slots[i]);
  }
  scriptCount = 0;
}

void CScriptingSystem::ReleasePartRecords() { partStore_->ReleasePartRecords(); }

// A null name gives an empty record here, and does nothing or returns 0 in the calls below.
PartRecord CScriptingSystem::GetPart(const char* name) { return name ? partStore_->GetPart(name) : PartRecord{}; }

void CScriptingSystem::SetFailFlag(const char* name, uint8_t value) {
  if (name) partStore_->SetFailFlag(name, value);
}

void CScriptingSystem::replacePart(const char* name, bool if_failed, bool if_scheduled) {
  if (name) partStore_->replacePart(name, if_failed, if_scheduled);
}

uint8_t CScriptingSystem::calculateFailure(const char* name) { return name ? partStore_->calculateFailure(name) : 0; }

// A stopped script still counts as loaded.
bool IsScriptLoaded(CProp* registry, int32_t key) {
  if (!registry) return false;
  auto* system = registry->get<CScriptingSystem>(kInstanceKey);
  if (!system) return false;
  for (int i = 0; i < system->ScriptCount(); ++i)
    if (system->slot(i).key == key) return true;
  return false;
}

// One running thread is enough. A missing registry, instance or slot reads as not running.
bool IsScriptRunning(CProp* registry, int32_t key) {
  if (!registry) return false;
  auto* system = registry->get<CScriptingSystem>(kInstanceKey);
  if (!system) return false;
  const ScriptSlot* found = system->FindSlot(key);
  if (!found) return false;
  for (const ScriptThread& thread : found->threads)
    if (thread.running) return true;
  return false;
}
