/*
 * Packs a drawn canvas into RGB bytes and carries such images to and from binary PPM. Malformed or
 * short input comes back as nullopt, through the checks in the stream reader that the path reader
 * shares.
 */
#include "image.h"

#include <fstream>
#include <istream>

namespace kolvex::testing {

Image toImage(const Canvas& canvas) {
  Image image{screenWidth, screenHeight, {}};
  image.pixels.reserve(screenWidth * screenHeight * 3);
  for (int y = 0; y < screenHeight; ++y) {
    for (int x = 0; x < screenWidth; ++x) {
      const Color c = canvas.At(x, y);
      image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b});
    }
  }
  return image;
}

bool writePpm(const std::string& path, const Image& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.pixels.data()),
            static_cast<std::streamsize>(image.pixels.size()));
  return static_cast<bool>(out);
}

std::optional<Image> readPpm(std::istream& in) {
  std::string magic;
  Image image;
  int maxValue = 0;
  // Sizes must be positive before the casts below, where -1 would become a huge count.
  if (!(in >> magic >> image.width >> image.height >> maxValue) || magic != "P6" ||
      maxValue != 255 || image.width <= 0 || image.height <= 0) {
    return std::nullopt;
  }
  // Skipping all whitespace here would also eat leading samples of value 10 or 32.
  in.get();  // the one whitespace byte before the samples
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height) * 3);
  // A 2 x 1 image needs 6 bytes: fewer fail, further ones stay unread.
  if (!in.read(reinterpret_cast<char*>(image.pixels.data()),
               static_cast<std::streamsize>(image.pixels.size()))) {
    return std::nullopt;
  }
  return image;
}

// An unopened file leaves the stream failed, so the header read gives nullopt.
std::optional<Image> readPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return readPpm(in);
}

}  // namespace kolvex::testing
