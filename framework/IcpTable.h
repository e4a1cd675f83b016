#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/HandleTable.h"

class CProp;

// Descriptor flag bits. Bits 0-1 hold the phase of the exchange's rate test;
// the group bits (0x0010, 0x0020, 0x0040, 0x0200, 0x0800, 0x2000) only matter
// against connectors' interest masks.
inline constexpr uint16_t ICP_PHASE_MASK = 0x0003;
inline constexpr uint16_t ICP_LOCAL_WINS = 0x0008;
inline constexpr uint16_t ICP_NO_REFRESH = 0x0080;
inline constexpr uint16_t ICP_NEVER_SENT = 0x0100;
inline constexpr uint16_t ICP_NO_SITUATION = 0x0400;
inline constexpr uint16_t ICP_KEEP_SENT_CHECKSUM = 0x1000;
inline constexpr uint16_t ICP_REFUSABLE = 0x4000;
inline constexpr uint16_t ICP_EXCLUDED = 0x8000;

// One exported variable of a block. The arrays live outside the blocks, so
// they hold native pointers.
struct IcpDescriptor {
  void* address;        // first byte of the variable, inside its block
  uint16_t size;        // bytes
  uint8_t rateDivider;  // 0: tested on every exchange pass; N: every N-th pass
  uint16_t flags;
  const char* name;      // "Prefix_->member.path", or null
  const char* typeName;  // "unsigned char", "struct X", "char [256]", or null
  void* altAddress;      // field checksummed in place of the variable, or null
  uint16_t altSize;
};

using IcpDescriptorHandles = HandleTable<IcpDescriptor>;

#pragma pack(push, 1)
// The descriptor record each block holds as a member and registers under its
// "ICP ... System" key. The table is a handle (see HandleTable) so that the
// header keeps its 10 bytes inside the block.
struct IcpTableHeader {
  int32_t count;
  uint16_t idBase;
  uint32_t table;

  IcpDescriptor* Table() const { return IcpDescriptorHandles::Resolve(table); }
  IcpDescriptor* Find(uint16_t id) const;
};
#pragma pack(pop)
static_assert(sizeof(IcpTableHeader) == 10);

// Collects a block's descriptors in order (index 0 first) and installs them as
// the block's table.
class IcpTableBuilder {
 public:
  IcpTableBuilder& Add(const void* address, size_t size, uint8_t rate_divider, uint16_t flags,
                       const char* name, const char* type_name, const void* alt_address = nullptr,
                       size_t alt_size = 0);
  size_t size() const { return entries_.size(); }
  const std::vector<IcpDescriptor>& entries() const { return entries_; }

  // Allocates the table, copies the entries and writes the header. When the
  // table cannot be had, failure_message (if any) is logged with the table's
  // size in bytes and the header is left with count 0 and no table, so nothing
  // can write through it.
  bool Install(IcpTableHeader& header, uint16_t id_base, const char* failure_message = nullptr,
               bool log_size = true);

 private:
  std::vector<IcpDescriptor> entries_;
};

// Adds a member by its own address and size.
#define ICP_ADD(builder, member, rate, flags, name, type) \
  (builder).Add(static_cast<const void*>(&(member)), sizeof(member), rate, flags, name, type)
#define ICP_ADD_ALT(builder, member, rate, flags, name, type, alt) \
  (builder).Add(static_cast<const void*>(&(member)), sizeof(member), rate, flags, name, type, \
                static_cast<const void*>(&(alt)), sizeof(alt))

// Frees the header's table and clears the header.
void FreeIcpTable(IcpTableHeader& header);

// Zero-filled storage for a block; null (and a log line) when it cannot be had.
void* AllocateZeroedBlock(size_t size, const char* block_key);
template <class Block>
Block* AllocateZeroedBlock(const char* block_key) {
  return static_cast<Block*>(AllocateZeroedBlock(sizeof(Block), block_key));
}

// Registers the descriptor record under icp_key and the block under block_key.
void RegisterBlock(CProp* registry, const char* block_key, void* block, const char* icp_key,
                   IcpTableHeader* header);

// Teardown of a block by its owner: removes both registry names, frees the
// descriptor table and the block.
void ReleaseBlock(CProp* registry, const char* block_key, void* block, const char* icp_key,
                  IcpTableHeader* header);
