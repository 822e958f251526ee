// libasound and libwayland-client are the very libraries SDL loads at run time (one copy
// each in the process), so their handlers, set here, are the ones SDL's calls meet.
#include <alsa/asoundlib.h>
#include <wayland-client-core.h>

#include <cstdarg>

#include "shell/library_logs.h"

namespace kolvex {
namespace {

// Each message is the library's view of a step SDL takes; what SDL makes of the whole
// reaches the game, which says it in its fatal line.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void dropWaylandMessage(const char*, va_list) {}

}  // namespace

void quietLibraryLogs() {
  snd_lib_error_set_handler(dropAlsaMessage);
  wl_log_set_handler_client(dropWaylandMessage);
}

}  // namespace kolvex
