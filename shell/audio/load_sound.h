#pragma once

#include <string_view>

#include "shell/audio/audio_context.h"
#include "shell/audio/file_tree.h"
#include "shell/audio/stream_player.h"
#include "shell/result.h"

namespace kolvex {

// One sound as a player on `context`: reads `filename` from `files`, decodes it as MP3
// resampled to the context's rate, and makes the player. A failure names the step that
// failed ("Failed to read embedded file: ...", "Failed to decode MP3: ...", "Failed to
// create audio player: ...").
Result<StreamPlayer*> loadSound(const FileTree& files, std::string_view filename,
                                AudioContext& context, StreamPlayer::Sizes sizes = {});

}  // namespace kolvex
