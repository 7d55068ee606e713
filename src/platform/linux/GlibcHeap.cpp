#include "platform/linux/GlibcHeap.h"

#include <malloc.h>

namespace {
// An image of 256 kB is 256 by 256 pixels: a glow or a picture, not a string or a list. The
// pages such a block takes and gives back are few beside the drawing done in it.
constexpr int largeBlock = 256 * 1024;
} // namespace

void keepLargeBlocksOutOfTheHeap()
{
    // Setting the threshold also stops the allocator from raising it after each large free.
    mallopt(M_MMAP_THRESHOLD, largeBlock);
}

void returnFreedHeap() { malloc_trim(0); }
