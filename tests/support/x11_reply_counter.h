// Counts the X requests that wait for a reply, per thread: Xlib and its extensions take every
// reply through _XReply, which an executable that links this puts in front of the library's own
// (it must export the symbol: -Wl,--export-dynamic-symbol=_XReply).
#pragma once

// Replies waited for on the calling thread so far.
int RepliesOnThisThread();
