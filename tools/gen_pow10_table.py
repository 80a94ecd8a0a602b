#!/usr/bin/env python3
"""Prints the power-of-ten factors of the number scanner: each power rounded
once to nearest (ties to even) to a 64-bit significand. The test
pow10_table_test derives the same values with its own exact arithmetic."""
from fractions import Fraction

def round_half_even(x: Fraction) -> int:
    floor = x.numerator // x.denominator
    rest = x - floor
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and floor % 2 == 1):
        floor += 1
    return floor

def ext(x: Fraction):
    t = 0
    while x * Fraction(2) ** t >= 2 ** 64:
        t -= 1
    while x * Fraction(2) ** t < 2 ** 63:
        t += 1
    sig = round_half_even(x * Fraction(2) ** t)
    if sig == 2 ** 64:
        sig //= 2
        t -= 1
    return sig, -t

powers = list(range(1, 8)) + list(range(8, 57, 8)) + list(range(64, 257, 64))
for name, sign, extra in (("kPositivePowers", 1, []), ("kNegativePowers", -1, [320])):
    print(f"// {name}")
    for k in powers + extra:
        sig, e = ext(Fraction(10) ** (sign * k))
        print(f"    {{0x{sig:016X}u, {e}}},  // 1e{sign * k}")
