// A libFuzzer target: every input is written to a file and read with
// Lexicon::addWordsFromFile, as a binary or a text word file. Malformed
// files must be refused through error(); whatever loads must be walkable,
// with as many words as size() says. Run it with tests/fuzz/run.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "error.h"
#include "lexicon.h"

namespace {

/// Inputs can spell billions of words; the walk stops after this many.
constexpr int kWalkLimit = 20000;

const std::string& scratchFile() {
    static const std::string path = [] {
        const char* directory = std::getenv("TMPDIR");
        std::string name = std::string(directory ? directory : "/tmp") + "/lexicon_fuzz_" +
                           std::to_string(getpid());
        std::atexit([] { std::remove(scratchFile().c_str()); });
        return name;
    }();
    return path;
}

/// Walks the first words; a text file's words must all be found again.
void walk(const Lexicon& lexicon, bool fromText) {
    int walked = 0;
    for (Lexicon::iterator it = lexicon.begin(); it != lexicon.end() && walked < kWalkLimit;
         ++it, ++walked) {
        std::string word = *it;
        if (fromText && !lexicon.contains(word)) std::abort();
        lexicon.containsPrefix(word + "a");
    }
    if (walked < kWalkLimit && walked != lexicon.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    _errorsAreCatchable = true;
    std::ofstream(scratchFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    bool fromText = size < 4 || std::string(reinterpret_cast<const char*>(data), 4) != "DAWG";
    try {
        Lexicon lexicon(scratchFile());
        Lexicon copy = lexicon;
        walk(copy, fromText);
        lexicon.add("fuzz");
        lexicon.addWordsFromFile(scratchFile());
    } catch (ErrorException&) {
    }
    return 0;
}
