// The console: keys typed at a terminal (ESC cancels at once, Ctrl-C is the
// user break, keys the console has no use for are dropped, a password shows
// no key), kvhost at a terminal, and the transcript's bound.
#include "host/console/console.h"
#include "host/console/terminal_line.h"
#include "host/console/transcript.h"
#include "tests/support/kvhost_terminal.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using host::TerminalRead;

// A pseudo-terminal: what is written to `keyboard` is typed at `terminal`.
struct Pty {
    int keyboard = -1;
    int terminal = -1;
    Pty() {
        EXPECT_EQ(::openpty(&keyboard, &terminal, nullptr, nullptr, nullptr), 0);
        // Keys typed before the read begins reach it as they are, as they do
        // once a read has begun.
        termios t{};
        ::tcgetattr(terminal, &t);
        t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
        ::tcsetattr(terminal, TCSANOW, &t);
    }
    ~Pty() {
        ::close(keyboard);
        ::close(terminal);
    }
    void type(const std::string& keys) const {
        ASSERT_EQ(::write(keyboard, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
};

TEST(TerminalLine, KeysBecomeTheAnswerOrEndIt) {
    struct Case {
        const char* keys;
        TerminalRead result;
        const char* line;
    };
    const Case cases[] = {
        {"ZOOM\r", TerminalRead::Line, "ZOOM"},
        {"(+ 1 2)\x1b[D\x1b[D\x1b[C\r", TerminalRead::Line, "(+ 1 2)"},  // arrows dropped
        {"\x1b[A\x1bOP12\x1b[3~\r", TerminalRead::Line, "12"},           // up, F1, Delete dropped
        {"abx\x7f"
         "c\r",
         TerminalRead::Line, "abc"},  // Backspace
        {"half typed\x03", TerminalRead::Break, "half typed"},
        {"\x04", TerminalRead::End, ""},
    };
    for (const Case& c : cases) {
        Pty pty;
        pty.type(c.keys);
        std::string line;
        EXPECT_EQ(host::read_terminal_line(pty.terminal, pty.terminal, line), c.result) << c.keys;
        EXPECT_EQ(line, c.line) << c.keys;
    }
}

TEST(TerminalLine, APasswordIsReadWithoutShowingAKey) {
    Pty pty;
    pty.type("s3cret\x7fx\r");
    std::string line;
    EXPECT_EQ(host::read_terminal_line(pty.terminal, pty.terminal, line, nullptr, false), TerminalRead::Line);
    EXPECT_EQ(line, "s3crex");
    // Only the line end reached the screen.
    std::string shown;
    char buffer[64];
    for (pollfd pfd{pty.keyboard, POLLIN, 0}; ::poll(&pfd, 1, 100) > 0;) {
        const ssize_t n = ::read(pty.keyboard, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(shown.find_first_not_of("\r\n"), std::string::npos) << shown;
    EXPECT_FALSE(shown.empty());
}

TEST(TerminalLine, TheEscKeyCancelsWithoutWaitingForEnter) {
    Pty pty;
    pty.type("10,10\x1b");  // nothing follows the ESC
    std::string line;
    EXPECT_EQ(host::read_terminal_line(pty.terminal, pty.terminal, line), TerminalRead::Cancel);
}

// ESC and at once Enter (or a second ESC), as pasted input arrives: the ESC
// cancels this answer and the key after it answers the next one.
TEST(TerminalLine, EscFollowedAtOnceByEnterOrEscCancelsAndKeepsTheKey) {
    struct Read {
        TerminalRead result;
        const char* line;
    };
    struct Case {
        const char* keys;
        std::vector<Read> reads;
    };
    const Case cases[] = {
        {"75\x1b\rQUIT\r", {{TerminalRead::Cancel, "75"}, {TerminalRead::Line, ""}, {TerminalRead::Line, "QUIT"}}},
        {"\x1b\nQUIT\r", {{TerminalRead::Cancel, ""}, {TerminalRead::Line, ""}, {TerminalRead::Line, "QUIT"}}},
        {"\x1b\x1b\r", {{TerminalRead::Cancel, ""}, {TerminalRead::Cancel, ""}, {TerminalRead::Line, ""}}},
    };
    for (const Case& c : cases) {
        Pty pty;
        pty.type(c.keys);
        for (const Read& want : c.reads) {
            std::string line;
            EXPECT_EQ(host::read_terminal_line(pty.terminal, pty.terminal, line), want.result) << c.keys;
            EXPECT_EQ(line, want.line) << c.keys;
        }
    }
}

// kvhost at a terminal: reads what it printed up to `expected`, or until it
// stops printing.
class KvhostAtTerminal : public kvtest::KvhostTerminal {
protected:
    void SetUp() override { launch({"--root", (dir_ / "root").string()}); }
};

TEST_F(KvhostAtTerminal, EscAndCtrlCCancelThePromptAndArrowsAreIgnored) {
    ASSERT_NE(until("Command: ").find("Command: "), std::string::npos);
    type("ZOOM\r");
    ASSERT_NE(until("Window]: ").find("Window]: "), std::string::npos);
    type("\x1b");  // the ESC key alone, no Enter
    EXPECT_NE(until("*Cancel*").find("*Cancel*"), std::string::npos);
    type("LAYER\r");
    ASSERT_NE(until("Unlock]: ").find("Unlock]: "), std::string::npos);
    type("N\x03");  // Ctrl-C while the prompt waits
    EXPECT_NE(until("*Cancel*").find("*Cancel*"), std::string::npos);
    type("(+ 1 2)\x1b[A\x1b[D\r");
    const std::string sum = until("3\r\n");
    EXPECT_NE(sum.find("3\r\n"), std::string::npos) << sum;
    EXPECT_EQ(sum.find("Unknown command"), std::string::npos) << sum;
    quit();
}

TEST_F(KvhostAtTerminal, AStatusLineIsRewrittenInPlace) {
    const std::string lisp = (dir_ / "progress.lsp").string();
    {
        std::ofstream out(lisp);
        out << "(defun C:PROGRESS ()\n"
               "  (princ \"\\rLoad.\") (princ \"\\rLoad..\") (princ \"\\rLoad...dims\") (princ \"\\n\")\n"
               "  (princ \"  10% a   \\r\") (princ \"  90% b   \\r\") (princ \"note\\n\") (princ))\n";
    }
    ASSERT_NE(until("Command: ").find("Command: "), std::string::npos);
    type("(load \"" + lisp + "\")\r");
    ASSERT_NE(until("Command: ").find("Command: "), std::string::npos);
    type("PROGRESS\r");
    const std::string shown = until("note");
    // Each state returns to the line's start; the terminal keeps the last.
    EXPECT_NE(shown.find("\rLoad.\rLoad..\rLoad...dims\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  10% a   \r  90% b   \r"), std::string::npos) << shown;
    type("QUIT\r");
    until("the terminal closes");
}

TEST(StatusLine, OffATerminalOnlyTheLastStateIsWrittenOnce) {
    host::console_reset();
    host::transcript_clear();
    host::console_set_output_terminal(false);
    ::testing::internal::CaptureStdout();
    for (const char* text : {"\rLoad.", "\rLoad..", "\a", "\rLoad...dims", "\n", "  50% x  \r", "  70% y  \r",
                             "warning", "\n", "text\r", "     \r"})
        host::console_write(text);
    host::console_end_line();
    host::console_write("prompt: ");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Load...dims\n  70% y\nwarning\nprompt: ");
    const std::deque<std::string> expected{"Load...dims", "  70% y", "warning"};
    EXPECT_EQ(host::transcript(), expected);
    EXPECT_EQ(host::console_current_line(), "prompt: ");
    host::console_reset();
}

TEST(Transcript, KeepsOnlyTheLatestLines) {
    host::transcript_clear();
    host::set_transcript_limit(3);
    for (int i = 1; i <= 5; ++i) host::transcript_append("line " + std::to_string(i));
    ASSERT_EQ(host::transcript().size(), 3u);
    EXPECT_EQ(host::transcript().front(), "line 3");
    EXPECT_EQ(host::transcript().back(), "line 5");
    host::set_transcript_limit(host::kTranscriptLines);
}

}  // namespace
