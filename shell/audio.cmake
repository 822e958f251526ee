# Until the audio device lands the game plays silently.
add_library(kolvex_audio STATIC audio_setup.cpp)
target_link_libraries(kolvex_audio PUBLIC kolvex_rules kolvex_fatal)
