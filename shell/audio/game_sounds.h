#pragma once

// The game's sound engine, as the rest of the shell sees it. Three threads meet inside:
// - the game thread calls openGameSounds once at start-up, then the players' Play, Pause,
//   Rewind and IsPlaying from each tick, and soundCheck once a frame. Those calls change
//   atomics and at most wake the decoder; they never wait for decoding or for the device.
// - the decoder thread (DecoderThread, at a low priority) decodes each player's head once,
//   then keeps about a second decoded ahead of each playing player, into that player's
//   FrameRing.
// - the device thread (SDL's audio callback) runs the Mixer, which reads each player's
//   play state, head and ring. It takes no lock, allocates nothing, makes no system call.
// Shared, per player: the play state word (the game thread sets it; the device thread
// ends a run that reached its end), the head (written once by the decoder, then only
// read), the ring (decoder in, device out) and the end of the stream (found by the
// decoder). The players and their order are fixed before the device starts.

#include "portable/sound_files.h"
#include "seams/services.h"
#include "shell/audio/stream_player.h"
#include "shell/result.h"

namespace kolvex {

// How the game makes the player of `sound`: an effect decoded whole, music streamed after
// its first second; a sound needed late decodes its head only once it first plays.
StreamPlayer::Sizes soundSizes(const SoundFile& sound);

// Opens the audio device and loads every embedded sound of the game's list, by role; the
// device starts once all are there. Made once, kept until exit.
Result<SoundPlayers> openGameSounds();

// Ok while the sound device plays and every player decodes; otherwise the error that
// should end the run.
Result<void> soundCheck();

}  // namespace kolvex
