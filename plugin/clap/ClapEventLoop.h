#pragma once

#include "plugin/clap/ClapAbi.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
 #if __has_include(<juce_events/native/juce_linux_EventLoopInternal.h>)
  #include <juce_events/native/juce_linux_EventLoopInternal.h>
 #else
  #include <juce_events/native/juce_EventLoopInternal_linux.h>
 #endif
#endif

namespace exl
{
// Inside a plug-in nobody runs JUCE's Linux message loop, so the host drives it: every file
// descriptor JUCE polls (its message queue, the X display) is registered with the host, and
// a host timer drains whatever is pending. The CLAP main thread is JUCE's message thread.
// Elsewhere JUCE uses the host's own message loop and this does nothing.
class ClapEventLoop
#if JUCE_LINUX || JUCE_BSD
    : private juce::LinuxEventLoopInternal::Listener
#endif
{
public:
    static constexpr uint32_t timerPeriodMs = 16;

    ClapEventLoop (const clap_host_t& host, const clap_host_timer_support_t* timers, const clap_host_posix_fd_support_t* fds);
    ~ClapEventLoop();

    // Without either the editor would never repaint nor react.
    bool isDrivenByHost() const noexcept;

    void onTimer (clap_id timerId);
    void onFd (int fd);
    // Catches up with descriptors JUCE added or removed off the main thread.
    void onMainThread();

private:
#if JUCE_LINUX || JUCE_BSD
    void fdCallbacksChanged() override;
#endif
    void synchroniseFds();

    const clap_host_t& host;
    const clap_host_timer_support_t* const timers;
    const clap_host_posix_fd_support_t* const fds;
    clap_id timerId = CLAP_INVALID_ID;
    std::vector<int> registeredFds;
    std::atomic<bool> fdsChanged { false };

    JUCE_DECLARE_NON_COPYABLE (ClapEventLoop)
};
} // namespace exl
