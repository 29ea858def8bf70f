// The program's two ports as the diagnosis shows them: bound, or why not
// and who holds it. A port that could not be bound is also a notice
// (core/Hinweise.h), lifted once it is bound.
#pragma once

#include <cstdint>
#include <string>

enum class Portrolle { Befehle, Web };

struct Portlage {
  int port = 0;  // 0: not tried yet
  bool gebunden = false;
  // Why it could not be bound: the step, the system's text and code
  // ("bind: Address already in use (98)").
  std::string fehler;
  std::uint32_t inhaberPid = 0;  // who holds it (0: not known)
  std::string inhaber;
};

// The port of `rolle` is bound now. Any thread.
void portGebunden(Portrolle rolle, int port);
// Step `operation` of binding the port of `rolle` failed with `code`
// (`text`: the system's word for it); `inhaberPid` and `inhaber` hold it.
void portNichtGebunden(Portrolle rolle, int port, const char* operation, int code,
                       const std::string& text, std::uint32_t inhaberPid,
                       const std::string& inhaber);
Portlage portlage(Portrolle rolle);
