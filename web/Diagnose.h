// The diagnosis behind /diagnose: what a bug report needs, in one JSON
// document. Full paths (which may name the user) only for a request from
// this machine; another device sees file names alone.
#pragma once

#include <string>

#include "web/Anfrage.h"
#include "web/Verteiler.h"

// The program's version and build as --version prints it; set once by the
// program before the fronts start.
void programmAngabenSetzen(std::string angaben);

// GET /api/diagnose. Any thread.
Antwort diagnoseAntwort(const Anfrage& anfrage, Verteiler& verteiler);
