#pragma once
// COM objects made in the shell itself: one for each WebView2 handler
// interface (a single Invoke), made from a callable. mingw lacks WRL's Callback
// and RuntimeClass (implements.h), and these need nothing more than reference
// counting and the interface's own IID.
#include <windows.h>
#include <unknwn.h>

#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <utility>

namespace zemvo::shell::win32 {

using Microsoft::WRL::ComPtr;

// A COM object of one interface: reference counting, and QueryInterface that
// answers for IUnknown and the interface's own IID, which the maker passes in.
template <typename Interface>
class ComObject : public Interface {
public:
    explicit ComObject(const IID& iid) : iid_(iid) {}
    virtual ~ComObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    const IID& iid_;
    std::atomic<ULONG> refs_{1};
};

template <typename Interface, typename Method>
class ComHandler;

template <typename Interface, typename... Args>
class ComHandler<Interface, HRESULT (Interface::*)(Args...)> : public ComObject<Interface> {
public:
    template <typename F>
    ComHandler(const IID& iid, F&& f) : ComObject<Interface>(iid), invoke_(std::forward<F>(f)) {}

    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return invoke_(args...); }

private:
    std::function<HRESULT(Args...)> invoke_;
};

// handler<ICoreWebView2...Handler>(IID_ICoreWebView2...Handler, [](...) { ... })
template <typename Interface, typename F>
ComPtr<Interface> handler(const IID& iid, F&& f) {
    ComPtr<Interface> out;
    out.Attach(new ComHandler<Interface, decltype(&Interface::Invoke)>(iid, std::forward<F>(f)));
    return out;
}

}  // namespace zemvo::shell::win32
