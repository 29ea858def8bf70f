// The checkpoint of the driver record: the record of the simulator the
// server is attached to, kept on the disk beside "savePlugin.cfg" while it
// drives, with the identity of the simulator process it came from. Its
// text form, written and read strictly:
//
//   omsi-server checkpoint 1 CR LF
//   simulator <id> <start mark> <run of the system, or "-"> CR LF
//   the record's fifteen lines exactly as "savePlugin.cfg" holds them CR LF
//   end CR LF
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/Fahrerakte.h"
#include "platform/Prozesskennung.h"

struct Sicherungspunkt {
  plattform::Prozesskennung simulator;
  FahrerakteWerte werte{};
};

// The file's bytes. The record's lines are fahrerakteText(werte).
std::string sicherungspunktText(const Sicherungspunkt& punkt);

// Parses a checkpoint; nothing unless `inhalt` is byte for byte what
// sicherungspunktText writes for some checkpoint (a process id neither 0 nor
// all ones, numbers without signs or leading zeros, a run of the system of
// 1 to 64 printable characters without blanks): a file cut short, edited or
// damaged on the disk is never taken for a record.
std::optional<Sicherungspunkt> sicherungspunktLesen(std::string_view inhalt);
