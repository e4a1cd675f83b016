#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

// Keys of the scripts that other systems post requests for.
inline constexpr int32_t SituationScriptKey = 11012;      // the saved situation's script
inline constexpr int32_t AnnouncementsScriptKey = 14078;  // cabin announcements
inline constexpr int32_t PushbackScriptKey = 14080;

#pragma pack(push, 1)
// Text the scripts want shown to the pilot; empty (first character 0) when none.
struct ScriptingDataStringOutputRequestType {
  char text[256];
};

// Queue of script writes to system variables, published for the other seat of
// a shared cockpit. Entry 0 is the newest.
struct scExchangeVarData {
  static constexpr int kEntries = 8;

  int32_t nameCode[kEntries];  // name code of the written variable; 0 = empty entry
  double value[kEntries];      // the written values
  uint8_t sequence[kEntries];  // sequence numbers, modulo 256
};

// "Scripting System data". Other systems ask the scripting system for work
// only through the request fields at its start, which have no descriptors.
// The three list members are tables owned by the scripting system; they are
// held as 32-bit handles so that the block keeps its layout, and the
// scripting system frees them before the block is released.
struct ScriptingSystemData {
  static constexpr int kRequestFileChars = 384;  // writers put in at most 255 characters

  char requestFile[kRequestFileChars];  // full path of the script to load
  int32_t requestKey;                   // key of the script the command applies to
  uint8_t requestCommand;  // 0 none, 1 load when needed and start, 2 stop, 3 unload, 4 restart, 5 load only
  int32_t listRequestKey;  // key of the script whose sound list is wanted; -1 none
  int32_t listKey;         // key of the script whose list the block holds
  uint16_t listCount;
  uint32_t listFiles;         // handle (ScriptListFileHandles) of listCount sound-file texts
  uint32_t listDestinations;  // handle (ScriptListDestinationHandles) of listCount bytes:
                              // 0 other, 1 "COCKPIT", 2 "CABIN", 3 "COCKPITOPS"
  uint32_t listMusicFile;     // handle (ScriptListMusicHandles) of the music-file text, 0 when none
  ScriptingDataStringOutputRequestType strOutput;
  uint32_t sc_scriptLeaderHash;  // leader number published by the shared-cockpit master; 0 until then
  scExchangeVarData scExchangeVar;
  uint8_t scExchangeVarChangeCount;  // raised after each queued write: the exchange's change test for the queue
  uint8_t empty_;                    // never written
  IcpTableHeader header;
};
#pragma pack(pop)

using ScriptListFileHandles = HandleTable<char*>;
using ScriptListDestinationHandles = HandleTable<uint8_t>;
using ScriptListMusicHandles = HandleTable<char>;

static_assert(sizeof(ScriptingDataStringOutputRequestType) == 256);
static_assert(sizeof(scExchangeVarData) == 104);
static_assert(offsetof(scExchangeVarData, value) == 32);
static_assert(offsetof(scExchangeVarData, sequence) == 96);

static_assert(sizeof(ScriptingSystemData) == 787);
static_assert(offsetof(ScriptingSystemData, requestFile) == 0);
static_assert(offsetof(ScriptingSystemData, requestKey) == 384);
static_assert(offsetof(ScriptingSystemData, requestCommand) == 388);
static_assert(offsetof(ScriptingSystemData, listRequestKey) == 389);
static_assert(offsetof(ScriptingSystemData, listKey) == 393);
static_assert(offsetof(ScriptingSystemData, listCount) == 397);
static_assert(offsetof(ScriptingSystemData, listFiles) == 399);
static_assert(offsetof(ScriptingSystemData, listDestinations) == 403);
static_assert(offsetof(ScriptingSystemData, listMusicFile) == 407);
static_assert(offsetof(ScriptingSystemData, strOutput) == 411);
static_assert(offsetof(ScriptingSystemData, sc_scriptLeaderHash) == 667);
static_assert(offsetof(ScriptingSystemData, scExchangeVar) == 671);
static_assert(offsetof(ScriptingSystemData, scExchangeVarChangeCount) == 775);
static_assert(offsetof(ScriptingSystemData, empty_) == 776);
static_assert(offsetof(ScriptingSystemData, header) == 777);

inline constexpr const char* kScriptingBlockKey = "Scripting System data";
inline constexpr const char* kScriptingIcpKey = "ICP Scripting System";

ScriptingSystemData* GetScriptingSystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseScriptingSystemData(CProp* registry);
