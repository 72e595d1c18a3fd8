// A tiny in-process server for the COM-lite tests: one object that counts its
// references and reports how many objects are alive.
#include "platform/ComLite.h"

#include <atomic>

namespace {
// Back at its earlier value once each object's last Release has run the destructor, so a test can
// compare it before and after to find a reference that was never given back.
std::atomic<int> g_alive{0};

struct ITestGreeter : IUnknown {
    virtual HRESULT Answer(LONG* value) = 0;
};
constexpr IID IID_ITestGreeter = MakeGuid("{6B1C7E52-2A44-4F0B-9C1D-5E7A1B2C3D4E}");

class CTestGreeter final : public ITestGreeter {
public:
    CTestGreeter() { ++g_alive; }
    ~CTestGreeter() { --g_alive; }
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!(iid == IID_IUnknown) && !(iid == IID_ITestGreeter))
            return E_NOINTERFACE;
        *ppv = static_cast<ITestGreeter*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.Increment(); }
    ULONG Release() override
    {
        // Kept in a local because m_refs is gone once the object has deleted itself.
        const ULONG n = m_refs.Decrement();
        if (!n)
            delete this;
        return n;
    }
    HRESULT Answer(LONG* value) override
    {
        *value = 42;
        return S_OK;
    }

private:
    ComRefCount m_refs;
};
} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT TestGreeterCreate(const IID* iid, void** ppv)
{
    auto* object = new CTestGreeter();
    // Holds the object while QueryInterface runs. After the Release below, a successful caller is
    // left with the one reference QueryInterface took; with an iid the object does not know, that
    // Release deletes it, so a failed call leaves nothing alive.
    object->AddRef();
    const HRESULT hr = object->QueryInterface(*iid, ppv);
    object->Release();
    return hr;
}

extern "C" __attribute__((visibility("default"))) int TestGreeterAlive()
{
    return g_alive;
}
