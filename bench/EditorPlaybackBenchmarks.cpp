// The editor's cost while audio plays: the real editor shown (both areas expanded) beside an
// audio thread that plays a 440 Hz sine through the processor at 48 kHz in 128-sample blocks,
// paced as a host paces it, with the message loop waiting for events as a host's loop does.
// Prints the message thread's CPU per second of wall time and, where the X server is a process
// of this machine, the server's. Needs an X display (run it under
// xvfb-run: then the server is the private Xvfb, and its figure is this editor's alone).

#include "DisplaySupport.h"
#include "MessageThreadCpu.h"

#include "processor/ProcessorIdentifiers.h"
#include "processor/QuorvelAudioProcessor.h"
#include "ui/editor/QuorvelAudioProcessorEditor.h"
#include "ui/controls/VectorSpaceVisualizer.h"
#include "ui/editor/QuorvelEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace juce
{
// JUCE's own turn of the message loop: with false it waits in poll() for the next event, as a
// host's loop does, where runDispatchLoopUntil wakes every millisecond to look.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace qvl::bench
{
namespace
{
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    // Wakes the loop at the end even if nothing else would.
    juce::Timer::callAfterDelay (milliseconds, [] {});
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

enum class Scene
{
    idle,            // starter preset, no audio
    starterPlaying,  // starter preset: 4 voices, LFO 1 moving vector space 1
    allSpacesMoving, // 16 voices, LFO 1 moving all three vector spaces
};

// The process of the X server named by DISPLAY, when it runs on this machine; 0 otherwise.
int findXServer()
{
    auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    if (! display.startsWithChar (':'))
        return 0;
    display = display.upToLastOccurrenceOf (".", false, false);
    if (display.isEmpty())
        display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of ("0123456789") != std::string::npos)
            continue;
        std::ifstream cmdline (entry.path() / "cmdline", std::ios::binary);
        std::string all ((std::istreambuf_iterator<char> (cmdline)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        std::stringstream split (all);
        for (std::string arg; std::getline (split, arg, '\0');)
            args.push_back (arg);
        if (args.empty() || std::filesystem::path (args[0]).filename().string().rfind ("X", 0) != 0)
            continue;
        for (size_t i = 1; i < args.size(); ++i)
            if (args[i] == display.toStdString())
                return std::stoi (name);
    }
    return 0;
}

// User plus system CPU seconds of a process, from /proc; negative when it cannot be read.
double processCpuSeconds (int pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;
    if (pid <= 0 || ! std::getline (stat, line))
        return -1.0;
    // Fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    std::stringstream fields (line.substr (line.rfind (')') + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::stod (field);
    return ticks / (double) sysconf (_SC_CLK_TCK);
}

struct TemporaryHome
{
    TemporaryHome()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-home-XXXXXX").string();
        root = juce::File (juce::String (::mkdtemp (pattern.data())));
        if (const auto* home = std::getenv ("HOME"))
            previousHome = home;
        setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        root.deleteRecursively();
    }

    juce::File root;
    juce::String previousHome;
};

void setParameter (QuorvelAudioProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.getParameter (juce::Identifier (id)))
        parameter->setValueNotifyingHost (value);
}

// 16 voices; the transforms of vector spaces 2 and 3 copy those of vector space 1, which LFO 1
// moves in the starter preset, so that all three move.
void makeAllSpacesMove (QuorvelAudioProcessor& processor)
{
    setParameter (processor, identifiers::voiceCount.toString(), 1.0f);
    for (const auto& id : processor.getParameterIds())
    {
        const auto text = id.toString();
        if (! text.contains ("VectorSpace1Transform"))
            continue;
        const auto value = processor.getParameter (id)->getValue();
        for (auto space : { "VectorSpace2Transform", "VectorSpace3Transform" })
            setParameter (processor, text.replace ("VectorSpace1Transform", space), value);
    }
}

class AudioThread
{
public:
    explicit AudioThread (QuorvelAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    double cpuSeconds() const { return cpu.load(); }

private:
    void run()
    {
        constexpr double rate = 48000.0;
        constexpr int block = 128;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        double phase = 0.0;
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (block / rate));
        auto next = std::chrono::steady_clock::now();
        const auto start = threadCpuSeconds();
        while (! stop)
        {
            for (int i = 0; i < block; ++i)
            {
                const auto sample = (float) (0.5 * std::sin (phase));
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
                phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 440.0 / rate, juce::MathConstants<double>::twoPi);
            }
            processor.processBlock (buffer, midi);
            cpu = threadCpuSeconds() - start;
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    QuorvelAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<double> cpu { 0.0 };
    std::thread thread;
};

// Spaces whose transformed positions changed over a tenth of a second of playing.
int countMovingSpaces (QuorvelAudioProcessor& processor)
{
    float before[numPolyModulators][maxVoices] {}, after[numPolyModulators][maxVoices] {};
    for (int k = 0; k < numPolyModulators; ++k)
        processor.getValues (before, k);
    runMessageLoop (100);
    for (int k = 0; k < numPolyModulators; ++k)
        processor.getValues (after, k);

    int moving = 0;
    for (int space = 0; space < 3; ++space)
    {
        bool moved = false;
        for (int k = 2 * space; k < 2 * space + 2; ++k)
            for (int i = 0; i < maxVoices; ++i)
                moved = moved || before[k][i] != after[k][i];
        moving += moved ? 1 : 0;
    }
    return moving;
}

void runEditor (benchmark::State& state, Scene scene)
{
    if (skipWithoutDisplay (state))
        return;

    TemporaryHome home;
    // A bare X server answers some of JUCE's window requests with errors that Xlib's default
    // handler would turn into an exit.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    juce::ScopedJuceInitialiser_GUI gui;

    QuorvelAudioProcessor processor;
    if (scene == Scene::allSpacesMoving)
        makeAllSpacesMove (processor);
    processor.prepareToPlay (48000.0, 128);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* main = dynamic_cast<QuorvelAudioProcessorEditor&> (*editor).getMainEditor();
    for (auto* toggle : { &main->getLfoToggle(), &main->getTransformToggle() })
        juce::ValueTree (toggle->getTree()).setProperty (toggle->getProperty(), true, nullptr);
    // QUORVEL_BENCH_HIDE_VIEWS=1 hides the six vector-space views, so that what the rest of the
    // editor costs is measured alone (their timers and models run on).
    if (std::getenv ("QUORVEL_BENCH_HIDE_VIEWS") != nullptr)
        for (auto* child : main->getChildren())
            if (dynamic_cast<VectorSpaceVisualizer*> (child) != nullptr)
                child->setVisible (false);
    editor->addToDesktop (0);
    editor->setVisible (true);

    std::unique_ptr<AudioThread> audio;
    if (scene != Scene::idle)
        audio = std::make_unique<AudioThread> (processor);

    // Settles the window and the views before anything is counted.
    runMessageLoop (500);
    state.counters["moving_spaces"] = countMovingSpaces (processor);

    const auto server = findXServer();
    double cpu = 0.0, serverCpu = 0.0, audioCpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const auto cpuStart = threadCpuSeconds();
        const auto serverStart = processCpuSeconds (server);
        const auto audioStart = audio != nullptr ? audio->cpuSeconds() : 0.0;
        const auto wallStart = std::chrono::steady_clock::now();
        runMessageLoop (1000);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        cpu += threadCpuSeconds() - cpuStart;
        serverCpu += processCpuSeconds (server) - serverStart;
        audioCpu += audio != nullptr ? audio->cpuSeconds() - audioStart : 0.0;
        wall += seconds;
        state.SetIterationTime (seconds);
    }

    audio.reset();
    editor->removeFromDesktop();

    state.counters["msg_cpu_ms_per_s"] = 1000.0 * cpu / wall;
    if (server > 0)
        state.counters["x_cpu_ms_per_s"] = 1000.0 * serverCpu / wall;
    if (scene != Scene::idle)
        state.counters["audio_cpu_ms_per_s"] = 1000.0 * audioCpu / wall;
}

void registerCase (const char* name, Scene scene)
{
    benchmark::RegisterBenchmark (name, [scene] (benchmark::State& s) { runEditor (s, scene); })
        ->UseManualTime()
        ->Iterations (5)
        ->Unit (benchmark::kMillisecond);
}

const bool registered = []
{
    registerCase ("editor_playing/idle_expanded", Scene::idle);
    registerCase ("editor_playing/starter", Scene::starterPlaying);
    registerCase ("editor_playing/all_spaces_16_voices", Scene::allSpacesMoving);
    return true;
}();
} // namespace
} // namespace qvl::bench
