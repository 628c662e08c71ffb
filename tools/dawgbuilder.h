/*
 * dawgbuilder.h - makes binary lexicon files: the minimal word graph of a
 * word list, written in the format that Lexicon reads.
 *
 *     Lexicon source("words.txt");
 *     WordSelection selection = selectGraphWords(source);
 *     writeDawgFile("words.dat", buildDawg(selection.words));
 *
 * The graph stores every sibling list in ascending letter order, so that a
 * lexicon walks its words alphabetically, and each distinct child list once;
 * a list that equals the tail of a longer one is stored inside it.
 */
#ifndef TOOLS_DAWGBUILDER_H
#define TOOLS_DAWGBUILDER_H

#include <string>
#include <vector>

#include "lexicon.h"
#include "private/dawgimpl.h"

/// The edge array of a binary lexicon file and the index of its start list.
struct DawgImage {
    std::vector<_dawg::Edge> edges;
    int startIndex = 0;
};

/// The words of a lexicon split into those a word graph can hold (made of
/// the letters a to z only, in ascending order) and the others.
struct WordSelection {
    std::vector<std::string> words;
    std::vector<std::string> skipped;
};

/// Splits source's words into graph words and skipped ones, both ascending.
WordSelection selectGraphWords(const Lexicon& source);

/// The minimal word graph of words, which must be non-empty, in strictly
/// ascending order and of the letters a to z only. Errors: "buildDawg: " and
/// the reason when the words break these rules or the graph needs more edges
/// than a children index can address.
DawgImage buildDawg(const std::vector<std::string>& words);

/// The bytes of the binary lexicon file holding image.
std::string dawgFileBytes(const DawgImage& image);

/// Writes image as a binary lexicon file. Error: "Couldn't write lexicon file "
/// + filename.
void writeDawgFile(const std::string& filename, const DawgImage& image);

#endif
