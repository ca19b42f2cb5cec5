// Where the copy's time goes, added up as it goes, in microseconds: the install run writes it to the
// run's log, where the benchmarks read it. Each phase is added to by one thread only (the worker's
// inflating by the worker, the rest by the copy's own thread).
#pragma once
#include <cstdint>

#include "platform/stopwatch.h"

enum CopyPhase {
  kDigestPhase,    // the package checked against its digest and its shape
  kFoldersPhase,   // folders held (and made) on the way to each file
  kCreatePhase,    // files made new (an existing one deleted first)
  kWritePhase,     // the blocks written
  kWaitPhase,      // the writes waiting for the worker's next block
  kInflatePhase,   // blocks decoded (by the worker, beside the rest, when it runs)
  kClosePhase,     // time stamps set and files closed
  kPaintPhase,     // the status line and the progress display painted
  kCopyPhases
};
extern const char* const kCopyPhaseNames[kCopyPhases];
extern uint64_t gCopyAccount[kCopyPhases];

// Adds the time from its making to its end to a phase.
class PhaseTimer {
 public:
  explicit PhaseTimer(CopyPhase phase) : phase_(phase), start_(StopwatchMicroseconds()) {}
  ~PhaseTimer() { gCopyAccount[phase_] += StopwatchMicroseconds() - start_; }
  PhaseTimer(const PhaseTimer&) = delete;
  PhaseTimer& operator=(const PhaseTimer&) = delete;

 private:
  CopyPhase phase_;
  uint64_t start_;
};
