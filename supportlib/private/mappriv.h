/*
 * mappriv.h - the private members of Map, included inside its class body.
 */
private:
/// One entry of the tree; bf is the height of the right subtree minus that of the left.
struct BSTNode {
    KeyType key;
    ValueType value;
    BSTNode* left;
    BSTNode* right;
    int bf;
};

/// Decides the order of the keys; the map owns one and clones it when copied.
class Comparator {
public:
    virtual bool lessThan(const KeyType& k1, const KeyType& k2) const = 0;
    virtual Comparator* clone() const = 0;
    virtual ~Comparator() {}
};

/// A comparator calling a comparison function object; every map uses it
/// with std::less of the key type.
template <typename CompareFunction>
class TemplateComparator final : public Comparator {
public:
    bool lessThan(const KeyType& k1, const KeyType& k2) const override { return compare(k1, k2); }
    Comparator* clone() const override { return new TemplateComparator(*this); }

private:
    CompareFunction compare;
};

using DefaultComparator = TemplateComparator<std::less<KeyType>>;

/// More than the height of any AVL tree of up to 2^31 nodes (at most 45).
static constexpr int kMaxHeight = 64;

/// The links that a walk down from the root passed, with the side it took at
/// each: -1 for the left child, +1 for the right.
struct Path {
    BSTNode** links[kMaxHeight];
    int sides[kMaxHeight];
    int depth = 0;

    void push(BSTNode** link, int side) {
        links[depth] = link;
        sides[depth] = side;
        depth++;
    }
};

BSTNode* root;
int nodeCount;
Comparator* comparator;

/// The node holding key in the subtree under node, or null.
BSTNode* findNode(BSTNode* node, const KeyType& key) const;

/// The node with the smallest key not less than key in the subtree under
/// node, or null when every key there is less.
BSTNode* lowerBoundNode(BSTNode* node, const KeyType& key) const;

/// The value of key in the subtree t, inserting key with a value-initialised
/// value when absent and rebalancing on the way back; heightFlag tells whether
/// the subtree grew taller.
ValueType& addNode(BSTNode*& t, const KeyType& key, bool& heightFlag);

/// The link in the subtree t that holds key's node, or the empty link where
/// it would be added; path gets the links passed above it.
BSTNode** findLink(BSTNode*& t, const KeyType& key, Path& path) const;

/// Puts the successor of the node at *link (one with two children), the
/// leftmost node of its right subtree, in that node's place, and the
/// successor's right child in the successor's old place; path, which ends
/// above link, goes on down to that old place.
static void replaceBySuccessor(BSTNode** link, Path& path);

/// -1, 0 or +1 as k1 is less than, equal to or greater than k2.
int compareKeys(const KeyType& k1, const KeyType& k2) const;

/// The comparator's lessThan(k1, k2).
bool lessKeys(const KeyType& k1, const KeyType& k2) const;

/// Adds delta to t's balance factor and rebalances t when it leaves -1..+1.
void updateBF(BSTNode*& t, int delta);

/// Rebalances t when its left side is two levels taller.
static void fixLeftImbalance(BSTNode*& t);

/// Rebalances t when its right side is two levels taller.
static void fixRightImbalance(BSTNode*& t);

/// Makes t's right child the subtree root, t its left child.
static void rotateLeft(BSTNode*& t);

/// Makes t's left child the subtree root, t its right child.
static void rotateRight(BSTNode*& t);

/// A child link of a node: &BSTNode::left or &BSTNode::right.
using Side = BSTNode* BSTNode::*;

/// Rebalances t when its Heavy side is two levels taller than its Light side.
template <Side Heavy, Side Light>
static void fixImbalance(BSTNode*& t);

/// Brings t's child on the Up side up to be the subtree root; t becomes that
/// child's child on the Down side and takes over its Down subtree.
template <Side Up, Side Down>
static void rotate(BSTNode*& t);

/// The subtree under t has become a level lower on side (-1 left, +1
/// right): adjusts t's balance factor, rebalancing t when it leaves -1..+1;
/// returns whether the subtree under t has become a level lower too.
bool shortenSide(BSTNode*& t, int side);

/// Calls visit(node) for each node of the subtree under node in ascending key order.
template <typename Visit>
static void visitInOrder(const BSTNode* node, Visit& visit);

/// True when other has the same keys as this map, each with an equal value.
bool equals(const Map& other) const;

/// Writes the entries as {"a":1, "b":2}.
std::ostream& write(std::ostream& out) const;

/// Reads entries that write wrote into this map, which is changed only when
/// the whole text can be read.
std::istream& read(std::istream& in);

/// Releases the subtree under node, children first.
void deleteTree(BSTNode* node);

/// A copy of the subtree under node with the same shape and balance factors.
BSTNode* copyTree(BSTNode* node);

/// Replaces the tree and comparator by copies of src's.
void copyInternalData(const Map& src);

/// Tests can read the tree; they define this struct, the library never does.
friend struct CollectionTestAccess;
