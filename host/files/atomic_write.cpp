// Atomic replacement of a file: symlink resolution, the checks on what is
// replaced, stale temporaries, mkstemp + write + fsync + rename.
#include "host/files/atomic_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

namespace fs = std::filesystem;

namespace {

// Replaces a file by building its new content in a temporary beside it and renaming that into
// place. Links are resolved first, then the target is checked, leftovers of earlier writes are
// swept away, and the new bytes are written, given permissions and flushed before the rename. The
// overloads taking one string_view wrap it in a one-element span, so the span form of
// replace_file_atomically does the work for the other entry points. Failures travel as a short
// reason without the path; write_file_atomically puts the path in front, and write_module_file
// copies the reason into a caller's char buffer.
std::string errno_text(int e) { return std::strerror(e); }

// The file a path finally names, following symbolic links (a dangling link
// names the file it would create). nullopt after too many links.
bool resolve_links(fs::path path, fs::path& out) {
    // One pass follows one link, so the limit ends a cycle such as a -> b -> a, which would
    // otherwise loop forever.
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        // symlink_status looks at the link itself, so a dangling link is still followed. A path
        // that does not exist is no link and is returned as the file to create.
        if (!fs::is_symlink(fs::symlink_status(path, ec))) {
            out = path;
            return true;
        }
        fs::path next = fs::read_symlink(path, ec);
        if (ec) return false;
        // A relative link counts from the folder holding the link: /a/b/link pointing to ../c
        // becomes /a/b/../c.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return false;
}

// Temporary names are ".<name>.XXXXXX" in the target's folder.
std::string temp_prefix(const fs::path& target) { return "." + target.filename().string() + "."; }

// Accepts the prefix plus exactly six letters or digits, the form mkstemp gives. For plan.dwg the
// prefix ".plan.dwg." has 10 characters, so a match has 16, and a user's ".plan.dwg.bak" with 13
// is left alone.
bool is_our_temp_name(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes temporaries of earlier writes of this target that nobody holds:
// a writer keeps an exclusive lock on its temporary until it is renamed,
// so a file that can be locked was left by a write that died.
void remove_stale_temps(const fs::path& dir, const fs::path& target) {
    const std::string prefix = temp_prefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!is_our_temp_name(name, prefix)) continue;
        // O_NOFOLLOW refuses a link carrying a matching name, and O_NONBLOCK keeps the open from
        // hanging on a FIFO.
        int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // The cheap checks on type and owner come before the lock. LOCK_NB makes a temporary
        // locked by its writer fail at once instead of waiting for that writer to finish.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
        ::close(fd);
    }
}

// Writes the parts in order, as many at a time as one call takes.
bool write_all(int fd, std::span<const std::string_view> parts) {
    constexpr std::size_t kBatch = 512;  // below every system's IOV_MAX
    std::size_t next = 0;                // first part not wholly written
    std::size_t offset = 0;              // bytes of it already written
    while (next < parts.size()) {
        iovec io[kBatch];
        std::size_t count = 0;
        for (std::size_t i = next; i < parts.size() && count < kBatch; ++i) {
            // The offset applies to the first unfinished part only; later parts go out from their
            // start.
            const std::string_view p = i == next ? parts[i].substr(offset) : parts[i];
            if (p.empty()) continue;
            io[count++] = {const_cast<char*>(p.data()), p.size()};
        }
        // What remains consists of empty parts, so everything has been written.
        if (count == 0) break;
        ssize_t n = ::writev(fd, io, static_cast<int>(count));
        if (n < 0) {
            // An interrupted call wrote nothing; next and offset still stand, and the same batch
            // is built again.
            if (errno == EINTR) continue;
            return false;
        }
        // writev may stop anywhere, so the count is walked off the parts. With parts of 3, 0 and 5
        // bytes and 4 written, the first takes 3, the empty one is passed over, and offset becomes
        // 1 in the third; the next call sends its last 4 bytes.
        auto left = static_cast<std::size_t>(n);
        while (next < parts.size() && left >= parts[next].size() - offset) {
            left -= parts[next].size() - offset;
            offset = 0;
            ++next;
        }
        offset += left;
    }
    return true;
}

// The bits are tested first because access lets root write whatever they say. An access failure
// other than EACCES does not count as read-only and is left for the write itself to report.
bool mode_is_read_only(const fs::path& target, const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           (::access(target.c_str(), W_OK) != 0 && errno == EACCES);
}

// This call can read the mask only by setting it, so the old value is put back at once. With a
// mask of 022 a new file gets 0666 & ~022 = 0644.
mode_t current_umask() {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

}  // namespace

bool replace_file_atomically(const fs::path& target, std::string_view data, std::string& reason,
                             const AtomicWriteOptions& options) {
    return replace_file_atomically(target, std::span<const std::string_view>{&data, 1}, reason, options);
}

// The checks return before a temporary exists, so they have nothing to clean up. After mkstemp the
// outcome is carried in ok and err, and failures meet at the one place that removes the temporary.
bool replace_file_atomically(const fs::path& target_in, std::span<const std::string_view> data, std::string& reason,
                             const AtomicWriteOptions& options) {
    struct stat own {};
    // This must look at target_in before the links are resolved, since the resolved path is no
    // longer a link.
    if (options.refuse_link && ::lstat(target_in.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
        std::error_code ec;
        reason = fs::exists(target_in, ec) ? "it is a link to another file" : "it is a link to a missing file";
        return false;
    }
    fs::path target;
    if (!resolve_links(target_in, target)) {
        reason = "too many levels of symbolic links";
        return false;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            reason = S_ISDIR(old.st_mode) ? "it is a folder" : "not a regular file";
            return false;
        }
        if (!options.replace_read_only && mode_is_read_only(target, old)) {
            reason = "the file is read-only";
            return false;
        }
    } else if (errno != ENOENT) {
        // errno is still the one from stat. ENOENT just means a new file; anything else, such as a
        // folder that may not be searched, ends here.
        reason = errno_text(errno);
        return false;
    } else if (options.refuse_dangling_link && target != target_in) {
        reason = "it is a link to a missing file";
        return false;
    }

    fs::path dir = target.parent_path();
    // A bare name has no parent path, but the folder has to be listed and later opened for the
    // flush.
    if (dir.empty()) dir = ".";
    remove_stale_temps(dir, target);

    // mkstemp writes over the six X in place, hence the writable, terminated copy. Using the
    // target's folder keeps both names on one file system, without which rename fails.
    std::string tmpl = (dir / (temp_prefix(target) + "XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    const fs::path tmp{name.data()};
    ::flock(fd, LOCK_EX);  // marks the temporary as in use (see remove_stale_temps)

    bool ok = write_all(fd, data);
    // errno is saved right away because the later close and unlink can overwrite it.
    int err = ok ? 0 : errno;
    if (ok) {
        // mkstemp makes the file private; it takes the old file's permission
        // bits and owner, or those of an ordinary new file.
        if (exists) {
            // When the owner may not be changed, the group alone is tried; -1 leaves the owner as
            // it is. If that fails too, the write goes on with the ownership the temporary has.
            if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
                if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
            ::fchmod(fd, old.st_mode & 0777);
        } else {
            ::fchmod(fd, 0666 & ~current_umask());
        }
        // The content is flushed before the rename, so after a power cut the target's name does
        // not stand for data that never reached the disk.
        if (options.durable && ::fsync(fd) != 0) {
            ok = false;
            err = errno;
        }
    }
    // close can report a delayed write error, which must stop the rename. An earlier error is kept
    // as the reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        reason = errno_text(err);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (!options.durable) return true;
    // The new file is already in place by now, so a folder that cannot be opened or flushed does
    // not turn the result into a failure.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// A missing file, a folder or a link chain that cannot be resolved gives false, so false does not
// mean that a write will succeed.
bool file_is_read_only(const fs::path& target_in) {
    fs::path target;
    struct stat st {};
    if (!resolve_links(target_in, target) || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return mode_is_read_only(target, st);
}

bool write_file_atomically(const fs::path& target, std::string_view data, std::string& error,
                           const AtomicWriteOptions& options) {
    return write_file_atomically(target, std::span<const std::string_view>{&data, 1}, error, options);
}

bool write_file_atomically(const fs::path& target, std::span<const std::string_view> parts, std::string& error,
                           const AtomicWriteOptions& options) {
    std::string reason;
    if (replace_file_atomically(target, parts, reason, options)) return true;
    error = "Cannot write \"" + target.string() + "\": " + reason;
    return false;
}

// Returns 0 when written and -1 otherwise. Null data is accepted with size 0 and makes an empty
// file.
int write_module_file(const fs::path& real, bool held, const char* data, long size, char* reason, int reason_size) {
    std::string why;
    if (size < 0 || (data == nullptr && size != 0)) {
        why = "no data";
    } else if (held) {
        why = "the file is in use";
    } else {
        AtomicWriteOptions options;
        options.refuse_dangling_link = true;
        options.refuse_link = true;
        if (replace_file_atomically(real, std::string_view(data == nullptr ? "" : data, static_cast<std::size_t>(size)),
                                    why, options))
            return 0;
    }
    if (reason != nullptr && reason_size > 0) {
        // A long reason is cut to leave room for the terminator: with reason_size 8, "the file is
        // in use" arrives as "the fil".
        const std::size_t n = std::min(why.size(), static_cast<std::size_t>(reason_size - 1));
        std::memcpy(reason, why.data(), n);
        reason[n] = '\0';
    }
    return -1;
}

}  // namespace host
