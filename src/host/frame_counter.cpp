#include "host/frame_counter.h"

void CountFrame() {}
