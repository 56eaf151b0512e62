#pragma once
// A low layer that reaches up with angle brackets: refused as the quoted
// form is.
#include <array>
#include <app/top.h>
