// Key-by-key reading of a terminal line.
#include "host/console/terminal_line.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>

namespace host {
namespace {

// The terminal's settings for the time of one read: no line buffering, no
// echo, and Ctrl-C as a key instead of a signal.
class KeyMode {
public:
    explicit KeyMode(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0) return;
        termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
    }
    ~KeyMode() {
        if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

// A key read after an ESC that belongs to the next answer (ESC and then at
// once Enter, as pasted input arrives): the next read takes it first.
struct HeldKey {
    int fd = -1;
    unsigned char key = 0;
};
HeldKey& held_key() {
    static HeldKey held;
    return held;
}

// One byte; false at the end of the input.
bool read_byte(int fd, unsigned char& c) {
    if (HeldKey& held = held_key(); held.fd == fd) {
        c = held.key;
        held.fd = -1;
        return true;
    }
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

// A key's escape sequence arrives at once; an ESC with nothing after it
// within this time is the ESC key itself.
constexpr int kSequenceGapMs = 50;

bool byte_follows(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, kSequenceGapMs) > 0 && (p.revents & POLLIN) != 0;
}

// After an ESC: false when it is the ESC key itself (nothing follows at
// once, or what follows is Enter or another ESC, which is kept for the next
// answer). Otherwise drops the rest of the escape sequence: "ESC [ ... final"
// (final byte 0x40-0x7E) or "ESC O x"; any other key after ESC goes with it.
bool skip_sequence(int fd) {
    unsigned char c = 0;
    if (!byte_follows(fd) || !read_byte(fd, c)) return false;
    if (c == '\r' || c == '\n' || c == 0x1B) {
        held_key() = HeldKey{fd, c};
        return false;
    }
    if (c == 'O') {
        read_byte(fd, c);
    } else if (c == '[') {
        while (read_byte(fd, c) && !(c >= 0x40 && c <= 0x7E)) {}
    }
    return true;
}

void echo(int fd, const char* text, std::size_t n) {
    if (::write(fd, text, n) < 0) {
        // Nothing to do: an answer is still read when its echo is lost.
    }
}

}  // namespace

TerminalRead read_terminal_line(int fd, int echo_fd, std::string& line, bool (*interrupted)(), bool show_keys) {
    KeyMode mode(fd);
    line.clear();
    if (interrupted != nullptr && interrupted()) return TerminalRead::Break;
    for (unsigned char c = 0;;) {
        if (!read_byte(fd, c)) return TerminalRead::End;
        switch (c) {
            case '\r':
            case '\n': echo(echo_fd, "\n", 1); return TerminalRead::Line;
            case 0x03: echo(echo_fd, "^C\n", 3); return TerminalRead::Break;
            case 0x04:
                if (line.empty()) return TerminalRead::End;
                break;
            case 0x08:
            case 0x7F:
                if (!line.empty()) {
                    // A multi-byte character goes as a whole.
                    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
                    if (!line.empty()) line.pop_back();
                    if (show_keys) echo(echo_fd, "\b \b", 3);
                }
                break;
            case 0x1B:
                if (!skip_sequence(fd)) {
                    echo(echo_fd, "\n", 1);
                    return TerminalRead::Cancel;
                }
                break;
            case '\t':
                line += ' ';
                if (show_keys) echo(echo_fd, " ", 1);
                break;
            default:
                if (c >= 0x20) {
                    line += static_cast<char>(c);
                    if (show_keys) echo(echo_fd, reinterpret_cast<const char*>(&c), 1);
                }
                break;
        }
    }
}

}  // namespace host
