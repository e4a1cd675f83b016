#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"

// A test bed for one system: its own registry, the system built on it (which
// gets or creates its own block and the blocks it reads, zero-filled), and
// passes run on the calling thread. Tests set the read blocks' fields between
// passes and assert on the system's own block.
template <class System>
class SystemTestBed : public ::testing::Test {
 protected:
  SystemTestBed() : system_(std::make_unique<System>(&registry_)) {}
  ~SystemTestBed() override {
    system_.reset();  // frees the system's own block and its descriptor table
    ReleaseAllBlocks(registry_);
  }

  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) system_->Update();
  }

  CProp registry_;
  std::unique_ptr<System> system_;
};
