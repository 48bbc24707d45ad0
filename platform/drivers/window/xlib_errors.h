// What the window system's own library does on errors, made fit for this
// program: a late event to a window already gone harms nothing, and a lost
// connection ends the program with a line of its own and exit code 1.
#pragma once

// Installed before SDL starts: SDL chains its own handler to the one it
// finds and puts that one back when it quits, just before it closes the
// connection on which the late error arrives. Looked up at run time, so
// that nothing of X is needed where there is no X. Once per process.
void InstallXErrorHandler();
