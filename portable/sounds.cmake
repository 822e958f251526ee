# The game's sounds, three words each: the player it feeds (the role the shells play it
# by), what it is (an effect, decoded whole, or music, streamed) and its path in the
# embedded file tree, which is also its address beside the web page. CMake reads this list
# and writes portable/sound_files.h from it for the C++ side; the order is free.
set(kolvexSounds
    place     effect sounds/Collide.mp3
    start     music  sounds/Kolvex-Theme-Reworked-128.mp3
    gameOver  music  sounds/Opportunities-Lets-Make-Lots-of-Money-128.mp3)
