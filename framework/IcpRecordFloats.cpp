/*
 * Keeps a process-wide map from record type name to the places of its float and double members,
 * and uses it to test raw record bytes. A builder gathers member offsets, nesting inner layouts by
 * copying their members, and Register publishes a copy under the type name. RecordFloatsAreSound
 * later looks the name up and tests each whole record. Registration and lookup share one mutex, so
 * they may run on different threads.
 */
#include "framework/IcpRecordFloats.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Layout {
  size_t record_size = 0;
  std::vector<IcpFloatMember> members;
};

std::mutex g_mutex;
// The transparent comparison lets a string_view be looked up without building a string.
std::map<std::string, Layout, std::less<>> g_layouts;

bool MembersAreSound(const std::vector<IcpFloatMember>& members, const uint8_t* record) {
  for (const IcpFloatMember& m : members) {
    double v;
    if (m.bytes == 4) {
      float f;
      // Copied out because a packed record may hold the member at an unaligned offset.
      std::memcpy(&f, record + m.offset, 4);
      v = f;
    } else {
      std::memcpy(&v, record + m.offset, 8);
    }
    if (!IsSoundFloatValue(v)) return false;
  }
  return true;
}

}  // namespace

bool IsSoundFloatValue(double value) {
  // Beyond the float range no quantity of ours lies; a system reading one
  // would overflow to infinity a step later.
  return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

IcpRecordFloatsBuilder& IcpRecordFloatsBuilder::Floats(size_t offset, size_t count) {
  for (size_t i = 0; i < count; ++i) members_.push_back({static_cast<uint32_t>(offset + 4 * i), 4});
  return *this;
}

IcpRecordFloatsBuilder& IcpRecordFloatsBuilder::Doubles(size_t offset, size_t count) {
  for (size_t i = 0; i < count; ++i) members_.push_back({static_cast<uint32_t>(offset + 8 * i), 8});
  return *this;
}

// Members are flattened to offsets from the outer record: offset 16, record size 12 and an inner
// member at 4 give 20 and 32 for two records. The inner builder must not be this one, as push_back
// would invalidate the loop over its members.
IcpRecordFloatsBuilder& IcpRecordFloatsBuilder::Records(size_t offset, const IcpRecordFloatsBuilder& inner,
                                                        size_t record_size, size_t count) {
  for (size_t r = 0; r < count; ++r)
    for (const IcpFloatMember& m : inner.members_)
      members_.push_back({static_cast<uint32_t>(offset + r * record_size + m.offset), m.bytes});
  return *this;
}

void IcpRecordFloatsBuilder::Register(const char* type_name, size_t record_size) const {
  std::lock_guard lock(g_mutex);
  g_layouts[type_name] = Layout{record_size, members_};
}

bool RecordFloatsAreSound(std::string_view type_name, const void* bytes, size_t size) {
  // "struct X [2]" is an array of records of "struct X".
  const size_t bracket = type_name.find(" [");
  // Without a bracket the position is npos and substr keeps the whole name.
  const std::string_view record_type = type_name.substr(0, bracket);
  std::lock_guard lock(g_mutex);
  const auto found = g_layouts.find(record_type);
  // A record size of 0 has to leave here, since the loop below would never pass the end of the
  // value.
  if (found == g_layouts.end() || found->second.record_size == 0) return true;
  const Layout& layout = found->second;
  const auto* at = static_cast<const uint8_t*>(bytes);
  for (size_t r = 0; (r + 1) * layout.record_size <= size; ++r)
    if (!MembersAreSound(layout.members, at + r * layout.record_size)) return false;
  return true;
}
