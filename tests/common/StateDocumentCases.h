#pragma once

// State documents that every deliverable must answer alike: the fuzz corpus and a table of
// hostile documents. Plain C++, so that harnesses without JUCE can use it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::test
{
struct StateDocumentCase
{
    std::string name;
    std::string bytes;
    // Whether the reader takes the document, and whether taking it changes a newly created
    // plug-in's values (an accepted document may set nothing new).
    bool accepted = false;
    bool changesNewInstance = false;
};

// Every file of the fuzz corpus, in name order. A file without a verdict below throws, so
// that a new seed cannot slip past the deliverables' tests.
inline std::vector<StateDocumentCase> fuzzCorpusCases (const std::string& folder)
{
    struct Verdict
    {
        bool accepted;
        bool changesNewInstance;
    };

    const std::map<std::string, Verdict> verdicts {
        { "broken-quote-hides-nesting.xml", { false, false } },
        { "deep-nesting-16.xml", { true, true } },
        { "deep-nesting-17.xml", { false, false } },
        { "deep-nesting-unclosed.xml", { false, false } },
        { "dtd-entity-bomb.xml", { false, false } },
        { "entity-without-doctype.xml", { false, false } },
        // An exponent past any int: infinite, so skipped like the rest.
        { "exponent-past-int.xml", { true, false } },
        { "instruction-before-text.xml", { false, false } },
        { "invalid-utf8.xml", { false, false } },
        { "last-entry-wins.xml", { true, true } },
        // Every value in it is not finite, so each is skipped.
        { "nan-and-inf.xml", { true, false } },
        { "not-xml.txt", { false, false } },
        { "out-of-range.xml", { true, true } },
        // Read as it stands (the fuzzer pads it): an unclosed root.
        { "oversize-marker.xml", { false, false } },
        { "saved-state.quorvel", { true, true } },
        // What a new instance already holds.
        { "starter-preset.quorvel", { true, false } },
        { "truncated.xml", { false, false } },
        { "uid-over-id.xml", { true, true } },
        { "unclosed-hex-reference.xml", { false, false } },
        { "unknown-and-empty-ids.xml", { true, true } },
        // Only what stands before the zero byte counts.
        { "zero-byte-inside.xml", { true, true } },
    };

    std::vector<StateDocumentCase> cases;

    for (const auto& entry : std::filesystem::directory_iterator (folder))
    {
        const auto name = entry.path().filename().string();
        const auto verdict = verdicts.find (name);
        if (verdict == verdicts.end())
            throw std::runtime_error ("no verdict for the corpus file " + name);

        std::ifstream file (entry.path(), std::ios::binary);
        std::string bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        cases.push_back ({ name, std::move (bytes), verdict->second.accepted, verdict->second.changesNewInstance });
    }

    std::sort (cases.begin(), cases.end(), [] (const auto& a, const auto& b) { return a.name < b.name; });
    return cases;
}

// Documents a reader must refuse whole, each of which would set Mix if it were taken.
inline std::vector<StateDocumentCase> hostileStateDocuments()
{
    const std::string mix = "<param id=\"Mix\" val=\"0.9\"/>";

    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    // Well formed, just larger than any state document may be.
    std::string oversize = "<state>";
    while (oversize.size() <= 4u * 1024u * 1024u)
        oversize += mix + "\r\n";
    oversize += "</state>";

    const std::pair<const char*, std::string> documents[] = {
        { "an entity bomb",
          "<?xml version=\"1.0\"?><!DOCTYPE state [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><state><param id=\"Mix\" val=\"&c;\"/></state>" },
        { "an entity without a DTD", "<!ENTITY x \"y\"><state>" + mix + "</state>" },
        { "100000 levels deep", deep + mix },
        { "over the size limit", oversize },
        { "no XML", "not xml at all" },
        { "an unclosed root", "<state>" + mix },
        { "nothing", "" },
        { "an instruction before text", "<state>" + mix + "<?pi?>text</state>" },
        { "a hex reference cut off", "<state>" + mix + "<a>&#x" },
        { "an unclosed hex reference", "<state>" + mix + "<a>&#x41</a></state>" },
        { "a broken attribute", "<state>" + mix + "<param val\"/><a><a></a></a></state>" },
        { "a tag cut off", "<state>" + mix + "<a><" },
        { "two roots", "<state>" + mix + "</state><state/>" },
        { "a CDATA section", "<state>" + mix + "<![CDATA[x]]></state>" },
    };

    std::vector<StateDocumentCase> cases;
    for (const auto& [name, bytes] : documents)
        cases.push_back ({ name, bytes, false, false });
    return cases;
}

#ifdef QUORVEL_FUZZ_CORPUS
inline std::vector<StateDocumentCase> allStateDocumentCases()
{
    auto cases = fuzzCorpusCases (QUORVEL_FUZZ_CORPUS);
    for (auto& c : hostileStateDocuments())
        cases.push_back (std::move (c));
    return cases;
}
#endif
} // namespace quorvel::test
