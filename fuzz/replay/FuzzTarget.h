#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz target of the replay program: its name and its entry point.
struct FuzzTarget
{
    const char *name;
    int (*entry)(const std::uint8_t *, std::size_t);
};

// Every target, in a table the build generates from the fuzz_*.cpp files.
extern const FuzzTarget kFuzzTargets[];
extern const int kFuzzTargetCount;
