#include "host/gauges/DisplayRenderThread.h"

#include <atomic>

#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "framework/CWorkerThread.h"
#include "framework/ModuleContext.h"
#include "platform/win32/Threads.h"

namespace DisplayRenderThread {
namespace {

RenderThreadState g_render{};
RenderThreadState g_aux{};  // one slot (slots[0]); no stop byte
uint32_t g_stop_timeout_ms = 0;

template <class T>
std::atomic_ref<T> Shared(T& value) {
  return std::atomic_ref<T>(value);
}

CWorkerThread* ThreadOf(RenderThreadState& s) { return Shared(s.thread).load(); }

// A reposition by the host is requested, or the flight model is not being
// stepped: the pictures would show a world in flux, so nothing is drawn.
bool IsRepositioning() {
  FDESystemData* fde = LoadDisplayPointer(DisplayBlocks().fdeData_);
  return fde && Shared(fde->commendReposition).load() >= 2;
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
  for (int i = 0; i < slot_count; ++i) Shared(s.slots[i]).store(nullptr);
  Shared(s.stop).store(0);
  Shared(s.busy).store(0);
  Shared(s.running).store(0);
  // Created suspended: the thread runs from the first resume on. A failed
  // creation keeps the object, so resumes then have no thread to wake.
  thread->Start(win32::THREAD_PRIORITY_NORMAL, GraphicsThreadsMask());
  Shared(s.thread).store(thread);
}

void Stop(RenderThreadState& s) {
  CWorkerThread* thread = ThreadOf(s);
  if (!thread) return;
  Shared(s.stop).store(1);
  // A pass in progress ends; a continuous loop leaves because of the stop byte.
  while (Shared(s.busy).load() || Shared(s.running).load()) {
  }
  // The thread is suspended (or about to be) and never ends by itself: the
  // worker's stop waits its timeout and then terminates it, which wakes it
  // only to return from its turn without calling a slot. The object goes so
  // that a later start makes a working thread instead of keeping a dead one.
  thread->Stop();
  Shared(s.thread).store(nullptr);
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
  if (Shared(g_render.busy).load()) return;
  // In continuous mode a looping thread takes no resume; on demand the
  // running byte is not looked at (the thread may be between its two stops).
  if (IsContinuous() && Shared(g_render.running).load()) return;
  if (IsRepositioning()) return;
  Resume(g_render);
}

void ResumeAuxRenderThread() {
  if (!ThreadOf(g_aux) || Shared(g_aux.busy).load() || IsRepositioning()) return;
  Resume(g_aux);
}

void FillRenderSlot(int slot, RenderCallback callback) {
  if (slot >= 0 && slot < kRenderSlotCount) Shared(g_render.slots[slot]).store(callback);
}

void EmptyRenderSlot(int slot) {
  if (slot < 0 || slot >= kRenderSlotCount) return;
  // A pass that took the old pointer ends before the wait does; a later pass
  // finds the slot empty.
  Shared(g_render.slots[slot]).store(nullptr);
  WaitWhileRenderBusy();
}

void FillAuxRenderSlot(RenderCallback callback) { Shared(g_aux.slots[0]).store(callback); }

void EmptyAuxRenderSlot() {
  Shared(g_aux.slots[0]).store(nullptr);
  while (Shared(g_aux.busy).load()) {
  }
}

void WaitWhileRenderBusy() {
  while (Shared(g_render.busy).load()) {
  }
}

bool IsRenderBusy() { return Shared(g_render.busy).load() != 0; }
bool IsRenderRunning() { return Shared(g_render.running).load() != 0; }

RenderCallback RenderSlot(int slot) {
  return slot >= 0 && slot < kRenderSlotCount ? Shared(g_render.slots[slot]).load() : nullptr;
}

void RunRenderPass() {
  Shared(g_render.busy).store(1);
  for (RenderCallback& slot : g_render.slots)
    if (RenderCallback callback = Shared(slot).load()) callback();
  Shared(g_render.busy).store(0);
}

void RenderThreadProc() {
  // Without these there is nothing to draw; the thread waits for the next
  // resume instead of spinning through empty turns.
  if (!ThreadOf(g_render) || !Drawing() || !LoadDisplayPointer(DisplayBlocks().StatesData_) ||
      Shared(g_render.stop).load()) {
    SuspendSelf();
    return;
  }
  if (IsRepositioning()) {
    SuspendSelf();
    return;
  }
  Shared(g_render.running).store(1);
  // The single-precision switch of the x87 unit has no counterpart on x86-64.
  for (;;) {
    RunRenderPass();
    if (!IsContinuous()) {
      // On demand the thread stops twice per pass; the pass after next
      // begins only on the second resume.
      Shared(g_render.running).store(0);
      SuspendSelf();
      break;
    }
    if (Shared(g_render.stop).load() || IsRepositioning()) break;
  }
  Shared(g_render.running).store(0);
  SuspendSelf();
}

void AuxRenderThreadProc() {
  if (!ThreadOf(g_aux) || Shared(g_aux.stop).load() || IsRepositioning()) {
    SuspendSelf();
    return;
  }
  Shared(g_aux.running).store(1);
  Shared(g_aux.busy).store(1);
  if (RenderCallback callback = Shared(g_aux.slots[0]).load()) callback();
  Shared(g_aux.busy).store(0);
  Shared(g_aux.running).store(0);
  SuspendSelf();
}

}  // namespace DisplayRenderThread
