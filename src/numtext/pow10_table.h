// The power-of-ten factors of the number scanner, each the exact power rounded
// once to nearest (ties to even) to a 64-bit significand. Made by
// tools/gen_pow10_table.py; pow10_table_test derives every entry again with
// exact integer arithmetic.
#pragma once

#include <array>
#include <cstdint>

#include "numtext/ext_float.h"

namespace ranker {

struct PowerOfTen {
  std::uint64_t significand;
  std::int32_t exponent;
};

// The decimal exponent of each entry, in table order: 1..7 (the factor for the
// lowest octal digit of |E|), 8..56 by 8 (the middle digit), 64..256 by 64
// (the top digit); the negative table also has 320 for a top digit of 5.
inline constexpr std::array<int, 19> kPowerOfTenExponents = {1,  2,  3,  4,  5,  6,   7,   8,   16, 24,
                                                             32, 40, 48, 56, 64, 128, 192, 256, 320};

// 10^k for k = kPowerOfTenExponents[i], i < 18.
inline constexpr std::array<PowerOfTen, 18> kPositivePowers = {{
    {0xA000000000000000u, -60},  // 1e1
    {0xC800000000000000u, -57},  // 1e2
    {0xFA00000000000000u, -54},  // 1e3
    {0x9C40000000000000u, -50},  // 1e4
    {0xC350000000000000u, -47},  // 1e5
    {0xF424000000000000u, -44},  // 1e6
    {0x9896800000000000u, -40},  // 1e7
    {0xBEBC200000000000u, -37},  // 1e8
    {0x8E1BC9BF04000000u, -10},  // 1e16
    {0xD3C21BCECCEDA100u, 16},   // 1e24
    {0x9DC5ADA82B70B59Eu, 43},   // 1e32
    {0xEB194F8E1AE525FDu, 69},   // 1e40
    {0xAF298D050E4395D7u, 96},   // 1e48
    {0x82818F1281ED44A0u, 123},  // 1e56
    {0xC2781F49FFCFA6D5u, 149},  // 1e64
    {0x93BA47C980E98CE0u, 362},  // 1e128
    {0xE070F78D3927556Bu, 574},  // 1e192
    {0xAA7EEBFB9DF9DE8Eu, 787},  // 1e256
}};

// 10^-k for k = kPowerOfTenExponents[i].
inline constexpr std::array<PowerOfTen, 19> kNegativePowers = {{
    {0xCCCCCCCCCCCCCCCDu, -67},    // 1e-1
    {0xA3D70A3D70A3D70Au, -70},    // 1e-2
    {0x83126E978D4FDF3Bu, -73},    // 1e-3
    {0xD1B71758E219652Cu, -77},    // 1e-4
    {0xA7C5AC471B478423u, -80},    // 1e-5
    {0x8637BD05AF6C69B6u, -83},    // 1e-6
    {0xD6BF94D5E57A42BCu, -87},    // 1e-7
    {0xABCC77118461CEFDu, -90},    // 1e-8
    {0xE69594BEC44DE15Bu, -117},   // 1e-16
    {0x9ABE14CD44753B53u, -143},   // 1e-24
    {0xCFB11EAD453994BAu, -170},   // 1e-32
    {0x8B61313BBABCE2C6u, -196},   // 1e-40
    {0xBB127C53B17EC159u, -223},   // 1e-48
    {0xFB158592BE068D2Fu, -250},   // 1e-56
    {0xA87FEA27A539E9A5u, -276},   // 1e-64
    {0xDDD0467C64BCE4A1u, -489},   // 1e-128
    {0x91FF83775423CC06u, -701},   // 1e-192
    {0xC0314325637A193Au, -914},   // 1e-256
    {0xFD00B897478238D1u, -1127},  // 1e-320
}};

}  // namespace ranker
