#pragma once
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;
class IcpConnector;
class InterfaceSystem;

#pragma pack(push, 1)
// "Interface System data": the exchange's collected descriptor records (the
// system-wide variable index), its per-connector state and the situation
// requests. Its size and offsets are this build's own, so the collected lists
// hold native pointers.
struct InterfaceSystemData {
  static constexpr int kMaxRecords = 1024;
  static constexpr int kMaxConnectors = 16;
  static constexpr int kSituationNameChars = 256;

  IcpTableHeader header;  // first member in this block
  uint8_t interface_resend_data_flag;  // non-zero: send every variable again
  uint8_t checksumsInitialised;
  IcpTableHeader* records[kMaxRecords];  // in collection (registry) order
  int32_t recordCount;
  uint16_t* lastSentChecksums[kMaxRecords];  // per record: [entry * connectors + connector]
  uint8_t* pendingSends[kMaxRecords];        // same layout
  uint8_t recordsCollected;
  IcpConnector* connectors[kMaxConnectors];
  int32_t connectorCount;
  uint8_t connectorsCollected;
  InterfaceSystem* owner;
  char situationFileName[kSituationNameChars];  // host flight path without extension
  uint8_t situationControl;  // 1 save, other non-zero load, 0 nothing
  uint16_t situationTag;
  uint8_t situationResult;  // of the last request: 0 not taken yet, 1 done, 2 save failed, 3 being served,
                            // 4 saved without its flight file
};
#pragma pack(pop)

inline constexpr const char* kInterfaceBlockKey = "Interface System data";
inline constexpr const char* kInterfaceIcpKey = "ICP Interface System";

InterfaceSystemData* GetInterfaceSystemData(CProp* registry);
void ReleaseInterfaceSystemData(CProp* registry);

// The first described variable whose descriptor name equals name, walking the
// collected records in order; null when none (nameless entries are skipped).
IcpDescriptor* FindVariableByName(const InterfaceSystemData* data, const char* name, uint16_t* id = nullptr);
// The first described variable with this id.
IcpDescriptor* FindVariableById(const InterfaceSystemData* data, uint16_t id);
