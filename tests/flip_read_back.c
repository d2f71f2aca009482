/* A disk that gives back other bytes than it was given, for a whole program:
 * loaded with LD_PRELOAD, it flips the lowest bit of the first byte of every
 * read of the file the patch job is making (an unnamed file, or the hidden
 * ".orbent-…" one where the file system has no unnamed files). Every other
 * read is left alone. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int IsTheFileBeingMade(int fd) {
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return strstr(path, "/.orbent-") != NULL || strstr(path, " (deleted)") != NULL;
}

static ssize_t Flipped(int fd, void* buffer, ssize_t got) {
  if (got > 0 && IsTheFileBeingMade(fd)) ((unsigned char*)buffer)[0] ^= 1;
  return got;
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  static ssize_t (*real)(int, void*, size_t, off_t);
  if (real == NULL) real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread64");
  return Flipped(fd, buffer, real(fd, buffer, count, offset));
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return pread64(fd, buffer, count, offset);
}
