// The program's icon in the notification area of the taskbar, with a
// tooltip and a menu: all a windowless program shows of itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plattform {

class Infobereich {
 public:
  struct Eintrag {
    std::string text;
    // Run on the icon's own thread when the entry is chosen; it must not
    // wait for that thread (destroying the Infobereich from it would).
    std::function<void()> aktion;
    // Asked each time the menu opens; empty for an entry without a check
    // mark.
    std::function<bool()> haekchen;
    // Asked each time the menu opens, in place of `text`; empty for a
    // text that stays.
    std::function<std::string()> textJetzt = {};
  };

  // Destroys an Infobereich where its type is complete: in the backend.
  struct Impl;
  struct ImplFreigabe {
    void operator()(Impl* impl) const;
  };
  using ImplZeiger = std::unique_ptr<Impl, ImplFreigabe>;

  explicit Infobereich(ImplZeiger impl) : impl_(std::move(impl)) {}

  // Sets the tooltip (UTF-8). Any thread.
  void hinweisSetzen(const std::string& hinweis);

 private:
  ImplZeiger impl_;
};

// Shows the program's icon with `hinweis` as its tooltip and `menue` as the
// menu of a right click (a double click chooses the first entry), on a
// thread of its own; `schliessen` runs there when the system asks the
// program to close (taskkill without /f, log-off, shut-down; at the last
// two the system ends the program a few seconds after, unless it ends
// itself first), until the returned object is destroyed (by any thread
// but the icon's own). On Windows the icon belongs to a hidden top-level
// window of the class "OmsiServerInfobereich", whose title is the tooltip
// and whose WM_COMMAND with the id 1, 2, ... chooses the menu's entries in
// their order, as a click on them does; it comes back when Explorer
// restarts. Null where the system has no such area for this program
// (Linux) or the window cannot be made.
std::unique_ptr<Infobereich> infobereichZeigen(const std::string& hinweis,
                                               std::vector<Infobereich::Eintrag> menue,
                                               std::function<void()> schliessen);

}  // namespace plattform
