/*
 * setpriv.h - the private members of Set, included inside its class body.
 */
private:
/// Every value of the set is a key of this map, with the value true.
Map<ValueType, bool> map;

/// Tests can read the tree; they define this struct, the library never does.
friend struct CollectionTestAccess;
