// A file of the simulator layer that uses only the layers below it.
#include "files/Fahrerakte.h"
#include "simulator/Orte.h"
