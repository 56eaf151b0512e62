#pragma once
// The top layer; it may include every layer below it.
#include "shell/middle.h"
#include "numeric/low.h"
