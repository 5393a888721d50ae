/* Preloaded into a process, this stands between it and the C library's fsync and rename. While
   FLUSHES_LOG names a file, each call appends a line to it: "fsync file", "fsync directory DEVICE INODE" or
   "rename FROM TO". While FLUSHES_DIRECTORY_ERRNO holds a number, the flush of a directory fails with that
   errno instead of taking place. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void record(const char* line) {
  const char* log = getenv("FLUSHES_LOG");
  if (log == NULL) return;
  const int saved = errno;
  const int descriptor = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor >= 0) {
    if (write(descriptor, line, strlen(line)) < 0) abort();
    close(descriptor);
  }
  errno = saved;
}

int fsync(int descriptor) {
  static int (*next)(int);
  if (next == NULL) next = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISDIR(status.st_mode)) {
    record("fsync file\n");
    return next(descriptor);
  }
  char line[128];
  snprintf(line, sizeof line, "fsync directory %ju %ju\n", (uintmax_t)status.st_dev, (uintmax_t)status.st_ino);
  record(line);
  const char* failure = getenv("FLUSHES_DIRECTORY_ERRNO");
  if (failure == NULL) return next(descriptor);
  errno = atoi(failure);
  return -1;
}

int rename(const char* from, const char* to) {
  static int (*next)(const char*, const char*);
  if (next == NULL) next = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  char line[8192];
  snprintf(line, sizeof line, "rename %s %s\n", from, to);
  record(line);
  return next(from, to);
}
