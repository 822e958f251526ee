# The game's sounds, four words each: its role (the player it feeds, which the game's rules
# play it by, as <role>Sound), what it is (an effect, decoded whole, or music, streamed),
# when it is needed (at start, or late: loaded after the others, its head decoded once it
# first plays) and its path in the embedded file tree, which is also its address beside
# the web page. CMake reads this list and writes portable/sound_files.h from it for the
# C++ side; the page reads it from the game's facts. The order is free.
set(kolvexSounds
    place     effect start sounds/Collide.mp3
    start     music  start sounds/Kolvex-Theme-Reworked-128.mp3
    gameOver  music  late  sounds/Opportunities-Lets-Make-Lots-of-Money-128.mp3)
