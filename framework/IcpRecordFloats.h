#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Where the float and double members of a record type lie, so that a record
// variable from outside (a situation file, a peer) can be checked member by
// member before it is applied. A block builder registers the record types of
// its descriptors under the name they give ("struct FDEEnvironmentalData");
// a record type nobody registered is applied unchecked.
struct IcpFloatMember {
  uint32_t offset;
  uint8_t bytes;  // 4 float, 8 double
};

class IcpRecordFloatsBuilder {
 public:
  // count members of one kind, back to back from offset.
  IcpRecordFloatsBuilder& Floats(size_t offset, size_t count = 1);
  IcpRecordFloatsBuilder& Doubles(size_t offset, size_t count = 1);
  // Every member of an inner record's layout, for count records of
  // record_size bytes from offset.
  IcpRecordFloatsBuilder& Records(size_t offset, const IcpRecordFloatsBuilder& inner, size_t record_size,
                                  size_t count = 1);
  // Registers the layout for a record of record_size bytes; registering a
  // type again replaces its layout.
  void Register(const char* type_name, size_t record_size) const;

  const std::vector<IcpFloatMember>& members() const { return members_; }

 private:
  std::vector<IcpFloatMember> members_;
};

// False when a float or double of the value (every record of it, for an
// array type "struct X [N]") is not finite or lies beyond the float range.
// True for types without a registered layout.
bool RecordFloatsAreSound(std::string_view type_name, const void* bytes, size_t size);

// The float test itself: finite and within the float range.
bool IsSoundFloatValue(double value);
