#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace kolvex {

// One file of a read-only tree: its slash-separated path and its bytes [begin, end).
struct EmbeddedFile {
  const char* path;
  const unsigned char* begin;
  const unsigned char* end;
};

// A read-only file tree over bytes that live as long as the program, looked up by path.
class FileTree {
 public:
  constexpr explicit FileTree(std::span<const EmbeddedFile> files) : files_(files) {}

  // The whole file at `path`. A failure is worded like
  // "open sounds/x.mp3: file does not exist".
  Result<std::span<const unsigned char>> ReadFile(std::string_view path) const;

 private:
  std::span<const EmbeddedFile> files_;
};

// The sound files compiled into the executable, under "sounds/".
extern const FileTree soundFS;

}  // namespace kolvex
