// The link pipe between the host and an external program.
//
// Two pipes, one each way; the child finds its ends in the environment
// variable KV_LINK_FD ("<read fd>,<write fd>"). Every message is one line of
// tab-separated fields; the first field is the verb. Tabs, newlines and
// backslashes inside a field are escaped as \t, \n and \\.
//
// Host to program (requests):
//   RQ <code> [<function code> <argument values...>]
//       RQXLOAD 100 (define your functions), RQXUNLD 101, RQSUBR 102 (call a
//       function), RQQUIT 16 (end).
// Program to host, while it serves a request (calls, each answered by the
// host with "OK <status> [<value>...]"):
//   DEFUN <name> <code>          UNDEF <name> <code>
//   PRINT <text>                 GETVAR <name>        SETVAR <name> <value>
//   FINDFILE <name>              COMMAND <values...>  GETSTRING <cronly> <prompt>
// Program to host, ending the request:
//   REPLY <RSRSLT|RSERR> [<result values...>]      (FAIL <text> before it for ads_fail)
//
// Values (one field each): s:<text> h:<short> l:<long> r:<real> p:<x>,<y>,<z>
// q:<x>,<y> e:<w1>,<w2> (entity) k:<w1>,<w2> (selection set), T, N (nil),
// V (void), ( and ) (list begin and end), . (dotted pair).
#pragma once

#include "ads_types.h"

#include <optional>
#include <string>
#include <vector>

namespace host::link {

constexpr std::size_t kMaxLine = 1 << 20;  // a longer message is a broken link

std::string escape(const std::string& field);
std::string unescape(const std::string& field);

// A message as fields (unescaped) and back to a line (without its newline).
std::vector<std::string> split(const std::string& line);
std::string join(const std::vector<std::string>& fields);

// Result-buffer lists as value fields and back (nullopt: a field that is not
// a value). The list returned is the caller's (ads_relrb).
std::vector<std::string> encode_values(const resbuf* list);
std::optional<resbuf*> decode_values(const std::vector<std::string>& fields, std::size_t from);

// Line-based reading and writing on a file descriptor.
bool write_line(int fd, const std::string& line);
std::optional<std::string> read_line(int fd);

}  // namespace host::link
