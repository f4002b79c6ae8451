// Runs every benchmark, then prints the figures that matter side by side: each effect against
// its JUCE counterpart, and the processor's share of one core. With repetitions the medians
// are used.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace qvl::bench
{
void registerEffectBenchmarks();
void registerProcessorBenchmarks();
void registerPresetBenchmarks();
void registerEditorBenchmarks();
void registerKernelFloorBenchmarks();
void printResidentMemory();
void registerControlBenchmarks();
void registerPresetBrowserBenchmarks();

namespace
{
// Keeps the usual console output and also records, for each benchmark name, the counters of one
// run, so that printSummary can lay matching cases side by side after every benchmark has
// finished.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    using Counters = std::map<std::string, double>;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        // Forwarding first keeps the normal per-run table on the console; the rest only records
        // counters.
        benchmark::ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            if (run.error_occurred)
                continue;

            // Repetitions reach this reporter as plain runs followed by aggregates; of the
            // aggregates only the median is kept, and mean or stddev are skipped.
            const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && ! isMedian)
                continue;

            const auto name = run.run_name.function_name;
            auto& entry = results[name];
            // Once a median has been stored it locks the entry. For example, with three
            // repetitions each plain run overwrites the entry in turn, then the median replaces
            // it, and no later plain run of that name can displace it.
            if (entry.fromMedian && ! isMedian)
                continue;

            entry.fromMedian = isMedian;
            // Cleared so that a counter from an earlier run that the newer run lacks does not
            // linger.
            entry.counters.clear();
            for (const auto& [counterName, counter] : run.counters)
                entry.counters[counterName] = counter.value;
        }
    }

    void printSummary() const
    {
        std::printf ("\nEffects: ns per voice-sample (16 voices, 128 samples, 48 kHz)\n");
        std::printf ("%-34s %10s %10s %10s %12s %10s %11s\n", "case", "ours", "juce", "ours/juce", "juce_tpt", "floor",
                     "ours/floor");

        // The map is ordered by name, so each table comes out in alphabetical order of case.
        for (const auto& [name, entry] : results)
        {
            // Only "ours/" names start a row; the JUCE, TPT and floor figures are looked up by the
            // same case name under their own prefixes, and substr (5) strips "ours/".
            if (name.rfind ("ours/", 0) != 0)
                continue;

            const auto caseName = name.substr (5);
            const auto ours = value (name, "ns_per_voice_sample");
            const auto juce = value ("juce/" + caseName, "ns_per_voice_sample");
            const auto tpt = value ("juce_tpt/" + caseName, "ns_per_voice_sample");

            const auto floor = value ("floor/" + caseName, "ns_per_voice_sample");

            // A missing counterpart reads 0 from value, so the ratio is printed as 0 rather than
            // divided by zero.
            std::printf ("%-34s %10.3f %10.3f %10.2f", caseName.c_str(), ours, juce, juce > 0.0 ? ours / juce : 0.0);
            if (tpt > 0.0)
                std::printf (" %12.3f", tpt);
            else if (floor > 0.0)
                std::printf (" %12s", "");
            if (floor > 0.0)
                std::printf (" %10.3f %11.2f", floor, ours / floor);
            std::printf ("\n");
        }

        std::printf ("\nProcessor: %% of one core, block times in microseconds\n");
        std::printf ("%-44s %10s %10s %10s\n", "case", "cpu %", "p50 us", "p99 us");

        for (const auto& [name, entry] : results)
        {
            if (name.rfind ("processor/", 0) != 0)
                continue;

            std::printf ("%-44s %10.3f %10.2f %10.2f", name.substr (10).c_str(), value (name, "cpu_pct"), value (name, "p50_us"),
                         value (name, "p99_us"));
            // The last-ten-seconds figure is appended only for cases that report it.
            if (entry.counters.count ("cpu_pct_last_10s") > 0)
                std::printf ("   last 10 s: %.3f %%", value (name, "cpu_pct_last_10s"));
            std::printf ("\n");
        }

        std::printf ("\nPresets: milliseconds (an idle case: message-thread CPU, ms per second)\n");
        for (const auto& [name, entry] : results)
            if (name.rfind ("presets/", 0) == 0)
                std::printf ("%-44s %10.1f\n", name.substr (8).c_str(),
                             value (name, entry.counters.count ("msg_cpu_ms_per_s") > 0 ? "msg_cpu_ms_per_s" : "ms"));
        std::printf ("\nEditor: message-thread CPU of an idle shown editor; block times (2 ch, 128 samples, 48 kHz)\n");
        const auto idle = value ("editor/idle", "msg_cpu_ms_per_s");
        const auto baseline = value ("editor/idle_baseline", "msg_cpu_ms_per_s");
        std::printf ("idle editor: %.3f ms of CPU per second (%.3f with the dispatch loop alone: the editor's share %.3f)\n", idle,
                     baseline, idle - baseline);
        for (const auto* name : { "editor/blocks_closed", "editor/blocks_open" })
            std::printf ("%-44s %10s %10.2f %10.2f\n", name + 7, "", value (name, "p50_us"), value (name, "p99_us"));

        std::printf ("\nControls: one paint in the editor's tree, microseconds\n");
        for (const auto& [name, entry] : results)
            if (name.rfind ("controls/", 0) == 0)
                std::printf ("%-44s %10.2f\n", name.substr (9).c_str(), value (name, "us_per_paint"));
    }

private:
    struct Entry
    {
        // True once the stored counters came from a median aggregate, which plain runs may no
        // longer overwrite.
        bool fromMedian = false;
        Counters counters;
    };

    // Returns 0.0 when either the benchmark or its counter is absent, so every lookup in the
    // summary is total and missing cases show as zeros.
    double value (const std::string& name, const std::string& counter) const
    {
        const auto found = results.find (name);
        if (found == results.end())
            return 0.0;
        const auto c = found->second.counters.find (counter);
        return c != found->second.counters.end() ? c->second : 0.0;
    }

    std::map<std::string, Entry> results;
};
} // namespace
} // namespace qvl::bench

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    // Any flag Google Benchmark did not consume ends the program with status 1 before anything
    // runs.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    qvl::bench::registerEffectBenchmarks();
    qvl::bench::registerProcessorBenchmarks();
    qvl::bench::registerPresetBenchmarks();
    qvl::bench::registerEditorBenchmarks();
    qvl::bench::registerKernelFloorBenchmarks();
    qvl::bench::registerControlBenchmarks();
    qvl::bench::registerPresetBrowserBenchmarks();

    // First, while the process has allocated nothing that could be handed out again. Left out
    // when counting instructions, which is slow enough without it.
    if (std::getenv ("QUORVEL_BENCH_SKIP_MEMORY") == nullptr)
        qvl::bench::printResidentMemory();

    // The reporter must outlive the runs: it gathers counters during RunSpecifiedBenchmarks and
    // prints the summary only after all of them.
    qvl::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();

    benchmark::Shutdown();
    return 0;
}
