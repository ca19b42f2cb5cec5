#include <gtest/gtest.h>

#include <vector>

#include "platform/host_record.h"
#include "platform/memory_blocks.h"

namespace {
const char kTableFull[] = "You need to increase the gcMemoryBlocks constant in GENERAL";

TEST(MemoryBlocks, TableFullWarnsButStillHandsOutAndCounts) {
  ResetHostRecord();
  std::vector<void*> blocks;
  for (int i = 0; i < gcMemoryBlocks; ++i) blocks.push_back(AllocateBlock(8, true));
  EXPECT_TRUE(Host().messages.empty());
  int32_t before = BytesAllocated();
  void* extra = AllocateBlock(100, true);
  ASSERT_NE(extra, nullptr);
  ASSERT_EQ(Host().messages.size(), 1u);
  EXPECT_EQ(Host().messages[0], kTableFull);
  EXPECT_EQ(BytesAllocated(), before + 100);

  // A freed slot is taken by the next tracked block; the one after that finds the table full again.
  blocks[17] = FreeBlock(blocks[17]);
  EXPECT_EQ(blocks[17], nullptr);
  blocks[17] = AllocateBlock(8, true);
  EXPECT_EQ(Host().messages.size(), 1u);
  void* another = AllocateBlock(8, true);
  EXPECT_EQ(Host().messages.size(), 2u);

  // Untracked blocks never warn, however many are live.
  std::vector<void*> untracked;
  for (int i = 0; i < 300; ++i) untracked.push_back(AllocateBlock(4, false));
  EXPECT_EQ(Host().messages.size(), 2u);

  for (void* b : untracked) FreeBlock(b);
  for (void* b : blocks) FreeBlock(b);
  FreeBlock(extra);  // not in the table: simply freed
  FreeBlock(another);
  EXPECT_EQ(FreeBlock(nullptr), nullptr);
}

TEST(MemoryBlocks, ExhaustedHeapQuotesRequestAndRunningTotal) {
  ResetHostRecord();
  void* a = AllocateBlock(5000, false);
  FreeBlock(a);  // freeing never lowers the total
  int32_t total = BytesAllocated();
  Host().failAllocationsAfter = 0;
  EXPECT_EQ(AllocateBlock(1048576, true), nullptr);
  ASSERT_EQ(Host().messages.size(), 1u);
  std::string expected = "Unable to allocate the required amount of memory (1048576 bytes).\r\n\r\nThere has been " +
                         std::to_string(total >> 10) + " k allocated so far.";
  EXPECT_EQ(Host().messages[0], expected);
  EXPECT_EQ(BytesAllocated(), total);  // a failed request is not counted
}
}  // namespace
