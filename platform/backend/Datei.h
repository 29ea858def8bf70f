// What each backend provides behind platform/Datei.h: the file system calls
// alone, for names relative to the working directory. Only the public
// functions in platform/*.cpp call these.
#pragma once

#include <string_view>

namespace plattform::backend {

enum class Neuanlage {
  geschrieben,  // created, written whole and on the disk
  vorhanden,    // a file of that name exists: nothing was opened or changed
  gescheitert   // another step failed; a file made may hold a part of the bytes
};
// Creates file `name`, which must not exist yet (one that does is never
// opened), writes exactly `inhalt` into it and waits until the bytes are on
// the disk; closes the file in every case.
Neuanlage dateiNeuSchreibenUndSichern(const char* name, std::string_view inhalt);
// Moves file `von` over `nach` in one step, replacing it, and waits until
// the move is on the disk. False on failure, with both left as they were.
bool dateiUmbenennen(const char* von, const char* nach);
// Gives file `alt` the name `neu` unless a file has that name already.
// False when it has, or on failure, with both left as they were.
bool dateiNeuBenennen(const char* alt, const char* neu);
// Removes file `name` if it is there.
void dateiLoeschen(const char* name);

}  // namespace plattform::backend
