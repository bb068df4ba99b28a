#pragma once

#include <string>

// The file of the panel's typeface: Segoe UI where it is installed, else the system's sans-serif
// face; TrueType only, which the font atlas reads. Empty when there is none.
std::string FindPanelFontFile();
