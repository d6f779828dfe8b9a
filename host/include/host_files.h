// Host API: Windows-style paths and the file operations a module and its
// installer use. Paths such as C:\KORA\kvset.dat or c:/kora/KVSET.DAT name
// files under the host's root (one folder per drive letter); names are looked
// up case-insensitively and ".." never leaves the root.
#pragma once

#include "ads_types.h"

#include <cstdio>

// Opens a file with the modes of fopen ("r", "rb", "w", "wb", "a", "ab",
// "r+", ...). Text and binary modes both keep the bytes as written (line ends
// are never translated). A file that is in use cannot be opened for writing
// or appending. Answers nullptr when the file cannot be opened.
std::FILE* host_fopen(const char* path, const char* mode);

// Replaces the file at path with the size bytes at data, atomically: they go
// to a private temporary file in the same folder, are flushed to disk and
// renamed over the file, so a crash or a full disk leaves either the old file
// whole or the new one. The file keeps its permission bits. A link to a file
// is written through, as SAVE does; a link to a missing file or a folder, a
// folder, a read-only file and a file in use are refused. Answers 0 on
// success; on failure -1, and why (without the path) in reason, of
// reason_size bytes, when reason is not null.
int host_write_file(const char* path, const char* data, long size, char* reason, int reason_size);

// Each answers 0 on success and -1 on failure, as remove() and rename() do.
// A file in use can be neither removed nor renamed; rename never replaces an
// existing file.
int host_remove(const char* path);
int host_rename(const char* from, const char* to);
int host_mkdir(const char* path);  // the parent must exist
int host_rmdir(const char* path);  // the directory must be empty

// 1 when the path names an existing file or directory, else 0.
int host_exists(const char* path);
// 1 when the path names an existing directory, else 0.
int host_is_directory(const char* path);
// The size of a file in bytes, or -1 when there is no such file.
long host_file_size(const char* path);
// 1 when the file exists and is in use (held by the host: a loaded module,
// or marked with host_set_file_in_use), else 0.
int host_file_in_use(const char* path);
// Marks or clears the in-use state of a file (tests, and the module loader).
int host_set_file_in_use(const char* path, int in_use);

// The real (host system) path a Windows-style path maps to, into `result`
// of `size` bytes. Answers RTNORM, or RTERROR when the path cannot be mapped
// or does not fit.
int host_real_path(const char* path, char* result, int size);

// Searches the drawing's folder, then the support path, case-insensitively.
// A name with a drive or folder is only checked where it points. On RTNORM
// `result` (at least 512 bytes) holds the Windows-style path of the file as
// it exists (real case, backslashes); RTERROR when not found.
int ads_findfile(const char* fname, char* result);
