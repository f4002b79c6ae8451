#include "plugin/clap/ClapEventLoop.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
// JUCE's own plug-in wrappers drive the loop through this; it lives in juce_events.
 #if JUCE_VERSION >= 0x070006
namespace detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
using detail::dispatchNextMessageOnSystemQueue;
 #else
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
 #endif
} // namespace juce
#endif

namespace exl
{
ClapEventLoop::ClapEventLoop (const clap_host_t& hostToUse,
                              const clap_host_timer_support_t* timersToUse,
                              const clap_host_posix_fd_support_t* fdsToUse)
    : host (hostToUse),
      timers (timersToUse != nullptr && timersToUse->register_timer != nullptr && timersToUse->unregister_timer != nullptr ? timersToUse : nullptr),
      fds (fdsToUse != nullptr && fdsToUse->register_fd != nullptr && fdsToUse->unregister_fd != nullptr ? fdsToUse : nullptr)
{
#if JUCE_LINUX || JUCE_BSD
    if (timers != nullptr && ! timers->register_timer (&host, timerPeriodMs, &timerId))
        timerId = CLAP_INVALID_ID;

    // The message queue's descriptor exists before anyone listens, so register what is
    // there now and follow the changes from here on.
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    synchroniseFds();
#endif
}

ClapEventLoop::~ClapEventLoop()
{
#if JUCE_LINUX || JUCE_BSD
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);

    if (fds != nullptr)
        for (auto fd : registeredFds)
            fds->unregister_fd (&host, fd);

    if (timerId != CLAP_INVALID_ID)
        timers->unregister_timer (&host, timerId);
#endif
}

bool ClapEventLoop::isDrivenByHost() const noexcept
{
#if JUCE_LINUX || JUCE_BSD
    return timerId != CLAP_INVALID_ID || fds != nullptr;
#else
    return true;
#endif
}

void ClapEventLoop::onTimer (clap_id id)
{
#if JUCE_LINUX || JUCE_BSD
    if (id != timerId)
        return;

    // Bounded, so that a descriptor that never drains cannot hold the host's main thread.
    for (int i = 0; i < 64; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
#else
    juce::ignoreUnused (id);
#endif
}

void ClapEventLoop::onFd (int fd)
{
#if JUCE_LINUX || JUCE_BSD
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
#else
    juce::ignoreUnused (fd);
#endif
}

void ClapEventLoop::onMainThread()
{
    if (fdsChanged.exchange (false))
        synchroniseFds();
}

#if JUCE_LINUX || JUCE_BSD
void ClapEventLoop::fdCallbacksChanged()
{
    // Host fd calls belong to the main thread; from anywhere else, catch up there.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        synchroniseFds();
        return;
    }

    fdsChanged = true;
    host.request_callback (&host);
}
#endif

void ClapEventLoop::synchroniseFds()
{
#if JUCE_LINUX || JUCE_BSD
    if (fds == nullptr)
        return;

    auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (current.begin(), current.end());

    for (auto fd : registeredFds)
        if (! std::binary_search (current.begin(), current.end(), fd))
            fds->unregister_fd (&host, fd);

    std::vector<int> kept;
    for (auto fd : current)
    {
        const auto known = std::binary_search (registeredFds.begin(), registeredFds.end(), fd);
        if (known || fds->register_fd (&host, fd, CLAP_POSIX_FD_READ))
            kept.push_back (fd);
    }

    registeredFds = std::move (kept);
#endif
}
} // namespace exl
