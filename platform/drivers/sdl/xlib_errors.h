// What the window system's own library (Xlib, under SDL) does on errors,
// made fit for this program: a late event to a window already gone harms
// nothing; any other error, and a lost connection, end the program with a
// line in its own words and exit code 1, never Xlib's raw dump.
#pragma once

// Installed before SDL starts: SDL chains its own handler to the one it
// finds, so that this one is the last of the chain, and puts it back when
// it quits, just before it closes the connection on which a late error
// arrives. libX11 is looked up at run time, so that nothing of X is needed
// where there is no X. Once per process.
void InstallXErrorHandler();

// The window that the program shows: an error about it being gone means
// that another program destroyed it. 0 for none.
void WatchXWindow(unsigned long window);

// The depth of the default screen of an Xlib display (a Display*), or 0
// when it cannot be told.
int XScreenDepth(void* display);
