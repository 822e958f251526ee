#include "shell/sound_fs.h"

namespace kolvex {
namespace {

// Paths are unrooted, slash-separated and free of empty, "." and ".." elements, as in
// every file-system interface that serves embedded files; anything else is refused.
bool validPath(std::string_view path) {
  if (path == ".") return true;
  for (;;) {
    const size_t slash = path.find('/');
    const std::string_view element = path.substr(0, slash);
    if (element.empty() || element == "." || element == "..") return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace

bool FileTree::ReadFile(std::string_view path, std::span<const unsigned char>& bytes,
                        std::string& error) const {
  const std::string where = "open " + std::string(path) + ": ";
  if (!validPath(path)) {
    error = where + "invalid argument";
    return false;
  }
  for (const EmbeddedFile& file : files_) {
    if (path == file.path) {
      bytes = {file.begin, file.end};
      return true;
    }
  }
  const std::string prefix = std::string(path) + "/";
  for (const EmbeddedFile& file : files_) {
    if (std::string_view(file.path).starts_with(prefix) || path == ".") {
      error = "read " + std::string(path) + ": is a directory";
      return false;
    }
  }
  error = where + "file does not exist";
  return false;
}

}  // namespace kolvex
