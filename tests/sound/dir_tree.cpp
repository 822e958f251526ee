/*
 * Reads a folder's regular files into memory and presents them as a file tree that points into
 * those copies.
 */
#include "dir_tree.h"

#include <fstream>
#include <iterator>

namespace kolvex::testing {

DirTree::DirTree(const std::filesystem::path& root) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    paths_.push_back(entry.path().lexically_relative(root).generic_string());
    std::ifstream in(entry.path(), std::ios::binary);
    bytes_.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Pointers are taken only now, since growing paths_ could move short strings stored inside it.
  for (size_t i = 0; i < paths_.size(); ++i) {
    files_.push_back({paths_[i].c_str(), bytes_[i].data(), bytes_[i].data() + bytes_[i].size()});
  }
  tree_ = FileTree(files_);
}

}  // namespace kolvex::testing
