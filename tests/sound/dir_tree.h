#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/audio/file_tree.h"

namespace kolvex::testing {

// The files under a folder, read into memory, as a FileTree with paths relative to it.
class DirTree {
 public:
  explicit DirTree(const std::filesystem::path& root);
  const FileTree& Tree() const { return tree_; }

 private:
  std::vector<std::string> paths_;
  std::vector<std::vector<unsigned char>> bytes_;
  std::vector<EmbeddedFile> files_;
  FileTree tree_{{}};
};

}  // namespace kolvex::testing
