// Writes each elementary step's result, bits and flags, for arguments read
// from standard input or drawn at random, so that a build for another machine
// can be compared byte for byte with this machine's, whose results the tests
// check against MPFR.
//   velmora_elementary_dump < ARGUMENTS   one "STEP SSSS MMMMMMMMMMMMMMMM" a line
//   velmora_elementary_dump --random COUNT SEED
// STEP is N (ln 2 × log2 x), L (log10(2) × log2 x) or P (2^f − 1); SSSS the
// sign and exponent, M… the significand, in hexadecimal.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "elementary.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

using namespace velmora;

namespace {

void Write(char step, ExtendedBits x) {
  const soft::Result r = step == 'P'   ? elementary::PowerOfTwoMinusOne(x)
                         : step == 'N' ? elementary::ConstantTimesLog2(elementary::kLn2, x)
                                       : elementary::ConstantTimesLog2(elementary::kLg2, x);
  std::printf("%c %04X %016" PRIX64 " -> %04X %016" PRIX64 " %02X\n", step, x.signExponent, x.mantissa,
              r.value.signExponent, r.value.mantissa, r.flags);
}

// Every exponent alike, subnormals among them; the power's arguments below 1.
void WriteRandom(long count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (long i = 0; i < count; ++i) {
    const uint64_t mantissa = rng() | kExtendedIntegerBit;
    const auto any = static_cast<uint16_t>(rng() % 0x7FFF);
    const ExtendedBits x = any == 0 ? ExtendedBits{0, mantissa >> (1 + rng() % 63)} : ExtendedBits{any, mantissa};
    Write(i % 2 ? 'L' : 'N', x);
    const auto below = static_cast<uint16_t>((rng() % 0x3FFF) | (rng() & 1 ? 0x8000 : 0));
    Write('P', {below, (below & 0x7FFF) == 0 ? mantissa >> 1 : mantissa});
  }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Lines end in LF here too, so that the output compares byte for byte.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc == 4 && std::strcmp(argv[1], "--random") == 0) {
    WriteRandom(std::atol(argv[2]), std::strtoull(argv[3], nullptr, 10));
    return 0;
  }
  char step;
  unsigned signExponent;
  uint64_t mantissa;
  while (std::scanf(" %c %x %" SCNx64, &step, &signExponent, &mantissa) == 3) {
    Write(step, {static_cast<uint16_t>(signExponent), mantissa});
  }
  return 0;
}
