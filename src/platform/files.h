// Files and the handles of open objects: opening, reading, writing, cutting,
// closing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/handle.h"

namespace platform {

enum class Access { read_write, read_only };
enum class Disposition { open_or_create, open_existing };
// Which way the stream that opens the object moves its bytes.
enum class Direction { input, output };

// `disk` is a regular file only: what the cut after the first record and the
// give-back of unread input apply to.
enum class HandleType { disk, character, pipe, unknown };

struct OpenResult {
  Handle handle = kNoHandle;  // kNoHandle on failure
  std::uint32_t error = 0;    // OS code of the failure
  // What was opened, when the open learned it on the way; unknown otherwise
  // (handle_type tells).
  HandleType type = HandleType::unknown;
};

// Opens (or creates) a file without changing its content, positioned at its
// start. While it stays open, no other process can open it for writing through
// this function (Windows: share mode FILE_SHARE_READ; POSIX: whole-file locks
// on the open file description, both a POSIX record lock and a BSD lock,
// exclusive for read_write and shared for read_only, taken on regular files
// without waiting). When another process holds the file that way, or with
// either kind of lock, the open fails with an error classified `sharing`. The
// POSIX locks are advisory: they stop only programs that lock too.
// An existing regular file whose mode bits give nobody write access is not
// opened read_write, even by a user the system lets write it (root): that open
// fails as access denied.
// A directory is never opened: it fails with an error classified
// `access_denied`, for either access. On Windows a name that the system would
// take for something other than that file (windows_file_names.h: a stray
// colon, a device in a folder) fails, before anything is opened, with an
// error classified `bad_name`; so does, in the page (a browser host that
// saves the files), a name the browser would save under another name
// (browser_file_names.h).
//
// `access` is what a regular file is opened with. An existing object that is
// not a regular file (on POSIX a FIFO or a device) is opened the way the
// stream uses it instead: for reading only for `input`, so that the end of
// the writer's data is seen; for writing only for `output` (a FIFO then waits
// for its reader to open it, and the bytes go to that reader), and for
// reading only, without waiting, when `access` is read_only (the stream takes
// no bytes then). Windows opens every object as `access` says: a pipe's client
// end never holds the other end.
OpenResult open_file(const std::string& name, Access access, Disposition disposition,
                     Direction direction);

// The name under which open_file reaches the null device (every byte written
// is taken and dropped, every read finds end of data).
std::string null_device_name();

// The absolute form of `name`, made against the current directory the way the
// OS does it textually (no symbolic links followed). Empty when the OS cannot
// make one or it would need 257 characters or more. For showing a name only:
// the text may name another file than `name` does (a symbolic link before
// "..", a folder name that the Windows ANSI code page cannot spell).
std::string absolute_path(const std::string& name);

HandleType handle_type(Handle handle);

// Whether every write through the handle goes to the end of the file,
// wherever the handle's position stands: a file opened for appending (POSIX
// O_APPEND; on Windows a handle granted appending but not writing, the only
// form of appending a handle itself shows). Others may append to such a file
// at the same time, so its length is not ours to set. False when it cannot be
// told.
bool appends_at_end(Handle handle);

// Hands all `size` bytes to the OS at the current position, continuing
// partial writes and retrying interrupted ones, in calls of at most 262144
// bytes. On failure, `written` tells how many bytes the OS took before it
// refused and the OS code is returned; 0 means success.
struct WriteResult {
  std::uint32_t error = 0;
  std::size_t written = 0;
};
WriteResult write_bytes(Handle handle, const char* bytes, std::size_t size);

// Cuts the file at its current position. `known_position`, when not negative,
// is that position as the caller knows it, which spares asking the OS for it.
// Returns 0 or the OS code.
std::uint32_t truncate_at_position(Handle handle, std::int64_t known_position);

// Takes back the last `count` bytes that a failed write_bytes left on a disk
// file, so that the file does not end in a torn record: when those bytes are
// the end of the file, cuts the file where they began and moves the position
// there; bytes that overwrote older content further inside stay. Returns 0 or
// the OS code.
std::uint32_t take_back_bytes(Handle handle, std::size_t count);

// The file position of a seekable file's handle, in bytes from its start;
// `error` is the OS code when it cannot be told.
struct PositionResult {
  std::int64_t position = 0;
  std::uint32_t error = 0;
};
PositionResult file_position(Handle handle);

// Sets the file position of a seekable file's handle to `position` bytes from
// its start. Returns 0 or the OS code.
std::uint32_t set_position(Handle handle, std::int64_t position);

// Reads at most `capacity` bytes, waiting for them as long as it takes, also
// on a handle set not to wait (its "no data yet" is no failure). Tells end of
// data and failure apart; an OS read abandoned because of a console event is
// reported as `aborted`.
struct ReadResult {
  enum class Outcome { data, end_of_data, failed, aborted } outcome = Outcome::data;
  std::size_t count = 0;
  std::uint32_t error = 0;
};
ReadResult read_bytes(Handle handle, char* buffer, std::size_t capacity);

// Reads at most `capacity` bytes of a seekable file from `offset` bytes after
// its start, as read_bytes does, and leaves the handle's file position where
// it stands: another process that shares the position (an inherited standard
// input) sees it move only when set_position moves it. Windows moves a
// handle's position with every read, so the bytes are read through a second
// handle of the file with a position of its own; where the file's share mode
// allows none, through the shared handle, whose position is put back right
// after the read.
ReadResult read_bytes_at(Handle handle, std::int64_t offset, char* buffer, std::size_t capacity);

// For a pipe (POSIX: a FIFO) written through the handle: waits until its
// reader has taken every byte written into it, and returns 0; returns the OS
// code of a broken pipe when the reader has gone with bytes unread, which are
// then lost. Anything else returns 0 at once.
std::uint32_t wait_until_read(Handle handle);

// 0 when `opened` and `other` reach different files; otherwise the OS code of
// a sharing conflict (classified `sharing`), as the open of `opened` would
// have met had `other` been opened with a share mode.
std::uint32_t refuse_same_file(Handle opened, Handle other);

// Closes a handle. Returns 0 or the OS code.
std::uint32_t close_handle(Handle handle);

// Appends the bytes to the named file (created if missing), used for the
// diagnostic log. Returns false when it could not be done.
bool append_to_file(const std::string& name, std::string_view bytes);

}  // namespace platform
