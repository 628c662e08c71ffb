#include "dawgbuilder.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <unordered_map>

#include "error.h"

namespace {

using _dawg::Edge;

/// An edge while the graph is built: its child list is named by its number
/// in the ListTable, or -1 when there is none.
struct BuildEdge {
    int letter;
    bool accept;
    int child;
};

using EdgeList = std::vector<BuildEdge>;

/// A byte string that identifies the edges of list from position `from` on.
/// Child lists are interned before their parents, so equal keys mean equal lists.
std::string keyOf(const EdgeList& list, std::size_t from = 0) {
    std::string key;
    for (std::size_t i = from; i < list.size(); ++i) {
        const BuildEdge& e = list[i];
        key += char(e.letter | (e.accept ? 0x20 : 0));
        key.append(reinterpret_cast<const char*>(&e.child), sizeof e.child);
    }
    return key;
}

/// Every distinct sibling list, each stored once and numbered in the order
/// it was first interned.
class ListTable {
public:
    int intern(const EdgeList& list) {
        auto [slot, isNew] = numbers.emplace(keyOf(list), int(lists.size()));
        if (isNew) lists.push_back(list);
        return slot->second;
    }
    const std::vector<EdgeList>& all() const { return lists; }

private:
    std::unordered_map<std::string, int> numbers;
    std::vector<EdgeList> lists;
};

int letterOf(char c) { return c - 'a' + 1; }

void checkWord(const std::string& word, const std::string* previous) {
    if (word.empty()) error("buildDawg: empty word");
    for (char c : word) {
        if (c < 'a' || c > 'z') error("buildDawg: character other than a to z in " + word);
    }
    if (previous != nullptr && !(*previous < word)) {
        error("buildDawg: words not in strictly ascending order at " + word);
    }
}

/// Builds the sibling lists of a sorted word list in one pass. open[k] is
/// the list reached by the first k letters of the latest word; a list is
/// interned once no later word can add to it, which is when a word leaves
/// its prefix.
class GraphBuilder {
public:
    void addWord(const std::string& word) {
        std::size_t shared = 0;
        while (shared < previous.size() && shared < word.size() &&
               previous[shared] == word[shared]) {
            ++shared;
        }
        closeListsBelow(shared + 1);
        for (std::size_t k = shared; k < word.size(); ++k) {
            if (open.size() <= k) open.emplace_back();
            open[k].push_back({letterOf(word[k]), k + 1 == word.size(), -1});
        }
        previous = word;
    }

    /// Interns the remaining lists and returns the number of the start list.
    int finish() {
        closeListsBelow(1);
        return table.intern(open[0]);
    }

    const std::vector<EdgeList>& lists() const { return table.all(); }

private:
    ListTable table;
    std::vector<EdgeList> open;
    std::string previous;

    void closeListsBelow(std::size_t depth) {
        while (open.size() > depth) {
            int number = table.intern(open.back());
            open.pop_back();
            open.back().back().child = number;
        }
    }
};

/// Where each list starts in the edge array. Lists are placed from the
/// highest (the one spelling the longest word) down, the start list first at
/// index 0, so that no child list starts there and every children index lies
/// beyond its edge, which lets the reader count words in one backward pass.
/// A list equal to the tail of one already placed starts inside it when that
/// keeps it beyond every edge that leads to it; otherwise it is appended.
class Layout {
public:
    explicit Layout(const std::vector<EdgeList>& lists)
        : lists(lists), where(lists.size()), lastParent(lists.size(), -1) {
        for (int number : highestFirst()) place(number);
    }

    DawgImage image(int start) const {
        DawgImage result;
        result.startIndex = where[std::size_t(start)];
        result.edges.resize(std::size_t(edgeCount));
        for (int number : stored) {
            const EdgeList& list = lists[std::size_t(number)];
            for (std::size_t j = 0; j < list.size(); ++j) {
                const BuildEdge& e = list[j];
                std::uint32_t children =
                    e.child < 0 ? 0 : std::uint32_t(where[std::size_t(e.child)]);
                result.edges[std::size_t(where[std::size_t(number)]) + j] =
                    Edge::make(e.letter, j + 1 == list.size(), e.accept, children);
            }
        }
        return result;
    }

private:
    const std::vector<EdgeList>& lists;
    std::vector<int> where;
    std::vector<int> lastParent;
    std::vector<int> stored;
    std::unordered_map<std::string, int> tails;
    long long edgeCount = 0;

    /// List numbers by falling height, then falling length. Children are
    /// numbered before their parents, so heights fill in numbering order.
    std::vector<int> highestFirst() const {
        std::vector<int> height(lists.size());
        for (std::size_t n = 0; n < lists.size(); ++n) {
            for (const BuildEdge& e : lists[n]) {
                height[n] =
                    std::max(height[n], 1 + (e.child < 0 ? 0 : height[std::size_t(e.child)]));
            }
        }
        std::vector<int> order(lists.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            std::size_t ua = std::size_t(a), ub = std::size_t(b);
            if (height[ua] != height[ub]) return height[ua] > height[ub];
            return lists[ua].size() > lists[ub].size();
        });
        return order;
    }

    void place(int number) {
        const EdgeList& list = lists[std::size_t(number)];
        auto found = tails.find(keyOf(list));
        if (found != tails.end() && found->second > lastParent[std::size_t(number)]) {
            where[std::size_t(number)] = found->second;
        } else {
            append(number);
        }
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (list[j].child < 0) continue;
            int& parent = lastParent[std::size_t(list[j].child)];
            parent = std::max(parent, where[std::size_t(number)] + int(j));
        }
    }

    void append(int number) {
        const EdgeList& list = lists[std::size_t(number)];
        if (edgeCount + (long long)list.size() > (long long)Edge::kMaxChildren + 1) {
            error("buildDawg: too many edges for a lexicon file");
        }
        where[std::size_t(number)] = int(edgeCount);
        stored.push_back(number);
        for (std::size_t from = 0; from < list.size(); ++from) {
            tails[keyOf(list, from)] = int(edgeCount + (long long)from);
        }
        edgeCount += (long long)list.size();
    }
};

}  // namespace

WordSelection selectGraphWords(const Lexicon& source) {
    WordSelection selection;
    for (std::string word : source) {
        bool lettersOnly = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            return c >= 'a' && c <= 'z';
        });
        (lettersOnly ? selection.words : selection.skipped).push_back(word);
    }
    return selection;
}

DawgImage buildDawg(const std::vector<std::string>& words) {
    if (words.empty()) error("buildDawg: no words");
    GraphBuilder builder;
    for (std::size_t i = 0; i < words.size(); ++i) {
        checkWord(words[i], i == 0 ? nullptr : &words[i - 1]);
        builder.addWord(words[i]);
    }
    int start = builder.finish();
    return Layout(builder.lists()).image(start);
}

std::string dawgFileBytes(const DawgImage& image) {
    std::string bytes = _dawg::fileHeader(image.startIndex, int(image.edges.size() * 4));
    std::size_t headerSize = bytes.size();
    bytes.resize(headerSize + image.edges.size() * 4);
    auto* out = reinterpret_cast<unsigned char*>(&bytes[headerSize]);
    for (const Edge& e : image.edges) {
        _dawg::encodeBigEndian(e.bits(), out);
        out += 4;
    }
    return bytes;
}

void writeDawgFile(const std::string& filename, const DawgImage& image) {
    std::ofstream file(filename, std::ios::binary | std::ios::trunc);
    std::string bytes = dawgFileBytes(image);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    if (!file) error("Couldn't write lexicon file " + filename);
}
