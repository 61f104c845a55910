#pragma once

#include <type_traits>
#include <utility>

namespace LumoTest {

// Sets one of the process's hooks (the log's, the exit's, the debugger
// output's, the name resolver) through its setter for the life of the object,
// and puts back the one before however the test ends: a failed assertion
// that leaves the test early must not leave the hook on what the test freed,
// for the next test to call.
template <typename Hook>
class ScopedHook {
public:
    ScopedHook(Hook (*set)(Hook), std::type_identity_t<Hook> hook) : mSet(set), mPrevious(set(std::move(hook))) {}
    ~ScopedHook() { mSet(std::move(mPrevious)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

    // The hook that was set before, which this one may pass things on to.
    const Hook& Previous() const { return mPrevious; }

private:
    Hook (*mSet)(Hook);
    Hook mPrevious;
};

} // namespace LumoTest
