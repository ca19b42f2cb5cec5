// Cuts the game's files into blocks and compresses them on every core, handing the finished blocks to
// the caller strictly in archive order, so that the output never depends on the number of threads or on
// which thread finished first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/format.h"
#include "tools/zpack/game_folder.h"

// Number of blocks of a file of size bytes: full 1 MiB blocks and the remainder; an empty file has none.
uint32_t BlockCount(uint64_t size);

// Compresses one block as a zlib stream at level 12 into out, or stores it when that is not smaller;
// fills the block header. compressor is a libdeflate compressor of level 12.
void PackBlock(struct libdeflate_compressor* compressor, const uint8_t* data, uint32_t length, BlockHeader* header,
               std::vector<uint8_t>* out);

// Receives block `block` of file `file` (in file order, then block order) with its header and data;
// returns false to stop the work (error says why).
using BlockSink = bool (*)(void* context, uint32_t file, uint32_t block, const BlockHeader& header,
                           const uint8_t* data, std::string* error);

// Reads and packs every block of files with `threads` workers (0: one per hardware thread), calling sink
// in order. False on a read failure or when the sink stops, with the reason in error.
bool CompressBlocks(const std::vector<GameFile>& files, unsigned threads, BlockSink sink, void* context,
                    std::string* error);
