// One worker thread and the counting signals that hand work along a ring of buffers between it and the
// thread that started it. The copy uses them to inflate the package's blocks ahead of the writes; no
// worker outlives the work it was started for (the starter always joins it).
// Back ends: worker_thread_win32.cpp (CreateThread, semaphores), worker_thread_posix.cpp (pthreads).
#pragma once
#include <cstdint>

using WorkerHandle = void*;  // null: no worker
using CountHandle = void*;   // a counting signal; null: none

// What the worker runs; it must stay alive until the worker is joined.
struct WorkerTask {
  void (*run)(void* context);
  void* context;
};

// Starts a worker running task; null when no thread could be started (the caller then works alone).
WorkerHandle StartWorker(const WorkerTask* task);
// Waits for the worker to end and lets it go.
void JoinWorker(WorkerHandle worker);
// A counting signal that starts at initial and never exceeds maximum; null when none could be made.
CountHandle MakeCount(uint32_t initial, uint32_t maximum);
void AddCount(CountHandle count);   // one more
void TakeCount(CountHandle count);  // waits until there is one, and takes it
void FreeCount(CountHandle count);
