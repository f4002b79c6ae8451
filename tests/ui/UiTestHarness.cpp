/*
 * Gives the UI tests their shared harness. A gtest global environment starts a private Xvfb server
 * and initialises JUCE's GUI once per process. Helpers turn the JUCE message loop for a time,
 * until a condition holds, or until queued messages are delivered. TestWindow puts a component on
 * the desktop and injects mouse, wheel, touch and key events straight into its peer, keeping held
 * buttons, keyboard modifiers and a strictly increasing event clock. GestureSpy listens to a
 * processor and records value changes and gesture begin and end in order.
 */
#include "UiTestHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::test
{
// X11 helpers called below: by the environment set-up before JUCE starts, by TestWindow's
// constructor, and by its screen-image and paint-waiting methods.
void internWindowManagerAtoms();
void ignoreRealPointerEvents (juce::ComponentPeer& peer);
juce::Image windowImageFromServer (juce::ComponentPeer& peer);
bool paintsPendingOnServer (juce::ComponentPeer& peer);

namespace
{
// Screen size given to Xvfb; its bottom-right pixel is where the real pointer is parked.
constexpr int screenWidth = 1600;
constexpr int screenHeight = 1200;

// An X server for this process alone: ctest runs test processes in parallel, and windows,
// pointer warps and focus of one must not reach another. Xvfb picks a free display itself
// and writes its number to a pipe once it accepts connections.
class OwnXServer
{
public:
    // Returns true once DISPLAY names the new server; on any failure DISPLAY is left as it was.
    bool start()
    {
        int fds[2];
        if (pipe (fds) != 0)
            return false;

        pid = fork();
        if (pid < 0)
            return false;

        if (pid == 0)
        {
            // Child side: the kernel sends SIGTERM when the test process dies, so no Xvfb outlives
            // it.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            close (fds[0]);
            const auto fdText = std::to_string (fds[1]);
            const auto screen = std::to_string (screenWidth) + "x" + std::to_string (screenHeight) + "x24";
            // Xvfb's diagnostics are dropped; if /dev/null cannot be opened they stay on the
            // test's stderr.
            const int devNull = open ("/dev/null", O_WRONLY);
            if (devNull >= 0)
                dup2 (devNull, STDERR_FILENO);
            // -displayfd makes Xvfb pick a display and write its number to the given descriptor;
            // -noreset keeps the server from resetting when its last client disconnects.
            execlp ("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                    "-noreset", static_cast<char*> (nullptr));
            // Reached only if exec failed; _exit skips the atexit handlers the child inherited
            // from the test process.
            _exit (127);
        }

        // The parent must close its copy of the write end, or read would never see end-of-file if
        // Xvfb exits without writing.
        close (fds[1]);
        std::string number;
        char c = 0;
        // Collects characters up to the newline, e.g. "42\n" gives the number 42 and DISPLAY
        // ":42".
        while (read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close (fds[0]);

        // Nothing read means Xvfb never reported a display, so the child is killed and reaped.
        if (number.empty())
        {
            stop();
            return false;
        }

        setenv ("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    // A second call does nothing, since pid goes back to -1.
    void stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

private:
    pid_t pid = -1;
};

class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A failed start is fatal only when no DISPLAY exists already; otherwise the existing
        // display is used.
        if (! server.start() && std::getenv ("DISPLAY") == nullptr)
            FAIL() << "no Xvfb to start and no DISPLAY to use";

        internWindowManagerAtoms();
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        // The real pointer rests in a corner no test window covers.
        juce::Desktop::setMousePosition ({ screenWidth - 1, screenHeight - 1 });
        flushMessages();
    }

    // Messages are drained before JUCE shuts down, and JUCE shuts down before the server it is
    // connected to is killed.
    void TearDown() override
    {
        flushMessages();
        initialiser.reset();
        server.stop();
    }

private:
    OwnXServer server;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

// Registered during static initialisation so gtest runs SetUp before the first test and TearDown
// after the last; gtest owns the environment from here.
const auto* const guiEnvironment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment);
} // namespace

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Turns the loop in 2 ms slices; past the deadline the condition is checked once more, so one that
// became true during the last slice still counts.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();
        pump (2);
    }
    return true;
}

// Each round posts a marker and waits until it runs, so the messages queued ahead of it are
// delivered first; later rounds also catch messages those handlers posted.
void flushMessages (int rounds)
{
    for (int round = 0; round < rounds; ++round)
    {
        // The flag is shared so the posted lambda never points at a dead local if the wait gives
        // up before the marker runs.
        auto arrived = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([arrived] { *arrived = true; });
        if (! pumpUntil ([arrived] { return *arrived; }))
        {
            ADD_FAILURE() << "the message loop did not come round within " << generousTimeoutMs << " ms";
            return;
        }
    }
}

// Waits for a fresh timer of the given period to fire ticks times, so at least that many periods
// of loop time pass, then drains what was queued meanwhile.
void waitForTimerTicks (int ticks, int periodMs)
{
    struct Ticker : juce::Timer
    {
        int count = 0;
        void timerCallback() override { ++count; }
    } ticker;
    ticker.startTimer (periodMs);
    const bool ticked = pumpUntil ([&] { return ticker.count >= ticks; });
    ticker.stopTimer();
    if (! ticked)
    {
        ADD_FAILURE() << "a " << periodMs << " ms timer did not fire " << ticks << " times within " << generousTimeoutMs << " ms";
        return;
    }
    flushMessages();
}

TimerProbe::TimerProbe (int delayMilliseconds, std::function<void()> probeToRun)
    : delay (delayMilliseconds), probe (std::move (probeToRun))
{
    startTimer (delay);
}

TimerProbe::~TimerProbe()
{
    stopTimer();
}

void TimerProbe::timerCallback()
{
    // Stopped before the probe runs, so it runs once even if the probe itself turns the message
    // loop.
    stopTimer();
    run = true;
    probe();
}

void TimerProbe::waitUntilRun()
{
    // Allows the probe's delay plus the margin, e.g. a 500 ms probe gets 500 + generousTimeoutMs.
    if (! pumpUntil ([this] { return run; }, delay + generousTimeoutMs))
        ADD_FAILURE() << "a " << delay << " ms probe did not run within " << generousTimeoutMs << " ms of its time";
}

juce::File artefactFolder()
{
    // The path is fixed at build time; creating the folder on each call leaves an existing one as
    // it is.
    juce::File folder (QUORVEL_UI_ARTEFACTS);
    folder.createDirectory();
    return folder;
}

//==============================================================================
TestWindow::TestWindow (juce::Component& contentToShow, juce::Point<int> screenPosition)
    : content (contentToShow)
{
    // The content becomes a top-level window of its own with no style flags; the wait lets the
    // peer exist before any event is injected.
    content.setTopLeftPosition (screenPosition);
    content.addToDesktop (0);
    content.setVisible (true);
    pumpUntil ([this] { return content.isShowing() && content.getPeer() != nullptr; });
    // From here on only injected events move the pointer as the window sees it.
    ignoreRealPointerEvents (getPeer());
    flushMessages();
    lastTime = juce::Time::currentTimeMillis();
}

TestWindow::~TestWindow()
{
    // A still-held button is released first so no drag stays open, the pointer then leaves so
    // hover clears, and the global modifiers set by send are reset.
    if (heldButtons.isAnyMouseButtonDown())
        release (content, lastPeerPosition);
    leave();
    content.removeFromDesktop();
    juce::ModifierKeys::currentModifiers = {};
    flushMessages();
}

juce::ComponentPeer& TestWindow::getPeer() const
{
    auto* peer = content.getPeer();
    jassert (peer != nullptr);
    return *peer;
}

void TestWindow::setKeyboardModifiers (juce::ModifierKeys modifiers)
{
    keyboardModifiers = modifiers.withoutMouseButtons();
}

juce::Point<float> TestWindow::toPeer (const juce::Component& target, juce::Point<float> position) const
{
    // Converts into the content's coordinates, which are the peer's, since the content is the
    // top-level component.
    return content.getLocalPoint (&target, position);
}

juce::int64 TestWindow::nextTime()
{
    // Timestamps strictly increase even within one millisecond, e.g. last 1000 and clock 1000
    // gives 1001.
    lastTime = std::max (lastTime + 1, juce::Time::currentTimeMillis());
    return lastTime;
}

void TestWindow::send (juce::MouseInputSource::InputSourceType type, const juce::Component& target,
                       juce::Point<float> position, juce::ModifierKeys buttons, int touchIndex)
{
    lastPeerPosition = toPeer (target, position);
    // Keyboard modifiers combined with the given mouse buttons, e.g. shift held while left is
    // down.
    const auto modifiers = keyboardModifiers.withFlags (buttons.getRawFlags());
    // Events carry the keyboard modifiers from here, and the X server knows nothing of them.
    juce::ModifierKeys::currentModifiers = modifiers;
    getPeer().handleMouseEvent (type, lastPeerPosition, modifiers, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, nextTime(), {}, touchIndex);
}

void TestWindow::move (const juce::Component& target, juce::Point<float> position)
{
    // With a button held this move arrives as a drag carrying those buttons.
    send (juce::MouseInputSource::InputSourceType::mouse, target, position, heldButtons);
    if (! heldButtons.isAnyMouseButtonDown())
        warpRealPointer();
}

void TestWindow::warpRealPointer()
{
    // Component::isMouseOver asks the X server where the pointer is, so the real pointer
    // follows the injected one while no button is held. The window ignores the server's own
    // pointer events.
    juce::Desktop::setMousePosition (content.localPointToGlobal (lastPeerPosition).roundToInt());
}

// Moves first so the component sees the pointer arrive before the button goes down.
void TestWindow::press (const juce::Component& target, juce::Point<float> position, juce::ModifierKeys buttons)
{
    move (target, position);
    heldButtons = buttons;
    send (juce::MouseInputSource::InputSourceType::mouse, target, position, heldButtons);
}

void TestWindow::drag (const juce::Component& target, juce::Point<float> position)
{
    move (target, position);
}

// Changes the held buttons on the spot; release passes none.
void TestWindow::setButtons (const juce::Component& target, juce::Point<float> position, juce::ModifierKeys buttons)
{
    heldButtons = buttons;
    send (juce::MouseInputSource::InputSourceType::mouse, target, position, heldButtons);
}

void TestWindow::release (const juce::Component& target, juce::Point<float> position)
{
    setButtons (target, position, {});
}

void TestWindow::click (const juce::Component& target, juce::Point<float> position, juce::ModifierKeys buttons)
{
    press (target, position, buttons);
    release (target, position);
}

void TestWindow::wheel (const juce::Component& target, juce::Point<float> position, float deltaY, float deltaX)
{
    move (target, position);
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    // The peer's wheel call takes no modifiers, so the current ones are set globally first.
    juce::ModifierKeys::currentModifiers = keyboardModifiers.withFlags (heldButtons.getRawFlags());
    getPeer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, lastPeerPosition, nextTime(), details);
}

bool TestWindow::key (const juce::KeyPress& keyPress)
{
    // The key's own modifiers hold only during this key press; the window's keyboard modifiers
    // return afterwards.
    juce::ModifierKeys::currentModifiers = keyPress.getModifiers();
    const auto used = getPeer().handleKeyPress (keyPress);
    juce::ModifierKeys::currentModifiers = keyboardModifiers;
    return used;
}

void TestWindow::touch (const juce::Component& target, juce::Point<float> position, bool down, int touchIndex)
{
    // A touch that is down holds the left button at its index; one that is not down carries no
    // button, a resting touch.
    send (juce::MouseInputSource::InputSourceType::touch, target, position,
          down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(), touchIndex);
}

void TestWindow::leave()
{
    // Far outside the window: the mouse source then has no component under it.
    send (juce::MouseInputSource::InputSourceType::mouse, content,
          { -10000.0f, -10000.0f }, heldButtons);
    // As in move, the real pointer goes back to its corner only when no button is held.
    if (! heldButtons.isAnyMouseButtonDown())
        juce::Desktop::setMousePosition ({ screenWidth - 1, screenHeight - 1 });
}

void TestWindow::startNewClick()
{
    // Moves the clock past the double-click timeout plus 100 ms, so the next press counts as a new
    // single click.
    lastTime = nextTime() + juce::MouseEvent::getDoubleClickTimeout() + 100;
}

juce::Image TestWindow::snapshot (float scale) const
{
    // Renders the content and its children in memory, not from the server.
    return content.createComponentSnapshot (content.getLocalBounds(), true, scale);
}

juce::File TestWindow::saveScreenshot (const juce::String& name, float scale) const
{
    auto file = artefactFolder().getChildFile (name + ".png");
    // The old file is deleted first, since FileOutputStream appends to a file that already exists.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (snapshot (scale), stream);
    return file;
}

void TestWindow::waitForPaintsToLand() const
{
    if (! pumpUntil ([this] { return ! paintsPendingOnServer (getPeer()); }))
        ADD_FAILURE() << "the window's paints did not reach the X server within " << generousTimeoutMs << " ms";
}

void TestWindow::paintPendingNow() const
{
    // A window paints nothing new while its last picture is still on its way to the server.
    waitForPaintsToLand();
    // Forces queued repaints now, then waits again so the new picture reaches the server too.
    getPeer().performAnyPendingRepaintsNow();
    waitForPaintsToLand();
}

juce::Image TestWindow::screenImage() const
{
    // Pending messages run first, since they may ask for repaints.
    flushMessages();
    paintPendingNow();
    return windowImageFromServer (getPeer());
}

juce::File TestWindow::saveScreenImage (const juce::String& name) const
{
    auto file = artefactFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (screenImage(), stream);
    return file;
}

juce::uint32 pixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

//==============================================================================
GestureSpy::GestureSpy (juce::AudioProcessor& processorToWatch)
    : processor (processorToWatch)
{
    // Listens for its whole lifetime, so it must be destroyed before the processor it watches.
    processor.addListener (this);
}

GestureSpy::~GestureSpy()
{
    processor.removeListener (this);
}

juce::String GestureSpy::idOf (int index) const
{
    // A parameter without an id is named by its index as text, e.g. index 3 gives "3".
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
        return withId->getParameterID();
    return juce::String (index);
}

void GestureSpy::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    events.push_back ({ Kind::value, idOf (index), newValue });
}

void GestureSpy::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    events.push_back ({ Kind::begin, idOf (index), 0.0f });
}

void GestureSpy::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    events.push_back ({ Kind::end, idOf (index), 0.0f });
}

// An empty id counts events of this kind for every parameter.
int GestureSpy::count (Kind kind, const juce::String& parameterId) const
{
    return (int) std::count_if (events.begin(), events.end(), [&] (const Event& e)
                                { return e.kind == kind && (parameterId.isEmpty() || e.parameterId == parameterId); });
}

std::vector<float> GestureSpy::values (const juce::String& parameterId) const
{
    std::vector<float> result;
    for (const auto& e : events)
        if (e.kind == Kind::value && (parameterId.isEmpty() || e.parameterId == parameterId))
            result.push_back (e.value);
    return result;
}

// Begin and end must alternate across all parameters together, starting with begin and ending
// closed: begin, end, begin, end passes, while two begins in a row fails even for different
// parameters.
bool GestureSpy::bracketsBalanced() const
{
    bool open = false;
    for (const auto& e : events)
    {
        if (e.kind == Kind::begin)
        {
            if (open)
                return false;
            open = true;
        }
        else if (e.kind == Kind::end)
        {
            if (! open)
                return false;
            open = false;
        }
    }
    return ! open;
}
} // namespace quorvel::test
