/*
 * private/lexiconpriv.h - the private members of Lexicon, included inside
 * the class declaration in lexicon.h.
 *
 * The word graph is an edge array whose sibling lists are runs of
 * consecutive edges ending with one that has lastEdge set. A graph read from
 * a file is installed only after it has passed every check of
 * countDawgWords, so every index lies inside the array, each list that an
 * index points at ends inside it, and the edges the start list reaches form
 * no cycle. Edges that no walk reaches may hold anything; reachable edges
 * that lead to no word are marked in nextLiveEdge, so that walks over the
 * words step over them. The steps of a trace and of a walk are defined here,
 * inline, so that the compiler can fold them into the loops that call them.
 */

/// The word graph's edges, empty when the lexicon has no graph.
std::vector<Edge> edges;
/// The first edge of the start list, or null when there is no graph.
const Edge* startEdge = nullptr;
/// The number of edges in the array.
int edgeCount = 0;
/// The number of words the graph spells, counted when it was loaded.
int dawgWordCount = 0;
/// For each edge the start list reaches, the index of the first edge from it
/// to the end of its sibling list that leads to a word, or _dawg::kNoEdge
/// when none does. Empty when every such edge leads to a word, as in the
/// files the builder writes.
std::vector<std::uint32_t> nextLiveEdge;
/// Letter ordinals that edges can carry: 0 to 31.
static constexpr unsigned kLetterSlots = 32;
/// How many leading letters leadingEdges answers for.
static constexpr std::size_t kLeadLength = 2;
/// The edges that a string's first letter, or its first two letters, lead
/// to, as indices in edges (-1 for none): the entry for ordinal a is a, the
/// one for a followed by b is kLetterSlots * (a + 1) + b. Traces skip the two
/// longest scans with it: the start list and the lists right below it.
/// Empty when there is no graph.
std::vector<int> leadingEdges;
/// The other words, lower-cased; none of them is a word of the graph.
Set<std::string> addedWords;

/// Reads the rest of a binary file of fileBytes bytes whose four magic bytes
/// have been read from file.
void readBinaryFile(std::istream& file, const std::string& filename, std::uintmax_t fileBytes);
/// Exchanges the word graphs of this lexicon and other; the added words stay.
void swapGraphs(Lexicon& other) noexcept;
/// The number of words of edges' graph from the start list at startIndex,
/// with nextLive set to the graph's nextLiveEdge table, or nothing when the
/// graph is malformed: a start or children index outside the array, a
/// sibling list that runs past its end, a cycle among the edges the start
/// list reaches, or too many words for an int. Takes time linear in the
/// number of edges.
static std::optional<int> countDawgWords(const std::vector<Edge>& edges, int startIndex,
                                         std::vector<std::uint32_t>& nextLive);
/// Adds the lines of the text file filename whose first bytes (head) have
/// been read from file, or fails with "Couldn't read lexicon file " +
/// filename, leaving the lexicon unchanged, when the file cannot be read to
/// its end or memory runs out.
void readTextFile(std::istream& file, const std::string& head, const std::string& filename);
/// Lower-cases word and adds it to words unless the graph holds it.
void addTo(Set<std::string>& words, std::string& word) const;
/// The edge of list that carries ch's letter, or null.
const Edge* findEdgeForChar(const Edge* list, char ch) const {
    int ord = charToOrd(ch);
    for (const Edge* e = list;; ++e) {
        if (e->letter() == ord) return e;
        if (e->lastEdge()) return nullptr;
    }
}
/// The edge of the last character of s along the graph, or null when s is
/// not a path (the empty string never is).
const Edge* traceToLastEdge(const std::string& s) const;
/// The edge of s's first letter when s has one letter, else that of its
/// second letter; null when there is none. s must not be empty.
const Edge* leadingEdge(const std::string& s) const;
/// Fills leadingEdges from the graph just loaded.
void indexLeadingEdges();
/// Fills the entries of leadingEdges for the letters under the start edge first.
void indexSecondLetters(const Edge* first);
/// The first edge of e's child list, or null when e has no children.
const Edge* childList(const Edge* e) const {
    return e->children() == 0 ? nullptr : edges.data() + e->children();
}
/// The first edge from e to the end of its sibling list that leads to a
/// word, or null when none does; e must be reachable from the start list.
const Edge* firstLiveEdge(const Edge* e) const {
    if (nextLiveEdge.empty()) return e;
    std::uint32_t live = nextLiveEdge[std::size_t(e - edges.data())];
    return live == _dawg::kNoEdge ? nullptr : edges.data() + live;
}
/// The first edge of e's child list that leads to a word, or null.
const Edge* firstLiveChild(const Edge* e) const {
    const Edge* children = childList(e);
    return children == nullptr ? nullptr : firstLiveEdge(children);
}
/// The first later sibling of e that leads to a word, or null.
const Edge* nextLiveSibling(const Edge* e) const {
    return e->lastEdge() ? nullptr : firstLiveEdge(e + 1);
}
/// Lower-cased ch minus 96: 1 for 'a' or 'A' up to 26 for 'z'.
static int charToOrd(char ch) {
    unsigned char c = (unsigned char)ch;
    if (c >= 'A' && c <= 'Z') c = (unsigned char)(c - 'A' + 'a');
    return int(c) - 96;
}
/// The letter of a letter ordinal: ordinal plus 96.
static char ordToChar(int ord) { return char(ord + 96); }
/// Makes this lexicon a deep copy of src (whose graph this one does not share).
void copyInternalData(const Lexicon& src);
