#include "host/windows/win32_renderer.h"

#include "imgui.h"
#include "imgui_impl_dx11.h"

namespace {

bool g_backendStarted = false;

// The DirectX 11 backend's record of a texture, as Dear ImGui 1.92.6 defines it in
// imgui_impl_dx11.cpp, where no other code can reach it.
struct BackendTexture {
    ID3D11Texture2D* pTexture;
    ID3D11ShaderResourceView* pTextureView;
};
static_assert(IMGUI_VERSION_NUM == 19261, "check BackendTexture against this release's imgui_impl_dx11.cpp");

// A texture made on a device that was removed meanwhile (while the font texture was made: the
// program started during a GPU reset, or a new device was removed again at once) has no view, or
// no texture either, yet the backend marks it ready. Its shutdown would release them without
// looking: they are released here, where they are there, and the texture is marked destroyed, so
// that Dear ImGui asks the next device for it again.
void ReleaseUnfinishedTextures() {
    for (ImTextureData* tex : ImGui::GetPlatformIO().Textures) {
        auto* backend = static_cast<BackendTexture*>(tex->BackendUserData);
        if (!backend || (backend->pTexture && backend->pTextureView)) continue;
        if (backend->pTextureView) backend->pTextureView->Release();
        if (backend->pTexture) backend->pTexture->Release();
        IM_DELETE(backend);
        tex->BackendUserData = nullptr;
        tex->SetTexID(ImTextureID_Invalid);
        tex->SetStatus(ImTextureStatus_Destroyed);
    }
}

}  // namespace

bool StartRenderer(HWND hwnd, bool hardware) {
    if (!CreateDeviceD3D(hwnd, hardware)) return false;
    ImGui_ImplDX11_Init(g_pd3dDevice, g_pd3dDeviceContext);
    g_backendStarted = true;
    return true;
}

void StopRenderer() {
    if (g_backendStarted) {
        ReleaseUnfinishedTextures();
        ImGui_ImplDX11_Shutdown();
        g_backendStarted = false;
    }
    CleanupDeviceD3D();
}

bool RendererStarted() { return g_backendStarted; }

bool DeviceRemoved() { return g_pd3dDevice && g_pd3dDevice->GetDeviceRemovedReason() != S_OK; }
