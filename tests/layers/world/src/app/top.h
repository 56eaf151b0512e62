#pragma once
// The layer the check is told may reach the world (OUTSIDE=app): its
// <fstream> and <unistd.h> pass, as does <worksheets/...> from below it.
#include <fstream>
#include <unistd.h>

#include <numeric/low.h>
#include "worksheets/sheet.cpp"
