// What the platform tests that run on both systems need to know of the one
// they run on: its own codes for the failures they provoke. Each system's
// tests link their definitions (support/linux, support/windows).
#pragma once

#include <string>

namespace systemcodes {

// A connection nobody accepts (ECONNREFUSED, WSAECONNREFUSED).
extern const int kVerbindungAbgelehnt;
// A call on what is no socket (EBADF, WSAENOTSOCK).
extern const int kKeinSocket;
// A call that needs an address and got none (EDESTADDRREQ, WSAEDESTADDRREQ).
extern const int kKeineAdresse;
// A send that could hand over nothing before its deadline (EAGAIN,
// WSAETIMEDOUT).
extern const int kSendefristAbgelaufen;
// Whether `code` says that another socket holds the port; on Windows that
// is one of two codes, depending on the options the first socket holds.
bool portBelegt(int code);

}  // namespace systemcodes

// A port of the test's own, away from 4041 and from other runs of this
// program.
std::string eigenerPort();
// This process's id, for names of the test's own.
unsigned long eigeneProzessId();
