/**
 * map.h - an ordered map from keys to values.
 *
 * A Map<K, V> keeps one value for each key, in a height-balanced (AVL) search
 * tree ordered by the keys' less-than, and walks its keys in ascending order.
 * Nothing is ever removed except by clear(), and there is no lookup that does
 * not insert: test with containsKey before reading with [] when a missing key
 * must not be added.
 *
 *     Map<string, int> ages;
 *     ages.put("Ada", 36);
 *     ages["Alan"] = 41;              // inserts "Alan", then sets it
 *     ages["Grace"];                  // inserts "Grace" with the value 0
 *     if (ages.containsKey("Ada")) cout << ages["Ada"] << endl;
 *     for (string name : ages) cout << name << endl;   // Ada Alan Grace
 *
 * No operation reports an error. Dereferencing or advancing an iterator at its
 * end reports "peek: Attempting to peek at an empty stack" or "pop: Attempting
 * to pop an empty stack". Any insertion invalidates every iterator of the map.
 *
 * Copies are deep and keep the tree's shape. A range-based for walks the map
 * itself, so its body must not insert; FOR_EACH (private/foreachpriv.h) walks a
 * copy, so its body may.
 *
 * @file
 * @ingroup collections
 */
#ifndef SUPPORTLIB_MAP_H
#define SUPPORTLIB_MAP_H

#include <functional>

#include "private/foreachpriv.h"
#include "stack.h"

/// An ordered map from KeyType to ValueType, copied deeply.
template <typename KeyType, typename ValueType>
class Map {
public:
    class iterator;

    /// An empty map ordered by KeyType's less-than.
    Map();

    /// A deep copy of src with the same tree shape and a clone of its comparator.
    Map(const Map& src);

    /// Replaces the entries by deep copies of those of src; assigning a map to
    /// itself does nothing.
    Map& operator=(const Map& src);

    /// Releases every entry and the comparator.
    ~Map();

    /// The number of entries.
    int size() const;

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

    /// Removes every entry; the map stays usable.
    void clear();

    /// Exchanges the entries (and comparators) of this map and other without
    /// copying any; every iterator of both maps becomes invalid.
    void swap(Map& other);

    /// The smallest key's position.
    iterator begin() const;
    /// The position after the largest key.
    iterator end() const;

#include "private/mappriv.h"

public:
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
};

#include "private/mapimpl.h"

#endif
