#include "shell/audio/file_tree.h"

#include "portable/startup_failures.h"

namespace kolvex {
namespace {

// Paths are unrooted, slash-separated and free of empty, "." and ".." elements, as in
// every file-system interface that serves embedded files; anything else is refused.
bool validPath(std::string_view path) {
  if (path == ".") return true;
  for (;;) {
    const std::size_t slash = path.find('/');
    const std::string_view element = path.substr(0, slash);
    if (element.empty() || element == "." || element == "..") return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace

Result<std::span<const unsigned char>> FileTree::ReadFile(std::string_view path) const {
  const std::string where = "open " + std::string(path) + ": ";
  if (!validPath(path)) return Failure{where + "invalid argument"};
  for (const EmbeddedFile& file : files_) {
    if (path == file.path) return std::span<const unsigned char>(file.begin, file.end);
  }
  const std::string prefix = std::string(path) + "/";
  for (const EmbeddedFile& file : files_) {
    if (std::string_view(file.path).starts_with(prefix) || path == ".") {
      return Failure{"read " + std::string(path) + ": is a directory"};
    }
  }
  return Failure{where + std::string(missingFile)};
}

}  // namespace kolvex
