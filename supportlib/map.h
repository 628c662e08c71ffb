// map.h - an ordered map from keys to values.
/**
 * @class Map
 * An ordered map from keys to values.
 *
 * A Map<K, V> keeps one value for each key, in a height-balanced (AVL) search
 * tree ordered by the keys' less-than, and walks its keys in ascending order.
 * [] adds a missing key; get() reads a key without ever adding one, and
 * remove() takes an entry out, the tree staying balanced.
 *
 *     Map<string, int> ages;
 *     ages.put("Ada", 36);
 *     ages["Alan"] = 41;              // inserts "Alan", then sets it
 *     ages["Grace"];                  // inserts "Grace" with the value 0
 *     if (ages.containsKey("Ada")) cout << ages["Ada"] << endl;
 *     for (string name : ages) cout << name << endl;   // Ada Alan Grace
 *     ages.get("Ada");                // 36
 *     ages.get("Bob");                // error: "get: key not found"
 *     ages.remove("Grace");
 *
 * A map can start from a list of pairs, be compared with ==, and be written
 * and read with << and >> in the form {"Ada":36, "Alan":41}, with strings in
 * double quotes and nested collections in the same form:
 *
 *     Map<string, int> stock = {{"pear", 3}, {"fig", 0}};
 *     cout << stock << endl;          // {"fig":0, "pear":3}
 *
 * Only get() reports an error of its own. Dereferencing or advancing an
 * iterator at its end reports "peek: Attempting to peek at an empty stack"
 * or "pop: Attempting to pop an empty stack". Any insertion or removal
 * invalidates every iterator of the map.
 *
 * Copies are deep and keep the tree's shape. A range-based for walks the map
 * itself, so its body must not insert or remove; FOR_EACH (private/foreachpriv.h)
 * walks a copy, so its body may.
 *
 * @see Set, Vector, Lexicon
 */
#ifndef SUPPORTLIB_MAP_H
#define SUPPORTLIB_MAP_H

#include <functional>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <utility>

#include "private/collectionopsimpl.h"
#include "private/foreachpriv.h"
#include "stack.h"

/// @addtogroup collections
/// @{

template <typename KeyType, typename ValueType>
class Map {
public:
    class iterator;

    /// An empty map ordered by KeyType's less-than.
    Map();

    /// The entries of the list, put in order (a later pair replaces an earlier
    /// one with the same key): Map<string, int> m = {{"a", 1}, {"b", 2}};
    Map(std::initializer_list<std::pair<KeyType, ValueType>> entries);

    /// A deep copy of src with the same tree shape and a clone of its comparator.
    Map(const Map& src);

    /// Replaces the entries by deep copies of those of src; assigning a map to
    /// itself does nothing.
    Map& operator=(const Map& src);

    /// Releases every entry and the comparator.
    ~Map();

    /// The number of entries.
    int size() const;

    /// True when the map has no entry.
    bool isEmpty() const;

    /// True when key has an entry.
    bool containsKey(const KeyType& key) const;

    /// The smallest key that is not less than key, or null when every key is
    /// less. The pointer stays valid until the map changes.
    const KeyType* lowerBound(const KeyType& key) const;

    /// Gives key the value value, adding the entry when key has none.
    void put(const KeyType& key, const ValueType& value);

    /// The value of key, for reading and writing; when key has no entry, one is
    /// added first with a value-initialised value (0, false, "").
    ValueType& operator[](const KeyType& key);

    /// A copy of the value of key; the map is not changed.
    /// Calls error("get: key not found") when key has no entry.
    ValueType get(const KeyType& key) const;

    /// Removes the entry of key, if there is one, and rebalances the tree.
    /// Every iterator of the map becomes invalid.
    void remove(const KeyType& key);

    /// Removes every entry; the map stays usable.
    void clear();

    /// Exchanges the entries (and comparators) of this map and other without
    /// copying any; every iterator of both maps becomes invalid.
    void swap(Map& other);

    /// The smallest key's position.
    iterator begin() const;
    /// The position after the largest key.
    iterator end() const;

    /// True when both maps have the same keys with equal values.
    friend bool operator==(const Map& m1, const Map& m2) { return m1.equals(m2); }

    /// The opposite of ==.
    friend bool operator!=(const Map& m1, const Map& m2) { return !m1.equals(m2); }

    /// Writes the entries in ascending key order as {"a":1, "b":2}: a string
    /// in double quotes (a quote, a backslash or a control character in it as
    /// a backslash escape), anything else as its own << writes it.
    friend std::ostream& operator<<(std::ostream& out, const Map& map) { return map.write(out); }

    /// Reads a map in the form that << writes, with white space allowed
    /// between the parts; a key given twice keeps its last value. When the
    /// text has another form, the stream's failbit is set and map stays as it
    /// was.
    friend std::istream& operator>>(std::istream& in, Map& map) { return map.read(in); }

#include "private/mappriv.h"

public:
    // The iterator that a range-based for uses, left out of the reference.
    /// @cond
    /// Walks the keys in ascending order, in place, with an explicit stack
    /// holding the path from the root to the current node.
    class iterator
        : public collections_private::IteratorTypes<std::input_iterator_tag, KeyType, KeyType> {
    public:
        /// An iterator over no map; give it a value by assignment.
        iterator();

        /// The first position of walked, or its end when end is true.
        iterator(const Map* walked, bool end);

        /// True when both walk the same map and have passed the same number of keys.
        bool operator==(const iterator& other) const;
        /// The opposite of ==.
        bool operator!=(const iterator& other) const;

        /// Moves to the next key. At the end: error("pop: Attempting to pop an empty stack").
        iterator& operator++();

        /// A copy of the current key. At the end:
        /// error("peek: Attempting to peek at an empty stack").
        KeyType operator*() const;

    private:
        /// One node of the path; processed once its right subtree is being walked.
        struct NodeMarker {
            BSTNode* node;
            bool processed;
        };

        const Map* map;
        int index;
        Stack<NodeMarker> stack;

        /// Pushes the path from the top node down to its leftmost descendant.
        void findLeftmostChild();
    };
    /// @endcond
};
/// @}

#include "private/mapimpl.h"

#endif
