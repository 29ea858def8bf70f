// What an opened process holds on Linux. Shared by the files of this backend
// only; the rest of the program sees plattform::Prozess.
#pragma once

#include <sys/types.h>

#include "platform/Prozess.h"
#include "platform/linux/Dateideskriptor.h"

namespace plattform {

struct Prozess::Impl {
  pid_t pid = 0;
  // Pins the identity of the process: once it has exited this fd says so,
  // even if the kernel has handed its pid to a new process meanwhile.
  Dateideskriptor pidfd;
  // /proc/<pid>/mem, bound to this process's address space when opened. Used
  // to write pages the process itself may not write (as a debugger does).
  // Not open when this program may not trace the process.
  Dateideskriptor speicher;
};

// True while the process behind `impl` has not exited. Checking this after
// an operation on the pid proves the pid still meant this process during it.
bool lebt(const Prozess::Impl& impl);

}  // namespace plattform
