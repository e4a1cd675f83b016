/*
 * Exchanges block variables with connectors and serves situation save and load requests. Update
 * finds both by name prefix in the registry, then runs Exchange, which detects changes by checksum
 * and queues sends per variable and connector. ApplyVariable handles the opposite direction,
 * writing a received value into its block and adjusting the same checksum and pending arrays so
 * that it is not echoed. Those arrays are sized by the connector count, so connectors have to be
 * collected before records.
 */
#include "framework/InterfaceSystem.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "blocks/InterfaceSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "framework/IcpChecksum.h"
#include "framework/IcpRecordFloats.h"

namespace {

// Raised by the constructor and lowered first in the destructor; ApplyVariable drops messages
// while it is false.
std::atomic<bool> g_exchange_active{false};

uint16_t ChecksumOf(const IcpDescriptor& d) {
  // With an alternative field, a change is noticed in that field, although the variable itself is
  // what gets sent.
  return d.altSize ? IcpChecksum(d.altAddress, d.altSize) : IcpChecksum(d.address, d.size);
}

// Bytes of one element of a float or double variable, scalar or array ("float",
// "double [4]"); 0 for every other type.
size_t FloatElementBytes(const char* type_name) {
  if (!type_name) return 0;
  const std::string_view type = type_name;
  // The " [" keeps longer names apart: "float [4]" matches float, "floating" does not.
  const auto is = [&](const std::string& name) { return type == name || type.starts_with(name + " ["); };
  return is("float") ? 4 : is("double") ? 8 : 0;
}

}  // namespace

bool FloatValuesAreSound(const char* type_name, const void* bytes, size_t size) {
  const size_t element = FloatElementBytes(type_name);
  // Names other than float and double are looked up as record types; without a type name there is
  // nothing to check and the value passes.
  if (element == 0) return !type_name || RecordFloatsAreSound(type_name, bytes, size);
  const auto* at = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i + element <= size; i += element) {
    double v;
    if (element == 4) {
      float f;
      std::memcpy(&f, at + i, 4);
      v = f;
    } else {
      std::memcpy(&v, at + i, 8);
    }
    if (!IsSoundFloatValue(v)) return false;
  }
  return true;
}

namespace {

void LogRefusedVariable(const IcpDescriptor& d, const char* file) {
  LogBaseError((std::string("InterfaceSystem: variable not applied, not a finite number: ") +
                (d.name ? d.name : "(unnamed)") + " from " + (file ? file : "a connector"))
                   .c_str());
}

}  // namespace

bool IsExchangeActive() { return g_exchange_active.load(); }

InterfaceSystem::InterfaceSystem(CProp* registry) : registry_(registry) {
  rate_divider = 1;
  data_ = GetInterfaceSystemData(registry);
  if (data_) {
    data_->owner = this;
    // Makes the first Exchange that has a connector take a fresh baseline of checksums.
    data_->checksumsInitialised = 0;
  }
  states_ = GetStatesSystemData(registry);
  g_exchange_active = true;
  constructed = 1;
}

InterfaceSystem::~InterfaceSystem() {
  // Lowered before anything is freed, so that later ApplyVariable calls return at once. The
  // connectors are then marked detached, and the per-record arrays are deleted while data_ still
  // holds their pointers.
  g_exchange_active = false;
  if (!data_) return;
  for (int32_t c = 0; c < data_->connectorCount && c < InterfaceSystemData::kMaxConnectors; ++c)
    if (data_->connectors[c]) data_->connectors[c]->exchangeAttached = 0;
  for (int32_t r = 0; r < data_->recordCount; ++r) {
    delete[] data_->lastSentChecksums[r];
    delete[] data_->pendingSends[r];
    data_->lastSentChecksums[r] = nullptr;
    data_->pendingSends[r] = nullptr;
  }
  ReleaseInterfaceSystemData(registry_);
  data_ = nullptr;
}

int32_t InterfaceSystem::ConnectorCount() const { return data_ ? data_->connectorCount : 0; }

bool InterfaceSystem::Wants(const IcpConnector* connector, uint16_t flags) const {
  // A mask of 0 takes everything; otherwise one shared bit is enough, so mask 0x0030 accepts flags
  // 0x0010.
  return connector && (connector->interestMask == 0 || (connector->interestMask & flags) != 0);
}

void InterfaceSystem::Update() {
  if (!data_) return;
  // Connectors come first because the record arrays get one column per connector.
  if (!data_->connectorsCollected) CollectConnectors();
  if (!data_->recordsCollected) CollectIcpRecords();
  // Zeroing the sent checksums makes each variable with a nonzero checksum look changed, so
  // Exchange queues it again for the connectors that want it.
  if (data_->interface_resend_data_flag) {
    ResetConnectorState();
    data_->interface_resend_data_flag = 0;
  }
  Exchange();
  // Requests stay in situationControl until the settings have been read.
  if (states_ && std::atomic_ref<uint8_t>(states_->settingsRead).load()) {
    auto control = std::atomic_ref<uint8_t>(data_->situationControl);
    const uint8_t request = control.load();
    if (request != 0) {
      control.store(0);
      // Whoever waits for the answer sees that it is coming.
      std::atomic_ref<uint8_t>(data_->situationResult).store(kSituationBeingServed);
      // The name field may hold no terminator when a writer filled it whole.
      char name[InterfaceSystemData::kSituationNameChars];
      std::memcpy(name, data_->situationFileName, sizeof name);
      name[sizeof name - 1] = '\0';
      uint8_t result = kSituationSaved;
      // Request 1 saves and any other nonzero value loads. A load reports kSituationSaved as its
      // result, and the result is stored only after the work is done, so a waiting thread does not
      // see it early.
      if (request == 1)
        result = SaveSituation(name, data_->situationTag);
      else
        LoadSituation(name, data_->situationTag);
      std::atomic_ref<uint8_t>(data_->situationResult).store(result);
      control.store(0);
    }
  }
}

void InterfaceSystem::CollectConnectors() {
  data_->connectorCount = 0;
  for (int32_t i = 0; i < registry_->count(); ++i) {
    if (std::strncmp(registry_->nameAt(i), "CONNECTOR", 9) != 0) continue;
    if (data_->connectorCount >= InterfaceSystemData::kMaxConnectors) break;
    data_->connectors[data_->connectorCount++] = static_cast<IcpConnector*>(registry_->objectAt(i));
    if (data_->connectorCount > 8) {
      LogBaseError("Too many connectors", data_->connectorCount);
      // Leaves connectorsCollected unset, so the next Update collects again from zero.
      return;
    }
  }
  data_->connectorsCollected = 1;
}

void InterfaceSystem::CollectIcpRecords() {
  // Arrays of an earlier, interrupted collection are not reused.
  for (int32_t r = 0; r < data_->recordCount; ++r) {
    delete[] data_->lastSentChecksums[r];
    delete[] data_->pendingSends[r];
    data_->lastSentChecksums[r] = nullptr;
    data_->pendingSends[r] = nullptr;
  }
  data_->recordCount = 0;
  const int32_t connectors = ConnectorCount();
  for (int32_t i = 0; i < registry_->count(); ++i) {
    if (std::strncmp(registry_->nameAt(i), "ICP", 3) != 0) continue;
    auto* header = static_cast<IcpTableHeader*>(registry_->objectAt(i));
    if (!header) continue;
    // One oversized table, or a full record list, ends the collection with recordsCollected still
    // 0; the next Update starts over, after freeing the arrays made so far.
    if (header->count >= 1024 || data_->recordCount >= InterfaceSystemData::kMaxRecords) {
      LogBaseError("InterfaceSystem: too many ICP records (ICP/Length)", data_->recordCount, header->count);
      return;
    }
    const int32_t r = data_->recordCount++;
    data_->records[r] = header;
    // One cell per entry and connector, at e * connectors + c: with 3 connectors, entry 2 and
    // connector 1 use cell 7. Changing the connector count without collecting the records again
    // would misplace every index. The empty parentheses below zero the cells.
    const size_t cells = static_cast<size_t>(header->count > 0 ? header->count : 0) * connectors;
    data_->lastSentChecksums[r] = new uint16_t[cells]();
    data_->pendingSends[r] = new uint8_t[cells]();
  }
  if (connectors > 0) {
    for (int32_t r = 0; r < data_->recordCount; ++r) {
      IcpDescriptor* table = data_->records[r]->Table();
      for (int32_t e = 0; table && e < data_->records[r]->count; ++e) {
        bool wanted = false;
        if (!(table[e].flags & ICP_NEVER_SENT))
          for (int32_t c = 0; c < connectors && !wanted; ++c) wanted = Wants(data_->connectors[c], table[e].flags);
        // Marks entries that are never sent or that no connector wants, so that each pass skips
        // them without asking the connectors. The mark is written into the block's own table and
        // holds from then on.
        if (!wanted) table[e].flags |= ICP_EXCLUDED;
      }
    }
  }
  data_->recordsCollected = 1;
}

void InterfaceSystem::ResetConnectorState() {
  const int32_t connectors = ConnectorCount();
  for (int32_t r = 0; r < data_->recordCount; ++r) {
    const size_t cells = static_cast<size_t>(data_->records[r]->count) * connectors;
    if (data_->lastSentChecksums[r]) std::memset(data_->lastSentChecksums[r], 0, cells * sizeof(uint16_t));
    if (data_->pendingSends[r]) std::memset(data_->pendingSends[r], 0, cells);
  }
}

// Takes the present values as already sent. After this, a variable goes out only when it changes
// or when its record's refresh comes round.
void InterfaceSystem::InitChecksums() {
  const int32_t connectors = ConnectorCount();
  for (int32_t r = 0; r < data_->recordCount; ++r) {
    const IcpDescriptor* table = data_->records[r]->Table();
    for (int32_t e = 0; table && e < data_->records[r]->count; ++e) {
      const uint16_t sum = ChecksumOf(table[e]);
      for (int32_t c = 0; c < connectors; ++c) data_->lastSentChecksums[r][e * connectors + c] = sum;
    }
  }
}

// Works in three steps over the pending cells: the refresh marks idle cells with 64, the change
// test sets cells to 3, and the last loop sends whatever is nonzero. A change therefore goes out
// three times, which covers a lost message, while a refresh goes out once.
void InterfaceSystem::Exchange() {
  const int32_t connectors = ConnectorCount();
  if (connectors == 0) return;
  if (!data_->checksumsInitialised) {
    ResetConnectorState();
    InitChecksums();
    data_->checksumsInitialised = 1;
  }
  ++passCount8;
  const uint32_t pass = PassCounter();

  if (passCount8 % 125 == 0 && data_->recordCount > 0) {
    ++refreshRecord;
    if (refreshRecord >= data_->recordCount) refreshRecord = 0;
    const IcpTableHeader* header = data_->records[refreshRecord];
    const IcpDescriptor* table = header->Table();
    for (int32_t c = 0; c < connectors; ++c) {
      for (int32_t e = 0; table && e < header->count; ++e) {
        uint8_t& pending = data_->pendingSends[refreshRecord][e * connectors + c];
        // Only idle cells are marked, so the repeats of a change are not cut short by a refresh.
        if (pending == 0 && !(table[e].flags & (ICP_EXCLUDED | ICP_NEVER_SENT | ICP_NO_REFRESH)) &&
            Wants(data_->connectors[c], table[e].flags))
          pending = 64;
      }
    }
  }

  for (int32_t r = 0; r < data_->recordCount; ++r) {
    const IcpTableHeader* header = data_->records[r];
    const IcpDescriptor* table = header->Table();
    for (int32_t e = 0; table && e < header->count; ++e) {
      const IcpDescriptor& d = table[e];
      if (d.flags & (ICP_EXCLUDED | ICP_NEVER_SENT)) continue;
      const uint32_t rate = d.rateDivider;
      // The phase shifts the test by quarters of the rate, spreading the work over passes. Rate 8
      // with phase 1 adds 2, so the variable is tested when pass % 8 is 6; with phase 2 it is
      // tested when pass % 8 is 4.
      if (rate != 0 && (pass + ((d.flags & ICP_PHASE_MASK) * rate) / 4) % rate != 0) continue;
      const uint16_t sum = ChecksumOf(d);
      for (int32_t c = 0; c < connectors; ++c) {
        if (!Wants(data_->connectors[c], d.flags)) continue;
        uint16_t& last = data_->lastSentChecksums[r][e * connectors + c];
        uint8_t& pending = data_->pendingSends[r][e * connectors + c];
        // A change that comes while repeats are still pending is not lost: last keeps the older
        // checksum, so the difference is found again once pending has reached 0.
        if (last != sum && pending == 0) {
          pending = 3;
          last = sum;
        }
      }
    }
  }

  for (int32_t r = 0; r < data_->recordCount; ++r) {
    const IcpTableHeader* header = data_->records[r];
    const IcpDescriptor* table = header->Table();
    for (int32_t e = 0; table && e < header->count; ++e) {
      const IcpDescriptor& d = table[e];
      if (d.flags & ICP_EXCLUDED) continue;
      bool fixed = false;
      uint16_t sum = 0;
      for (int32_t c = 0; c < connectors; ++c) {
        IcpConnector* connector = data_->connectors[c];
        uint8_t& pending = data_->pendingSends[r][e * connectors + c];
        if (pending == 0 || !connector) continue;
        // A connector whose turn has not come keeps its pending count and is served on a later
        // pass.
        if (connector->rateDivider != 0 && pass % connector->rateDivider != 0) continue;
        uint16_t& last = data_->lastSentChecksums[r][e * connectors + c];
        // The first connector due settles the checksum for all those served in this pass. A
        // refresh computes it anew, since last may be older than the value; a change uses the
        // checksum that the test above stored.
        if (!fixed) {
          sum = pending == 64 ? ChecksumOf(d) : last;
          fixed = true;
        }
        // The message is a local object and points at the live variable, not at a snapshot of it.
        const IcpVariableMessage message{static_cast<uint16_t>(header->idBase + e), d.size, sum, d.address};
        connector->Send(&message);
        last = sum;
        // Clearing bit 6 ends a refresh after one send (64 becomes 0), while a change counts down
        // 3, 2, 1, 0.
        pending &= 0x3F;
        if (pending) --pending;
      }
    }
  }
}

// Finds the sender's column and the variable's descriptor, runs the refusals, and only then writes
// into the block. A null connector stands for a value from a file: it skips the tests that depend
// on a sender and leaves the sent checksums alone, so the next Exchange sees the new value as a
// change and sends it on.
void InterfaceSystem::ApplyVariable(const IcpVariableMessage* message, IcpConnector* connector) {
  if (!g_exchange_active || !data_ || !message || message->id == 0) return;
  if (!data_->connectorsCollected) CollectConnectors();
  if (!data_->recordsCollected) CollectIcpRecords();
  const int32_t connectors = ConnectorCount();

  int32_t sender = -1;
  for (int32_t c = 0; connector && c < connectors; ++c)
    if (data_->connectors[c] == connector) sender = c;

  int32_t record = -1, index = -1;
  for (int32_t r = 0; r < data_->recordCount && record < 0; ++r) {
    // Ids below the base wrap to large numbers and fail the count test; the first record whose
    // range holds the id is used.
    const uint16_t i = static_cast<uint16_t>(message->id - data_->records[r]->idBase);
    if (i < data_->records[r]->count) {
      record = r;
      index = i;
    }
  }
  if (record < 0) return;
  const IcpTableHeader* header = data_->records[record];
  IcpDescriptor* table = header->Table();
  if (!table) return;
  const IcpDescriptor& d = table[index];

  if ((d.flags & ICP_REFUSABLE) && sender >= 0 && (connector->options & IcpConnector::ICP_REFUSE_REFUSABLE)) return;
  uint16_t* sums = data_->lastSentChecksums[record];
  uint8_t* pending = data_->pendingSends[record];
  // The sender and this side already agree on the value, so repeated sends of one change end here
  // after the first.
  if (sender >= 0 && sums[index * connectors + sender] == message->checksum) return;
  // A longer message would be copied past the end of the variable; a shorter one replaces only the
  // leading bytes.
  if (message->size > d.size) return;
  for (int32_t c = 0; c < connectors; ++c) pending[index * connectors + c] = 0;

  // A cockpit control with a send still pending keeps its local value: a
  // received variable whose bytes cover it is refused. The range is half-open,
  // so a neighbour that merely starts where the variable ends does not refuse it.
  const auto* begin = static_cast<const uint8_t*>(d.address);
  const auto* end = begin + d.size;
  for (int32_t j = 0; j < header->count; ++j) {
    if (!(table[j].flags & ICP_LOCAL_WINS)) continue;
    bool busy = false;
    // The mask ignores a pending refresh of 64, which is no local change; only the repeats of a
    // real change make the control busy.
    for (int32_t c = 0; c < connectors && !busy; ++c) busy = (pending[j * connectors + c] & 0x3F) != 0;
    const auto* at = static_cast<const uint8_t*>(table[j].address);
    if (busy && at >= begin && at < end) return;
  }

  // A number that is none, or one beyond any quantity of ours, is not
  // applied: the variable keeps its value. A file's refusal is logged; a
  // peer's is not, as it may send the same value every pass.
  if (!FloatValuesAreSound(d.typeName, message->address, message->size)) {
    if (!connector) LogRefusedVariable(d, applying_file_);
    return;
  }
  if (message->size) std::memcpy(d.address, message->address, message->size);
  // Taking over the received checksum for each connector keeps Exchange from seeing the copied
  // value as a local change and sending it back. With ICP_KEEP_SENT_CHECKSUM the old sums stay, so
  // a changed value is sent out again. An alternative field has its own checksum, which the
  // message's cannot replace.
  if (sender >= 0 && !(d.flags & ICP_KEEP_SENT_CHECKSUM) && d.altSize == 0)
    for (int32_t c = 0; c < connectors; ++c) sums[index * connectors + c] = message->checksum;
}
