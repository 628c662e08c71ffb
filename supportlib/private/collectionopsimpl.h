/*
 * collectionopsimpl.h - what the collections' operators share: the equality
 * of two sequences, and the text form that << writes and >> reads: {1, 2, 3}
 * for a sequence, {"a":1, "b":2} for a map, strings in double quotes,
 * nested collections in the same form.
 */
#ifndef SUPPORTLIB_PRIVATE_COLLECTIONOPSIMPL_H
#define SUPPORTLIB_PRIVATE_COLLECTIONOPSIMPL_H

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>

namespace collections_private {

/// True when the two collections have the same size and equal elements in
/// the order of their iterators.
template <typename Collection>
bool equalSequences(const Collection& c1, const Collection& c2) {
    return c1.size() == c2.size() && std::equal(c1.begin(), c1.end(), c2.begin());
}

/// Writes text in double quotes; a quote, a backslash and the control bytes
/// are written as \", \\, \n, \t, \r or \x and two hexadecimal digits.
void writeQuoted(std::ostream& out, const std::string& text);

/// Reads, after optional white space, a string as writeQuoted writes it into
/// text; sets the stream's failbit and returns false for anything else.
bool readQuoted(std::istream& in, std::string& text);

/// Skips white space and takes the next character when it is expected;
/// otherwise sets the stream's failbit (taking nothing) and returns false.
bool readSymbol(std::istream& in, char expected);

/// Skips white space and takes the next character when it is symbol; returns
/// whether it did, leaving the stream's state as it was.
bool skipSymbol(std::istream& in, char symbol);

/// One element in its text form: strings quoted, everything else as its own <<.
template <typename ValueType>
void writeElement(std::ostream& out, const ValueType& value) {
    out << value;
}

inline void writeElement(std::ostream& out, const std::string& value) { writeQuoted(out, value); }

/// Reads one element that writeElement wrote; false (failbit set) when it cannot.
template <typename ValueType>
bool readElement(std::istream& in, ValueType& value) {
    return bool(in >> value);
}

inline bool readElement(std::istream& in, std::string& value) { return readQuoted(in, value); }

/// Writes {first, ..., last}: the elements from first up to last, each with writeEach.
template <typename Iterator, typename WriteEach>
std::ostream& writeBraced(std::ostream& out, Iterator first, Iterator last, WriteEach writeEach) {
    out << '{';
    for (Iterator it = first; it != last; ++it) {
        if (it != first) out << ", ";
        writeEach(*it);
    }
    return out << '}';
}

/// Writes {a, b, c}: the elements from first up to last.
template <typename Iterator>
std::ostream& writeSequence(std::ostream& out, Iterator first, Iterator last) {
    return writeBraced(out, first, last, [&out](const auto& value) { writeElement(out, value); });
}

/// Reads "{", items separated by commas and "}", calling readEach() for each
/// item; readEach returns false when its item cannot be read. White space may
/// stand between any two parts. False (failbit set) when the text is not of
/// that form.
template <typename ReadEach>
bool readBraced(std::istream& in, ReadEach readEach) {
    if (!readSymbol(in, '{')) return false;
    if (skipSymbol(in, '}')) return true;
    do {
        if (!readEach()) return false;
    } while (skipSymbol(in, ','));
    return readSymbol(in, '}');
}

/// Reads {a, b, c} into a fresh collection, adding each element with
/// Adder::into; on success that collection replaces target, which otherwise
/// stays as it was.
template <typename Adder, typename Collection>
std::istream& readSequence(std::istream& in, Collection& target) {
    using ValueType = typename std::iterator_traits<typename Collection::iterator>::value_type;
    Collection collection;
    bool read = readBraced(in, [&] {
        ValueType value = ValueType();
        if (!readElement(in, value)) return false;
        Adder::into(collection, value);
        return true;
    });
    if (read) target = std::move(collection);
    return in;
}

/// How >> adds each value it reads: Vector and Set add it.
struct Adds {
    template <typename Collection, typename ValueType>
    static void into(Collection& collection, const ValueType& value) {
        collection.add(value);
    }
};

/// How >> adds each value it reads to a Stack: it pushes it.
struct Pushes {
    template <typename Collection, typename ValueType>
    static void into(Collection& collection, const ValueType& value) {
        collection.push(value);
    }
};

/// How >> adds each value it reads to a Queue: it enqueues it.
struct Enqueues {
    template <typename Collection, typename ValueType>
    static void into(Collection& collection, const ValueType& value) {
        collection.enqueue(value);
    }
};

/// The operators of Vector, Stack, Queue and Set, each of which derives from
/// this class: they take the elements in the order of the collection's
/// iterators (a vector's index order, a stack's from the bottom to the top,
/// a queue's from the front to the back, a set's ascending order).
template <typename Collection, typename Adder>
class SequenceOperators {
public:
    /// True when both collections have the same size and equal elements in
    /// the same order.
    friend bool operator==(const Collection& c1, const Collection& c2) {
        return equalSequences(c1, c2);
    }

    /// The opposite of ==.
    friend bool operator!=(const Collection& c1, const Collection& c2) {
        return !equalSequences(c1, c2);
    }

    /// Writes the elements as {1, 2, 3}: a string in double quotes (a quote,
    /// a backslash or a control character in it as a backslash escape), any
    /// other element, nested collections too, as its own << writes it.
    friend std::ostream& operator<<(std::ostream& out, const Collection& collection) {
        return writeSequence(out, collection.begin(), collection.end());
    }

    /// Reads a collection in the form that << writes, adding the elements in
    /// order, with white space allowed between the parts. When the text has
    /// another form, the stream's failbit is set and collection stays as it
    /// was.
    friend std::istream& operator>>(std::istream& in, Collection& collection) {
        return readSequence<Adder>(in, collection);
    }
};

}  // namespace collections_private

#endif
