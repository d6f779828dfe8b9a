// Unit formats. Feet-and-inch and fractional forms are built from an integer
// count of the smallest unit shown (a 1/2^prec inch, a 10^-prec inch, a
// second of arc...), so that rounding happens once and a carry (11 7/8 + 1/8
// = 1') can never print as 12".
#include "host/units/number_formats.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace host {
namespace {

// Turns distances and angles into text and reads such text back. Formatting clamps the precision,
// then either prints a decimal directly or rounds once to an integer count that is split into
// feet, inches, fractions, degrees, minutes and seconds; where DIMZIN applies, it drops zeros from
// digits already rounded. Parsing runs a Scanner over the text, whose position moves past what was
// accepted, and both parsers refuse text with anything left over. Angles go in and out as radians;
// unknown modes, values that are not finite and unreadable text answer nullopt.
constexpr double kMaxCount = 9.0e15;  // counts stay exact in a double and an int64

// Bounds the powers and shifts built from the precision: at most 10^8 parts of an inch, 1/256
// inch, or 10^4 parts of a second.
int clamp_prec(int prec) { return prec < 0 ? 0 : (prec > 8 ? 8 : prec); }

long long pow10(int n) {
    long long p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Euclid's rule: (12, 16) goes through (16, 12), (12, 4) and (4, 0) and answers 4.
long long gcd(long long a, long long b) {
    while (b != 0) {
        long long t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Applies DIMZIN bits 4 (leading zero) and 8 (trailing zeros) to a plain
// decimal number text ("0.5000", "12.3400", "-0.50").
std::string suppress_zeros(std::string text, int dimzin) {
    // Without a point the zeros are part of the number, and "100" would shrink to "1". "12.3400"
    // becomes "12.34"; "5.000" loses its point as well and becomes "5".
    if ((dimzin & 8) != 0 && text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if ((dimzin & 4) != 0) {
        std::size_t at = (!text.empty() && text[0] == '-') ? 1 : 0;
        // The zero goes only when a point follows it: "-0.50" becomes "-.50", while a bare "0" is
        // kept.
        if (text.size() > at + 1 && text[at] == '0' && text[at + 1] == '.') text.erase(at, 1);
    }
    return text;
}

// A count of 10^-prec units as a decimal text.
std::string decimal_of_count(long long count, int prec) {
    long long scale = pow10(prec);
    std::string text = std::to_string(count / scale);
    if (prec > 0) {
        std::string frac = std::to_string(count % scale);
        // The remainder has lost its leading zeros as a number, so they are padded back: count
        // 1005 with prec 3 splits into 1 and "5", giving "1.005". The count must not be negative.
        text += '.' + std::string(static_cast<std::size_t>(prec) - frac.size(), '0') + frac;
    }
    return text;
}

std::string fixed(double v, int prec) {
    // Room for the widest double: 309 digits before the point, plus a sign, the point and the 8
    // decimals clamp_prec allows.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", prec, v);
    std::string text = buf;
    // No "-0.00": a value that rounds to zero has no sign.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string scientific(double v, int prec, int dimzin) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", prec, v);
    std::string text = buf;
    auto e = text.find('E');
    // The exponent is set apart so that stripping trailing zeros cannot reach it: "1.5000E+10"
    // would otherwise lose the last 0 of its exponent.
    std::string mantissa = text.substr(0, e);
    if (mantissa[0] == '-' && mantissa.find_first_not_of("-0.") == std::string::npos) mantissa.erase(0, 1);
    return suppress_zeros(mantissa, dimzin & 8) + text.substr(e);
}

// Joins feet and an inch text by the DIMZIN feet/inches rule.
std::string feet_and_inches(bool negative, long long feet, bool zero_inches, const std::string& inches, int dimzin) {
    // What happens to a zero part: rule 0 drops zero feet and zero inches, 1 keeps both, 2 keeps
    // only zero feet, 3 only zero inches. Six inches give 6" under rule 0 and 0'-6" under rule 1.
    int rule = dimzin & 3;
    bool show_feet = feet != 0 || rule == 1 || rule == 2;
    // With no feet shown the inches are, even at zero, so a zero distance reads 0" and not as an
    // empty text.
    bool show_inches = !zero_inches || rule == 1 || rule == 3 || !show_feet;
    // A negative value whose count rounded to zero gets no sign.
    std::string text = negative && (feet != 0 || !zero_inches) ? "-" : "";
    if (show_feet) text += std::to_string(feet) + "'";
    if (show_feet && show_inches) text += "-";
    if (show_inches) text += inches + "\"";
    return text;
}

// "whole num/den" of a count of 1/den units, the whole part left out when
// it is zero and there is a fraction unless `keep_whole`.
std::string fraction_of_count(long long count, long long den, bool keep_whole) {
    long long whole = count / den;
    // A count of 44 sixteenths has whole 2 and num 12; the common divisor 4 reduces it to "2 3/4".
    long long num = count % den;
    if (num == 0) return std::to_string(whole);
    long long g = gcd(num, den);
    std::string frac = std::to_string(num / g) + "/" + std::to_string(den / g);
    if (whole == 0 && !keep_whole) return frac;
    return std::to_string(whole) + " " + frac;
}

// --- parsing ---------------------------------------------------------------

struct Scanner {
    // A view, not a copy: the text must outlive the Scanner.
    std::string_view s;
    std::size_t i = 0;

    bool done() const { return i >= s.size(); }
    // The end reads as '\0', so the callers below need no bounds check of their own.
    char peek() const { return done() ? '\0' : s[i]; }
    bool take(char c) {
        if (peek() != c) return false;
        ++i;
        return true;
    }
    // c must be given in upper case, since only the text's character is raised.
    bool take_nocase(char c) {
        if (std::toupper(static_cast<unsigned char>(peek())) != c) return false;
        ++i;
        return true;
    }
    void blanks() {
        while (peek() == ' ' || peek() == '\t') ++i;
    }
    bool digit() const { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }

    // An unsigned decimal number with an optional exponent; no hex, inf or nan.
    std::optional<double> number() {
        std::size_t start = i;
        bool any = false;
        while (digit()) {
            ++i;
            any = true;
        }
        if (peek() == '.') {
            ++i;
            while (digit()) {
                ++i;
                any = true;
            }
        }
        // One digit on either side of the point is enough: "5." and ".5" are read, a lone "." is
        // not and leaves the position unmoved.
        if (!any) {
            i = start;
            return std::nullopt;
        }
        if (peek() == 'e' || peek() == 'E') {
            std::size_t mark = i++;
            if (peek() == '+' || peek() == '-') ++i;
            if (!digit()) {
                // An E with no digits behind it is no exponent and is given back: in "N45E" the
                // number is 45, and the E stays for parse_angle to read as east.
                i = mark;
            } else {
                while (digit()) ++i;
            }
        }
        std::string text(s.substr(start, i - start));
        return std::strtod(text.c_str(), nullptr);
    }

    std::optional<long long> integer() {
        if (!digit()) return std::nullopt;
        long long v = 0;
        while (digit()) {
            // Checked before multiplying, so v stays near 10^12 and cannot overflow. A longer run
            // of digits answers nullopt with the position already moved; amount then starts over
            // with number.
            if (v > 100000000000LL) return std::nullopt;
            v = v * 10 + (s[i++] - '0');
        }
        return v;
    }

    // "num/den" after its numerator was read.
    std::optional<double> fraction_rest(long long num) {
        if (!take('/')) return std::nullopt;
        auto den = integer();
        if (!den || *den == 0) return std::nullopt;
        return static_cast<double>(num) / static_cast<double>(*den);
    }

    // An inch or plain amount: 2.75, 2 3/4, 2-3/4, 3/4.
    std::optional<double> amount() {
        std::size_t start = i;
        auto whole = integer();
        if (whole && peek() == '/') {
            return fraction_rest(*whole);
        }
        // Digits not directly followed by a slash are no numerator, so the amount is read again
        // from its start; 2.75 would otherwise stop at 2.
        i = start;
        auto v = number();
        if (!v) return std::nullopt;
        // Only a plain integer may be followed by a fraction: "2 3/4" and "2-3/4" both give 2.75,
        // while "2.5 3/4" stops after 2.5 and leaves the rest to be refused.
        bool plain_integer = s.substr(start, i - start).find_first_not_of("0123456789") == std::string_view::npos;
        if (plain_integer) {
            std::size_t mark = i;
            if (peek() == ' ' || peek() == '-') {
                ++i;
                blanks();
                if (auto num = integer()) {
                    if (auto f = fraction_rest(*num)) return *v + *f;
                }
            }
            // No complete fraction followed, so the separator and anything read behind it are
            // given back.
            i = mark;
        }
        return v;
    }
};

std::optional<double> parse_distance_body(Scanner& sc) {
    auto first = sc.amount();
    if (!first) return std::nullopt;
    sc.blanks();
    if (sc.take('\'')) {
        double total = *first * 12.0;
        std::size_t mark = sc.i;
        sc.blanks();
        sc.take('-');
        sc.blanks();
        if (sc.done()) {
            // Feet alone. Going back to just behind the foot mark leaves a dangling dash unread,
            // so parse_distance refuses "5'-" but accepts "5' ".
            sc.i = mark;
            return total;
        }
        auto inches = sc.amount();
        if (!inches) return std::nullopt;
        sc.blanks();
        sc.take('"');
        // 5'-6 1/2" gives 60 + 6.5 = 66.5; the inch mark may be left out.
        return total + *inches;
    }
    sc.take('"');
    return *first;
}

double normalise_angle(double a) {
    constexpr double two_pi = 2.0 * std::numbers::pi;
    a = std::fmod(a, two_pi);
    if (a < 0) a += two_pi;
    // A tiny negative remainder plus two_pi can round to two_pi itself, which lies outside the
    // range from 0 up to but not including a full turn.
    if (a >= two_pi) a = 0.0;
    return a;
}

// One angle in degrees (for the surveyor's and the marked forms) or in the
// mode's unit when unmarked. Answers radians, not normalised.
std::optional<double> parse_angle_value(Scanner& sc, int mode) {
    auto v = sc.number();
    if (!v) return std::nullopt;
    if (sc.take_nocase('D')) {
        double deg = *v;
        // Minutes and seconds may be left out, but once given they need their marks, and seconds
        // are read only after minutes: 45d30'36" is 45 + 0.5 + 0.01 = 45.51 degrees.
        if (auto m = sc.number()) {
            if (!sc.take('\'')) return std::nullopt;
            deg += *m / 60.0;
            if (auto s = sc.number()) {
                if (!sc.take('"')) return std::nullopt;
                deg += *s / 3600.0;
            }
        }
        return deg * std::numbers::pi / 180.0;
    }
    // A mark outranks the mode: 100g is a right angle whatever the mode says.
    if (sc.take_nocase('G')) return *v * std::numbers::pi / 200.0;
    if (sc.take_nocase('R')) return *v;
    switch (mode) {
        case 2: return *v * std::numbers::pi / 200.0;
        case 3: return *v;
        default: return *v * std::numbers::pi / 180.0;
    }
}

}  // namespace

std::optional<std::string> format_distance(double value, int mode, int prec, int dimzin) {
    if (!std::isfinite(value)) return std::nullopt;
    prec = clamp_prec(prec);
    bool negative = value < 0;
    double mag = std::fabs(value);
    switch (mode) {
        case 1: return scientific(value, prec, dimzin);
        case 2: return suppress_zeros(fixed(value, prec), dimzin);
        case 3: {
            long long scale = pow10(prec);
            // Tested as a double, before llround has to fit the count into an integer.
            if (mag * static_cast<double>(scale) > kMaxCount) return std::nullopt;
            auto count = static_cast<long long>(std::llround(mag * static_cast<double>(scale)));
            // The split works on the rounded count: 11.96 with prec 1 is 119.6 tenths, rounded to
            // 120, which is one foot and rest 0.
            long long feet = count / (12 * scale);
            long long rest = count % (12 * scale);
            std::string inches = suppress_zeros(decimal_of_count(rest, prec), dimzin);
            return feet_and_inches(negative, feet, rest == 0, inches, dimzin);
        }
        case 4: {
            long long den = 1LL << prec;
            if (mag * static_cast<double>(den) > kMaxCount) return std::nullopt;
            auto count = static_cast<long long>(std::llround(mag * static_cast<double>(den)));
            long long feet = count / (12 * den);
            long long rest = count % (12 * den);
            // Behind feet a zero whole inch is written out: 12.5 gives 1'-0 1/2", while 0.5 under
            // rule 0 gives 1/2".
            bool shows_feet = feet != 0 || (dimzin & 3) == 1 || (dimzin & 3) == 2;
            std::string inches = fraction_of_count(rest, den, shows_feet);
            return feet_and_inches(negative, feet, rest == 0, inches, dimzin);
        }
        case 5: {
            long long den = 1LL << prec;
            if (mag * static_cast<double>(den) > kMaxCount) return std::nullopt;
            auto count = static_cast<long long>(std::llround(mag * static_cast<double>(den)));
            std::string text = fraction_of_count(count, den, false);
            // The sign follows the count, not the value: -0.1 with prec 1 rounds to 0 halves and
            // prints "0".
            return (negative && count != 0 ? "-" : "") + text;
        }
        default: return std::nullopt;
    }
}

std::optional<std::string> format_angle(double radians, int mode, int prec, int dimzin) {
    if (!std::isfinite(radians)) return std::nullopt;
    prec = clamp_prec(prec);
    double a = normalise_angle(radians);
    double deg = a * 180.0 / std::numbers::pi;
    switch (mode) {
        case 0: {
            std::string t = fixed(deg, prec);
            // Rounding can reach a full turn although the angle is below it: 359.96 with prec 1
            // prints as 360.0 and is shown as zero instead. The grad and radian forms test their
            // rounded text in the same way.
            if (t.rfind("360", 0) == 0 && std::strtod(t.c_str(), nullptr) >= 360.0) t = fixed(0.0, prec);
            return suppress_zeros(t, dimzin);
        }
        case 2: {
            std::string t = fixed(deg * 400.0 / 360.0, prec);
            if (std::strtod(t.c_str(), nullptr) >= 400.0) t = fixed(0.0, prec);
            return suppress_zeros(t, dimzin) + "g";
        }
        case 3: {
            std::string t = fixed(a, prec);
            if (std::strtod(t.c_str(), nullptr) >= 2.0 * std::numbers::pi) t = fixed(0.0, prec);
            return suppress_zeros(t, dimzin) + "r";
        }
        case 1:
        case 4: {
            // Count in the smallest unit shown: degrees, minutes, seconds or
            // a decimal part of a second.
            long long per_degree = prec == 0 ? 1 : (prec <= 2 ? 60 : 3600 * pow10(prec > 4 ? prec - 4 : 0));
            // With prec 5, for example, a degree holds 36000 tenths of a second and a full turn
            // 12960000.
            long long full = 360 * per_degree;
            // The remainder turns a count rounded up to a full turn into 0: 359.6 with prec 0
            // counts 360, then 0.
            auto count = static_cast<long long>(std::llround(deg * static_cast<double>(per_degree))) % full;
            auto dms = [&](long long c) {
                std::string text = std::to_string(c / per_degree) + "d";
                if (prec == 0) return text;
                long long rest = c % per_degree;
                if (prec <= 2) return text + std::to_string(rest) + "'";
                // 30.5125 degrees with prec 5 is a count of 1098450: 30 degrees, rest 18450; at
                // 600 to a minute that is 30 minutes and 450 tenths, so 30d30'45.0".
                long long per_minute = per_degree / 60;
                text += std::to_string(rest / per_minute) + "'";
                long long sec = rest % per_minute;
                int decimals = prec > 4 ? prec - 4 : 0;
                return text + decimal_of_count(sec, decimals) + "\"";
            };
            if (mode == 1) return dms(count);
            long long quarter = 90 * per_degree;
            // The four axes are written as a letter alone. Comparing counts takes the rounding
            // into account: 89.9 with prec 0 prints as N, not as N0dE.
            if (count == 0) return std::string("E");
            if (count == quarter) return std::string("N");
            if (count == 2 * quarter) return std::string("W");
            if (count == 3 * quarter) return std::string("S");
            // A bearing is measured from north or south towards east or west: 30 degrees with prec
            // 0 is N60dE, 240 degrees is S30dW.
            if (count < quarter) return "N" + dms(quarter - count) + "E";
            if (count < 2 * quarter) return "N" + dms(count - quarter) + "W";
            if (count < 3 * quarter) return "S" + dms(3 * quarter - count) + "W";
            return "S" + dms(count - 3 * quarter) + "E";
        }
        default: return std::nullopt;
    }
}

std::optional<double> parse_distance(std::string_view text, int mode) {
    // The mode is only checked for its range; the same forms are read in each of them.
    if (mode < 1 || mode > 5) return std::nullopt;
    Scanner sc{text};
    sc.blanks();
    bool negative = false;
    if (sc.take('-')) {
        negative = true;
    } else {
        sc.take('+');
    }
    auto v = parse_distance_body(sc);
    sc.blanks();
    if (!v || !sc.done()) return std::nullopt;
    // The sign covers the whole distance, feet and inches together: -1'-6" is -18, not -12 + 6.
    return negative ? -*v : *v;
}

std::optional<double> parse_angle(std::string_view text, int mode) {
    if (mode < 0 || mode > 4) return std::nullopt;
    Scanner sc{text};
    sc.blanks();
    std::optional<double> result;
    char ns = static_cast<char>(std::toupper(static_cast<unsigned char>(sc.peek())));
    if (ns == 'N' || ns == 'S' || ns == 'E' || ns == 'W') {
        ++sc.i;
        sc.blanks();
        if (sc.done()) {
            result = (ns == 'E' ? 0.0 : ns == 'N' ? 90.0 : ns == 'W' ? 180.0 : 270.0) * std::numbers::pi / 180.0;
        } else {
            // East and west stand only alone or at the end of a bearing, never at the start of
            // one.
            if (ns == 'E' || ns == 'W') return std::nullopt;
            // Mode 1 makes an unmarked bearing count in degrees.
            auto bearing = parse_angle_value(sc, 1);
            sc.blanks();
            char ew = static_cast<char>(std::toupper(static_cast<unsigned char>(sc.peek())));
            if (!bearing || (ew != 'E' && ew != 'W')) return std::nullopt;
            ++sc.i;
            double quarter = std::numbers::pi / 2.0;
            if (ns == 'N') {
                // North is a quarter turn, and the bearing leads away from it: N30E is 90 - 30 =
                // 60 degrees, N30W is 120.
                result = ew == 'E' ? quarter - *bearing : quarter + *bearing;
            } else {
                result = ew == 'W' ? 3 * quarter - *bearing : 3 * quarter + *bearing;
            }
        }
    } else {
        bool negative = false;
        if (sc.take('-')) {
            negative = true;
        } else {
            sc.take('+');
        }
        // In mode 4 a plain number is in degrees, so "45" and "N45E" give the same angle.
        result = parse_angle_value(sc, mode == 4 ? 0 : mode);
        if (result && negative) result = -*result;
    }
    sc.blanks();
    if (!result || !sc.done()) return std::nullopt;
    // Brings negative and oversized angles into one turn: -90 degrees comes out as three quarters
    // of a turn.
    return normalise_angle(*result);
}

}  // namespace host
