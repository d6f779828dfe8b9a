// The one way the host replaces a file: the bytes go to a private temporary
// file in the target's folder (mkstemp), are flushed to disk, and the
// temporary is renamed over the target, so a reader or a crash sees either
// the old file or the new one, never a part.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace host {

struct AtomicWriteOptions {
    // A file without write permission is refused unless the caller was told
    // to replace it anyway.
    bool replace_read_only = false;
    // A symbolic link whose file does not exist is refused instead of
    // creating that file wherever the link points.
    bool refuse_dangling_link = false;
    // A symbolic link at the target, to an existing file or not, is refused:
    // files made on someone else's behalf (a module's own files, slides) are
    // never written through a link planted in their place.
    bool refuse_link = false;
    // The file and the rename are flushed to disk before the call returns,
    // so a power cut keeps the new file. A file made again on demand (a
    // slide of the screen) need not wait for the disk: without the flush a
    // reader still sees the old file or the new one, never a part.
    bool durable = true;
};

// Writes data as the file at target. A symbolic link is written through to
// the file it names; an existing file keeps its permission bits and, where
// the process may set them, its owner and group; a target that is not a
// regular file (a folder, FIFO, device) is refused. Temporary files left by
// an interrupted write of the same target are removed first. On failure
// the target is untouched and reason says why (without the path).
bool replace_file_atomically(const std::filesystem::path& target, std::string_view data, std::string& reason,
                             const AtomicWriteOptions& options = {});
// The same for data given as parts written one after the other.
bool replace_file_atomically(const std::filesystem::path& target, std::span<const std::string_view> parts,
                             std::string& reason, const AtomicWriteOptions& options = {});

// True when target (through its links) is an existing file this process
// may not write, which replace_file_atomically refuses unless told otherwise.
bool file_is_read_only(const std::filesystem::path& target);

// The same for files a command writes (slides, SVG pictures), with the
// message shown to the user: Cannot write "path": reason.
bool write_file_atomically(const std::filesystem::path& target, std::string_view data, std::string& error,
                           const AtomicWriteOptions& options = {});
bool write_file_atomically(const std::filesystem::path& target, std::span<const std::string_view> parts,
                           std::string& error, const AtomicWriteOptions& options = {});

// The body of host_write_file once the path is mapped to real (held: the
// host holds the file): the checks, the write and the reason copied out.
int write_module_file(const std::filesystem::path& real, bool held, const char* data, long size, char* reason,
                      int reason_size);

}  // namespace host
