// The host's help viewer: a help file is text in topics, each started by a
// line "[Name]" and holding the lines up to the next topic; lines starting
// with ";" are comments. The viewer prints the text of the topic asked for
// on the console instead of opening a window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The text of `topic` in the help file's bytes, each line ending in a line
// feed; nullopt when the file has no such topic. Names compare without
// regard to case.
std::optional<std::string> help_topic_text(std::string_view file_text, std::string_view topic);

// What the help viewer shows for ads_help: the topic's text; for an empty
// topic the "Contents" topic (and "How_To_Use_Help" for command 4); a
// message when the file or the topic cannot be shown.
std::string help_view(const std::string& file, const std::string& topic, int command);

}  // namespace host
