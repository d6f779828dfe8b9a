// Encoding of the link pipe's messages (see link_protocol.h); compiled into
// the host and into the library external programs link with.
#include "host/modules/link_protocol.h"

#include "ads_entities.h"

#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host::link {
namespace {

// malloc is used because the string becomes part of a resbuf, as with strings made elsewhere in
// the API. The result is nullptr when memory runs out.
char* dup(const std::string& s) {
    auto* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p != nullptr) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// 17 significant digits are enough for a double to be read back exactly; 0.1 is written as
// 0.10000000000000001. The longest finite value takes 24 characters, well within the buffer.
std::string real_text(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Reads exactly n numbers separated by commas. For n = 3, "1,2,3" is accepted, while "1,2" fails
// at the missing comma and "1,2,3,4" at the final test. On failure out may be partly filled.
bool parse_reals(const std::string& text, double* out, int n) {
    const char* p = text.c_str();
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        out[i] = std::strtod(p, &end);
        // NaN and infinity are no values a drawing or LISP can hold.
        if (end == p || !std::isfinite(out[i])) return false;
        p = end;
        if (i + 1 < n) {
            if (*p != ',') return false;
            ++p;
        }
    }
    return *p == '\0';
}

bool parse_words(const std::string& text, std::int32_t* out) {
    char* end = nullptr;
    out[0] = static_cast<std::int32_t>(std::strtol(text.c_str(), &end, 10));
    if (*end != ',') return false;
    const char* q = end + 1;
    out[1] = static_cast<std::int32_t>(std::strtol(q, &end, 10));
    // The second number must have digits and end the text, so "12," and "12,3x" are refused.
    return end != q && *end == '\0';
}

}  // namespace

// Makes a field free of tabs and line ends, which separate fields and messages. The backslash is
// doubled as well, or the path C:\temp would come back with a tab in it.
std::string escape(const std::string& field) {
    std::string out;
    for (char c : field) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            char e = field[++i];
            // A character other than t, n or r stands for itself, which is how a doubled backslash
            // becomes one. A single backslash at the very end is kept by the branch below.
            out += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The line is cut at raw tabs before the fields are unescaped; in the other order a tab inside a
// field would split it. Empty fields are kept, and even an empty line gives one field, so the
// result is never empty.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        auto tab = line.find('\t', start);
        out.push_back(unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return out;
}

std::string join(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += '\t';
        out += escape(fields[i]);
    }
    return out;
}

// Writes each item as one field: a tag, a colon and the value, or a bare sign for items without a
// value. The short 5 becomes "h:5" and a 2D point (1,2) "q:1,2". The list is only read.
std::vector<std::string> encode_values(const resbuf* list) {
    std::vector<std::string> out;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        switch (rb->restype) {
            case RTSTR:
                out.push_back("s:" + std::string(rb->resval.rstring != nullptr ? rb->resval.rstring : ""));
                break;
            case RTSHORT: out.push_back("h:" + std::to_string(rb->resval.rint)); break;
            case RTLONG: out.push_back("l:" + std::to_string(rb->resval.rlong)); break;
            case RTREAL:
            case RTANG:
            // The three real types share one tag, so angles and distances arrive as plain RTREAL.
            case RTORINT: out.push_back("r:" + real_text(rb->resval.rreal)); break;
            case RT3DPOINT:
                out.push_back("p:" + real_text(rb->resval.rpoint[0]) + "," + real_text(rb->resval.rpoint[1]) + "," +
                              real_text(rb->resval.rpoint[2]));
                break;
            case RTPOINT:
                out.push_back("q:" + real_text(rb->resval.rpoint[0]) + "," + real_text(rb->resval.rpoint[1]));
                break;
            case RTENAME:
            case RTPICKS:
                out.push_back(std::string(rb->restype == RTENAME ? "e:" : "k:") + std::to_string(rb->resval.rlname[0]) +
                              "," + std::to_string(rb->resval.rlname[1]));
                break;
            case RTT: out.push_back("T"); break;
            case RTVOID: out.push_back("V"); break;
            case RTLB: out.push_back("("); break;
            case RTLE: out.push_back(")"); break;
            case RTDOTE: out.push_back("."); break;
            // RTNIL has no case of its own and is written here; any type the wire does not know
            // travels as nil too.
            default: out.push_back("N"); break;
        }
    }
    return out;
}

// Rebuilds a list from the fields starting at from; the caller owns it. No fields left is a
// success with a null list, so callers must tell that from nullopt, which means a malformed field
// or no memory.
std::optional<resbuf*> decode_values(const std::vector<std::string>& fields, std::size_t from) {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    // Releases the items linked so far. The cases below parse a value before they make its item,
    // so no unlinked item is lost on this path.
    auto fail = [&]() -> std::optional<resbuf*> {
        ads_relrb(head);
        return std::nullopt;
    };
    for (std::size_t i = from; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        resbuf* rb = nullptr;
        std::string body = f.size() >= 2 && f[1] == ':' ? f.substr(2) : "";
        char tag = f.empty() ? '\0' : f[0];
        // The bare signs are compared with the whole field, so the string "T", sent as "s:T", is
        // not taken for the symbol.
        if (f == "T") {
            rb = ads_newrb(RTT);
        } else if (f == "N") {
            rb = ads_newrb(RTNIL);
        } else if (f == "V") {
            rb = ads_newrb(RTVOID);
        } else if (f == "(") {
            rb = ads_newrb(RTLB);
        } else if (f == ")") {
            rb = ads_newrb(RTLE);
        } else if (f == ".") {
            rb = ads_newrb(RTDOTE);
        } else if (f.size() >= 2 && f[1] == ':') {
            switch (tag) {
                case 's':
                    rb = ads_newrb(RTSTR);
                    if (rb != nullptr) rb->resval.rstring = dup(body);
                    break;
                case 'h':
                case 'l': {
                    char* end = nullptr;
                    long v = std::strtol(body.c_str(), &end, 10);
                    // The test for an empty body is needed: strtol reads no digits from "" and
                    // leaves end at the NUL, which would otherwise pass as 0.
                    if (body.empty() || *end != '\0') return fail();
                    rb = ads_newrb(tag == 'h' ? RTSHORT : RTLONG);
                    if (rb != nullptr && tag == 'h') rb->resval.rint = static_cast<short>(v);
                    if (rb != nullptr && tag == 'l') rb->resval.rlong = static_cast<std::int32_t>(v);
                    break;
                }
                case 'r': {
                    double v = 0;
                    if (!parse_reals(body, &v, 1)) return fail();
                    rb = ads_newrb(RTREAL);
                    if (rb != nullptr) rb->resval.rreal = v;
                    break;
                }
                case 'p':
                case 'q': {
                    // Starting from zeros gives a 2D point a third coordinate of 0, since all
                    // three are copied below.
                    double v[3] = {0, 0, 0};
                    if (!parse_reals(body, v, tag == 'p' ? 3 : 2)) return fail();
                    rb = ads_newrb(tag == 'p' ? RT3DPOINT : RTPOINT);
                    if (rb != nullptr) std::memcpy(rb->resval.rpoint, v, sizeof v);
                    break;
                }
                case 'e':
                case 'k': {
                    std::int32_t w[2];
                    if (!parse_words(body, w)) return fail();
                    rb = ads_newrb(tag == 'e' ? RTENAME : RTPICKS);
                    if (rb != nullptr) {
                        rb->resval.rlname[0] = w[0];
                        rb->resval.rlname[1] = w[1];
                    }
                    break;
                }
                default: return fail();
            }
        } else {
            return fail();
        }
        // Reached when ads_newrb gave nothing; the whole list is dropped, so a caller never gets a
        // shortened one.
        if (rb == nullptr) return fail();
        *tail = rb;
        tail = &rb->rbnext;
    }
    return head;
}

// line must already be escaped, as join does, because a raw newline inside it would end the
// message early.
bool write_line(int fd, const std::string& line) {
    std::string data = line + "\n";
    std::size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data, so the loop goes on from what was accepted: after
        // 4 of 10 bytes it offers the last 6. An interrupted call is repeated.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> read_line(int fd) {
    std::string line;
    char c = 0;
    while (true) {
        // Reading one byte at a time never takes anything beyond the newline, so the next message
        // stays in the pipe and no buffer has to be kept between calls.
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of input counts as failure even in the middle of a line, so a cut-off message is
        // never returned.
        if (n <= 0) return std::nullopt;
        if (c == '\n') return line;
        // Limits the memory one message can use. The newline is tested first, so a line of exactly
        // kMaxLine characters is still accepted.
        if (line.size() >= kMaxLine) return std::nullopt;
        line += c;
    }
}

}  // namespace host::link
