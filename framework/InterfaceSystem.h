#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/CSystem.h"

class CProp;
struct InterfaceSystemData;
struct StatesSystemData;

#pragma pack(push, 1)
// The unit the exchange sends and receives. address points at the value's
// bytes: the live variable on send, the sender's copy on receive. In-process
// connectors get it as it is; a connector that speaks to a peer serialises
// id, size, checksum and the bytes.
struct IcpVariableMessage {
  uint16_t id;
  uint16_t size;
  uint16_t checksum;
  const void* address;
};
#pragma pack(pop)

// An outside receiver of exchange variables, registered by a deployment under
// a registry name beginning "CONNECTOR".
class IcpConnector {
 public:
  static constexpr uint32_t ICP_REFUSE_REFUSABLE = 0x0800;

  virtual ~IcpConnector() = default;
  virtual void Send(const IcpVariableMessage* message) = 0;

  uint32_t interestMask = 0;  // 0: every variable; else variables sharing a flag bit
  uint32_t options = 0;
  uint8_t rateDivider = 0;  // 0: served every pass; N: passes that are multiples of N
  uint8_t exchangeAttached = 0;
};

// Makes the described variables of every block available to connectors and
// carries out situation save and load. Low thread, rate divider 1.
class InterfaceSystem : public CSystem {
 public:
  explicit InterfaceSystem(CProp* registry);
  ~InterfaceSystem() override;
  void Update() override;

  // Receive operation; connector is null for values from a situation file.
  void ApplyVariable(const IcpVariableMessage* message, IcpConnector* connector);
  // The situation result of the save (kSituationSaved and the others below),
  // with one log line naming the file and the error for a file that could
  // not be written; the previous files then stay as they were.
  uint8_t SaveSituation(const char* name, uint16_t tag);
  void LoadSituation(const char* name, uint16_t tag);

  uint8_t passCount8 = 0;
  uint8_t refreshRecord = 0;

 private:
  void CollectConnectors();
  void CollectIcpRecords();
  void ResetConnectorState();
  void InitChecksums();
  void Exchange();
  bool Wants(const IcpConnector* connector, uint16_t flags) const;
  int32_t ConnectorCount() const;

  CProp* registry_;
  const char* applying_file_ = nullptr;  // the situation file a load applies, for its log lines
  InterfaceSystemData* data_;
  StatesSystemData* states_;
};

// False when a value of a float or double variable (scalar or array, by its
// type name), or one inside a record variable of a registered layout (see
// IcpRecordFloats.h), is not finite or lies beyond the float range.
bool FloatValuesAreSound(const char* type_name, const void* bytes, size_t size);

// The situation result of a request: done; a save that wrote nothing (a file
// of the pair could not be written); being served; and a save whose pair was
// written while its flight file was not (the pair loads by its own name).
inline constexpr uint8_t kSituationSaved = 1;
inline constexpr uint8_t kSituationNotSaved = 2;
inline constexpr uint8_t kSituationBeingServed = 3;
inline constexpr uint8_t kSituationSavedWithoutFlightFile = 4;

// The host's own part of the next situation save: the lines (key, value) of
// one section of its flight file. The save writes them in the same writing
// as its kneeboard entry and its pair's names, so the flight file never holds
// the host's part of one save beside the pair of another. The next save
// served takes them; an empty section hands over none.
void SetSituationHostSection(const std::string& section, std::vector<std::pair<std::string, std::string>> entries);

// Empty when the situation of this name (its pair as a load chooses it) can
// be loaded whole: its ".kz1" there, of the tag and not cut short, its state
// there and of the tag, and both the ones its flight file names (a flight
// file of an earlier save names none) or, for a save stopped before its
// flight file was replaced, the ones its ".kzh" names. Otherwise one line
// naming the file and what is wrong with it. *aircraft_file: the file the
// host's section of that save is in (the flight file or the ".kzh").
std::string CheckSituation(const char* name, uint16_t tag, std::string* aircraft_file = nullptr);

// True while an exchange exists; its receive operation ignores messages otherwise.
bool IsExchangeActive();
