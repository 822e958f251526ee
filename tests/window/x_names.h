#pragma once

// Xlib's names of a display connection and a window, without Xlib.h, whose macros (None,
// Below, Status, ...) would clash with the game's names where a test reads its screens.
typedef struct _XDisplay Display;
typedef unsigned long XID;
typedef XID Window;
