#pragma once
// The display render threads: every glass-display picture of the module is
// drawn off the host's thread by the callbacks in these slots. The host's
// thread fills and empties slots and wakes the threads; the threads run the
// callbacks. Slot pointers and the busy, running and stop bytes are shared
// without locks and accessed as sequentially consistent atomics.
#include <cstdint>

class CWorkerThread;

// A render callback: draws into its owner's surfaces on the render thread.
using RenderCallback = void (*)();

inline constexpr int kRenderSlotCount = 16;

// Slot of each owner (slots 1 and 3 have none).
inline constexpr int kRenderSlotVcSheet1 = 0;
inline constexpr int kRenderSlotVcSheet3 = 2;
inline constexpr int kRenderSlotPfdPopup = 4;
inline constexpr int kRenderSlotMfdPopup = 5;
inline constexpr int kRenderSlotEdPopup = 6;
inline constexpr int kRenderSlotCduPopup = 7;
inline constexpr int kRenderSlotArcduPopup = 8;
inline constexpr int kRenderSlotStbyPopup = 9;
inline constexpr int kRenderSlotCptPanel = 10;
inline constexpr int kRenderSlotFoPanel = 11;
inline constexpr int kRenderSlotCntFwdPanel = 12;
inline constexpr int kRenderSlotCntAftPanel1 = 13;
inline constexpr int kRenderSlotCntAftPanel2 = 14;
inline constexpr int kRenderSlotCntAft2Panel = 15;

// Module-wide state of one render thread (the auxiliary thread has one slot
// and never uses the stop byte).
struct RenderThreadState {
  CWorkerThread* thread;
  RenderCallback slots[kRenderSlotCount];
  uint8_t busy;     // 1 while a pass runs the slots
  uint8_t running;  // 1 from the start of a turn until the thread suspends itself
  uint8_t stop;     // set by StopRenderThread; ends a continuous loop
};

namespace DisplayRenderThread {

// Creates the thread suspended (once; a second call does nothing), empties
// the slots and clears the stop byte.
void StartRenderThread();
// Wakes the thread when it exists, the drawing object exists, no pass runs
// (and in continuous mode the thread is not looping) and no reposition is
// under way; else does nothing.
void ResumeRenderThread();
// Ends the thread: no render callback runs after it returns. A later start
// creates a fresh thread.
void StopRenderThread();

void StartAuxRenderThread();
void ResumeAuxRenderThread();
void StopAuxRenderThread();

// Owner side, host thread. Fill: create the surfaces first, then store the
// callback. Empty: clears the slot and returns once no pass is running, so
// the owner may free what the callback used.
void FillRenderSlot(int slot, RenderCallback callback);
void EmptyRenderSlot(int slot);
void FillAuxRenderSlot(RenderCallback callback);
void EmptyAuxRenderSlot();

// Spins while a pass of the display render thread runs.
void WaitWhileRenderBusy();
bool IsRenderBusy();
bool IsRenderRunning();
RenderCallback RenderSlot(int slot);

// The thread bodies, one turn each (the worker's run loop repeats them).
void RenderThreadProc();
void AuxRenderThreadProc();

// One pass over the slots in order 0..15, on the calling thread: sets the
// busy byte, calls each slot not empty when reached, clears the busy byte.
void RunRenderPass();

// The module-wide states (for tests and the stand-in host).
RenderThreadState& RenderThread();
RenderThreadState& AuxRenderThread();

// How long a stop waits for a thread to end before terminating it; 0 keeps
// the worker's default (2000 ms).
void SetRenderThreadStopTimeout(uint32_t timeout_ms);

}  // namespace DisplayRenderThread
