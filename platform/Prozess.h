// Another process on this machine: opening it, finding a module in it, and
// reading and writing its memory; and this program's own privilege to do so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace plattform {

// An opened process with read and write access to its memory. Owns the
// operating-system handle(s) and closes them exactly once when destroyed.
// Not copyable; share it with std::shared_ptr where several owners need it.
// Its const members may be called from any thread.
class Prozess {
 public:
  struct Impl;  // the system's handles, defined by each backend
  // Destroys an Impl where its type is complete: in the backend.
  struct ImplFreigabe {
    void operator()(Impl* impl) const;
  };
  using ImplZeiger = std::unique_ptr<Impl, ImplFreigabe>;

  Prozess(std::uint32_t id, ImplZeiger impl) : id_(id), impl_(std::move(impl)) {}
  Prozess(const Prozess&) = delete;
  Prozess& operator=(const Prozess&) = delete;

  std::uint32_t id() const { return id_; }
  Impl& impl() const { return *impl_; }

  // Tells this process apart from a later one that was given the same id:
  // two handles of the same running process carry the same mark. 0 when the
  // backend cannot tell; then no two handles count as the same process.
  std::uint64_t startmarke() const { return startmarke_; }
  void startmarkeSetzen(std::uint64_t marke) { startmarke_ = marke; }

 private:
  std::uint32_t id_;
  ImplZeiger impl_;
  std::uint64_t startmarke_ = 0;
};

// Opens process `pid` for reading and writing its memory. On success returns
// the process, owned by the caller (the handles close with the last copy of
// the pointer). Returns null when the process does not exist, `pid` is 0 or
// all ones, or access is refused; the thread's last-error code then says why
// (kUngueltigerParameter, kZugriffVerweigert, or the system's own code). Any
// thread may call.
std::shared_ptr<const Prozess> prozessOeffnen(std::uint32_t pid);

// Base address of the module whose bare file name equals `modulName` byte for
// byte (case-sensitive) in process `pid`, or 0 when the name is empty, `pid`
// is 0 or all ones, or the process or the module cannot be found. Leaves the
// last-error code alone. Any thread may call.
std::uint64_t modulBasis(std::string_view modulName, std::uint32_t pid);

// Copies `laenge` bytes at `adresse` of `prozess` into `ziel` (the caller's
// buffer). Returns true only when the whole range was copied; success leaves
// the last-error code alone. On failure returns false, may leave `ziel` partly
// written, and sets the thread's last-error code: kTeilkopie whenever the
// range could not be read whole (a range that wraps or leaves the address
// space, an unmapped page, a process that has gone), kUngueltigerGriff for a
// null `prozess`. Any thread may call, also on a process shared with others.
bool speicherLesen(const Prozess* prozess, std::uint64_t adresse, void* ziel, std::size_t laenge);

// Writes `laenge` bytes from `quelle` to `adresse` of `prozess`, with the same
// result, error and thread rules as speicherLesen. Pages the process itself
// may only read are written too, as a debugger writes them.
bool speicherSchreiben(const Prozess* prozess, std::uint64_t adresse, const void* quelle,
                       std::size_t laenge);

// True while `prozess` has not exited. A read that ended before a call that
// gives true was made in this very process, even where the system names
// processes by ids it hands out again (Linux); a write made right after it
// cannot reach another process but in the moment between the two. One
// system call. Any thread may call.
bool prozessLaeuft(const Prozess& prozess);

// One piece of a gathered read: `laenge` bytes at `adresse` into `ziel`.
struct Lesestueck {
  std::uint64_t adresse;
  void* ziel;
  std::size_t laenge;
};

// Reads the pieces in their order in as few system calls as the system
// allows (Linux: one; Windows: one per piece), so that they are taken at
// nearly one instant. Returns how many leading pieces were read whole: the
// first piece that fails ends the read (later ones are not read; a failed
// piece's `ziel` may be partly written). Fewer than all sets the code
// kTeilkopie (kUngueltigerGriff for a null `prozess`); all leaves it alone.
// Unlike speicherLesen it does not prove by itself that the process ran
// throughout: the caller asks prozessLaeuft after it, once for any number of
// reads, before it uses a value. Any thread may call.
std::size_t speicherLesenVerstreut(const Prozess* prozess, std::span<const Lesestueck> stuecke);

// Writes like speicherSchreiben, but without asking whether the process
// still runs, before or after: for a caller that has just asked
// prozessLaeuft itself. Same result and codes otherwise.
bool speicherSchreibenUngeprueft(const Prozess* prozess, std::uint64_t adresse, const void* quelle,
                                 std::size_t laenge);

// This program's own access token, used to enable a privilege for itself.
// Owns the handle it holds and closes it once; a token that could not be
// opened, or whose handle moved on, is empty. Move-only; one thread at a time.
class Zugriffstoken {
 public:
  struct Impl;  // defined by each backend
  // Destroys an Impl where its type is complete: in the backend.
  struct ImplFreigabe {
    void operator()(Impl* impl) const;
  };
  using ImplZeiger = std::unique_ptr<Impl, ImplFreigabe>;

  explicit Zugriffstoken(ImplZeiger impl) : impl_(std::move(impl)) {}
  bool offen() const { return impl_ != nullptr; }
  Impl* impl() const { return impl_.get(); }

 private:
  ImplZeiger impl_;
};

// Opens this program's own token with the right to adjust its privileges.
// On failure the token is empty and the last-error code says why. The
// caller owns the token. Any thread may call.
Zugriffstoken eigenesTokenOeffnen();

// Enables (`an` nonzero) or disables privilege `name` in `token`. Returns 1
// when the privilege is now in that state, leaving the last-error code alone.
// Returns 0 when `name` is null or unknown to the system (token and code
// untouched), the token is empty (code kUngueltigerGriff), or the program does
// not hold the privilege (code kNichtAlleZugewiesen). On Linux the only known
// name is "SeDebugPrivilege", which is held when this program may read other
// processes' memory. The thread that uses the token calls.
int privilegSetzen(const Zugriffstoken& token, const char* name, int an);

}  // namespace plattform
