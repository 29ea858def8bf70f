// A table read from the logbook as JSON text, written straight into the
// answer: no tree of JSON values first, which for a page of trips would be
// thousands of small allocations per request. Each row an object whose
// dotted column names ("start_record.stops") are nested objects; a
// column's group must follow each other (the logbook's tables do). Texts
// are escaped as JSON wants, bytes that are no UTF-8 replaced by U+FFFD;
// numbers that are not finite are null.
#pragma once

#include <string>
#include <vector>

#include "fahrtenbuch/Abfragen.h"

// One row as an object.
void zeileJsonAnhaengen(std::string& text, const std::vector<std::string>& namen,
                        const std::vector<Wert>& zeile);
// Every row, as an array of objects.
void tabelleJsonAnhaengen(std::string& text, const Tabelle& tabelle);
// A text as a JSON string, quoted.
void jsonTextAnhaengen(std::string& text, std::string_view wert);
