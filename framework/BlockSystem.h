#pragma once
#include <cstdint>

#include "framework/CSystem.h"

class CProp;

// A system that owns one data block: it gets or creates the block first, as
// every system does, and frees it with its descriptor table at teardown.
template <class Block, Block* (*GetBlock)(CProp*), void (*ReleaseBlock)(CProp*)>
class BlockSystem : public CSystem {
 public:
  Block* block() const { return block_; }

 protected:
  BlockSystem(CProp* registry, uint8_t rate) : registry_(registry), block_(GetBlock(registry)) {
    rate_divider = rate;
  }
  ~BlockSystem() override { ReleaseBlock(registry_); }

  CProp* registry_;
  Block* block_;
};
