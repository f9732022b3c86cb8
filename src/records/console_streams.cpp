// The console streams: console output (unit -1) and console input (unit -4),
// attached on first use to the standard handles, to a file or device named by
// FOR_PRINT / FOR_READ, or to the console itself when a standard handle is not
// usable.
#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>

#include "diagnostics/status.h"
#include "ending/termination.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/stream_opening.h"
#include "records/stream_state.h"
#include "records/streams.h"

namespace records {

namespace {

namespace error = diagnostics::error;
using namespace stream_opening;

// What a FOR_PRINT or FOR_READ value names when it is a device name.
enum class Device { none, standard_output, standard_input, standard_error, null, refused };

struct DeviceName {
  std::string_view name;
  Device device;
};

constexpr std::array kDeviceNames{
    DeviceName{"CON", Device::standard_output},  DeviceName{"CONOUT$", Device::standard_output},
    DeviceName{"USER", Device::standard_output}, DeviceName{"CONIN$", Device::standard_input},
    DeviceName{"ERR", Device::standard_error},   DeviceName{"NUL", Device::null},
    DeviceName{"PRN", Device::refused},          DeviceName{"AUX", Device::refused},
    DeviceName{"LINE", Device::refused},         DeviceName{"COM1", Device::refused},
    DeviceName{"COM2", Device::refused},         DeviceName{"COM3", Device::refused},
    DeviceName{"COM4", Device::refused},         DeviceName{"LPT1", Device::refused},
    DeviceName{"LPT2", Device::refused},         DeviceName{"LPT3", Device::refused},
    DeviceName{"LPT4", Device::refused},
};

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The part of the value before its last period decides, without regard to case.
Device device_named(std::string_view value) {
  const std::string_view stem = value.substr(0, value.rfind('.'));
  for (const DeviceName& entry : kDeviceNames) {
    if (std::equal(stem.begin(), stem.end(), entry.name.begin(), entry.name.end(),
                   [](char a, char b) { return upper(a) == b; })) {
      return entry.device;
    }
  }
  return Device::none;
}

platform::StandardStream standard_stream_of(Device device) {
  switch (device) {
    case Device::standard_input:
      return platform::StandardStream::input;
    case Device::standard_error:
      return platform::StandardStream::error;
    default:
      return platform::StandardStream::output;
  }
}

// A usable standard handle is taken as it is; otherwise the console itself is
// opened, and the stream keeps the name it was given.
// Returns the type of the handle, when the connection learned it.
platform::HandleType connect_standard(StreamUse& use, Stream& stream,
                                      platform::StandardStream which,
                                      platform::Disposition disposition) {
  if (const platform::Handle handle = platform::standard_handle(which);
      handle != platform::kNoHandle) {
    stream.take_handle(handle, false);
    return platform::HandleType::unknown;
  }
  return open_with_fallback(use, stream, [which, disposition](platform::Access access) {
    return platform::open_console(which, access, disposition);
  });
}

Stream& attach(StreamNumber number) {
  Stream& stream = slot_for(number);
  StreamUse use(stream);
  if (stream.is_open()) return stream;
  const bool output = number == StreamNumber::console_output;
  // Console input replaced by a file needs the file to exist ("old").
  const platform::Disposition disposition =
      output ? platform::Disposition::open_or_create : platform::Disposition::open_existing;

  const std::optional<std::string> value =
      platform::environment_variable(output ? "FOR_PRINT" : "FOR_READ");
  if (!value || value->empty()) {
    stream.reset(output ? "CONOUT$" : "CONIN$");
    stream.mark_open(connect_standard(
        use, stream, output ? platform::StandardStream::output : platform::StandardStream::input,
        disposition));
    return stream;
  }

  // The whole name decides, as it is the whole name that a file would be
  // opened under.
  const std::string whole_name = trimmed_name(*value);
  // A name of the standard stream itself means the stream as inherited: its
  // file position, shared with whoever reads or writes next, and its
  // appending.
  if (const std::optional<platform::StandardStream> standard =
          platform::standard_stream_named(whole_name)) {
    stream.reset(trimmed_name(*value, kShownNameLength));
    stream.mark_open(connect_standard(use, stream, *standard, disposition));
    return stream;
  }
  const Device device = device_named(whole_name);
  if (device == Device::none) {
    use.end();
    return open_file_stream(number, *value, disposition);
  }
  // A device keeps the name it was given; it is no file to make absolute.
  stream.reset(trimmed_name(*value, kShownNameLength));
  platform::HandleType type = platform::HandleType::unknown;
  switch (device) {
    case Device::refused:
      report_failure(use, stream, error::no_such_device);
    case Device::null: {
      const std::string null_device = platform::null_device_name();
      const platform::Direction direction =
          output ? platform::Direction::output : platform::Direction::input;
      type = open_with_fallback(
          use, stream, [&null_device, disposition, direction](platform::Access access) {
            return platform::open_file(null_device, access, disposition, direction);
          });
      break;
    }
    default:
      type = connect_standard(use, stream, standard_stream_of(device), disposition);
      break;
  }
  stream.mark_open(type);
  return stream;
}

}  // namespace

Stream& attach_console_stream(StreamNumber console) {
  try {
    return attach(console);
  } catch (const std::bad_alloc&) {
    ending::fail(error::out_of_memory);
  }
}

}  // namespace records
