// The floor: the least any program can spend on one run. It reads the two
// answers, seeds the program's own two-modulus generator (run/uniform_source.h)
// from the calendar seconds plus the elapsed milliseconds, draws by rejection
// with one flag bit per value, and writes the same bytes in the same records,
// each record in one write(2): the two prompts, the 2N + 5 records of the
// result file, the console stamp.
// Nothing else: no diagnostics, no layouts, no stream layer. bench/compare
// times examdraw against it. Any failure simply ends it with status 1.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "run/uniform_source.h"

namespace {

timespec started{};

void put(int fd, const char* bytes, std::size_t size) {
  if (write(fd, bytes, size) != static_cast<ssize_t>(size)) _exit(1);
}

// Console input as it arrives: read(2) until the wanted line is in.
char input[512];
std::size_t input_used = 0;
std::size_t input_lines = 0;

void read_lines(std::size_t wanted) {
  while (input_lines < wanted && input_used < sizeof input) {
    const ssize_t got = read(0, input + input_used, sizeof input - input_used);
    if (got <= 0) _exit(1);
    for (std::size_t i = input_used; i < input_used + static_cast<std::size_t>(got); ++i) {
      input_lines += input[i] == '\n';
    }
    input_used += static_cast<std::size_t>(got);
  }
}

// The first line's first 6 characters, blank-padded.
void group_code(char* group) {
  std::memset(group, ' ', 6);
  for (std::size_t at = 0; at < input_used && at < 6 && input[at] != '\n' && input[at] != '\r';
       ++at) {
    group[at] = input[at];
  }
}

// The second line's digits.
std::int32_t student_count() {
  std::size_t at = 0;
  while (at < input_used && input[at] != '\n') ++at;
  std::int64_t count = 0;
  for (++at; at < input_used && input[at] >= '0' && input[at] <= '9'; ++at) {
    count = count * 10 + (input[at] - '0');
  }
  if (count < 1 || count >= (std::int64_t{1} << 30)) _exit(1);
  return static_cast<std::int32_t>(count);
}

// The seed from the calendar seconds plus the milliseconds since the start,
// made into the generator's two seeds as the program makes them.
run::UniformSource seeded_from_clock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto elapsed = static_cast<std::uint32_t>((now.tv_sec - started.tv_sec) * 1000 +
                                                  (now.tv_nsec - started.tv_nsec) / 1000000);
  return run::source_seeded_with(static_cast<std::uint32_t>(time(nullptr)) + elapsed);
}

void draw(std::int32_t* table, std::int32_t n, run::UniformSource& source) {
  auto* taken = static_cast<std::uint64_t*>(std::calloc(static_cast<std::size_t>(n) / 64 + 1, 8));
  if (taken == nullptr) _exit(1);
  taken[0] = 1;  // the empty entries hold 0, so 0 is always taken
  for (std::int32_t filled = 0; filled < n;) {
    const auto k = static_cast<std::uint32_t>(static_cast<double>(n) * source.next_uniform() + 0.5);
    const std::uint64_t bit = std::uint64_t{1} << (k & 63);
    if (taken[k >> 6] & bit) continue;
    taken[k >> 6] |= bit;
    table[filled++] = static_cast<std::int32_t>(k);
  }
  std::free(taken);
}

// Right-aligns v in the 12 columns that end at `end`.
void render12(std::uint32_t v, char* end) {
  char* cursor = end;
  do {
    *--cursor = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (cursor > end - 12) *--cursor = ' ';
}

void two_digits(int v, char* out) {
  out[0] = static_cast<char>('0' + v / 10);
  out[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

int main() {
  clock_gettime(CLOCK_MONOTONIC, &started);
  put(1, " Grupa: ", 8);
  read_lines(1);
  char group[6];
  group_code(group);
  put(1, " Numar de studenti in grupa: ", 29);
  read_lines(2);
  const std::int32_t n = student_count();

  auto* table = static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(n), 4));
  if (table == nullptr) _exit(1);
  run::UniformSource source = seeded_from_clock();

  char name[36] = "Numere de ordine - Grupa ";
  std::memcpy(name + 25, group, 6);
  std::memcpy(name + 31, ".rez", 5);
  const int fd = open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) _exit(1);
  // No other process may write the file while it is open.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) _exit(1);

  draw(table, n, source);

  char header[15] = " GRUPA ";
  std::memcpy(header + 7, group, 6);
  std::memcpy(header + 13, "\r\n", 2);
  put(fd, header, sizeof header);
  if (ftruncate(fd, sizeof header) != 0) _exit(1);  // the old, longer content goes
  put(fd, "\r\n", 2);
  put(fd, " Nr_de_ordine_jurnal  Numar_Problema_Examen\r\n", 45);
  char row[26];
  row[24] = '\r';
  row[25] = '\n';
  for (std::int32_t i = 0; i < n; ++i) {
    put(fd, " \r\n", 3);
    render12(static_cast<std::uint32_t>(i + 1), row + 12);
    render12(static_cast<std::uint32_t>(table[i]), row + 24);
    put(fd, row, sizeof row);
  }
  std::free(table);

  // Date and time: two readings of the local clock, the date first.
  timespec now{};
  tm fields{};
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &fields);
  char stamp[] = " yyyy-mm-dd   hh:mm:ss\r\n";
  const int year = fields.tm_year + 1900;
  two_digits(year / 100, stamp + 1);
  two_digits(year % 100, stamp + 3);
  two_digits(fields.tm_mon + 1, stamp + 6);
  two_digits(fields.tm_mday, stamp + 9);
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &fields);
  two_digits(fields.tm_hour, stamp + 14);
  two_digits(fields.tm_min, stamp + 17);
  two_digits(fields.tm_sec, stamp + 20);
  put(fd, "\r\n", 2);
  put(fd, stamp, 24);
  put(1, "\r\n", 2);
  put(1, stamp + 1, 23);
  if (close(fd) != 0) _exit(1);
  return 0;
}
