// What the memory allocator keeps of what the program has freed. The web
// front builds answers of up to megabytes on worker threads and frees them
// again; left to itself, glibc's malloc keeps much of that: an arena for
// every thread that ever allocated, and a threshold for mapping large
// blocks that rises with the largest one freed, after which such blocks
// come from (and stay in) the arenas. The resident memory of a server that
// runs for days would creep up with no more live data.
#pragma once

namespace plattform {

// At start-up, before other threads: few arenas, and large blocks mapped
// on their own and given back when freed. Windows: nothing (its heap
// gives large blocks back by itself).
void zuteilerBegrenzen();

// Gives what the allocator holds free back to the system, now (after a
// large answer was built). Windows: nothing.
void zuteilerFreigeben();

}  // namespace plattform
