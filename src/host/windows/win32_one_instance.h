// One panel per user session on Windows: a named mutex in the session's own namespace (Local\),
// held for the process's life; the system lets it go however the process ends. A second start
// finds it, asks the running panel to come to the front and ends.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The panel window's class and title: the window main_windows.cpp makes, and a second start finds.
constexpr wchar_t kPanelClassName[] = L"Trellwick";
constexpr wchar_t kPanelTitle[] = L"Clicker";

// True where this is the one panel; false where another's runs, which is then asked forward.
bool BecomeTheOnlyPanel();

// The message a second start posts to the running panel's window, and what the panel does with
// it: comes to the front (restored where it was minimised), which the second start has let it do.
UINT ComeForwardMessage();
void ComeForward(HWND panel);
