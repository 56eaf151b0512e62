#pragma once
// A low layer that reaches up: the include check must refuse it.
#include "app/top.h"
