// How the Linux program ends besides its close request: when the X display goes away, and when a
// signal asks it to. Both are set up first thing in main, while it is the only thread.
#pragma once

// The X server went away (a logout, or its crash) and Xlib met the lost connection on whichever
// thread called it. The program ends at once, with one line on stderr and status 1.
void EndWhenTheDisplayIsLost();

// SIGTERM (a logout, a system shutdown, kill), SIGINT (Ctrl+C where it was started) and SIGHUP (its
// terminal closed, or the session that started it ended) ask the program to end: the frame loop
// ends as on the close request, with status 0. A program that cannot serve the request (the X
// server alive but hung, a GPU hang in a GL call, a connect that does not return) still ends: a
// second such signal, or the first one unserved after kEndGraceSeconds, ends it at once, by that
// signal. A signal that the program's starter set to be ignored (nohup, a background job) stays
// ignored. SIGPIPE is ignored: with stderr a pipe whose reader has gone (at a logout), a last line
// must not end the program by that signal instead of its status.
void EndOnSignals();

// A signal asked the program to end.
bool EndRequested();

constexpr unsigned kEndGraceSeconds = 2;
