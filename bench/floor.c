/* orbent-floor: the least any patcher must do to make this program's
 * output, as a yardstick for whole-process timings. It reads the ROM and
 * writes a new file beside the output in 1 MiB writes (the ROM's bytes, then
 * zeros up to the target size), flushes it to disk, renames it into place
 * and flushes the folder. No patch logic and no temporary patch file.
 *
 * Usage: orbent-floor ROM OUTPUT [TARGET_SIZE]   (default 12582912 bytes)
 *        orbent-floor --read FILE
 * The second reads FILE once from the disk, its cached pages dropped first:
 * the least that proving what was written can cost.
 * Exit status 0 when the output is in place, 1 with a message otherwise. */

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kChunk = 1 << 20 };

static char buffer[kChunk];

static int Fail(const char* what, const char* path) {
  fprintf(stderr, "orbent-floor: %s %s: %s\n", what, path, strerror(errno));
  return 1;
}

static int WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    bytes += n;
    size -= (size_t)n;
  }
  return 0;
}

static int ReadOnce(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open", path);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  for (;;) {
    ssize_t n = read(fd, buffer, kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail("cannot read", path);
    if (n == 0) break;
  }
  close(fd);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--read") == 0) return ReadOnce(argv[2]);
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: orbent-floor ROM OUTPUT [TARGET_SIZE]\n");
    return 2;
  }
  const char* rom_path = argv[1];
  const char* output_path = argv[2];
  unsigned long long target = argc == 4 ? strtoull(argv[3], NULL, 10) : 12582912ull;

  size_t length = strlen(output_path);
  char* staging_path = malloc(length + sizeof ".floor-part");
  if (staging_path == NULL) return 1;
  memcpy(staging_path, output_path, length);
  memcpy(staging_path + length, ".floor-part", sizeof ".floor-part");
  char* directory = strdup(output_path);
  char* slash = strrchr(directory, '/');
  if (slash == NULL) {
    strcpy(directory, ".");
  } else {
    slash[1] = '\0';
  }

  int rom = open(rom_path, O_RDONLY | O_CLOEXEC);
  if (rom < 0) return Fail("cannot open", rom_path);
  int out = open(staging_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return Fail("cannot create", staging_path);

  unsigned long long done = 0;
  int rom_ended = 0;
  /* The buffer holds zeros from here on: the growth is cleared once. */
  size_t dirty_to = 0;
  while (done < target) {
    size_t want = target - done < kChunk ? (size_t)(target - done) : kChunk;
    size_t got = 0;
    while (!rom_ended && got < want) {
      ssize_t n = read(rom, buffer + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail("cannot read", rom_path);
      if (n == 0) rom_ended = 1;
      got += (size_t)n;
    }
    size_t clear_to = dirty_to < want ? dirty_to : want;
    if (got < clear_to) memset(buffer + got, 0, clear_to - got);
    if (dirty_to <= want) dirty_to = got;
    if (WriteAll(out, buffer, want) != 0) return Fail("cannot write", staging_path);
    done += want;
  }
  close(rom);
  if (fsync(out) != 0) return Fail("cannot flush", staging_path);
  if (close(out) != 0) return Fail("cannot close", staging_path);
  if (rename(staging_path, output_path) != 0) return Fail("cannot rename", staging_path);
  int dir = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Fail("cannot open", directory);
  fsync(dir);
  close(dir);
  free(directory);
  free(staging_path);
  return 0;
}
