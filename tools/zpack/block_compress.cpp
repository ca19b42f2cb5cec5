/*
 * Packs every block of a list of files in parallel but delivers them in order. CompressBlocks
 * lists one job per block, starts one worker per compressor, then acts as the writer, waiting on
 * each job's slot in turn and handing it to the sink. Workers claim jobs from a shared counter,
 * read each block with ReadBlock and pack it with PackBlock into a ring of slots. One mutex and
 * one condition variable guard the counter, the written count, the ready flags and the stop flag.
 */
#include "tools/zpack/block_compress.h"

#include <errno.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <string.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
// Level 10: within 0.3% of level 12's size on game data at a fifth of its time.
const int kLevel = 10;

struct Job {
  uint32_t file;
  uint32_t block;
};

// One finished block waiting for its turn. Slot i % window belongs to the worker that claimed block i
// until it is ready, then to the writer until it is written.
struct Slot {
  bool ready = false;
  bool failed = false;
  std::string error;
  // Together with data and error, written by the owning worker without the lock, and read by the
  // writer only after it sees ready under the lock.
  BlockHeader header{};
  std::vector<uint8_t> data;
};

struct Work {
  const std::vector<GameFile>* files;
  std::vector<Job> jobs;
  std::vector<Slot> slots;
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0;      // the next block to claim
  size_t written = 0;   // blocks handed to the sink
  bool stop = false;
};

bool ReadBlock(const GameFile& file, uint32_t block, uint8_t* buffer, uint32_t* length, std::string* error) {
  uint64_t offset = uint64_t(block) * kBlockSize;
  // Only blocks below BlockCount(file.size) are asked for, so offset is below size and the length
  // is 1 to kBlockSize.
  uint64_t left = file.size - offset;
  *length = uint32_t(left < kBlockSize ? left : kBlockSize);
  // An empty path marks a file held in memory, such as the generated manifest, copied straight
  // from content.
  if (file.path.empty()) {
    memcpy(buffer, file.content.data() + offset, *length);
    return true;
  }
  int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + file.path + ": " + strerror(errno);
    return false;
  }
  uint32_t done = 0;
  // pread may return fewer bytes than asked, so the loop runs until the whole block is in,
  // retrying after a signal; a 0 return means the file ended early.
  while (done < *length) {
    ssize_t n = pread(fd, buffer + done, *length - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? "cannot read " + file.path + ": " + strerror(errno)
                     : file.path + " became shorter while it was being packed";
      close(fd);
      return false;
    }
    done += uint32_t(n);
  }
  close(fd);
  return true;
}

void RunWorker(Work* work, libdeflate_compressor* compressor) {
  std::vector<uint8_t> input(kBlockSize);
  for (;;) {
    size_t i;
    {
      std::unique_lock<std::mutex> lock(work->mutex);
      // Stay at most one window ahead of the writer, so memory does not grow with the package.
      work->changed.wait(lock, [work] {
        // Block i may be claimed only while i < written + window, so its slot i % window has
        // already been given back by the writer: with a window of 6 and 4 blocks written, blocks 4
        // to 9 can be in flight.
        return work->stop || work->next >= work->jobs.size() || work->next < work->written + work->slots.size();
      });
      // Workers with nothing left to claim exit while the writer is still waiting for the last
      // blocks.
      if (work->stop || work->next >= work->jobs.size()) return;
      i = work->next++;
    }
    Slot& slot = work->slots[i % work->slots.size()];
    const Job& job = work->jobs[i];
    uint32_t length = 0;
    slot.failed = !ReadBlock((*work->files)[job.file], job.block, input.data(), &length, &slot.error);
    if (!slot.failed) PackBlock(compressor, input.data(), length, &slot.header, &slot.data);
    {
      std::lock_guard<std::mutex> lock(work->mutex);
      slot.ready = true;
    }
    work->changed.notify_all();
  }
}
}  // namespace

uint32_t BlockCount(uint64_t size) { return uint32_t((size + kBlockSize - 1) / kBlockSize); }

void PackBlock(libdeflate_compressor* compressor, const uint8_t* data, uint32_t length, BlockHeader* header,
               std::vector<uint8_t>* out) {
  // Always the same output room, so that the compressor's choices depend on the data alone.
  out->resize(libdeflate_zlib_compress_bound(compressor, kBlockSize));
  // A zero return means the output did not fit; that case and an empty block both fall through to
  // storing.
  size_t packed = length ? libdeflate_zlib_compress(compressor, data, length, out->data(), out->size()) : 0;
  // A block that does not shrink is stored as is, so no block ever grows.
  if (packed > 0 && packed < length) {
    out->resize(packed);
    *header = BlockHeader{kBlockId, uint32_t(packed), length, kMethodZlib};
  } else {
    out->assign(data, data + length);
    *header = BlockHeader{kBlockId, length, length, kMethodStored};
  }
}

bool CompressBlocks(const std::vector<GameFile>& files, unsigned threads, BlockSink sink, void* context,
                    std::string* error) {
  Work work;
  work.files = &files;
  for (uint32_t f = 0; f < files.size(); ++f)
    for (uint32_t b = 0; b < BlockCount(files[f].size); ++b) work.jobs.push_back({f, b});
  if (work.jobs.empty()) return true;

  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads > work.jobs.size()) threads = unsigned(work.jobs.size());
  work.slots.resize(2 * threads + 2);

  std::vector<libdeflate_compressor*> compressors;
  for (unsigned t = 0; t < threads; ++t) {
    compressors.push_back(libdeflate_alloc_compressor(kLevel));
    if (!compressors.back()) {
      for (libdeflate_compressor* c : compressors) libdeflate_free_compressor(c);
      *error = "not enough memory for the compressors";
      return false;
    }
  }
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(RunWorker, &work, compressors[t]);

  bool ok = true;
  // Stops at the first failure or sink refusal; blocks still being packed are dropped once the
  // workers see stop.
  for (size_t i = 0; i < work.jobs.size() && ok; ++i) {
    Slot& slot = work.slots[i % work.slots.size()];
    {
      std::unique_lock<std::mutex> lock(work.mutex);
      work.changed.wait(lock, [&slot] { return slot.ready; });
    }
    if (slot.failed) {
      *error = slot.error;
      ok = false;
    } else {
      ok = sink(context, work.jobs[i].file, work.jobs[i].block, slot.header, slot.data.data(), error);
    }
    {
      std::lock_guard<std::mutex> lock(work.mutex);
      slot.ready = false;
      // Raising written frees slot i for job i + window and wakes workers waiting for room.
      work.written = i + 1;
    }
    work.changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(work.mutex);
    work.stop = true;
  }
  work.changed.notify_all();
  for (std::thread& t : workers) t.join();
  for (libdeflate_compressor* c : compressors) libdeflate_free_compressor(c);
  return ok;
}
