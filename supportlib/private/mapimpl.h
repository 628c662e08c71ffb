/*
 * mapimpl.h - the bodies of Map's members and of its iterator.
 */
#ifndef SUPPORTLIB_PRIVATE_MAPIMPL_H
#define SUPPORTLIB_PRIVATE_MAPIMPL_H

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

template <typename KeyType, typename ValueType>
Map<KeyType, ValueType>::Map() : root(nullptr), nodeCount(0), comparator(new DefaultComparator) {}

template <typename KeyType, typename ValueType>
Map<KeyType, ValueType>::Map(std::initializer_list<std::pair<KeyType, ValueType>> entries) : Map() {
    for (const auto& entry : entries) put(entry.first, entry.second);
}

template <typename KeyType, typename ValueType>
Map<KeyType, ValueType>::Map(const Map& src) : root(nullptr), nodeCount(0), comparator(nullptr) {
    copyInternalData(src);
}

template <typename KeyType, typename ValueType>
Map<KeyType, ValueType>& Map<KeyType, ValueType>::operator=(const Map& src) {
    if (this != &src) copyInternalData(src);
    return *this;
}

template <typename KeyType, typename ValueType>
Map<KeyType, ValueType>::~Map() {
    delete comparator;
    deleteTree(root);
}

template <typename KeyType, typename ValueType>
inline int Map<KeyType, ValueType>::size() const {
    return nodeCount;
}

template <typename KeyType, typename ValueType>
inline bool Map<KeyType, ValueType>::isEmpty() const {
    return nodeCount == 0;
}

template <typename KeyType, typename ValueType>
inline bool Map<KeyType, ValueType>::containsKey(const KeyType& key) const {
    return findNode(root, key) != nullptr;
}

template <typename KeyType, typename ValueType>
inline void Map<KeyType, ValueType>::put(const KeyType& key, const ValueType& value) {
    bool heightFlag;
    addNode(root, key, heightFlag) = value;
}

// Reading a key that is present is the common case: a plain search answers
// it, as addNode would, without the bookkeeping of an insertion.
template <typename KeyType, typename ValueType>
inline ValueType& Map<KeyType, ValueType>::operator[](const KeyType& key) {
    if (BSTNode* node = findNode(root, key)) return node->value;
    bool heightFlag;
    return addNode(root, key, heightFlag);
}

template <typename KeyType, typename ValueType>
inline ValueType Map<KeyType, ValueType>::get(const KeyType& key) const {
    BSTNode* node = findNode(root, key);
    if (node == nullptr) collections_private::fail("get: key not found");
    return node->value;
}

// The removal walks down once, remembering the links it passed, as an
// insertion does. Then it goes back up them: each subtree that became a
// level lower shortens its parent's side, and nothing above changes once a
// subtree has kept its height.
template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::remove(const KeyType& key) {
    Path path;
    BSTNode** link = findLink(root, key, path);
    BSTNode* doomed = *link;
    if (doomed == nullptr) return;
    if (doomed->left == nullptr || doomed->right == nullptr) {
        *link = doomed->left != nullptr ? doomed->left : doomed->right;
    } else {
        replaceBySuccessor(link, path);
    }
    delete doomed;
    nodeCount--;
    while (path.depth > 0) {
        path.depth--;
        if (!shortenSide(*path.links[path.depth], path.sides[path.depth])) break;
    }
}

// The successor moves as a node, so no key or value is copied. The path's
// link into the removed node's right subtree now lies in the successor.
template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::replaceBySuccessor(BSTNode** link, Path& path) {
    BSTNode* doomed = *link;
    int below = path.depth + 1;
    path.push(link, +1);
    BSTNode** successorLink = &doomed->right;
    while ((*successorLink)->left != nullptr) {
        path.push(successorLink, -1);
        successorLink = &(*successorLink)->left;
    }
    BSTNode* successor = *successorLink;
    *successorLink = successor->right;
    successor->left = doomed->left;
    successor->right = doomed->right;
    successor->bf = doomed->bf;
    *link = successor;
    if (path.depth > below) path.links[below] = &successor->right;
}

// A subtree that lost a level is a level lower exactly when its balance
// factor is 0 afterwards: it leant to that side before, or a rotation
// brought it back to balance. One that stays leaning kept its height.
template <typename KeyType, typename ValueType>
bool Map<KeyType, ValueType>::shortenSide(BSTNode*& t, int side) {
    updateBF(t, -side);
    return t->bf == 0;
}

template <typename KeyType, typename ValueType>
template <typename Visit>
void Map<KeyType, ValueType>::visitInOrder(const BSTNode* node, Visit& visit) {
    if (node == nullptr) return;
    visitInOrder(node->left, visit);
    visit(node);
    visitInOrder(node->right, visit);
}

template <typename KeyType, typename ValueType>
bool Map<KeyType, ValueType>::equals(const Map& other) const {
    if (nodeCount != other.nodeCount) return false;
    bool same = true;
    auto compare = [&](const BSTNode* node) {
        if (!same) return;
        const BSTNode* match = other.findNode(other.root, node->key);
        same = match != nullptr && match->value == node->value;
    };
    visitInOrder(root, compare);
    return same;
}

template <typename KeyType, typename ValueType>
std::ostream& Map<KeyType, ValueType>::write(std::ostream& out) const {
    out << '{';
    bool first = true;
    auto writeEntry = [&](const BSTNode* node) {
        if (!first) out << ", ";
        first = false;
        collections_private::writeElement(out, node->key);
        out << ':';
        collections_private::writeElement(out, node->value);
    };
    visitInOrder(root, writeEntry);
    return out << '}';
}

template <typename KeyType, typename ValueType>
std::istream& Map<KeyType, ValueType>::read(std::istream& in) {
    using namespace collections_private;
    Map entries;
    bool complete = readBraced(in, [&] {
        KeyType key = KeyType();
        ValueType value = ValueType();
        if (!readElement(in, key) || !readSymbol(in, ':') || !readElement(in, value)) return false;
        entries.put(key, value);
        return true;
    });
    if (complete) swap(entries);
    return in;
}

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::clear() {
    deleteTree(root);
    root = nullptr;
    nodeCount = 0;
}

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::swap(Map& other) {
    std::swap(root, other.root);
    std::swap(nodeCount, other.nodeCount);
    std::swap(comparator, other.comparator);
}

template <typename KeyType, typename ValueType>
typename Map<KeyType, ValueType>::iterator Map<KeyType, ValueType>::begin() const {
    return iterator(this, false);
}

template <typename KeyType, typename ValueType>
typename Map<KeyType, ValueType>::iterator Map<KeyType, ValueType>::end() const {
    return iterator(this, true);
}

template <typename KeyType, typename ValueType>
inline const KeyType* Map<KeyType, ValueType>::lowerBound(const KeyType& key) const {
    BSTNode* node = lowerBoundNode(root, key);
    return node == nullptr ? nullptr : &node->key;
}

// The lower bound holds the key if any node does, so one less-than per level
// finds the node that a three-way search stops at.
template <typename KeyType, typename ValueType>
inline typename Map<KeyType, ValueType>::BSTNode* Map<KeyType, ValueType>::findNode(
    BSTNode* node, const KeyType& key) const {
    BSTNode* candidate = lowerBoundNode(node, key);
    return candidate != nullptr && !lessKeys(key, candidate->key) ? candidate : nullptr;
}

// One less-than per level down to a leaf, keeping the last node whose key is
// not less than the key sought.
template <typename KeyType, typename ValueType>
inline typename Map<KeyType, ValueType>::BSTNode* Map<KeyType, ValueType>::lowerBoundNode(
    BSTNode* node, const KeyType& key) const {
    BSTNode* candidate = nullptr;
    while (node != nullptr) {
        if (lessKeys(node->key, key)) {
            node = node->right;
        } else {
            candidate = node;
            node = node->left;
        }
    }
    return candidate;
}

// The insertion walks down once, remembering the links it passed, then
// goes back up them making the adjustments of the recursive formulation: at
// each level whose subtree grew, updateBF(link, side); the subtree above grew
// only when the balance factor is still non-zero afterwards. Once a subtree
// has not grown nothing above changes, so the walk back stops there.
template <typename KeyType, typename ValueType>
ValueType& Map<KeyType, ValueType>::addNode(BSTNode*& t, const KeyType& key, bool& heightFlag) {
    Path path;
    BSTNode** link = findLink(t, key, path);
    if (*link != nullptr) {
        heightFlag = false;
        return (*link)->value;
    }
    BSTNode* node = new BSTNode{key, ValueType(), nullptr, nullptr, 0};
    *link = node;
    nodeCount++;
    heightFlag = true;
    while (heightFlag && path.depth > 0) {
        path.depth--;
        BSTNode*& parent = *path.links[path.depth];
        updateBF(parent, path.sides[path.depth]);
        heightFlag = parent->bf != 0;
    }
    return node->value;
}

template <typename KeyType, typename ValueType>
inline typename Map<KeyType, ValueType>::BSTNode** Map<KeyType, ValueType>::findLink(
    BSTNode*& t, const KeyType& key, Path& path) const {
    BSTNode** link = &t;
    while (*link != nullptr) {
        int sign = compareKeys(key, (*link)->key);
        if (sign == 0) break;
        path.push(link, sign);
        link = sign < 0 ? &(*link)->left : &(*link)->right;
    }
    return link;
}

// A string is compared once with compare(), which orders as its < does.
template <typename KeyType, typename ValueType>
inline int Map<KeyType, ValueType>::compareKeys(const KeyType& k1, const KeyType& k2) const {
    if constexpr (std::is_same_v<KeyType, std::string>) {
        int order = k1.compare(k2);
        return (order > 0) - (order < 0);
    } else {
        if (lessKeys(k1, k2)) return -1;
        if (lessKeys(k2, k1)) return +1;
        return 0;
    }
}

// Every map is made with the default comparator and copies clone it, so its
// type is known here; calling it directly lets the compiler inline the test.
template <typename KeyType, typename ValueType>
inline bool Map<KeyType, ValueType>::lessKeys(const KeyType& k1, const KeyType& k2) const {
    return static_cast<const DefaultComparator*>(comparator)->lessThan(k1, k2);
}

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::updateBF(BSTNode*& t, int delta) {
    t->bf += delta;
    if (t->bf < -1) {
        fixLeftImbalance(t);
    } else if (t->bf > +1) {
        fixRightImbalance(t);
    }
}

namespace collections_private {

/// The balance factors of the two children of a double rotation's new root,
/// from the balance factor g that the new root had before the rotation.
template <typename Node>
void setBalanceAfterDoubleRotation(Node* top, int g) {
    top->bf = 0;
    top->left->bf = g == +1 ? -1 : 0;
    top->right->bf = g == -1 ? +1 : 0;
}

}  // namespace collections_private

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::fixLeftImbalance(BSTNode*& t) {
    fixImbalance<&BSTNode::left, &BSTNode::right>(t);
}

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::fixRightImbalance(BSTNode*& t) {
    fixImbalance<&BSTNode::right, &BSTNode::left>(t);
}

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::rotateLeft(BSTNode*& t) {
    rotate<&BSTNode::right, &BSTNode::left>(t);
}

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::rotateRight(BSTNode*& t) {
    rotate<&BSTNode::left, &BSTNode::right>(t);
}

// When the heavy child leans to the light side, its child on that side comes
// up through both rotations (the double rotation); otherwise one rotation.
// A heavy child in balance, which only a removal leaves, leans to the light
// side after the one rotation, and its old parent, now its child there, to
// the heavy side.
template <typename KeyType, typename ValueType>
template <typename Map<KeyType, ValueType>::Side Heavy,
          typename Map<KeyType, ValueType>::Side Light>
void Map<KeyType, ValueType>::fixImbalance(BSTNode*& t) {
    constexpr int lightSign = Light == &BSTNode::right ? +1 : -1;
    BSTNode* child = t->*Heavy;
    if (child->bf == lightSign) {
        int g = (child->*Light)->bf;
        rotate<Light, Heavy>(t->*Heavy);
        rotate<Heavy, Light>(t);
        collections_private::setBalanceAfterDoubleRotation(t, g);
    } else {
        bool childBalanced = child->bf == 0;
        rotate<Heavy, Light>(t);
        t->bf = childBalanced ? lightSign : 0;
        (t->*Light)->bf = childBalanced ? -lightSign : 0;
    }
}

template <typename KeyType, typename ValueType>
template <typename Map<KeyType, ValueType>::Side Up, typename Map<KeyType, ValueType>::Side Down>
void Map<KeyType, ValueType>::rotate(BSTNode*& t) {
    BSTNode* child = t->*Up;
    t->*Up = child->*Down;
    child->*Down = t;
    t = child;
}

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::deleteTree(BSTNode* node) {
    if (node == nullptr) return;
    deleteTree(node->left);
    deleteTree(node->right);
    delete node;
}

// A failure part of the way releases what was copied so far.
template <typename KeyType, typename ValueType>
typename Map<KeyType, ValueType>::BSTNode* Map<KeyType, ValueType>::copyTree(BSTNode* node) {
    if (node == nullptr) return nullptr;
    BSTNode* copy = new BSTNode{node->key, node->value, nullptr, nullptr, node->bf};
    try {
        copy->left = copyTree(node->left);
        copy->right = copyTree(node->right);
    } catch (...) {
        deleteTree(copy);
        throw;
    }
    return copy;
}

// The copies are complete before the old tree goes, so a failure leaves this
// map as it was.
template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::copyInternalData(const Map& src) {
    std::unique_ptr<Comparator> clone(src.comparator ? src.comparator->clone() : nullptr);
    BSTNode* tree = copyTree(src.root);
    deleteTree(root);
    delete comparator;
    root = tree;
    nodeCount = src.nodeCount;
    comparator = clone.release();
}

template <typename KeyType, typename ValueType>
Map<KeyType, ValueType>::iterator::iterator() : map(nullptr), index(0) {}

template <typename KeyType, typename ValueType>
Map<KeyType, ValueType>::iterator::iterator(const Map* walked, bool end) : map(walked) {
    if (end || walked->nodeCount == 0) {
        index = walked->nodeCount;
    } else {
        index = 0;
        stack.push(NodeMarker{walked->root, false});
        findLeftmostChild();
    }
}

template <typename KeyType, typename ValueType>
inline bool Map<KeyType, ValueType>::iterator::operator==(const iterator& other) const {
    return map == other.map && index == other.index;
}

template <typename KeyType, typename ValueType>
inline bool Map<KeyType, ValueType>::iterator::operator!=(const iterator& other) const {
    return !(*this == other);
}

template <typename KeyType, typename ValueType>
inline typename Map<KeyType, ValueType>::iterator& Map<KeyType, ValueType>::iterator::operator++() {
    NodeMarker marker = stack.pop();
    if (marker.node->right != nullptr) {
        stack.push(NodeMarker{marker.node, true});
        stack.push(NodeMarker{marker.node->right, false});
        findLeftmostChild();
    } else {
        while (!stack.isEmpty() && stack.peek().processed) stack.pop();
    }
    index++;
    return *this;
}

template <typename KeyType, typename ValueType>
inline KeyType Map<KeyType, ValueType>::iterator::operator*() const {
    return stack.peek().node->key;
}

template <typename KeyType, typename ValueType>
inline void Map<KeyType, ValueType>::iterator::findLeftmostChild() {
    BSTNode* node = stack.peek().node;
    if (node == nullptr) return;
    while (node->left != nullptr) {
        node = node->left;
        stack.push(NodeMarker{node, false});
    }
}

#endif
