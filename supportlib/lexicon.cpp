#include "lexicon.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <locale>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "error.h"
#include "private/foreachpriv.h"
#include "strlib.h"

namespace {

using Edge = Lexicon::Edge;

/// Word counts above this do not fit in an int; sums stop growing there.
constexpr std::uint64_t kCountCap = std::uint64_t(INT32_MAX) + 1;

void toLowerCaseInPlace(std::string& str) {
    for (char& c : str) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
}

/// The largest word file read: a larger one is refused rather than read
/// into memory.
constexpr std::uintmax_t kMostFileBytes = std::uintmax_t(1) << 30;

/// Only a regular file of at most kMostFileBytes is opened: a folder, a FIFO
/// or a device (which may never end, or keep the opening waiting) is
/// refused as a missing file is. Returns the file's size.
std::uintmax_t checkWordFile(const std::string& filename) {
    struct stat status {};
    if (stat(filename.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error("Couldn't open lexicon file " + filename);
    }
    std::uintmax_t bytes = std::uintmax_t(status.st_size);
    if (bytes > kMostFileBytes) error("Lexicon file " + filename + " is larger than 1 GiB");
    return bytes;
}

[[noreturn]] void refuseFile(const std::string& filename) {
    error("Improperly formed lexicon file " + filename);
}

/// Reads the two header numbers that follow the magic, each after one
/// skipped byte, and the byte that ends the second.
bool readHeader(std::istream& file, int& startIndex, int& byteCount) {
    file.imbue(std::locale::classic());
    file.get();
    file >> startIndex;
    file.get();
    file >> byteCount;
    file.get();
    return bool(file);
}

/// Reads exactly edgeCount big-endian edges and turns them into host order,
/// or returns nothing when the file, of fileBytes bytes, is shorter: a
/// header that claims more than the file holds costs no memory.
std::optional<std::vector<Edge>> readEdges(std::istream& file, std::size_t edgeCount,
                                           std::uintmax_t fileBytes) {
    if (edgeCount > fileBytes / sizeof(Edge)) return std::nullopt;
    std::vector<Edge> edges(edgeCount);
    std::streamsize bytes = std::streamsize(edgeCount * sizeof(Edge));
    file.read(reinterpret_cast<char*>(edges.data()), bytes);
    if (file.gcount() != bytes) return std::nullopt;
    for (Edge& e : edges) {
        unsigned char raw[sizeof(Edge)];
        std::uint32_t bits = e.bits();
        std::memcpy(raw, &bits, sizeof raw);
        e = Edge(_dawg::decodeBigEndian(raw));
    }
    return edges;
}

/// Index of the last edge that ends a sibling list, -1 when none does.
int lastListEnd(const std::vector<Edge>& edges) {
    for (std::size_t i = edges.size(); i-- > 0;) {
        if (edges[i].lastEdge()) return int(i);
    }
    return -1;
}

/// The largest children index of the edges from first to last: the children
/// index is the value's top bits, so the largest value holds it.
std::uint32_t highestChild(const Edge* first, const Edge* last) {
    std::uint32_t highest = 0;
    for (; first < last; ++first) highest = std::max(highest, first->bits());
    return Edge(highest).children();
}

/// Counts the words of the graph in time linear in its edges, and finds the
/// edges that lead to no word, or returns nothing when the edges the start
/// list reaches form a cycle or the count does not fit in an int.
///
/// Every edge i up to the last list end leads to at most two others: its
/// next sibling i + 1 (unless it ends its list) and the first edge of its
/// child list. words[i] is the number of words spelt from edge i onward
/// through both, so the start list holds words[startIndex]. When every
/// children index lies beyond its own edge, as in the files the builder
/// writes, the graph has no cycle and one backward pass fills words. When
/// that pass meets no edge leading to no word, it is all there is to do.
/// Otherwise a depth-first walk from the start list computes each words[i]
/// that a walk can reach once, after those it leads to, and meets an edge
/// that is still open exactly when those edges form a cycle; edges it does
/// not reach may hold anything. The walk also fills nextLive, with which a
/// walk over the words skips edges that spell none: without it a small graph
/// could hold billions of empty paths to try. Sums stop at kCountCap, so a
/// small graph spelling far more words than an int holds costs no more than
/// any other.
class WordCounter {
public:
    WordCounter(const std::vector<Edge>& edges, int lastEnd)
        : edges(edges.data()),
          lastEnd(lastEnd),
          words(new std::uint32_t[std::size_t(lastEnd + 1)]) {}

    std::optional<int> countFrom(int startIndex) {
        Pass pass = countBackwards();
        if (pass == kOutside) return std::nullopt;
        if (pass == kBackward &&
            highestChild(edges, edges + lastEnd + 1) > std::uint32_t(lastEnd)) {
            return std::nullopt;
        }
        if (pass == kBackward || deadEnd) {
            deadEnd = false;
            if (!countDepthFirst(startIndex)) return std::nullopt;
        }
        if (words[std::size_t(startIndex)] >= kCountCap) return std::nullopt;
        return int(words[std::size_t(startIndex)]);
    }

    /// The table for Lexicon::nextLiveEdge: empty when every edge the start
    /// list reaches leads to a word.
    std::vector<std::uint32_t> takeNextLive() {
        if (!deadEnd) return {};
        return std::move(nextLive);
    }

private:
    enum State : unsigned char { kNew, kOpen, kDone };

    const Edge* edges;
    int lastEnd;
    // Each entry is written before it is read, so the array starts
    // uninitialised, but for words[0]: the backward pass sets it to 0, reads
    // it for every edge without children (children index 0), which spells
    // no word below it, and writes edge 0's entry there last.
    std::unique_ptr<std::uint32_t[]> words;
    std::vector<State> state;
    std::vector<int> pending;
    std::vector<std::uint32_t> nextLive;
    /// Set when some edge counted neither ends a word nor leads to one.
    bool deadEnd = false;
    /// The backward pass's running total, at the end the sum over every edge.
    std::uint64_t total = 0;

    int nextSibling(int i) const { return edges[i].lastEdge() ? 0 : i + 1; }
    int firstChild(int i) const { return int(edges[i].children()); }

    std::uint64_t wordsAt(int i) const { return i == 0 ? 0 : words[std::size_t(i)]; }

    bool leadsToWord(int i) const { return edges[i].accept() || wordsAt(firstChild(i)) != 0; }

    /// The words spelt from edge i onward, given those from its next sibling
    /// on; sets deadEnd when edge i itself leads to no word.
    std::uint32_t wordsFrom(int i, std::uint64_t siblingWords) {
        std::uint64_t accept = edges[i].accept() ? 1 : 0, below = wordsAt(firstChild(i));
        deadEnd |= (accept | below) == 0;
        return std::uint32_t(std::min(accept + below + siblingWords, kCountCap));
    }

    // The next sibling is finished before edge i, so its entries are ready.
    void finish(int i) {
        words[std::size_t(i)] = wordsFrom(i, wordsAt(nextSibling(i)));
        std::uint32_t later = edges[i].lastEdge() ? _dawg::kNoEdge : nextLive[std::size_t(i + 1)];
        nextLive[std::size_t(i)] = leadsToWord(i) ? std::uint32_t(i) : later;
    }

    /// How the backward pass ended: every edge counted, or stopped at an
    /// edge whose children index is not beyond it, or at one past the last
    /// list end.
    enum Pass { kCounted, kBackward, kOutside };

    // words[i] is the sum, over edge i and the siblings after it, of what
    // each edge spells itself (its accept bit and the words below it). Kept
    // as a running total over all the edges from i to the end, less the
    // total where edge i's list ends, the sum costs one addition a step
    // rather than a chain of them through every edge. Every words[i] is at
    // most the final total, so when that fits in 32 bits no entry was cut
    // and the pass needs no cap; otherwise it runs again with each entry
    // capped at kCountCap. The total cannot overflow: each step adds at most
    // 2^32, and there are fewer than 2^29 edges. The pass also checks each
    // children index, so that no other pass over the edges is needed.
    Pass countBackwards() {
        Pass pass = countBackwards<false>();
        if (pass == kCounted && total > UINT32_MAX) pass = countBackwards<true>();
        return pass;
    }

    template <bool capped>
    Pass countBackwards() {
        std::uint64_t totalAfterList = 0, leastOwn = 1;
        total = 0;
        words[0] = 0;
        for (int i = lastEnd; i >= 0; --i) {
            Edge edge = edges[i];
            std::uint32_t child = edge.children();
            // One test for both ways to fail: up to i (0 excepted) or past the last list end.
            if (child - 1 < std::uint32_t(i) || child > std::uint32_t(lastEnd)) {
                return child > std::uint32_t(lastEnd) ? kOutside : kBackward;
            }
            if (edge.lastEdge()) totalAfterList = total;
            std::uint64_t own = (edge.accept() ? 1 : 0) + std::uint64_t(words[child]);
            leastOwn = std::min(leastOwn, own);
            total += own;
            std::uint64_t sum = total - totalAfterList;
            words[std::size_t(i)] = std::uint32_t(capped ? std::min(sum, kCountCap) : sum);
        }
        deadEnd = leastOwn == 0;
        return kCounted;
    }

    bool countDepthFirst(int startIndex) {
        state.assign(std::size_t(lastEnd + 1), kNew);
        nextLive.assign(std::size_t(lastEnd + 1), _dawg::kNoEdge);
        return walkFrom(startIndex);
    }

    /// Opens edge i and queues the edges it leads to; false on a cycle.
    bool open(int i) {
        state[std::size_t(i)] = kOpen;
        for (int next : {nextSibling(i), firstChild(i)}) {
            if (next == 0) continue;
            if (state[std::size_t(next)] == kOpen) return false;
            if (state[std::size_t(next)] == kNew) pending.push_back(next);
        }
        return true;
    }

    bool walkFrom(int root) {
        pending.push_back(root);
        while (!pending.empty()) {
            int i = pending.back();
            if (state[std::size_t(i)] == kNew) {
                if (!open(i)) return false;
                continue;
            }
            pending.pop_back();
            if (state[std::size_t(i)] == kOpen) {
                finish(i);
                state[std::size_t(i)] = kDone;
            }
        }
        return true;
    }
};

/// Calls addLine with each line of a text file, without its newline, as a
/// std::string& it may change. head holds the file's first bytes, already
/// read from file; the rest of the file continues head's last line.
template <typename AddLine>
void forEachLine(std::istream& file, const std::string& head, AddLine addLine) {
    std::string line;
    std::size_t start = 0;
    for (std::size_t end; (end = head.find('\n', start)) != std::string::npos; start = end + 1) {
        line.assign(head, start, end - start);
        addLine(line);
    }
    bool continued = bool(std::getline(file, line));
    if (continued || start < head.size()) {
        line.insert(0, head, start);
        addLine(line);
    }
    while (std::getline(file, line)) addLine(line);
}

/// True when prefix followed by last comes before other.
bool dawgWordLess(const std::string& prefix, char last, const std::string& other) {
    std::size_t n = prefix.size();
    int head = prefix.compare(0, n, other, 0, n);
    if (head != 0) return head < 0;
    if (other.size() == n) return false;
    unsigned char mine = (unsigned char)last, theirs = (unsigned char)other[n];
    if (mine != theirs) return mine < theirs;
    return other.size() > n + 1;
}

}  // namespace

Lexicon::Lexicon() = default;

Lexicon::Lexicon(std::string filename) { addWordsFromFile(filename); }

Lexicon::Lexicon(const Lexicon& src) { copyInternalData(src); }

Lexicon& Lexicon::operator=(const Lexicon& src) {
    if (this != &src) copyInternalData(src);
    return *this;
}

Lexicon::~Lexicon() = default;

int Lexicon::size() const {
    std::int64_t total = std::int64_t(dawgWordCount) + addedWords.size();
    return int(std::min<std::int64_t>(total, INT32_MAX));
}

bool Lexicon::isEmpty() const { return size() == 0; }

void Lexicon::clear() {
    edges = std::vector<Edge>();
    nextLiveEdge = std::vector<std::uint32_t>();
    leadingEdges.clear();
    startEdge = nullptr;
    edgeCount = 0;
    dawgWordCount = 0;
    addedWords.clear();
}

void Lexicon::add(std::string word) { addTo(addedWords, word); }

void Lexicon::addWordsFromFile(std::string filename) {
    std::uintmax_t fileBytes = checkWordFile(filename);
    std::ifstream file(filename, std::ios::binary);
    if (!file) error("Couldn't open lexicon file " + filename);
    char magic[4];
    file.read(magic, sizeof magic);
    std::string head(magic, std::size_t(file.gcount()));
    if (head == _dawg::kMagic) {
        if (!isEmpty()) error("Binary files require an empty lexicon");
        readBinaryFile(file, filename, fileBytes);
    } else {
        // A short file stops the first read; a stream gone bad stays bad.
        file.clear(file.rdstate() & std::ios::badbit);
        readTextFile(file, head, filename);
    }
}

// The graph is put together in a lexicon of its own and handed over by
// swaps that cannot fail, so that a failure leaves this lexicon as it was.
void Lexicon::readBinaryFile(std::istream& file, const std::string& filename,
                             std::uintmax_t fileBytes) {
    int startIndex = 0, byteCount = 0;
    if (!readHeader(file, startIndex, byteCount) || startIndex < 0 || byteCount < 0 ||
        byteCount % 4 != 0) {
        refuseFile(filename);
    }
    std::optional<std::vector<Edge>> loaded =
        readEdges(file, std::size_t(byteCount / 4), fileBytes);
    if (!loaded) refuseFile(filename);
    Lexicon graph;
    std::optional<int> words = countDawgWords(*loaded, startIndex, graph.nextLiveEdge);
    if (!words) refuseFile(filename);
    graph.edges = std::move(*loaded);
    graph.edgeCount = int(graph.edges.size());
    graph.startEdge = graph.edges.data() + startIndex;
    graph.dawgWordCount = *words;
    graph.indexLeadingEdges();
    swapGraphs(graph);
}

// Swapped vectors keep their elements where they are, so startEdge stays
// valid.
void Lexicon::swapGraphs(Lexicon& other) noexcept {
    edges.swap(other.edges);
    nextLiveEdge.swap(other.nextLiveEdge);
    leadingEdges.swap(other.leadingEdges);
    std::swap(startEdge, other.startEdge);
    std::swap(edgeCount, other.edgeCount);
    std::swap(dawgWordCount, other.dawgWordCount);
}

// A start or children index that is not below the last list end lies
// outside the array or at a list that runs past its end.
std::optional<int> Lexicon::countDawgWords(const std::vector<Edge>& edges, int startIndex,
                                           std::vector<std::uint32_t>& nextLive) {
    int lastEnd = lastListEnd(edges);
    const Edge* afterLastEnd = edges.data() + (lastEnd + 1);
    if (startIndex > lastEnd ||
        highestChild(afterLastEnd, edges.data() + edges.size()) > std::uint32_t(lastEnd)) {
        return std::nullopt;
    }
    WordCounter counter(edges, lastEnd);
    std::optional<int> words = counter.countFrom(startIndex);
    if (words) nextLive = counter.takeNextLive();
    return words;
}

// The words go to a copy of the added words that replaces them only once
// the whole file has been read, so that a failure leaves the lexicon as it
// was. An allocation failure inside getline marks the stream bad.
void Lexicon::readTextFile(std::istream& file, const std::string& head,
                           const std::string& filename) {
    try {
        Set<std::string> words = addedWords;
        forEachLine(file, head, [&](std::string& line) { addTo(words, line); });
        if (!file.bad()) {
            addedWords.swap(words);
            return;
        }
    } catch (const std::bad_alloc&) {
    }
    error("Couldn't read lexicon file " + filename);
}

void Lexicon::addTo(Set<std::string>& words, std::string& word) const {
    toLowerCaseInPlace(word);
    const Edge* last = traceToLastEdge(word);
    if (last == nullptr || !last->accept()) words.add(word);
}

// The trace lower-cases each letter as it reads it, so only the set's
// search needs the lower-cased word.
bool Lexicon::contains(std::string word) const {
    const Edge* last = traceToLastEdge(word);
    if (last != nullptr && last->accept()) return true;
    if (addedWords.size() == 0) return false;
    toLowerCaseInPlace(word);
    return addedWords.contains(word);
}

bool Lexicon::containsPrefix(std::string prefix) const {
    if (prefix.empty()) return true;
    toLowerCaseInPlace(prefix);
    if (traceToLastEdge(prefix) != nullptr) return true;
    // Words that start with the prefix are not less than it and come before
    // every other word that is not, so the smallest word not less than the
    // prefix starts with it exactly when some word does.
    const std::string* next = addedWords.lowerBound(prefix);
    return next != nullptr && startsWith(*next, prefix);
}

void Lexicon::mapAll(void (*fn)(std::string)) const {
    FOR_EACH(std::string word, *this) { fn(word); }
}

void Lexicon::mapAll(void (*fn)(const std::string&)) const {
    FOR_EACH(std::string word, *this) { fn(word); }
}

Lexicon::iterator Lexicon::begin() const { return iterator(this, false); }

Lexicon::iterator Lexicon::end() const { return iterator(this, true); }

const Lexicon::Edge* Lexicon::traceToLastEdge(const std::string& s) const {
    if (startEdge == nullptr || s.empty()) return nullptr;
    const Edge* edge = leadingEdge(s);
    for (std::size_t i = std::min(s.size(), kLeadLength); i < s.size() && edge != nullptr; ++i) {
        const Edge* children = childList(edge);
        edge = children == nullptr ? nullptr : findEdgeForChar(children, s[i]);
    }
    return edge;
}

// Ordinals outside the table's range match no edge, as in findEdgeForChar.
const Lexicon::Edge* Lexicon::leadingEdge(const std::string& s) const {
    unsigned first = unsigned(charToOrd(s[0]));
    if (first >= kLetterSlots) return nullptr;
    unsigned slot = first;
    if (s.size() >= kLeadLength) {
        unsigned second = unsigned(charToOrd(s[1]));
        if (second >= kLetterSlots) return nullptr;
        slot = kLetterSlots * (first + 1) + second;
    }
    int index = leadingEdges[slot];
    return index < 0 ? nullptr : edges.data() + index;
}

void Lexicon::indexLeadingEdges() {
    leadingEdges.assign(kLetterSlots * (kLetterSlots + 1), -1);
    for (const Edge* first = startEdge;; ++first) {
        int& firstSlot = leadingEdges[std::size_t(first->letter())];
        if (firstSlot < 0) {
            firstSlot = int(first - edges.data());
            indexSecondLetters(first);
        }
        if (first->lastEdge()) return;
    }
}

void Lexicon::indexSecondLetters(const Edge* first) {
    for (const Edge* second = childList(first); second != nullptr; ++second) {
        int& slot =
            leadingEdges[kLetterSlots * std::size_t(first->letter() + 1) + second->letter()];
        if (slot < 0) slot = int(second - edges.data());
        if (second->lastEdge()) return;
    }
}

// Everything that can fail is copied before anything changes (a failed set
// assignment leaves the set as it was), so a failure leaves this lexicon whole.
void Lexicon::copyInternalData(const Lexicon& src) {
    std::vector<Edge> edgesCopy = src.edges;
    std::vector<std::uint32_t> nextLiveCopy = src.nextLiveEdge;
    std::vector<int> leadingCopy = src.leadingEdges;
    addedWords = src.addedWords;
    edges.swap(edgesCopy);
    nextLiveEdge.swap(nextLiveCopy);
    leadingEdges.swap(leadingCopy);
    edgeCount = src.edgeCount;
    startEdge =
        src.startEdge == nullptr ? nullptr : edges.data() + (src.startEdge - src.edges.data());
    dawgWordCount = src.dawgWordCount;
}

Lexicon::iterator::iterator(const Lexicon* lexicon, bool end) : lexicon(lexicon) {
    if (end) {
        index = lexicon->size();
        return;
    }
    setIterator = lexicon->addedWords.begin();
    setEnd = lexicon->addedWords.end();
    advanceToNextWordInDawg();
    advanceToNextWordInSet();
}

bool Lexicon::iterator::operator==(const iterator& other) const {
    return lexicon == other.lexicon && index == other.index;
}

bool Lexicon::iterator::operator!=(const iterator& other) const { return !(*this == other); }

Lexicon::iterator& Lexicon::iterator::operator++() {
    if (dawgSideIsCurrent()) {
        advanceToNextWordInDawg();
    } else {
        advanceToNextWordInSet();
    }
    ++index;
    return *this;
}

std::string Lexicon::iterator::operator*() const {
    if (!dawgSideIsCurrent()) return currentSetWord;
    return currentPrefix + ordToChar(currentEdge->letter());
}

// Edges that lead to no word are stepped over, so that every edge the walk
// comes to leads to a word.
void Lexicon::iterator::advanceToNextEdge() {
    const Edge* e = currentEdge;
    if (const Edge* child = lexicon->firstLiveChild(e)) {
        edgeStack.push(e);
        currentPrefix += ordToChar(e->letter());
        currentEdge = child;
        return;
    }
    const Edge* next = lexicon->nextLiveSibling(e);
    while (next == nullptr) {
        if (edgeStack.isEmpty()) {
            currentEdge = nullptr;
            return;
        }
        e = edgeStack.pop();
        currentPrefix.pop_back();
        next = lexicon->nextLiveSibling(e);
    }
    currentEdge = next;
}

void Lexicon::iterator::advanceToNextWordInDawg() {
    if (currentEdge == nullptr) {
        const Edge* start = lexicon->startEdge;
        currentEdge = start == nullptr ? nullptr : lexicon->firstLiveEdge(start);
    } else {
        advanceToNextEdge();
    }
    while (currentEdge != nullptr && !currentEdge->accept()) advanceToNextEdge();
}

void Lexicon::iterator::advanceToNextWordInSet() {
    haveSetWord = !(setIterator == setEnd);
    if (haveSetWord) {
        currentSetWord = *setIterator;
        ++setIterator;
    } else {
        currentSetWord.clear();
    }
}

// The set side is exhausted only when haveSetWord is false, so an empty
// word in the set comes first like any other smallest word.
bool Lexicon::iterator::dawgSideIsCurrent() const {
    if (currentEdge == nullptr) return false;
    if (!haveSetWord) return true;
    return dawgWordLess(currentPrefix, ordToChar(currentEdge->letter()), currentSetWord);
}
