#include "support/removable_device.h"

template <class T, class F>
HRESULT RemovableDevice::Forward(T** out, Made what, F make) {
    if (removed_) {
        if (out) *out = nullptr;
        return DXGI_ERROR_DEVICE_REMOVED;
    }
    const HRESULT hr = make();
    if (removeArmed_ && removeAfter_ == what) removed_ = true;
    return hr;
}

template <class T, class F>
HRESULT RemovableDevice::Forward(T** out, F make) {
    if (removed_) {
        if (out) *out = nullptr;
        return DXGI_ERROR_DEVICE_REMOVED;
    }
    return make();
}

HRESULT RemovableDevice::QueryInterface(REFIID riid, void** out) {
    if (riid == __uuidof(ID3D11Device) || riid == __uuidof(IUnknown)) {
        *out = static_cast<ID3D11Device*>(this);
        AddRef();
        return S_OK;
    }
    return real_->QueryInterface(riid, out);
}

ULONG RemovableDevice::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG RemovableDevice::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT RemovableDevice::CreateBuffer(const D3D11_BUFFER_DESC* d, const D3D11_SUBRESOURCE_DATA* i, ID3D11Buffer** o) {
    return Forward(o, [&] { return real_->CreateBuffer(d, i, o); });
}
HRESULT RemovableDevice::CreateTexture1D(const D3D11_TEXTURE1D_DESC* d, const D3D11_SUBRESOURCE_DATA* i,
                                         ID3D11Texture1D** o) {
    return Forward(o, [&] { return real_->CreateTexture1D(d, i, o); });
}
HRESULT RemovableDevice::CreateTexture2D(const D3D11_TEXTURE2D_DESC* d, const D3D11_SUBRESOURCE_DATA* i,
                                         ID3D11Texture2D** o) {
    return Forward(o, Made::Texture, [&] { return real_->CreateTexture2D(d, i, o); });
}
HRESULT RemovableDevice::CreateTexture3D(const D3D11_TEXTURE3D_DESC* d, const D3D11_SUBRESOURCE_DATA* i,
                                         ID3D11Texture3D** o) {
    return Forward(o, [&] { return real_->CreateTexture3D(d, i, o); });
}
HRESULT RemovableDevice::CreateShaderResourceView(ID3D11Resource* r, const D3D11_SHADER_RESOURCE_VIEW_DESC* d,
                                                  ID3D11ShaderResourceView** o) {
    return Forward(o, [&] { return real_->CreateShaderResourceView(r, d, o); });
}
HRESULT RemovableDevice::CreateUnorderedAccessView(ID3D11Resource* r, const D3D11_UNORDERED_ACCESS_VIEW_DESC* d,
                                                   ID3D11UnorderedAccessView** o) {
    return Forward(o, [&] { return real_->CreateUnorderedAccessView(r, d, o); });
}
HRESULT RemovableDevice::CreateRenderTargetView(ID3D11Resource* r, const D3D11_RENDER_TARGET_VIEW_DESC* d,
                                                ID3D11RenderTargetView** o) {
    return Forward(o, Made::RenderTargetView, [&] { return real_->CreateRenderTargetView(r, d, o); });
}
HRESULT RemovableDevice::CreateDepthStencilView(ID3D11Resource* r, const D3D11_DEPTH_STENCIL_VIEW_DESC* d,
                                                ID3D11DepthStencilView** o) {
    return Forward(o, [&] { return real_->CreateDepthStencilView(r, d, o); });
}
HRESULT RemovableDevice::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* e, UINT n, const void* c, SIZE_T s,
                                           ID3D11InputLayout** o) {
    return Forward(o, [&] { return real_->CreateInputLayout(e, n, c, s, o); });
}
HRESULT RemovableDevice::CreateVertexShader(const void* c, SIZE_T s, ID3D11ClassLinkage* l, ID3D11VertexShader** o) {
    return Forward(o, [&] { return real_->CreateVertexShader(c, s, l, o); });
}
HRESULT RemovableDevice::CreateGeometryShader(const void* c, SIZE_T s, ID3D11ClassLinkage* l,
                                              ID3D11GeometryShader** o) {
    return Forward(o, [&] { return real_->CreateGeometryShader(c, s, l, o); });
}
HRESULT RemovableDevice::CreateGeometryShaderWithStreamOutput(const void* c, SIZE_T s,
                                                              const D3D11_SO_DECLARATION_ENTRY* e, UINT n,
                                                              const UINT* st, UINT ns, UINT r, ID3D11ClassLinkage* l,
                                                              ID3D11GeometryShader** o) {
    return Forward(o, [&] { return real_->CreateGeometryShaderWithStreamOutput(c, s, e, n, st, ns, r, l, o); });
}
HRESULT RemovableDevice::CreatePixelShader(const void* c, SIZE_T s, ID3D11ClassLinkage* l, ID3D11PixelShader** o) {
    return Forward(o, [&] { return real_->CreatePixelShader(c, s, l, o); });
}
HRESULT RemovableDevice::CreateHullShader(const void* c, SIZE_T s, ID3D11ClassLinkage* l, ID3D11HullShader** o) {
    return Forward(o, [&] { return real_->CreateHullShader(c, s, l, o); });
}
HRESULT RemovableDevice::CreateDomainShader(const void* c, SIZE_T s, ID3D11ClassLinkage* l, ID3D11DomainShader** o) {
    return Forward(o, [&] { return real_->CreateDomainShader(c, s, l, o); });
}
HRESULT RemovableDevice::CreateComputeShader(const void* c, SIZE_T s, ID3D11ClassLinkage* l,
                                             ID3D11ComputeShader** o) {
    return Forward(o, [&] { return real_->CreateComputeShader(c, s, l, o); });
}
HRESULT RemovableDevice::CreateClassLinkage(ID3D11ClassLinkage** o) {
    return Forward(o, [&] { return real_->CreateClassLinkage(o); });
}
HRESULT RemovableDevice::CreateBlendState(const D3D11_BLEND_DESC* d, ID3D11BlendState** o) {
    return Forward(o, [&] { return real_->CreateBlendState(d, o); });
}
HRESULT RemovableDevice::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* d, ID3D11DepthStencilState** o) {
    return Forward(o, [&] { return real_->CreateDepthStencilState(d, o); });
}
HRESULT RemovableDevice::CreateRasterizerState(const D3D11_RASTERIZER_DESC* d, ID3D11RasterizerState** o) {
    return Forward(o, [&] { return real_->CreateRasterizerState(d, o); });
}
HRESULT RemovableDevice::CreateSamplerState(const D3D11_SAMPLER_DESC* d, ID3D11SamplerState** o) {
    return Forward(o, [&] { return real_->CreateSamplerState(d, o); });
}
HRESULT RemovableDevice::CreateQuery(const D3D11_QUERY_DESC* d, ID3D11Query** o) {
    return Forward(o, [&] { return real_->CreateQuery(d, o); });
}
HRESULT RemovableDevice::CreatePredicate(const D3D11_QUERY_DESC* d, ID3D11Predicate** o) {
    return Forward(o, [&] { return real_->CreatePredicate(d, o); });
}
HRESULT RemovableDevice::CreateCounter(const D3D11_COUNTER_DESC* d, ID3D11Counter** o) {
    return Forward(o, [&] { return real_->CreateCounter(d, o); });
}
HRESULT RemovableDevice::CreateDeferredContext(UINT f, ID3D11DeviceContext** o) {
    return Forward(o, [&] { return real_->CreateDeferredContext(f, o); });
}
HRESULT RemovableDevice::OpenSharedResource(HANDLE h, REFIID riid, void** o) {
    return Forward(o, [&] { return real_->OpenSharedResource(h, riid, o); });
}
HRESULT RemovableDevice::CheckFormatSupport(DXGI_FORMAT f, UINT* s) { return real_->CheckFormatSupport(f, s); }
HRESULT RemovableDevice::CheckMultisampleQualityLevels(DXGI_FORMAT f, UINT c, UINT* n) {
    return real_->CheckMultisampleQualityLevels(f, c, n);
}
void RemovableDevice::CheckCounterInfo(D3D11_COUNTER_INFO* i) { real_->CheckCounterInfo(i); }
HRESULT RemovableDevice::CheckCounter(const D3D11_COUNTER_DESC* d, D3D11_COUNTER_TYPE* t, UINT* a, LPSTR n,
                                      UINT* nl, LPSTR u, UINT* ul, LPSTR ds, UINT* dl) {
    return real_->CheckCounter(d, t, a, n, nl, u, ul, ds, dl);
}
HRESULT RemovableDevice::CheckFeatureSupport(D3D11_FEATURE f, void* d, UINT s) {
    return real_->CheckFeatureSupport(f, d, s);
}
HRESULT RemovableDevice::GetPrivateData(REFGUID g, UINT* s, void* d) { return real_->GetPrivateData(g, s, d); }
HRESULT RemovableDevice::SetPrivateData(REFGUID g, UINT s, const void* d) { return real_->SetPrivateData(g, s, d); }
HRESULT RemovableDevice::SetPrivateDataInterface(REFGUID g, const IUnknown* d) {
    return real_->SetPrivateDataInterface(g, d);
}
D3D_FEATURE_LEVEL RemovableDevice::GetFeatureLevel() { return real_->GetFeatureLevel(); }
UINT RemovableDevice::GetCreationFlags() { return real_->GetCreationFlags(); }
HRESULT RemovableDevice::GetDeviceRemovedReason() {
    return removed_ ? DXGI_ERROR_DEVICE_REMOVED : real_->GetDeviceRemovedReason();
}
void RemovableDevice::GetImmediateContext(ID3D11DeviceContext** c) { real_->GetImmediateContext(c); }
HRESULT RemovableDevice::SetExceptionMode(UINT f) { return real_->SetExceptionMode(f); }
UINT RemovableDevice::GetExceptionMode() { return real_->GetExceptionMode(); }
