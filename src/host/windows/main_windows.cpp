// The Windows program: the click thread, a borderless 420 x 200 window centred on the primary
// screen, Direct3D 11, and a frame loop that draws the panel at vertical sync when something on it
// can have changed, and otherwise waits. A lost graphics device is made again.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <d3d11.h>

#include <optional>
#include <thread>

#include "click/clicker_thread.h"
#include "click/state.h"
#include "host/windows/device_recovery.h"
#include "host/frame_counter.h"
#include "host/frame_pacing.h"
#include "host/panel_window.h"
#include "host/program_end.h"
#include "host/redraw.h"
#include "host/windows/win32_message_wait.h"
#include "host/windows/win32_one_instance.h"
#include "host/windows/win32_renderer.h"
#include "host/windows/win32_shader_compiler.h"
#include "host/windows/win32_window.h"
#include "imgui.h"
#include "imgui_impl_dx11.h"
#include "imgui_impl_win32.h"
#include "panel/fixed_ui.h"
#include "platform/panel_wake.h"
#include "platform/platform.h"


constexpr UINT kSystemTimer = 0x0118;  // WM_SYSTIMER, which blinks a caret

// The refresh rate of a display's current mode, as the system reports it (0 or 1: the driver's
// default); none where it cannot say.
static std::optional<double> RefreshRateOf(HMONITOR monitor) {
    MONITORINFOEXW info = {};
    info.cbSize = sizeof(info);
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    if (!GetMonitorInfoW(monitor, &info) || !EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode))
        return std::nullopt;
    return static_cast<double>(mode.dmDisplayFrequency);
}

// A failure is not reported as success: say what could not start, and end with status 1. The
// click thread is stopped first, with the release of a click under way: the box waits for the user,
// who may be holding the button over the game meanwhile. Said before the window is destroyed: its
// destruction posts the quit message, which would close the message box at once.
static int FailStart(const wchar_t* what) {
    const int status = EndProgram(1);
    MessageBoxW(nullptr, what, L"Clicker", MB_OK | MB_ICONERROR);
    return status;
}

constexpr const wchar_t* kNoShaderCompiler =
    L"Clicker needs the Direct3D shader compiler, D3DCompiler_47.dll, which is part of Windows 8.1 and later. "
    L"On Windows 7, install Microsoft's update KB4019990, which adds it.";
constexpr const wchar_t* kNoDevice = L"Direct3D 11 could not be started: no hardware or WARP device.";

// Waits for the next message or the click thread's wake-up (the hotkey flipped Enable), at most ms
// (none where it is due already), or with no bound until either comes.
static void WaitForMessage(std::optional<double> ms) {
    static MessageWait wait;  // the kinds of message this Windows knows
    WaitForMessageOrWake(wait, Platform::PanelWakeEvent(), !ms ? INFINITE : *ms > 0.0 ? static_cast<DWORD>(*ms) : 0);
}

int main() {
    // One panel per user session: where another's runs, it comes to the front, and this start ends.
    if (!BecomeTheOnlyPanel()) return 0;

    // The click thread runs from the start, on the settings' defaults, and is never joined.
    std::thread(ClickerThread).detach();

    if (!LoadShaderCompiler()) return FailStart(kNoShaderCompiler);

    WNDCLASSEXW wc = {sizeof(wc), CS_CLASSDC, WndProc, 0L, 0L, GetModuleHandleA(nullptr),
                      nullptr, nullptr, nullptr, nullptr, kPanelClassName, nullptr};
    RegisterClassExW(&wc);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kPanelWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kPanelHeight) / 2;
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, kPanelTitle, WS_POPUP, x, y, kPanelWidth, kPanelHeight,
                                nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd) {
        UnregisterClassW(wc.lpszClassName, wc.hInstance);
        return FailStart(L"The window could not be created.");
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    if (!io.Fonts->AddFontFromFileTTF("C:\\Windows\\Fonts\\segoeui.ttf", 17.0f, nullptr, nullptr))
        io.Fonts->AddFontDefault(nullptr);
    ImGui_ImplWin32_Init(hwnd);

    // The device and Dear ImGui's renderer on it. Where none can be made now (the program started
    // during a GPU reset), the loop makes it as it does after a loss.
    DeviceRecovery recovery;
    if (!StartRenderer(hwnd, HardwareWanted(recovery))) NoteDeviceFailure(recovery, PacingClockMs(), false);
    else if (g_softwareDevice) NoteSoftwareDevice(recovery, PacingClockMs());

    ShowWindow(hwnd, SW_SHOWDEFAULT);
    UpdateWindow(hwnd);

    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    double refreshPeriodMs = NextRefreshPeriodMs(RefreshPeriodMs(0), RefreshRateOf(monitor));

    // Unseen: minimised, or covered as the last present found and a test present still finds.
    bool swapChainOccluded = false;
    auto seen = [&] {
        if (IsIconic(hwnd)) return false;
        if (swapChainOccluded && g_pSwapChain->Present(0, DXGI_PRESENT_TEST) == DXGI_STATUS_OCCLUDED) return false;
        swapChainOccluded = false;
        return true;
    };
    RedrawState redraw;
    bool visible = true;  // as the last pass found it

    while (g_Running.load(kRelaxed)) {
        const double passStart = PacingClockMs();
        // With nothing to do, wait for the next message or wake-up. Without a device, until the next
        // attempt to make one; on WARP, until the next look at the hardware; covered, a refresh
        // period, after which a test present looks again.
        if (!RendererStarted())
            WaitForMessage(DeviceGivenUp(recovery) ? 0.0 : recovery.retryAtMs - passStart);
        else if (!FrameDueNow(redraw, visible))
            WaitForMessage(swapChainOccluded ? refreshPeriodMs
                           : g_softwareDevice ? std::optional<double>(recovery.hardwareAtMs - passStart)
                                              : std::nullopt);
        MSG msg;
        bool gotMessage = false;
        while (PeekMessageA(&msg, nullptr, 0U, 0U, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            // Timers change nothing on the panel (the system's caret blink timer among them).
            if (msg.message != WM_TIMER && msg.message != kSystemTimer) gotMessage = true;
            if (msg.message == WM_QUIT) g_Running.store(false, kRelaxed);
        }
        if (!g_Running.load(kRelaxed)) break;
        if (gotMessage) NoteEvent(redraw);

        // The graphics device was lost: a driver update, or Windows reset a hung GPU, and every
        // Direct3D object of every process with it. Everything on it goes, Dear ImGui's objects
        // included, and is made again as at the start, after a wait that grows while the losses
        // go on; the click thread never used any of it.
        const double now = PacingClockMs();
        if (g_deviceLost) {
            g_deviceLost = false;
            if (RendererStarted()) {
                const bool hardwareLost = !g_softwareDevice;
                StopRenderer();
                NoteDeviceFailure(recovery, now, hardwareLost);
            }
        }
        if (!RendererStarted()) {
            if (DeviceGivenUp(recovery)) {
                const int status = FailStart(kNoDevice);
                ImGui_ImplWin32_Shutdown();
                ImGui::DestroyContext();
                DestroyWindow(hwnd);
                UnregisterClassW(wc.lpszClassName, wc.hInstance);
                return status;
            }
            if (!DeviceRetryDue(recovery, now)) continue;
            // The hardware first, unless its devices were lost before they showed a frame.
            if (!StartRenderer(hwnd, HardwareWanted(recovery))) {
                NoteDeviceFailure(recovery, now, false);
                continue;
            }
            if (g_softwareDevice) NoteSoftwareDevice(recovery, now);
            swapChainOccluded = false;
            NoteEvent(redraw);  // the next frame shows the panel again
        } else if (g_softwareDevice && HardwareLookDue(recovery, now)) {
            // Drawn on WARP since the hardware's device could not be made, or was lost before it
            // showed a frame: back to the hardware once a device can be made there again.
            if (SUCCEEDED(ProbeDevice(D3D_DRIVER_TYPE_HARDWARE))) {
                StopRenderer();
                NoteHardwareBack(recovery, now);  // at once, and no failure
                continue;
            }
            NoteHardwareLook(recovery, now);
        }

        // Moved to another display, or the display's mode changed: its refresh rate paces the loop.
        if (g_displayChanged || gotMessage) {
            const HMONITOR current = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
            if (g_displayChanged || current != monitor)
                refreshPeriodMs = NextRefreshPeriodMs(refreshPeriodMs, RefreshRateOf(current));
            g_displayChanged = false;
            monitor = current;
        }
        visible = seen();
        if (!FrameDueNow(redraw, visible)) continue;
        // A device removed since the last frame (a driver update between two frames, or a device
        // removed as soon as it was made) is made again before anything is drawn on it.
        if (DeviceRemoved()) {
            g_deviceLost = true;
            continue;
        }

        // Read before the frame: a change that the click thread makes during it is drawn next time.
        const PanelSettings settings = ReadPanelSettings();
        ImGui_ImplDX11_NewFrame();
        ImGui_ImplWin32_NewFrame();
        ImGui::NewFrame();
        DrawFixedUI();
        ImGui::Render();
        NoteFrame(redraw, settings);
        WakeClickThreadOnChange(settings);

        // A failed buffer resize leaves no view: skip the drawing, not the pass.
        if (visible && g_mainRenderTargetView) {
            const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            g_pd3dDeviceContext->OMSetRenderTargets(1, &g_mainRenderTargetView, nullptr);
            g_pd3dDeviceContext->ClearRenderTargetView(g_mainRenderTargetView, clear);
            ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
            const HRESULT presented = PresentFrame();
            const SwapResult shown = ClassifySwapResult(presented);
            swapChainOccluded = shown == SwapResult::Occluded;
            if (shown == SwapResult::DeviceLost) g_deviceLost = true;  // made again in the next pass
            else if (SUCCEEDED(presented)) NoteFrameShown(recovery, g_softwareDevice);
            CountFrame();
        }
        Platform::SleepMs(PacingSleepMs(passStart, PacingClockMs(), refreshPeriodMs));
    }

    StopRenderer();
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
    DestroyWindow(hwnd);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    // The loop can end while the game is clicked: the click under way gets its release.
    return EndProgram(0);
}

