// One copy of the program per user session: a second copy would attach to
// the same simulator and fight the first over its switches and files.
#pragma once

#include <memory>
#include <string_view>

namespace plattform {

// The mark that a copy of the program runs in this user's session, taken by
// the constructor and held until the object is destroyed. The operating
// system drops it when the holder ends in any way, killed or crashed too, so
// no stale mark is ever left behind. Move-only; any thread may create one.
class Instanzsperre {
 public:
  struct Impl;  // the system's mark, defined by each backend
  // Destroys an Impl where its type is complete: in the backend.
  struct ImplFreigabe {
    void operator()(Impl* impl) const;
  };
  using ImplZeiger = std::unique_ptr<Impl, ImplFreigabe>;

  // Takes the mark called `name`, which must be a non-empty run of letters,
  // digits and '-'. When another living process holds it (on Windows also
  // when a copy started as administrator holds it and this one may not even
  // open it), holds nothing and andereKopieLaeuft() is true. For any other
  // name, or when the mark cannot be made for any other reason (out of
  // handles), holds nothing either and reports no other copy: the program
  // then runs unguarded rather than not at all.
  explicit Instanzsperre(std::string_view name);

  bool andereKopieLaeuft() const { return andereKopie_; }

 private:
  ImplZeiger impl_;
  bool andereKopie_ = false;
};

}  // namespace plattform
