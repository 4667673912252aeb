// Giving back to the system the memory of much that is freed at once (a long conversation cleared).
#pragma once

namespace foundation {

// Marks the start of freeing much memory, on any thread; each call is matched by one `endFreeing`. While
// any freeing goes on, freed blocks are merged with their free neighbours as they are freed: left to pile
// up, tens of thousands of them would be merged all at once by the next larger allocation of whichever
// thread makes it, often the main thread drawing a frame. When the last freeing ends, small blocks are
// kept for reuse again and the heap's free memory goes back to the system, on a thread of its own.
void beginFreeing();
void endFreeing();

}  // namespace foundation
