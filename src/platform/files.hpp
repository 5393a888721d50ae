#pragma once

#include <string>
#include <string_view>

#include "platform/bytes.hpp"

/// The little that tavix does with the file system. Every failure is an `Io` error, that of a path holding
/// NUL included.
namespace tavix {

/// Makes `path` a regular file that holds `content`, all at once and for good: a temporary file beside it is
/// written, flushed to stable storage and renamed over it, and then the directory that holds both is flushed
/// where its file system can, so that a crash cannot undo the rename. The file takes the permissions of what
/// `path` led to, or 0600. A failure leaves `path` as it was, and no temporary file; only a failure to open
/// or flush the directory comes when the new file is already in place. Its error names `path`.
void write_atomically(std::string_view path, ByteView content);

/// A new directory that only its owner can enter, under `TMPDIR` or else /tmp. It goes with this object, and
/// so does all that it holds.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  /// Creates the file `name` in this directory and returns its path.
  std::string write(std::string_view name, ByteView content) const;

 private:
  std::string path_;
};

}  // namespace tavix
