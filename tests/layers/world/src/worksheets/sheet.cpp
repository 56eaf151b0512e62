// A layer below the one that may reach files: its <fstream> and
// <sys/stat.h> are refused, its <cstdint> and quoted include are not.
#include <cstdint>
#include <fstream>
#include <sys/stat.h>

#include "numeric/low.h"
