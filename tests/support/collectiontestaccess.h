// Test-only access to the private state of the collection templates: their
// capacities and the map's tree. The templates declare this struct a friend;
// only the tests define it.
#ifndef TESTS_SUPPORT_COLLECTIONTESTACCESS_H
#define TESTS_SUPPORT_COLLECTIONTESTACCESS_H

#include <algorithm>
#include <sstream>
#include <string>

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
