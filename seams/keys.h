#pragma once

namespace kolvex {

// The keys the game reads, as held or not, sampled once per frame. Keys are known by
// their physical position on a US layout; keypad Enter is not Enter.
struct Keys {
  bool enter = false;
  bool space = false;
  bool left = false;
  bool right = false;
  bool down = false;
  bool r = false;

  friend bool operator==(const Keys&, const Keys&) = default;
};

}  // namespace kolvex
