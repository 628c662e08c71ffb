// lexicon.h - a case-insensitive word list with fast word and prefix tests.
/**
 * @class Lexicon
 * A case-insensitive word list with fast word and prefix tests.
 *
 * A Lexicon keeps its words in lower case, in two stores: a compact word
 * graph loaded in one piece from a binary lexicon file, and a set of the
 * words added one at a time or read from a text file (one word per line).
 * Iteration gives the words of both in one ascending sequence:
 *
 *     Lexicon english("english.dat");       // binary or text word file
 *     english.add("Quillet");               // stored as "quillet"
 *     if (english.contains("APPLE")) ...    // true when "apple" is a word
 *     if (english.containsPrefix("qui")) ...
 *     for (std::string word : english) cout << word << endl;
 *
 * Binary files are made from word lists with the tool tools/buildlexicon.
 *
 * @see TokenScanner, Set, and the command buildlexicon, which makes binary word files
 */
#ifndef SUPPORTLIB_LEXICON_H
#define SUPPORTLIB_LEXICON_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "private/dawgimpl.h"
#include "set.h"
#include "stack.h"

/// @addtogroup lexicon
/// @{

class Lexicon {
public:
    /// One edge of the word graph, a 32-bit value (see private/dawgimpl.h).
    using Edge = _dawg::Edge;

    /// An empty lexicon.
    Lexicon();
    /// An empty lexicon filled with addWordsFromFile(filename); fails as that does.
    Lexicon(std::string filename);
    /// A deep copy of src.
    Lexicon(const Lexicon& src);
    /// Makes this lexicon a deep copy of src; assigning a lexicon to itself does nothing.
    Lexicon& operator=(const Lexicon& src);
    ~Lexicon();

    /// The number of words, or INT_MAX when there are more: a word graph can
    /// spell that many on its own.
    int size() const;
    /// True when the lexicon holds no word.
    bool isEmpty() const;
    /// Removes every word, the word graph included.
    void clear();
    /// Adds word in lower case, unless the lexicon already holds it. Any
    /// string is accepted, the empty string too.
    void add(std::string word);
    /// Reads a binary lexicon file (into an empty lexicon only) or a text file
    /// of one word per line, told apart by the file's first four bytes. A
    /// text file is read line by line, so memory grows with the words kept.
    /// Only a regular file is read.
    /// Errors: "Couldn't open lexicon file " + filename, also for a folder,
    /// a FIFO or a device; "Lexicon file " + filename + " is larger than 1
    /// GiB"; "Binary files require
    /// an empty lexicon"; "Improperly formed lexicon file " + filename for a
    /// binary file that is truncated or whose graph is malformed;
    /// "Couldn't read lexicon file " + filename for a text file that cannot be
    /// read to its end or outgrows the memory. The last two leave the lexicon
    /// unchanged.
    void addWordsFromFile(std::string filename);
    /// True when word, lower-cased, is in the lexicon.
    bool contains(std::string word) const;
    /// True when some word starts with prefix, lower-cased; always true for "".
    bool containsPrefix(std::string prefix) const;
    /// Calls fn with each word in ascending order. The walk goes over a copy,
    /// so fn may change the lexicon.
    void mapAll(void (*fn)(std::string)) const;
    /// Calls fn with each word in ascending order, as above.
    void mapAll(void (*fn)(const std::string&)) const;

    // The iterator that a range-based for uses, left out of the reference.
    /// @cond
    /// Walks the words in ascending order; valid while the lexicon is unchanged.
    class iterator : public collections_private::IteratorTypes<std::input_iterator_tag, std::string,
                                                               std::string> {
    public:
        /// An iterator over nothing, to be assigned later.
        iterator() = default;
        /// The first position of lexicon's words, or the end position when end is true.
        iterator(const Lexicon* lexicon, bool end);
        /// True when both walk the same lexicon and have passed as many words.
        bool operator==(const iterator& other) const;
        /// False when both walk the same lexicon and have passed as many words.
        bool operator!=(const iterator& other) const;
        /// Moves to the next word. Not to be called at the end.
        iterator& operator++();
        /// The current word. Not to be called at the end.
        std::string operator*() const;

    private:
        const Lexicon* lexicon = nullptr;
        int index = 0;
        std::string currentPrefix;
        std::string currentSetWord;
        bool haveSetWord = false;
        const Edge* currentEdge = nullptr;
        Stack<const Edge*> edgeStack;
        Set<std::string>::iterator setIterator;
        Set<std::string>::iterator setEnd;

        void advanceToNextEdge();
        void advanceToNextWordInDawg();
        void advanceToNextWordInSet();
        bool dawgSideIsCurrent() const;
    };
    /// @endcond

    /// The first position, at the smallest word.
    iterator begin() const;
    /// The position after the last word.
    iterator end() const;

private:
#include "private/lexiconpriv.h"
};
/// @}

#endif
