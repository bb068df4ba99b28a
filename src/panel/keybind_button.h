// The hotkey button: shows the bound key's name and captures a new key or extra mouse button.
#pragma once

// The text for a virtual-key code: a fixed name, the key's name under the active layout, or
// "Key <code>". The result may point into a static buffer that the next call overwrites; call
// it on the user-interface thread only.
const char* GetKeyName(int vk);

// Draws the button's caption with its top-left corner at (x, y), in screen coordinates, handles
// a click on it and, while a capture is under way, scans the keys.
void KeybindButton(float x, float y);
