/*
 * Windows back end: the worker and count handles are the thread and semaphore handles themselves,
 * closed by JoinWorker and FreeCount.
 */
#include "platform/worker_thread.h"

#include <windows.h>

namespace {
DWORD WINAPI RunTask(void* task) {
  const WorkerTask* work = static_cast<const WorkerTask*>(task);
  work->run(work->context);
  return 0;
}
}  // namespace

WorkerHandle StartWorker(const WorkerTask* task) {
  // A small stack: the worker only decodes into buffers it is handed.
  return CreateThread(nullptr, 64 * 1024, RunTask, const_cast<WorkerTask*>(task), STACK_SIZE_PARAM_IS_A_RESERVATION,
                      nullptr);
}

void JoinWorker(WorkerHandle worker) {
  if (!worker) return;
  // The thread handle stays signalled once the thread has ended, so joining a finished worker
  // returns at once.
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
}

CountHandle MakeCount(uint32_t initial, uint32_t maximum) {
  // The system refuses a release beyond maximum, so AddCount past it leaves the count unchanged.
  return CreateSemaphoreA(nullptr, LONG(initial), LONG(maximum), nullptr);
}

void AddCount(CountHandle count) { ReleaseSemaphore(count, 1, nullptr); }
void TakeCount(CountHandle count) { WaitForSingleObject(count, INFINITE); }

void FreeCount(CountHandle count) {
  if (count) CloseHandle(count);
}
