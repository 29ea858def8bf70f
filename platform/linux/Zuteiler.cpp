// glibc's malloc, bounded with mallopt and trimmed with malloc_trim.
#include "platform/Zuteiler.h"

#include <malloc.h>

namespace plattform {
namespace {

// Two arenas serve the few threads that allocate (the web front's I/O
// thread and workers, the polling loop, the logbook's writer) with little
// contention; glibc's default is eight per core.
constexpr int kArenen = 2;
// A block of this size or more is mapped on its own and unmapped when
// freed. Setting it fixes it: glibc otherwise raises it to the largest
// block freed (up to 32 MiB), and a large answer's memory then stays in an
// arena.
constexpr int kEigeneAbbildung = 128 * 1024;
// Free memory above this at the top of an arena goes back at once.
constexpr int kZurueckAb = 256 * 1024;

}  // namespace

void zuteilerBegrenzen() {
  mallopt(M_ARENA_MAX, kArenen);
  mallopt(M_MMAP_THRESHOLD, kEigeneAbbildung);
  mallopt(M_TRIM_THRESHOLD, kZurueckAb);
}

void zuteilerFreigeben() { malloc_trim(0); }

}  // namespace plattform
