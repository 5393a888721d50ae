/* Preloaded into a process, this stands between it and the C library's fsync, rename and open. While
   FLUSHES_LOG names a file, each fsync and rename appends a line to it: "fsync file", "fsync directory DEVICE
   INODE" or "rename FROM TO". While FLUSHES_DIRECTORY_ERRNO holds a number, the flush of a directory fails with
   that errno instead of taking place; while FLUSHES_OPEN_DIRECTORY_ERRNO does, so does opening a directory. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*Open)(const char*, int, ...);

static Open next_open(const char* name) { return (Open)dlsym(RTLD_NEXT, name); }

static void record(const char* line) {
  const char* log = getenv("FLUSHES_LOG");
  if (log == NULL) return;
  const int saved = errno;
  const int descriptor = next_open("open")(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor >= 0) {
    if (write(descriptor, line, strlen(line)) < 0) abort();
    close(descriptor);
  }
  errno = saved;
}

/* -1, with errno set to the number that the environment variable `variable` holds, when it is set; else 0. */
static int failure_from(const char* variable) {
  const char* failure = getenv(variable);
  if (failure == NULL) return 0;
  errno = atoi(failure);
  return -1;
}

/* Opens as the C library's function `name` would, unless a directory is to be opened and may not. */
static int opened(Open* next, const char* name, const char* path, int flags, va_list arguments) {
  if (*next == NULL) *next = next_open(name);
  const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
  const int directory = (flags & O_DIRECTORY) != 0 && (flags & O_TMPFILE) != O_TMPFILE;
  if (directory && failure_from("FLUSHES_OPEN_DIRECTORY_ERRNO") != 0) return -1;
  return (*next)(path, flags, mode);
}

/* open and open64 take the same arguments, and a caller may reach either. */
#define INTERPOSED_OPEN(name)                                           \
  int name(const char* path, int flags, ...) {                          \
    static Open next;                                                   \
    va_list arguments;                                                  \
    va_start(arguments, flags);                                         \
    const int result = opened(&next, #name, path, flags, arguments);    \
    va_end(arguments);                                                  \
    return result;                                                      \
  }

INTERPOSED_OPEN(open)
INTERPOSED_OPEN(open64)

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
  if (failure_from("FLUSHES_DIRECTORY_ERRNO") != 0) return -1;
  return next(descriptor);
}

int rename(const char* from, const char* to) {
  static int (*next)(const char*, const char*);
  if (next == NULL) next = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  char line[8192];
  snprintf(line, sizeof line, "rename %s %s\n", from, to);
  record(line);
  return next(from, to);
}
