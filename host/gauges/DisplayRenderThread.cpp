#include "host/gauges/DisplayRenderThread.h"

#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "framework/AtomicBytes.h"
#include "framework/CWorkerThread.h"
#include "framework/ModuleContext.h"
#include "platform/win32/Threads.h"

namespace DisplayRenderThread {
namespace {

RenderThreadState g_render{};
RenderThreadState g_aux{};  // one slot (slots[0]); no stop byte
uint32_t g_stop_timeout_ms = 0;

CWorkerThread* ThreadOf(RenderThreadState& s) { return AtomicLoad(s.thread); }

// A reposition by the host is requested, or the flight model is not being
// stepped: the pictures would show a world in flux, so nothing is drawn.
bool IsRepositioning() {
  FDESystemData* fde = LoadDisplayPointer(DisplayBlocks().fdeData_);
  return fde && AtomicLoad(fde->commendReposition) >= 2;
}

GraphicalSubsystem* Drawing() { return LoadDisplayPointer(DisplayBlocks().graphics); }

bool IsContinuous() {
  GraphicalSubsystem* drawing = Drawing();
  return drawing && drawing->LoadEqualization != 0;
}

void SuspendSelf() { win32::SuspendThread(win32::GetCurrentThread()); }

uint32_t GraphicsThreadsMask() {
  StatesSystemData* states = ModuleBlocks().StatesData_;
  if (!states) states = LoadDisplayPointer(DisplayBlocks().StatesData_);
  return states ? states->graphicsThreadsMask : 0;
}

void Start(RenderThreadState& s, void (*body)(), int slot_count) {
  if (ThreadOf(s)) return;
  auto* thread = new CWorkerThread(body);
  if (g_stop_timeout_ms) thread->SetStopTimeout(g_stop_timeout_ms);
  for (int i = 0; i < slot_count; ++i) AtomicStore(s.slots[i], nullptr);
  AtomicStore(s.stop, 0);
  AtomicStore(s.busy, 0);
  AtomicStore(s.running, 0);
  // Created suspended: the thread runs from the first resume on. A failed
  // creation keeps the object, so resumes then have no thread to wake.
  thread->Start(win32::THREAD_PRIORITY_NORMAL, GraphicsThreadsMask());
  AtomicStore(s.thread, thread);
}

void Stop(RenderThreadState& s) {
  CWorkerThread* thread = ThreadOf(s);
  if (!thread) return;
  AtomicStore(s.stop, 1);
  // A pass in progress ends; a continuous loop leaves because of the stop byte.
  while (AtomicLoad(s.busy) || AtomicLoad(s.running)) {
  }
  // The thread is suspended (or about to be) and never ends by itself: the
  // worker's stop waits its timeout and then terminates it, which wakes it
  // only to return from its turn without calling a slot. The object goes so
  // that a later start makes a working thread instead of keeping a dead one.
  thread->Stop();
  AtomicStore(s.thread, nullptr);
  delete thread;
}

void Resume(RenderThreadState& s) {
  if (CWorkerThread* thread = ThreadOf(s); thread && thread->Handle()) win32::ResumeThread(thread->Handle());
}

}  // namespace

RenderThreadState& RenderThread() { return g_render; }
RenderThreadState& AuxRenderThread() { return g_aux; }
void SetRenderThreadStopTimeout(uint32_t timeout_ms) { g_stop_timeout_ms = timeout_ms; }

void StartRenderThread() { Start(g_render, RenderThreadProc, kRenderSlotCount); }
void StartAuxRenderThread() { Start(g_aux, AuxRenderThreadProc, 1); }
void StopRenderThread() { Stop(g_render); }
void StopAuxRenderThread() { Stop(g_aux); }

void ResumeRenderThread() {
  if (!ThreadOf(g_render) || !Drawing()) return;
  if (AtomicLoad(g_render.busy)) return;
  // In continuous mode a looping thread takes no resume; on demand the
  // running byte is not looked at (the thread may be between its two stops).
  if (IsContinuous() && AtomicLoad(g_render.running)) return;
  if (IsRepositioning()) return;
  Resume(g_render);
}

void ResumeAuxRenderThread() {
  if (!ThreadOf(g_aux) || AtomicLoad(g_aux.busy) || IsRepositioning()) return;
  Resume(g_aux);
}

void FillRenderSlot(int slot, RenderCallback callback) {
  if (slot >= 0 && slot < kRenderSlotCount) AtomicStore(g_render.slots[slot], callback);
}

void EmptyRenderSlot(int slot) {
  if (slot < 0 || slot >= kRenderSlotCount) return;
  // A pass that took the old pointer ends before the wait does; a later pass
  // finds the slot empty.
  AtomicStore(g_render.slots[slot], nullptr);
  WaitWhileRenderBusy();
}

void FillAuxRenderSlot(RenderCallback callback) { AtomicStore(g_aux.slots[0], callback); }

void EmptyAuxRenderSlot() {
  AtomicStore(g_aux.slots[0], nullptr);
  while (AtomicLoad(g_aux.busy)) {
  }
}

void WaitWhileRenderBusy() {
  while (AtomicLoad(g_render.busy)) {
  }
}

bool IsRenderBusy() { return AtomicLoad(g_render.busy) != 0; }
bool IsRenderRunning() { return AtomicLoad(g_render.running) != 0; }

RenderCallback RenderSlot(int slot) {
  return slot >= 0 && slot < kRenderSlotCount ? AtomicLoad(g_render.slots[slot]) : nullptr;
}

void RunRenderPass() {
  AtomicStore(g_render.busy, 1);
  for (RenderCallback& slot : g_render.slots)
    if (RenderCallback callback = AtomicLoad(slot)) callback();
  AtomicStore(g_render.busy, 0);
}

void RenderThreadProc() {
  // Without these there is nothing to draw; the thread waits for the next
  // resume instead of spinning through empty turns.
  if (!ThreadOf(g_render) || !Drawing() || !LoadDisplayPointer(DisplayBlocks().StatesData_) ||
      AtomicLoad(g_render.stop)) {
    SuspendSelf();
    return;
  }
  if (IsRepositioning()) {
    SuspendSelf();
    return;
  }
  AtomicStore(g_render.running, 1);
  // The single-precision switch of the x87 unit has no counterpart on x86-64.
  for (;;) {
    RunRenderPass();
    if (!IsContinuous()) {
      // On demand the thread stops twice per pass; the pass after next
      // begins only on the second resume.
      AtomicStore(g_render.running, 0);
      SuspendSelf();
      break;
    }
    if (AtomicLoad(g_render.stop) || IsRepositioning()) break;
  }
  AtomicStore(g_render.running, 0);
  SuspendSelf();
}

void AuxRenderThreadProc() {
  if (!ThreadOf(g_aux) || AtomicLoad(g_aux.stop) || IsRepositioning()) {
    SuspendSelf();
    return;
  }
  AtomicStore(g_aux.running, 1);
  AtomicStore(g_aux.busy, 1);
  if (RenderCallback callback = AtomicLoad(g_aux.slots[0])) callback();
  AtomicStore(g_aux.busy, 0);
  AtomicStore(g_aux.running, 0);
  SuspendSelf();
}

}  // namespace DisplayRenderThread
