#pragma once

/// How the C library's allocator keeps the program's memory: images of a quarter of a megabyte
/// or more get pages of their own, given back the moment they are freed. Otherwise the
/// allocator serves them from its heap once a larger one was freed (the first decoded picture
/// or glow), and a freed image that lies below one still in use stays resident. Called once,
/// at start.
void keepLargeBlocksOutOfTheHeap();

/// Hands the heap's free pages back to the system: every arena's (the worker threads' too), and
/// every free page in them, not only those at the top. Costs a walk over the free blocks; called
/// once a cache has let go of a lot.
void returnFreedHeap();
