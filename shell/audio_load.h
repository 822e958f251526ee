#pragma once

#include <string>
#include <string_view>

#include "shell/audio_context.h"
#include "shell/player_stream.h"
#include "shell/sound_fs.h"

namespace kolvex {

// Opens the one audio context of the process at `rate`, kept until exit; a failure is
// fatal.
AudioContext& openAudioContext(int rate);

// Loads one sound as a player on `context`: reads `filename` from `files`, decodes it as
// MP3 resampled to the context's rate, and makes the player. On failure returns null and
// sets `failure` to the fatal message naming the step that failed.
StreamPlayer* tryLoadSound(const FileTree& files, std::string_view filename, AudioContext& context,
                           std::string& failure);

// As TryLoadSound; a failure is fatal.
StreamPlayer& loadSound(const FileTree& files, std::string_view filename, AudioContext& context);

}  // namespace kolvex
