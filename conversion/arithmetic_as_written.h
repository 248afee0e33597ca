// Included by the sources whose arithmetic must be done exactly as written.
//
// The x87 backend's doubled-precision sums in the elementary steps depend on
// every addition being done as written; -ffast-math or -fassociative-math let
// the compiler re-associate them and give other digits without a word. The
// build compiles these sources with -fno-fast-math -fno-associative-math
// -ffp-contract=off whatever else it is given; a compilation that still
// re-associates is refused here.
#pragma once

#if !VELMORA_SOFT_EXTENDED && defined(__FAST_MATH__)
#error \
    "the x87 backend cannot be built with -ffast-math (it re-associates the exact sums); build without it, or with -DVELMORA_SOFT_EXTENDED=ON"
#endif
#if !VELMORA_SOFT_EXTENDED && defined(__ASSOCIATIVE_MATH__)
#error \
    "the x87 backend cannot be built with -fassociative-math (it re-associates the exact sums); build without it, or with -DVELMORA_SOFT_EXTENDED=ON"
#endif
