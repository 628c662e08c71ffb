// buildlexicon - turns a word list into a binary lexicon file.
//
//     buildlexicon words.txt words.dat
//
// Reads the word list as a Lexicon does (one word per line, or a binary
// lexicon file), lower-cases the words, skips those with a character other
// than a to z, writes the minimal word graph of the rest, reads the file
// back to check that it holds exactly those words, and prints the number of
// words, edges and bytes written.
#include <iostream>
#include <string>

#include "dawgbuilder.h"
#include "error.h"
#include "lexicon.h"

namespace {

constexpr std::size_t kSkippedShown = 5;

void reportSkipped(const std::vector<std::string>& skipped) {
    if (skipped.empty()) return;
    std::cout << "Skipped " << skipped.size() << " word" << (skipped.size() == 1 ? "" : "s")
              << " not made of the letters a to z:";
    for (std::size_t i = 0; i < skipped.size() && i < kSkippedShown; ++i) {
        std::cout << (i == 0 ? " " : ", ") << '"' << skipped[i] << '"';
    }
    if (skipped.size() > kSkippedShown) std::cout << ", ...";
    std::cout << "\n";
}

void checkReadsBack(const std::string& filename, const std::vector<std::string>& words) {
    Lexicon written(filename);
    std::size_t i = 0;
    for (std::string word : written) {
        if (i >= words.size() || word != words[i]) break;
        ++i;
    }
    if (i != words.size() || written.size() != int(words.size())) {
        error("buildlexicon: " + filename + " does not read back as the word list");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: buildlexicon WORDFILE OUTPUTFILE\n";
        return 2;
    }
    std::string input = argv[1], output = argv[2];
    WordSelection selection = selectGraphWords(Lexicon(input));
    reportSkipped(selection.skipped);
    if (selection.words.empty()) error("buildlexicon: no word of the letters a to z in " + input);
    DawgImage image = buildDawg(selection.words);
    writeDawgFile(output, image);
    checkReadsBack(output, selection.words);
    std::cout << selection.words.size() << " words, " << image.edges.size() << " edges, "
              << dawgFileBytes(image).size() << " bytes written to " << output << "\n";
    return 0;
}
