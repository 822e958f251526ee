/*
 * Turns each call into one line of text, its words parted by spaces, and passes it to the
 * inherited Send, which writes it to the game's FIFO.
 */
#include "virtual_controllers.h"

#include <thread>

#include "harness.h"

namespace kolvex::testing {

void VirtualControllers::Attach(const std::string& slot) {
  Send(cat("attach ", slot));
}
void VirtualControllers::Detach(const std::string& slot) {
  Send(cat("detach ", slot));
}
void VirtualControllers::Press(const std::string& slot, const std::string& button) {
  Send(cat("press ", slot, " ", button));
}
void VirtualControllers::Release(const std::string& slot, const std::string& button) {
  Send(cat("release ", slot, " ", button));
}
void VirtualControllers::Axis(const std::string& slot, const std::string& axis, int value) {
  Send(cat("axis ", slot, " ", axis, " ", value));
}

void VirtualControllers::Tap(const std::string& slot, const std::string& button) {
  Press(slot, button);
  // Without the wait, both commands could reach the game within one frame and the press go unseen.
  std::this_thread::sleep_for(pressHold);
  Release(slot, button);
}

}  // namespace kolvex::testing
