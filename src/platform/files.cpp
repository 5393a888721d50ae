#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>

#include "platform/error.hpp"

namespace tavix {
namespace {

constexpr mode_t owner_only = S_IRUSR | S_IWUSR;
constexpr mode_t permission_bits = 07777;
constexpr int name_attempts = 65'536;

/// Repeats a system call for as long as signals interrupt it.
template <class Call>
auto uninterrupted(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

template <class Call>
auto checked(Call call) {
  const auto result = uninterrupted(call);
  if (result < 0) throw Error::io(errno);
  return result;
}

/// Negative, with the reason in `errno`, unless this very call created the file.
int create_exclusively(const std::string& path) {
  return uninterrupted(
      [&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, owner_only); });
}

/// A file that was just created. It is removed again unless it is kept.
class NewFile {
 public:
  NewFile(int descriptor, std::string path) noexcept : descriptor_(descriptor), path_(std::move(path)) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  ~NewFile() {
    ::close(descriptor_);
    if (!kept_) ::unlink(path_.c_str());
  }

  void write(std::string_view content) const {
    while (!content.empty()) {
      const auto written = checked([&] { return ::write(descriptor_, content.data(), content.size()); });
      if (written == 0) throw Error::io(EIO);
      content.remove_prefix(written);
    }
  }

  /// Does nothing when `model` cannot be examined.
  void take_permissions_of(const std::string& model) const {
    struct stat status{};
    if (::stat(model.c_str(), &status) != 0) return;
    checked([&] { return ::fchmod(descriptor_, status.st_mode & permission_bits); });
  }

  void flush() const {
    checked([&] { return ::fsync(descriptor_); });
  }

  void keep() noexcept { kept_ = true; }

  void keep_as(const std::string& target) {
    checked([&] { return std::rename(path_.c_str(), target.c_str()); });
    keep();
  }

 private:
  int descriptor_;
  std::string path_;
  bool kept_ = false;
};

NewFile create(std::string path) {
  const int descriptor = create_exclusively(path);
  if (descriptor < 0) throw Error::io(errno);
  return {descriptor, std::move(path)};
}

std::string random_name(std::random_device& random) {
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> position(0, alphabet.size() - 1);
  std::string name = ".tmp";
  std::generate_n(std::back_inserter(name), 6, [&] { return alphabet[position(random)]; });
  return name;
}

NewFile create_in(const std::filesystem::path& directory) {
  std::random_device random;
  for (int attempt = 0; attempt < name_attempts; ++attempt) {
    std::string path = directory / random_name(random);
    if (const int descriptor = create_exclusively(path); descriptor >= 0) {
      return {descriptor, std::move(path)};
    }
    if (errno != EEXIST) throw Error::io(errno);
  }
  throw Error::io(EEXIST, fmt::format("too many temporary files exist in {}", directory.string()));
}

/// Whether `os_code`, from flushing a directory, says only that its file system cannot flush one: what was
/// renamed in it is then as durable as that file system can make it. Some systems give two of these codes
/// one number.
bool cannot_flush_directories(int os_code) {
  constexpr std::array unable = {EINVAL, ENOTSUP, EOPNOTSUPP};
  return std::ranges::find(unable, os_code) != unable.end();
}

/// Flushes `directory` itself to stable storage, so that the names created or renamed in it last.
void flush_directory(const std::filesystem::path& directory) {
  const int descriptor =
      checked([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  const bool flushed = uninterrupted([&] { return ::fsync(descriptor); }) == 0;
  const int os_code = errno;
  ::close(descriptor);
  if (!flushed && !cannot_flush_directories(os_code)) throw Error::io(os_code);
}

std::filesystem::path directory_of(const std::filesystem::path& file) {
  std::error_code failure;
  auto directory = std::filesystem::absolute(file.has_parent_path() ? file.parent_path() : ".", failure);
  if (failure) throw Error::io(failure.value());
  return directory;
}

void replace_with(const std::string& target, ByteView content) {
  const std::filesystem::path directory = directory_of(target);
  NewFile file = create_in(directory);
  file.write(content);
  file.take_permissions_of(target);
  file.flush();
  file.keep_as(target);
  flush_directory(directory);
}

}  // namespace

void write_atomically(std::string_view path, ByteView content) {
  try {
    if (path.find('\0') != std::string_view::npos) throw Error::io(EINVAL, "file name contains a NUL byte");
    replace_with(std::string(path), content);
  } catch (Error& error) {
    error.set_path(path);
    throw;
  }
}

TemporaryDirectory::TemporaryDirectory() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): there is no safer way to read it, and tavix never sets a variable.
  const char* const chosen = std::getenv("TMPDIR");
  path_ = fmt::format("{}/tavix-XXXXXX", chosen != nullptr && *chosen != '\0' ? chosen : "/tmp");
  if (::mkdtemp(path_.data()) == nullptr) throw Error::io(errno);
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::write(std::string_view name, ByteView content) const {
  std::string path = fmt::format("{}/{}", path_, name);
  NewFile file = create(path);
  file.write(content);
  file.keep();
  return path;
}

}  // namespace tavix
