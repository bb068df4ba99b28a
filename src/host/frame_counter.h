// Called after each frame that the loop draws and presents. Does nothing in the program; the
// benchmark build counts the frames with it.
#pragma once

void CountFrame();
