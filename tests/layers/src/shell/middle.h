#pragma once
// A layer that includes one below it, as it may.
#include "numeric/low.h"
