// One client's connection, served on its own thread exactly as the frame
// has always served a client: one receive is one request, one whole reply
// per request, and a console line per reply, per failure and per client
// that leaves.
#pragma once

#include "platform/Netz.h"

namespace server {

// Prints "<operation> failed with error: <code>" as one whole line and
// flushes it. Any thread.
void fehlerZeile(const char* operation, int code);

// Serves `klient` until it leaves or a receive, send or shutdown fails, and
// closes it. A client that vanished without a word fails its receive within
// 30 s; one that reads no replies fails its send 10 s after its buffers are
// full. Blocks the calling thread for as long as the client stays.
void klientBedienen(plattform::Socket klient);

}  // namespace server
