/*
 * mapimpl.h - the bodies of Map's members and of its iterator.
 */
#ifndef SUPPORTLIB_PRIVATE_MAPIMPL_H
#define SUPPORTLIB_PRIVATE_MAPIMPL_H

#include <memory>

template <typename KeyType, typename ValueType>
Map<KeyType, ValueType>::Map() : root(nullptr), nodeCount(0), comparator(new DefaultComparator) {}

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
int Map<KeyType, ValueType>::size() const {
    return nodeCount;
}

template <typename KeyType, typename ValueType>
bool Map<KeyType, ValueType>::containsKey(const KeyType& key) const {
    return findNode(root, key) != nullptr;
}

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::put(const KeyType& key, const ValueType& value) {
    bool heightFlag;
    addNode(root, key, heightFlag) = value;
}

template <typename KeyType, typename ValueType>
ValueType& Map<KeyType, ValueType>::operator[](const KeyType& key) {
    bool heightFlag;
    return addNode(root, key, heightFlag);
}

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::clear() {
    deleteTree(root);
    root = nullptr;
    nodeCount = 0;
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
typename Map<KeyType, ValueType>::BSTNode* Map<KeyType, ValueType>::findNode(
    BSTNode* node, const KeyType& key) const {
    while (node != nullptr) {
        int sign = compareKeys(key, node->key);
        if (sign == 0) return node;
        node = sign < 0 ? node->left : node->right;
    }
    return nullptr;
}

template <typename KeyType, typename ValueType>
ValueType& Map<KeyType, ValueType>::addNode(BSTNode*& t, const KeyType& key, bool& heightFlag) {
    heightFlag = false;
    if (t == nullptr) {
        t = new BSTNode{key, ValueType(), nullptr, nullptr, 0};
        heightFlag = true;
        nodeCount++;
        return t->value;
    }
    int sign = compareKeys(key, t->key);
    if (sign == 0) return t->value;
    ValueType& value = addNode(sign < 0 ? t->left : t->right, key, heightFlag);
    int bfDelta = heightFlag ? sign : 0;
    updateBF(t, bfDelta);
    heightFlag = bfDelta != 0 && t->bf != 0;
    return value;
}

template <typename KeyType, typename ValueType>
int Map<KeyType, ValueType>::compareKeys(const KeyType& k1, const KeyType& k2) const {
    if (comparator->lessThan(k1, k2)) return -1;
    if (comparator->lessThan(k2, k1)) return +1;
    return 0;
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
        rotate<Heavy, Light>(t);
        t->bf = 0;
        (t->*Light)->bf = 0;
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
bool Map<KeyType, ValueType>::iterator::operator==(const iterator& other) const {
    return map == other.map && index == other.index;
}

template <typename KeyType, typename ValueType>
bool Map<KeyType, ValueType>::iterator::operator!=(const iterator& other) const {
    return !(*this == other);
}

template <typename KeyType, typename ValueType>
typename Map<KeyType, ValueType>::iterator& Map<KeyType, ValueType>::iterator::operator++() {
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
KeyType Map<KeyType, ValueType>::iterator::operator*() const {
    return stack.peek().node->key;
}

template <typename KeyType, typename ValueType>
void Map<KeyType, ValueType>::iterator::findLeftmostChild() {
    BSTNode* node = stack.peek().node;
    if (node == nullptr) return;
    while (node->left != nullptr) {
        node = node->left;
        stack.push(NodeMarker{node, false});
    }
}

#endif
