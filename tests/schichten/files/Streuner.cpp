// A file of the files layer that reaches up into the simulator layer.
#include "core/Datenmanager.h"
#include "simulator/Memory.h"
