/*
 * Installs, for the object's life, a host resolver whose lookups block on a shared gate until the
 * destructor releases them, counting the lookups begun and returned. The lambda holds the gate by
 * shared_ptr, so the gate outlives the object while a lookup still runs.
 */
#include "tests/diagnostics/HangingResolver.h"

#include "tests/support/HangBound.h"

namespace LumoTest {

HangingResolver::HangingResolver()
{
    mPrevious = Platform::SetHostResolver([gate = mGate](const std::string&, uint32_t*) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        ++gate->begun;
        gate->changed.notify_all();
        // The wait ends on release or after kHangBound, so a stuck test fails instead of hanging.
        gate->changed.wait_for(lock, kHangBound, [&] { return gate->released; });
        ++gate->returned;
        gate->changed.notify_all();
        return false;
    });
}

HangingResolver::~HangingResolver()
{
    // The previous resolver goes back first, so later lookups no longer reach this gate before it
    // is released.
    Platform::SetHostResolver(mPrevious);
    std::unique_lock<std::mutex> lock(mGate->mutex);
    mGate->released = true;
    mGate->changed.notify_all();
    // This waits until every begun lookup has returned, or until the hang bound passes.
    mGate->changed.wait_for(lock, kHangBound,
                            [&] { return mGate->returned == mGate->begun; });
}

int HangingResolver::Begun() const
{
    std::lock_guard<std::mutex> lock(mGate->mutex);
    return mGate->begun;
}

int HangingResolver::Returned() const
{
    std::lock_guard<std::mutex> lock(mGate->mutex);
    return mGate->returned;
}

} // namespace LumoTest
