/*
 * Pthread and POSIX semaphore back end: a worker handle owns a heap-held pthread_t that JoinWorker
 * frees, and a count handle owns a heap-held sem_t that FreeCount destroys and frees.
 */
#include <pthread.h>
#include <semaphore.h>

#include <cerrno>

#include "platform/worker_thread.h"

namespace {
void* RunTask(void* task) {
  const WorkerTask* work = static_cast<const WorkerTask*>(task);
  work->run(work->context);
  return nullptr;
}
}  // namespace

WorkerHandle StartWorker(const WorkerTask* task) {
  pthread_t* thread = new pthread_t;
  if (pthread_create(thread, nullptr, RunTask, const_cast<WorkerTask*>(task)) == 0) return thread;
  delete thread;
  return nullptr;
}

void JoinWorker(WorkerHandle worker) {
  if (!worker) return;
  pthread_t* thread = static_cast<pthread_t*>(worker);
  pthread_join(*thread, nullptr);
  delete thread;
}

// The maximum is not enforced here: a POSIX semaphore has no ceiling of its own.
CountHandle MakeCount(uint32_t initial, uint32_t) {
  sem_t* count = new sem_t;
  if (sem_init(count, 0, initial) == 0) return count;
  delete count;
  return nullptr;
}

void AddCount(CountHandle count) { sem_post(static_cast<sem_t*>(count)); }

void TakeCount(CountHandle count) {
  // Waits again when a signal interrupts the wait; any other error ends the loop.
  while (sem_wait(static_cast<sem_t*>(count)) != 0 && errno == EINTR) {
  }
}

void FreeCount(CountHandle count) {
  if (!count) return;
  sem_destroy(static_cast<sem_t*>(count));
  delete static_cast<sem_t*>(count);
}
