// The platform functions that can be made to fail, standing in front of the
// real POSIX ones (compiled as real_*, see CMakeLists.txt). Every other
// function of the platform layer is the real one, unchanged.
#include "fault_plan.h"
#include "platform/files.h"
#include "platform/process.h"

namespace platform {

OpenResult real_open_file(const std::string& name, Access access, Disposition disposition,
                          Direction direction);
WriteResult real_write_bytes(Handle handle, const char* bytes, std::size_t size);
std::uint32_t real_truncate_at_position(Handle handle, std::int64_t known_position);
PositionResult real_file_position(Handle handle);
std::uint32_t real_set_position(Handle handle, std::int64_t position);
ReadResult real_read_bytes(Handle handle, char* buffer, std::size_t capacity);
ReadResult real_read_bytes_at(Handle handle, std::int64_t offset, char* buffer,
                              std::size_t capacity);
std::uint32_t real_close_handle(Handle handle);
std::uint32_t real_wait_until_read(Handle handle);
std::uint32_t real_refuse_same_file(Handle opened, Handle other);
void real_start_process();
[[noreturn]] void real_exit_process(std::uint32_t status);

OpenResult open_file(const std::string& name, Access access, Disposition disposition,
                     Direction direction) {
  const std::uint32_t injected = fault::count_call(fault::Kind::open, kNoHandle);
  const OpenResult result = injected != 0 ? OpenResult{kNoHandle, injected}
                                          : real_open_file(name, access, disposition, direction);
  fault::note_open(result.handle, name.c_str());
  return result;
}

WriteResult write_bytes(Handle handle, const char* bytes, std::size_t size) {
  const std::uint32_t injected = fault::count_call(fault::Kind::write, handle);
  fault::note_size(size);
  // A refused write takes nothing: the OS reports the failure before any byte.
  if (injected != 0) return {injected, 0};
  return real_write_bytes(handle, bytes, size);
}

std::uint32_t truncate_at_position(Handle handle, std::int64_t known_position) {
  const std::uint32_t injected = fault::count_call(fault::Kind::truncate, handle);
  return injected != 0 ? injected : real_truncate_at_position(handle, known_position);
}

// Learning where a shared input stands is the first step of reading it.
PositionResult file_position(Handle handle) {
  const std::uint32_t injected = fault::count_call(fault::Kind::read, handle);
  return injected != 0 ? PositionResult{0, injected} : real_file_position(handle);
}

std::uint32_t set_position(Handle handle, std::int64_t position) {
  const std::uint32_t injected = fault::count_call(fault::Kind::seek, handle);
  return injected != 0 ? injected : real_set_position(handle, position);
}

ReadResult read_bytes(Handle handle, char* buffer, std::size_t capacity) {
  const std::uint32_t injected = fault::count_call(fault::Kind::read, handle);
  if (injected != 0) return {ReadResult::Outcome::failed, 0, injected};
  return real_read_bytes(handle, buffer, capacity);
}

ReadResult read_bytes_at(Handle handle, std::int64_t offset, char* buffer, std::size_t capacity) {
  const std::uint32_t injected = fault::count_call(fault::Kind::read, handle);
  if (injected != 0) return {ReadResult::Outcome::failed, 0, injected};
  return real_read_bytes_at(handle, offset, buffer, capacity);
}

std::uint32_t close_handle(Handle handle) {
  const std::uint32_t injected = fault::count_call(fault::Kind::close, handle);
  if (injected == 0) return real_close_handle(handle);
  // Like a close that reports an I/O error: the descriptor is gone all the same.
  real_close_handle(handle);
  return injected;
}

std::uint32_t wait_until_read(Handle handle) {
  const std::uint32_t injected = fault::count_call(fault::Kind::unread, handle);
  return injected != 0 ? injected : real_wait_until_read(handle);
}

std::uint32_t refuse_same_file(Handle opened, Handle other) {
  const std::uint32_t injected = fault::count_call(fault::Kind::same_file, opened);
  return injected != 0 ? injected : real_refuse_same_file(opened, other);
}

void start_process() {
  real_start_process();
  fault::arm();
}

void exit_process(std::uint32_t status) {
  fault::write_trace();
  real_exit_process(status);
}

}  // namespace platform
