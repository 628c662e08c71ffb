// Test-only access to the private state of the collection templates: their
// capacities and the map's tree. The templates declare this struct a friend;
// only the tests define it.
#ifndef TESTS_SUPPORT_COLLECTIONTESTACCESS_H
#define TESTS_SUPPORT_COLLECTIONTESTACCESS_H

#include <algorithm>
#include <sstream>
#include <string>
#include <unordered_map>

#include "map.h"
#include "queue.h"
#include "set.h"
#include "vector.h"

struct CollectionTestAccess {
    template <typename T>
    static int capacity(const Vector<T>& vector) {
        return vector.capacity;
    }

    template <typename T>
    static int capacity(const Queue<T>& queue) {
        return queue.capacity;
    }

    /// The number of slots the queue's ring vector really has.
    template <typename T>
    static int ringLength(const Queue<T>& queue) {
        return queue.ring.size();
    }

    template <typename K, typename V>
    static const void* comparator(const Map<K, V>& map) {
        return map.comparator;
    }

    /// The tree in pre-order as key:bf(left,right); an absent child is ".".
    template <typename K, typename V>
    static std::string shape(const Map<K, V>& map) {
        return shapeOf(map.root);
    }

    template <typename T>
    static std::string shape(const Set<T>& set) {
        return shape(set.map);
    }

    /// Checks every node of the tree: the keys are in search order, the
    /// balance factor is the true height difference and lies in -1..+1, and
    /// the node count is the map's size. Returns the first fault found, or "".
    template <typename K, typename V>
    static std::string treeFault(const Map<K, V>& map) {
        std::string fault;
        int nodes = 0;
        checkSubtree(map.root, nullptr, nullptr, nodes, fault);
        if (fault.empty() && nodes != map.size()) fault = "node count differs from size()";
        return fault;
    }

    template <typename T>
    static std::string treeFault(const Set<T>& set) {
        return treeFault(set.map);
    }

    /// Checks a map's tree after each operation in time proportional to the
    /// tree's height, finding what treeFault finds: call markPath(key)
    /// before one operation on key and fault() after it.
    ///
    ///     CollectionTestAccess::IncrementalTreeCheck<int, int> check(map);
    ///     check.markPath(7);
    ///     map.put(7, 49);
    ///     EXPECT_EQ(check.fault(), "");
    ///
    /// Why this covers every node: an insertion writes only to the nodes its
    /// search for the key passed, which markPath marked beforehand, and to
    /// the new leaf, since a rotation relinks only the unbalanced node on
    /// that path and its child and grandchild on it; a lookup writes nothing.
    /// Every other node keeps its links, and so do all its descendants (they
    /// are off the path too), so its subtree is the one checked before and
    /// the height, size and key range remembered for it still hold. fault()
    /// recomputes bottom-up exactly the marked nodes and the ones it has not
    /// seen yet (the new leaf, or the whole tree at the first call), taking
    /// the figures of their other children from memory. A remembered child
    /// whose links or balance factor changed anyway is reported, so a
    /// rotation that strays off the path is caught where it reaches the
    /// recomputed part. treeFault stays the independent check from scratch.
    template <typename K, typename V>
    class IncrementalTreeCheck {
    public:
        explicit IncrementalTreeCheck(const Map<K, V>& map) : map(map) {}

        /// Marks the nodes that the search for key passes.
        void markPath(const K& key) {
            const Node* node = map.root;
            while (node != nullptr && (node->key < key || key < node->key)) {
                mark(node);
                node = node->key < key ? node->right : node->left;
            }
            if (node != nullptr) mark(node);
        }

        /// The first fault in the tree, or "" when there is none.
        std::string fault() {
            std::string found;
            Summary whole = visit(map.root, found);
            if (found.empty() && whole.size != map.size()) found = "node count differs from size()";
            return found;
        }

    private:
        using Node = typename Map<K, V>::BSTNode;

        /// What a subtree's check found: its keys lie in lowest..highest.
        struct Summary {
            int height = 0;
            int size = 0;
            const K* lowest = nullptr;
            const K* highest = nullptr;
        };

        /// A node as last checked.
        struct Memo {
            const Node* left;
            const Node* right;
            int bf;
            Summary summary;
            bool marked;
        };

        void mark(const Node* node) {
            auto known = memo.find(node);
            if (known != memo.end()) known->second.marked = true;
        }

        Summary visit(const Node* node, std::string& found) {
            if (node == nullptr || !found.empty()) return Summary();
            auto known = memo.find(node);
            if (known != memo.end() && !known->second.marked) {
                return remembered(node, known->second, found);
            }
            Memo* entry = known == memo.end() ? nullptr : &known->second;
            Summary left = visit(node->left, found);
            Summary right = visit(node->right, found);
            if (found.empty()) found = nodeFault(node, left, right);
            Summary summary{1 + std::max(left.height, right.height), 1 + left.size + right.size,
                            left.size > 0 ? left.lowest : &node->key,
                            right.size > 0 ? right.highest : &node->key};
            Memo checked{node->left, node->right, node->bf, summary, false};
            if (entry == nullptr) {
                memo.emplace(node, checked);
            } else {
                *entry = checked;
            }
            return summary;
        }

        static std::string nodeFault(const Node* node, const Summary& left, const Summary& right) {
            if ((left.size > 0 && !(*left.highest < node->key)) ||
                (right.size > 0 && !(node->key < *right.lowest))) {
                return "a key is out of search order";
            }
            if (node->bf != right.height - left.height) return "a balance factor is wrong";
            if (node->bf < -1 || node->bf > 1) return "a node is out of balance";
            return "";
        }

        static Summary remembered(const Node* node, const Memo& memo, std::string& found) {
            if (node->left != memo.left || node->right != memo.right || node->bf != memo.bf) {
                found = "a node off the search path changed";
            }
            return memo.summary;
        }

        const Map<K, V>& map;
        std::unordered_map<const Node*, Memo> memo;
    };

    /// An incremental check of the tree that keeps the set's values.
    template <typename T>
    static IncrementalTreeCheck<T, bool> incrementalTreeCheck(const Set<T>& set) {
        return IncrementalTreeCheck<T, bool>(set.map);
    }

private:
    template <typename Node>
    static std::string shapeOf(const Node* node) {
        if (node == nullptr) return ".";
        std::ostringstream out;
        out << node->key << ":" << node->bf;
        if (node->left != nullptr || node->right != nullptr) {
            out << "(" << shapeOf(node->left) << "," << shapeOf(node->right) << ")";
        }
        return out.str();
    }

    /// The height of the subtree under node (0 when empty), recording the first fault.
    template <typename Node>
    static int checkSubtree(const Node* node, const decltype(Node::key)* low,
                            const decltype(Node::key)* high, int& nodes, std::string& fault) {
        if (node == nullptr || !fault.empty()) return 0;
        nodes++;
        if ((low != nullptr && !(*low < node->key)) || (high != nullptr && !(node->key < *high))) {
            fault = "a key is out of search order";
        }
        int left = checkSubtree(node->left, low, &node->key, nodes, fault);
        int right = checkSubtree(node->right, &node->key, high, nodes, fault);
        if (fault.empty() && node->bf != right - left) fault = "a balance factor is wrong";
        if (fault.empty() && (node->bf < -1 || node->bf > 1)) fault = "a node is out of balance";
        return 1 + std::max(left, right);
    }
};

#endif
