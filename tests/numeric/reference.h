#pragma once
// A slow, plainly written model of Real40 arithmetic for the tests. It reads
// and writes the five bytes itself, works on exact integers (128-bit and, for
// text, decimal digit strings), and states each rounding rule in its own
// terms, so that it shares no code and no shortcuts with src/numeric.
#include <cstdint>
#include <string>
#include <utility>

#include "numeric/real40.h"

namespace fincalc::ref {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

// A Real40 read from its bytes: value = (-1)^negative * m * 2^(e - 160).
struct Parts {
    bool negative = false;
    int e = 0;          // exponent byte; 0 is zero
    std::uint32_t m = 0;  // mantissa with its hidden leading bit
};

inline Parts parts_of(const Real40& x) {
    Parts p;
    p.negative = (x.bytes[1] >> 7) != 0;
    p.e = x.bytes[4];
    p.m = 0x80000000u | (std::uint32_t{x.bytes[1] & 0x7Fu} << 24) | (std::uint32_t{x.bytes[0]} << 16) |
          (std::uint32_t{x.bytes[3]} << 8) | x.bytes[2];
    return p;
}

inline Real40 make(bool negative, int e, std::uint32_t m) {
    Real40 x;
    x.bytes[0] = static_cast<std::uint8_t>(m >> 16);
    x.bytes[1] = static_cast<std::uint8_t>(((m >> 24) & 0x7F) | (negative ? 0x80 : 0));
    x.bytes[2] = static_cast<std::uint8_t>(m);
    x.bytes[3] = static_cast<std::uint8_t>(m >> 8);
    x.bytes[4] = static_cast<std::uint8_t>(e);
    return x;
}

inline Real40 zero_of(bool negative) {
    Real40 x;
    x.bytes[1] = negative ? 0x80 : 0;
    return x;
}

inline Real40 largest_of(bool negative) { return make(negative, 255, 0xFFFFFFFFu); }

inline int bits_in(u128 n) {
    int b = 0;
    while (n != 0) {
        n >>= 1;
        ++b;
    }
    return b;
}

// What the random tests saw, so that they can show they reached each rule.
struct Trace {
    bool cut_off = false;    // smaller operand dropped (more than 24 places apart)
    bool tie = false;        // discarded part exactly one half
    bool cancel = false;     // unlike signs, result moved left by several places
    bool underflow = false;  // result too small: zero
    bool overflow = false;   // result too large: largest magnitude
    bool window_tie = false; // product/quotient: a tie only because bits 7..0 are not looked at
};

// Sum and difference. The exact result is n * 2^scale with n held in 128
// bits: the alignment gives up beyond 24 places, so n never needs more than
// 57 of them. Rounded to nearest with exact halves to the even mantissa.
inline Real40 add(Real40 x, Real40 y, bool subtracting, Trace* trace = nullptr) {
    Trace ignored;
    Trace& tr = trace != nullptr ? *trace : ignored;
    if (subtracting) {
        y.bytes[1] = static_cast<std::uint8_t>(y.bytes[1] ^ 0x80);
    }
    if (x.bytes[4] == 0) {
        return y;
    }
    if (y.bytes[4] == 0) {
        return x;
    }
    const Parts a = parts_of(x);
    const Parts b = parts_of(y);
    const std::uint64_t size_a = (std::uint64_t(a.e) << 32) | a.m;
    const std::uint64_t size_b = (std::uint64_t(b.e) << 32) | b.m;
    if (size_a == size_b && a.negative != b.negative) {
        return zero_of(b.negative);
    }
    const bool a_big = size_a >= size_b;
    const Parts& big = a_big ? a : b;
    const Parts& small = a_big ? b : a;
    const int d = big.e - small.e;
    if (d > 24) {
        tr.cut_off = true;
        return a_big ? x : y;
    }
    const int scale = small.e - 160;
    const i128 nb = i128(big.m) << d;
    const i128 ns = small.m;
    const i128 sum = (big.negative ? -nb : nb) + (small.negative ? -ns : ns);
    u128 n = static_cast<u128>(sum < 0 ? -sum : sum);
    const bool negative = big.negative;

    const int width = bits_in(n);
    int e = scale + width + 128;  // n * 2^scale = (n / 2^width) * 2^(e-128)
    tr.cancel = width + 2 < 32 + d;
    if (e <= 0) {
        tr.underflow = true;
        return zero_of(false);
    }
    std::uint64_t kept;
    if (width <= 32) {
        kept = static_cast<std::uint64_t>(n << (32 - width));
    } else {
        const int cut = width - 32;
        kept = static_cast<std::uint64_t>(n >> cut);
        const u128 dropped = n - (u128(kept) << cut);
        const u128 half = u128(1) << (cut - 1);
        tr.tie = dropped == half;
        if (dropped > half || (dropped == half && (kept % 2) == 1)) {
            ++kept;
        }
    }
    if (kept == (std::uint64_t{1} << 32)) {
        kept >>= 1;
        ++e;
    }
    if (e > 255) {
        tr.overflow = true;
        return largest_of(negative);
    }
    return make(negative, e, static_cast<std::uint32_t>(kept));
}

// Rounding of a product or quotient whose 64 bits have their top bit set:
// the 24 bits below the kept 32 (the lowest 8 are never looked at) are
// compared with one half of the last place; a half exactly rounds to even.
inline std::pair<Real40, Status> round_window(bool negative, int e, std::uint64_t bits, Trace& tr) {
    std::uint64_t kept = bits >> 32;
    const std::uint32_t window = static_cast<std::uint32_t>(bits >> 8) & 0xFFFFFFu;
    constexpr std::uint32_t half = 0x800000u;
    tr.tie = window == half;
    tr.window_tie = window == half && (bits & 0xFF) != 0;
    if (window > half || (window == half && (kept & 1) != 0)) {
        ++kept;
    }
    if (kept == (std::uint64_t{1} << 32)) {
        kept >>= 1;
        ++e;
    }
    if (e > 255) {
        tr.overflow = true;
        return {largest_of(negative), Status::overflow};
    }
    return {make(negative, e, static_cast<std::uint32_t>(kept)), Status::ok};
}

inline std::pair<Real40, Status> multiply(const Real40& x, const Real40& y, Trace* trace = nullptr) {
    Trace ignored;
    Trace& tr = trace != nullptr ? *trace : ignored;
    if (x.bytes[4] == 0 || y.bytes[4] == 0) {
        return {Real40{}, Status::ok};
    }
    const Parts a = parts_of(x);
    const Parts b = parts_of(y);
    const bool negative = a.negative != b.negative;
    const u128 exact = u128(a.m) * b.m;  // value = exact * 2^(ea + eb - 320)
    const int width = bits_in(exact);   // 63 or 64
    const int e = a.e + b.e - 320 + width + 128;
    if (e > 255) {
        tr.overflow = true;
        return {largest_of(negative), Status::overflow};
    }
    if (e < 1) {
        tr.underflow = true;
        return {zero_of(negative), Status::underflow};
    }
    return round_window(negative, e, static_cast<std::uint64_t>(exact << (64 - width)), tr);
}

// The division's own quotient: one division by the divisor's top 16 bits,
// corrected by the factor 1 - low/(top * 2^16) taken to 32 bits from below.
inline std::pair<Real40, Status> divide(const Real40& x, const Real40& y, Trace* trace = nullptr) {
    Trace ignored;
    Trace& tr = trace != nullptr ? *trace : ignored;
    if (x.bytes[4] == 0) {
        return {Real40{}, Status::ok};
    }
    if (y.bytes[4] == 0) {
        return {largest_of(false), Status::overflow};
    }
    const Parts a = parts_of(x);
    const Parts b = parts_of(y);
    const bool negative = a.negative != b.negative;
    int e = a.e - b.e + 129;
    if (e > 255) {
        tr.overflow = true;
        return {largest_of(negative), Status::overflow};
    }
    if (e < 0) {
        tr.underflow = true;
        return {zero_of(false), Status::underflow};
    }
    const u128 top = b.m / 65536;
    const u128 low = b.m % 65536;
    const u128 wide_q = (u128(a.m) * 65536) / top;
    const u128 q = wide_q / 2;
    u128 product;
    if (low == 0) {
        product = q * (u128(1) << 32);
    } else {
        const u128 t = (low * (u128(1) << 32)) / top;
        const u128 t_up = t / 65536 + (t % 65536 != 0 ? 1 : 0);
        product = q * ((u128(1) << 32) - t_up);
    }
    while (product < (u128(1) << 63)) {
        product *= 2;
        --e;
    }
    if (e < 1) {
        tr.underflow = true;
        return {zero_of(false), Status::underflow};
    }
    return round_window(negative, e, static_cast<std::uint64_t>(product), tr);
}

// ---- Exact text ------------------------------------------------------------

inline int digit_of(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

inline char char_of(int d) { return "0123456789ABCDEF"[d]; }

// Digit strings, most significant digit first.
inline std::string times_small(const std::string& n, int k, int base) {
    std::string out(n.size(), '0');
    int carry = 0;
    for (int i = static_cast<int>(n.size()) - 1; i >= 0; --i) {
        const int v = digit_of(n[static_cast<std::size_t>(i)]) * k + carry;
        out[static_cast<std::size_t>(i)] = char_of(v % base);
        carry = v / base;
    }
    while (carry != 0) {
        out.insert(out.begin(), char_of(carry % base));
        carry /= base;
    }
    return out;
}

inline std::string digits_of(u128 n, int base) {
    std::string s;
    do {
        s.insert(s.begin(), char_of(static_cast<int>(n % static_cast<unsigned>(base))));
        n /= static_cast<unsigned>(base);
    } while (n != 0);
    return s;
}

// |x| as exact integer digits and fraction digits (no trailing zeros) in
// base 10 or 16. With cut, the fraction is first cut to 64 binary places.
inline std::pair<std::string, std::string> exact_digits(const Real40& x, int base, bool cut = true) {
    const Parts p = parts_of(x);
    int places = 160 - p.e;  // |x| = m / 2^places
    u128 m = p.m;
    if (places <= 0) {
        return {digits_of(m << -places, base), ""};
    }
    if (cut && places > 64) {
        m = places - 64 >= 64 ? 0 : m >> (places - 64);
        places = 64;
    }
    const u128 whole = places >= 64 ? 0 : m >> places;
    const u128 frac = m - (whole << (places >= 64 ? 0 : places));
    // frac / 2^places = frac * (base/2)^places / base^places
    std::string f = digits_of(frac, base);
    for (int i = 0; i < places; ++i) {
        f = times_small(f, base / 2, base);
    }
    while (static_cast<int>(f.size()) < places) {
        f.insert(f.begin(), '0');
    }
    while (!f.empty() && f.back() == '0') {
        f.pop_back();
    }
    return {digits_of(whole, base), f};
}

// The shown text: the fraction rounded to P digits (more than half a unit
// up; exactly half up only to make the last digit even; P = 0 drops the
// fraction unrounded), trailing zeros removed, commas every three integer
// digits, a "-" for any negative value, "0" for zero.
inline std::string shown_text(const Real40& x, int places, int base) {
    if (x.bytes[4] == 0) {
        return "0";
    }
    auto [whole, frac] = exact_digits(x, base);
    const std::size_t keep = static_cast<std::size_t>(places);
    if (frac.size() > keep) {
        const std::string rest = frac.substr(keep);
        frac.resize(keep);
        const int first = digit_of(rest[0]);
        bool up;
        if (first != base / 2) {
            up = first > base / 2;
        } else if (rest.find_first_not_of('0', 1) != std::string::npos) {
            up = true;
        } else {
            up = keep > 0 && digit_of(frac.back()) % 2 == 1;
        }
        if (keep == 0) {
            up = false;
        }
        if (up) {
            std::string all = whole + frac;
            int i = static_cast<int>(all.size()) - 1;
            while (i >= 0 && digit_of(all[static_cast<std::size_t>(i)]) == base - 1) {
                all[static_cast<std::size_t>(i--)] = '0';
            }
            if (i < 0) {
                all.insert(all.begin(), '1');
            } else {
                all[static_cast<std::size_t>(i)] = char_of(digit_of(all[static_cast<std::size_t>(i)]) + 1);
            }
            whole = all.substr(0, all.size() - frac.size());
            frac = all.substr(all.size() - frac.size());
        }
        while (!frac.empty() && frac.back() == '0') {
            frac.pop_back();
        }
    }
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += whole[i];
    }
    return (parts_of(x).negative ? "-" : "") + grouped + "." + frac;
}

// The number a typed text stands for: an optional leading "-", up to 21
// integer digits and, after a ".", up to 16 fraction digits, blanks and
// commas skipped, anything else ending the number. The fraction is cut to
// 64 binary places, and the whole rounded to 32 bits by the first bit below
// them alone (half up). A "-" stays on a zero.
inline Real40 read_text(const std::string& t, int base) {
    std::size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative) {
        i = 1;
    }
    u128 whole = 0;
    int whole_digits = 0;
    while (i < t.size() && whole_digits < 21) {
        const char c = t[i];
        if (c == ' ' || c == ',') {
            ++i;
            continue;
        }
        if (digit_of(c) < 0) {
            break;
        }
        whole = whole * static_cast<unsigned>(base) + static_cast<unsigned>(digit_of(c));
        ++whole_digits;
        ++i;
    }
    u128 num = 0;
    u128 den = 1;
    if (whole_digits < 21 && i < t.size() && t[i] == '.') {
        ++i;
        int n = 0;
        while (i < t.size() && n < 16) {
            const char c = t[i];
            if (c == ' ' || c == ',') {
                ++i;
                continue;
            }
            if (digit_of(c) < 0) {
                break;
            }
            num = num * static_cast<unsigned>(base) + static_cast<unsigned>(digit_of(c));
            den *= static_cast<unsigned>(base);
            ++n;
            ++i;
        }
    }
    const u128 q = (num << 64) / den;  // the fraction in 64 binary places
    whole += q >> 64;
    const std::uint64_t frac = static_cast<std::uint64_t>(q);

    u128 bits;  // the value's leading bits, the top one first
    int e;
    if ((whole >> 64) == 0) {
        bits = (whole << 64) | frac;
        if (bits == 0) {
            return zero_of(negative);
        }
        e = 128 + bits_in(bits) - 64;
    } else {
        bits = whole;
        e = 128 + bits_in(bits);
    }
    const int w = bits_in(bits);
    std::uint64_t kept;
    bool round_bit = false;
    if (w <= 32) {
        kept = static_cast<std::uint64_t>(bits << (32 - w));
    } else {
        kept = static_cast<std::uint64_t>(bits >> (w - 32));
        round_bit = ((bits >> (w - 33)) & 1) != 0;
    }
    if (round_bit && ++kept == (std::uint64_t{1} << 32)) {
        kept >>= 1;
        ++e;
    }
    return make(negative, e, static_cast<std::uint32_t>(kept));
}

// The Real40 nearest to num / den (0 < num/den < 2^95, num * 2^80 within
// 128 bits; halves to even), for checking that a stored constant is the
// nearest value to what it stands for. value = q * 2^-s with q of 32 bits.
inline Real40 nearest(u128 num, u128 den) {
    for (int s = -64; s <= 80; ++s) {
        const u128 n = s >= 0 ? num << s : num;
        const u128 d = s >= 0 ? den : den << -s;
        const u128 q = n / d;
        if (q < (u128(1) << 31)) {
            continue;
        }
        const u128 r = n - q * d;
        u128 kept = q;
        int shift = s;
        if (2 * r > d || (2 * r == d && (q & 1) != 0)) {
            ++kept;
        }
        if (kept == (u128(1) << 32)) {
            kept >>= 1;
            --shift;
        }
        return make(false, 160 - shift, static_cast<std::uint32_t>(kept));
    }
    return Real40{};
}

}  // namespace fincalc::ref
