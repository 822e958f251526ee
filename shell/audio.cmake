# kolvex_audio: the embedded file tree, MP3 decoding, the players, the mixer and the
# audio device.
find_package(Threads REQUIRED)
pkg_check_modules(SYN123 REQUIRED IMPORTED_TARGET libsyn123)

add_library(kolvex_audio STATIC
  audio_context.cpp audio_feeder.cpp audio_load.cpp audio_setup.cpp
  mixer.cpp mp3_info.cpp mp3_source.cpp player_stream.cpp sound_fs.cpp)
target_link_libraries(kolvex_audio
  PUBLIC kolvex_rules kolvex_fatal SDL2::SDL2 Threads::Threads
  PRIVATE PkgConfig::MPG123 PkgConfig::SYN123 kolvex_sounds)
