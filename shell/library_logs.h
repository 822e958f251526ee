#pragma once

namespace kolvex {

// Libraries below SDL that write to standard error of their own accord (libasound as SDL
// opens the sound device, libwayland as SDL looks for a compositor) are silenced from
// here on, so that a failure ends with the game's one fatal line alone. Before SDL starts.
void quietLibraryLogs();

}  // namespace kolvex
