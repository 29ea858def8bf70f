// Another process on this machine: opening it, finding a module in it, and
// reading and writing its memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace plattform {

// An opened process with read and write access to its memory. Owns the
// operating-system handle(s) and closes them exactly once when destroyed.
// Not copyable; share it with std::shared_ptr where several owners need it.
class Prozess {
 public:
  struct Impl;  // defined by each backend
  explicit Prozess(std::unique_ptr<Impl> impl);
  ~Prozess();
  Prozess(const Prozess&) = delete;
  Prozess& operator=(const Prozess&) = delete;

  std::uint32_t id() const;
  Impl& impl() const { return *impl_; }

  // Tells this process apart from a later one that was given the same id:
  // two handles of the same running process carry the same mark. 0 when the
  // backend cannot tell; then no two handles count as the same process.
  std::uint64_t startmarke() const { return startmarke_; }
  void startmarkeSetzen(std::uint64_t marke) { startmarke_ = marke; }

 private:
  std::unique_ptr<Impl> impl_;
  std::uint64_t startmarke_ = 0;
};

// Opens process `pid` for reading and writing its memory. Returns null when
// the process does not exist, `pid` is 0 or all ones, or access is refused;
// the thread's last-error code then says why. Any thread may call.
std::shared_ptr<const Prozess> prozessOeffnen(std::uint32_t pid);

// Base address of the module whose bare file name equals `modulName` byte for
// byte (case-sensitive) in process `pid`, or 0 when the process or the module
// cannot be found. Any thread may call.
std::uint64_t modulBasis(std::string_view modulName, std::uint32_t pid);

// Copies `laenge` bytes at `adresse` of `prozess` into `ziel`. Returns true
// only when the whole range was copied. On failure returns false, may leave
// `ziel` partly written, and sets the thread's last-error code: kTeilkopie
// whenever the range could not be read whole (including a process that has
// gone), kUngueltigerGriff for a null `prozess`. Success leaves the code alone.
bool speicherLesen(const Prozess* prozess, std::uint64_t adresse, void* ziel,
                   std::size_t laenge);

// Writes `laenge` bytes from `quelle` to `adresse` of `prozess`, with the same
// result and error rules as speicherLesen (also for read-only pages the
// process itself could not write).
bool speicherSchreiben(const Prozess* prozess, std::uint64_t adresse,
                       const void* quelle, std::size_t laenge);

// This program's own access token, used to enable a privilege for itself.
// Owns the handle it holds; a token that could not be opened is empty.
class Zugriffstoken {
 public:
  struct Impl;
  explicit Zugriffstoken(std::unique_ptr<Impl> impl);
  ~Zugriffstoken();
  Zugriffstoken(Zugriffstoken&&) noexcept;
  Zugriffstoken& operator=(Zugriffstoken&&) noexcept;
  bool offen() const { return impl_ != nullptr; }
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

// Opens this program's own token with the right to adjust its privileges.
Zugriffstoken eigenesTokenOeffnen();

// Enables (`an` nonzero) or disables privilege `name` in `token`. Returns 1
// when the privilege is now in that state, 0 when the name is unknown to the
// system (token untouched), the token is empty, or the program does not hold
// the privilege (last-error code kNichtAlleZugewiesen). On Linux the only
// known name is "SeDebugPrivilege", which is held when this program may read
// other processes' memory.
int privilegSetzen(const Zugriffstoken& token, const char* name, int an);

}  // namespace plattform
