#!/usr/bin/env python3
"""Writes src/numeric/precise_tables.h: the constants of the precise
functions, each a 256-bit mantissa (truncated, never rounded up) with its
binary exponent, worked out here with Python's exact integers only."""
import sys
from math import isqrt

P = 480  # working fraction bits
ONE = 1 << P


def div(a, b):
    return a * ONE // b


def exp_fix(x):  # x fixed point, |x| <= 1
    s, t, k = ONE, ONE, 1
    while t:
        t = t * x // ONE // k
        s += t
        k += 1
    return s


def atanh_fix(u):  # 2 atanh(u) = ln((1+u)/(1-u))
    if u < 0:
        return -atanh_fix(-u)
    s, t, u2, k = 0, u, u * u // ONE, 1
    while t:
        s += t // k
        t = t * u2 // ONE
        k += 2
    return 2 * s


def ln_ratio(p, q):  # ln(p/q) for p/q in (1/2, 2); ln(p/q) = 2 atanh((p-q)/(p+q))
    return atanh_fix(div(p - q, p + q))


def atan_fix(x):  # |x| <= 1/4 for quick convergence; plain series
    s, t, x2, k, sign = 0, x, x * x // ONE, 1, 1
    while t:
        s += sign * (t // k)
        t = t * x2 // ONE
        k += 2
        sign = -sign
    return s


def atan_ratio(p, q):  # atan(p/q), 0 <= p/q <= 1, by halving the angle twice
    x = div(p, q)
    for _ in range(3):
        # x / (1 + sqrt(1 + x^2))
        r = isqrt(ONE * ONE + x * x)
        x = x * ONE // (ONE + r)
    return 8 * atan_fix(x)


LN2 = atanh_fix(div(1, 3))  # ln 2 = 2 atanh(1/3)
PI = 4 * (4 * atan_fix(div(1, 5)) - atan_fix(div(1, 239)))


def wide(v):
    """v fixed point (value v / 2^P), positive: mantissa of 256 bits with its
    top bit set, and e with value = mantissa / 2^256 * 2^e."""
    neg = v < 0
    v = -v if neg else v
    if v == 0:
        return (False, 0, 0)
    b = v.bit_length()
    e = b - P
    m = v >> (b - 256) if b >= 256 else v << (256 - b)
    return (neg, e, m)


def emit(name, v):
    neg, e, m = wide(v)
    limbs = [(m >> (64 * i)) & ((1 << 64) - 1) for i in range(4)]
    return "{%s, %d, {0x%016XULL, 0x%016XULL, 0x%016XULL, 0x%016XULL}}" % (
        "true" if neg else "false", e, *limbs)


out = []
out.append("#pragma once")
out.append("// Constants of the precise functions, written by scripts/precise_tables.py")
out.append("// from exact integer arithmetic: each a sign, a binary exponent e and a")
out.append("// 256-bit mantissa M (least significant 64 bits first) with its top bit set,")
out.append("// value = M / 2^256 * 2^e, truncated. Do not edit by hand.")
out.append("#include <cstdint>")
out.append("")
out.append("namespace fincalc::precise_detail {")
out.append("")
out.append("struct Constant {")
out.append("    bool negative;")
out.append("    int exponent;")
out.append("    std::uint64_t limbs[4];")
out.append("};")
out.append("")
out.append("inline constexpr Constant kLn2 = %s;" % emit("ln2", LN2))
out.append("inline constexpr Constant kPiOver180 = %s;" % emit("", PI // 180))
out.append("inline constexpr Constant k180OverPi = %s;" % emit("", 180 * ONE * ONE // PI))
out.append("")
out.append("// e^(j/256), j = 0..177 (177/256 is the last step below ln 2).")
out.append("inline constexpr Constant kExpSteps[178] = {")
for j in range(178):
    out.append("    %s," % emit("", exp_fix(div(j, 256))))
out.append("};")
out.append("")
out.append("// The logarithm's reduction: a mantissa m in [0.75, 1.5) nearest j/64 is")
out.append("// multiplied by a_j / 512 (a_j = round(32768 / j)), and ln(a_j / 512) is")
out.append("// taken off again; j = 48..96.")
aj = [ (32768 + j // 2) // j for j in range(48, 97)]
out.append("inline constexpr std::uint16_t kLogFactors[49] = {%s};" % ", ".join(str(a) for a in aj))
out.append("inline constexpr Constant kLogOfFactors[49] = {")
for a in aj:
    out.append("    %s," % (emit("", ln_ratio(a, 512)) if a != 512 else "{false, 0, {0, 0, 0, 0}}"))
out.append("};")
out.append("")
out.append("// atan(j/16), j = 0..16.")
out.append("inline constexpr Constant kArctangentSteps[17] = {")
for j in range(17):
    out.append("    %s," % (emit("", atan_ratio(j, 16)) if j else "{false, 0, {0, 0, 0, 0}}"))
out.append("};")
out.append("")
out.append("// 1/k!, k = 0..63.")
out.append("inline constexpr Constant kInverseFactorials[64] = {")
f = 1
for k in range(64):
    if k:
        f *= k
    out.append("    %s," % emit("", ONE // f))
out.append("};")
out.append("")
out.append("// 1/k, k = 0..95 (k = 0 unused).")
out.append("inline constexpr Constant kInverses[96] = {")
for k in range(96):
    out.append("    %s," % (emit("", ONE // k) if k else "{false, 0, {0, 0, 0, 0}}"))
out.append("};")
out.append("")
out.append("}  // namespace fincalc::precise_detail")
sys.stdout.write("\n".join(out) + "\n")
