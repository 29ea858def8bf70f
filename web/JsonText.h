// JSON as the text of an answer or an event. Names that come from outside
// (another program's file name, a computer's name) may hold bytes that are
// no UTF-8: they are replaced by U+FFFD instead of throwing, so no such
// name can fail a request or end the event stream.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

template <class J>
std::string jsonText(const J& json) {
  return json.dump(-1, ' ', false, J::error_handler_t::replace);
}
