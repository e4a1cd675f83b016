/*
 * Looks modules up by name: a null name gives the same non-null handle each time, a loaded library
 * is found, and an unknown name gives null on repeated calls.
 */
#include <gtest/gtest.h>

#include "platform/win32/ModuleHandle.h"

namespace {

TEST(Win32ModuleHandleTest, FindsLoadedModulesOnlyAndTheProgramAlways) {
  EXPECT_NE(win32::GetModuleHandleA(nullptr), nullptr) << "the program itself";
  EXPECT_EQ(win32::GetModuleHandleA(nullptr), win32::GetModuleHandleA(nullptr));
  EXPECT_NE(win32::GetModuleHandleA("libc.so.6"), nullptr) << "loaded with every program";
  EXPECT_EQ(win32::GetModuleHandleA("libkvz27_never_there.so"), nullptr) << "never loaded by the call";
  EXPECT_EQ(win32::GetModuleHandleA("libkvz27_never_there.so"), nullptr);
}

}  // namespace
