#pragma once

#include "ProgramStartup.h"

// A program's resident growth under a flood, counted from before its warm heap was touched. A
// settled program holds that heap touched and free, so what a flood takes first comes from it
// and shows as no growth at all: the settled figure less the heap stands for the program before
// the touching. Where its start-up pages held part of the heap already, the figure is above the
// program's true growth, never below.
namespace ResidentGrowth {

inline constexpr double kWarmHeapMb = double(ProgramStartup::kWarmHeapBytes) / (1 << 20);

inline double FromColdMb(double settledMb, double mostMb) {
    return mostMb - settledMb + kWarmHeapMb;
}

} // namespace ResidentGrowth
