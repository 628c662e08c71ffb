// The members and operators that every collection has beside its own: isEmpty,
// a list to start from, == and !=, and the text form of << and >>; with them
// Vector::set, Map::get and Queue::peek.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "catchable.h"
#include "collectiontext.h"
#include "lexicon.h"
#include "map.h"
#include "queue.h"
#include "set.h"
#include "stack.h"
#include "vector.h"

namespace {

using CollectionOpsTest = CatchableErrors;

/// The collection that >> reads from text, starting from start; read tells
/// whether the stream was left without its failbit.
template <typename Collection>
Collection readFrom(const std::string& text, bool& read, Collection start = Collection()) {
    // start is the function's own copy, so the caller's collection stays as it was, and what is
    // returned shows exactly what a failed read left in it.
    std::istringstream in(text);
    read = bool(in >> start);
    return start;
}

// The values a range-for over the collection would give, in that order. The element type comes
// from the iterator, because for a Map the iterator gives the keys alone: {{"b", 2}, {"a", 1}}
// walks as "a", "b".
template <typename Collection>
auto walk(const Collection& collection) {
    using Value = typename std::iterator_traits<typename Collection::iterator>::value_type;
    return std::vector<Value>(collection.begin(), collection.end());
}

/// A queue holding 1, 2, 3 whose ring has wrapped round, so that its slots
/// differ from those of a queue that was filled with 1, 2, 3 at once.
Queue<int> wrappedQueue() {
    // Nine values from -8 to 0 go in and all come out again before 1, 2, 3 enter. None of the nine
    // equals 1, 2 or 3, so a comparison or a text that read a stale slot would give a different
    // result.
    Queue<int> queue;
    for (int value = 0; value < 9; value++) queue.enqueue(value - 8);
    for (int value = 0; value < 9; value++) queue.dequeue();
    for (int value : {1, 2, 3}) queue.enqueue(value);
    return queue;
}

// The zeros are deliberate: an element, key or value equal to its type's default still counts as
// content. In the removals the same 0 is an index for the Vector, a key for the Map and a value
// for the Set. The Lexicon is checked only while empty.
TEST_F(CollectionOpsTest, IsEmptyOnEveryCollection) {
    Vector<int> vector;
    Map<int, int> map;
    Set<int> set;
    EXPECT_TRUE(vector.isEmpty());
    EXPECT_TRUE(map.isEmpty());
    EXPECT_TRUE(set.isEmpty());
    EXPECT_TRUE(Lexicon().isEmpty());
    vector.add(0);
    map[0] = 0;
    set.add(0);
    EXPECT_FALSE(vector.isEmpty());
    EXPECT_FALSE(map.isEmpty());
    EXPECT_FALSE(set.isEmpty());
    vector.remove(0);
    map.remove(0);
    set.remove(0);
    EXPECT_TRUE(vector.isEmpty());
    EXPECT_TRUE(map.isEmpty());
    EXPECT_TRUE(set.isEmpty());
}

// The last value of a list is the top of a Stack, and the first is the front of a Queue.
TEST_F(CollectionOpsTest, ListsGiveTheValuesInTheirOrder) {
    Vector<std::string> vector = {"to", "be", "or"};
    // The parentheses around the expected value are needed: the preprocessor does not treat braces
    // as grouping, so the commas of the list would otherwise split it into several macro
    // arguments.
    EXPECT_EQ(walk(vector), (std::vector<std::string>{"to", "be", "or"}));
    vector.add("not");
    EXPECT_EQ(vector.size(), 4);

    Stack<int> stack = {1, 2, 3};
    EXPECT_EQ(stack.pop(), 3);
    EXPECT_EQ(stack.pop(), 2);

    Queue<int> queue = {1, 2, 3};
    EXPECT_EQ(queue.dequeue(), 1);
    EXPECT_EQ(queue.size(), 2);

    // The repeated 5 is kept once, and walking gives sorted order rather than list order.
    Set<int> set = {5, 1, 5, 3};
    EXPECT_EQ(walk(set), (std::vector<int>{1, 3, 5}));

    // Of two pairs with the same key the later one wins: "b" ends as 20, and the size is 2
    // although the list has three pairs.
    Map<std::string, int> map = {{"b", 2}, {"a", 1}, {"b", 20}};
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map["b"], 20);
    EXPECT_EQ(walk(map), (std::vector<std::string>{"a", "b"}));

    // Empty braces select the default constructor, not a constructor that takes a list, so this
    // form is checked apart from the lists above.
    Vector<int> none = {};
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(CollectionOpsTest, SetGetAndPeekReadOrChangeOneElement) {
    Vector<int> vector = {1, 2, 3};
    vector.set(2, 30);
    EXPECT_EQ(vector, (Vector<int>{1, 2, 30}));

    Map<std::string, int> ages = {{"Ada", 36}};
    // The size is checked after get because a lookup must not add an entry, unlike map[key] =
    // value, which does.
    EXPECT_EQ(ages.get("Ada"), 36);
    EXPECT_EQ(ages.size(), 1);

    // peek gives the front and leaves it in place: the size is still 2, and the dequeue that
    // follows returns the same "Ada".
    Queue<std::string> line = {"Ada", "Alan"};
    EXPECT_EQ(line.peek(), "Ada");
    EXPECT_EQ(line.size(), 2);
    EXPECT_EQ(line.dequeue(), "Ada");
    EXPECT_EQ(line.peek(), "Alan");
}

// Each call is wrapped in a lambda so that errorMessageOf can run it and hand back the message.
// The lambdas capture by reference, so the checks after the loop look at the very collections that
// were misused. Index 3 is the nearest one past the end of a Vector of three.
TEST_F(CollectionOpsTest, MisusesAreReportedAndChangeNothing) {
    Vector<int> vector = {1, 2, 3};
    Map<std::string, int> map = {{"a", 1}};
    Queue<int> queue;
    struct Row {
        std::string call;
        std::function<void()> run;
        std::string message;
    };
    for (const Row& row : {
             Row{"set(-1)", [&] { vector.set(-1, 9); }, "set: index out of range"},
             Row{"set(3)", [&] { vector.set(3, 9); }, "set: index out of range"},
             Row{"get(\"b\")", [&] { map.get("b"); }, "get: key not found"},
             Row{"peek()", [&] { queue.peek(); }, "peek: Attempting to peek at an empty queue"},
         }) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(errorMessageOf(row.run), row.message) << row.call;
    }
    EXPECT_EQ(vector, (Vector<int>{1, 2, 3}));
    EXPECT_EQ(map, (Map<std::string, int>{{"a", 1}}));
    EXPECT_TRUE(queue.isEmpty());
    // A map that has lost its last key must report a missing key just as one that still holds
    // others does. The removal is made on a copy, separate from the map checked above.
    Map<std::string, int> emptied = map;
    emptied.remove("a");
    EXPECT_EQ(errorMessageOf([&] { emptied.get("a"); }), "get: key not found");
    EXPECT_TRUE(emptied.isEmpty());
}

TEST_F(CollectionOpsTest, EqualityComparesTheValuesNotTheLayout) {
    // Both maps hold the same 20 squares but were filled from opposite ends, so equality must not
    // depend on the order of insertion.
    Map<int, int> ascending, descending;
    for (int key = 0; key < 20; key++) ascending[key] = key * key;
    for (int key = 19; key >= 0; key--) descending[key] = key * key;
    Map<int, int> otherValue = ascending;
    otherValue[7] = 0;
    // Key 7 with value 49 is replaced by key 100 with value 49. The size stays 20 and the same
    // values are present, so only a comparison of the keys can tell this map from ascending.
    Map<int, int> otherKey = ascending;
    otherKey.remove(7);
    otherKey[100] = 49;

    struct Row {
        std::string pair;
        bool equal;
        bool expected;
    };
    // The comparisons run while the table is built, and the loop only checks their results. The
    // rows cover a difference in size as well as a difference in one element at equal size; for
    // Stack the same values in another order must also differ.
    for (const Row& row : {
             Row{"vectors alike", Vector<int>{1, 2} == Vector<int>{1, 2}, true},
             Row{"vector longer", Vector<int>{1, 2} == Vector<int>{1, 2, 3}, false},
             Row{"vector element", Vector<int>{1, 2} == Vector<int>{1, 3}, false},
             Row{"stacks alike", Stack<int>{1, 2} == Stack<int>{1, 2}, true},
             Row{"stack order", Stack<int>{1, 2} == Stack<int>{2, 1}, false},
             Row{"queue wrapped", wrappedQueue() == Queue<int>{1, 2, 3}, true},
             Row{"queue shorter", wrappedQueue() == Queue<int>{1, 2}, false},
             Row{"sets alike", Set<int>{3, 1, 2} == Set<int>{1, 2, 3}, true},
             Row{"set element", Set<int>{1, 2} == Set<int>{1, 3}, false},
             Row{"maps of other shapes", ascending == descending, true},
             Row{"map value", ascending == otherValue, false},
             Row{"map key", ascending == otherKey, false},
             Row{"empty maps", Map<int, int>() == Map<int, int>(), true},
         }) {
        SCOPED_TRACE(row.pair);
        EXPECT_EQ(row.equal, row.expected) << row.pair;
    }
    // EXPECT_NE uses !=, which the table above leaves out as it uses only ==. The last check needs
    // != to be false for equal maps, since an operator that always gave true would pass the
    // others.
    EXPECT_NE(Vector<int>{1}, Vector<int>{2});
    EXPECT_NE(Stack<int>{1}, Stack<int>());
    EXPECT_NE(Queue<int>{1}, Queue<int>());
    EXPECT_NE(Set<int>{1}, Set<int>());
    EXPECT_NE(ascending, otherValue);
    EXPECT_FALSE(ascending != descending);
}

TEST_F(CollectionOpsTest, WritesBracesWithQuotedStrings) {
    struct Row {
        std::string text;
        std::string expected;
    };
    // The empty inner collections here and in groups must come out as {} and keep their place
    // between the separators.
    Vector<Vector<int>> nested = {{1, 2}, {}, {3}};
    Map<std::string, Vector<std::string>> groups = {{"fruit", {"fig", "pear"}}, {"none", {}}};
    // Strings are quoted inside a collection, with quotes and backslashes escaped. Control bytes
    // without a short escape become \x and two hexadecimal digits, so byte 1 gives \x01, while a
    // carriage return gives \r. The two UTF-8 bytes of the accented letter pass through unchanged.
    // A Stack is written from the bottom up, so its text has the order of its list.
    for (const Row& row : {
             Row{textOf(Vector<int>{1, 2, 3}), "{1, 2, 3}"},
             Row{textOf(Vector<int>()), "{}"},
             Row{textOf(Vector<double>{0.5, -2}), "{0.5, -2}"},
             Row{textOf(Stack<int>{1, 2, 3}), "{1, 2, 3}"},
             Row{textOf(wrappedQueue()), "{1, 2, 3}"},
             Row{textOf(Set<std::string>{"b", "a"}), "{\"a\", \"b\"}"},
             Row{textOf(Map<std::string, int>{{"b", 2}, {"a", 1}}), "{\"a\":1, \"b\":2}"},
             Row{textOf(Map<int, std::string>{{2, "two"}}), "{2:\"two\"}"},
             Row{textOf(Map<int, int>()), "{}"},
             Row{textOf(nested), "{{1, 2}, {}, {3}}"},
             Row{textOf(groups), "{\"fruit\":{\"fig\", \"pear\"}, \"none\":{}}"},
             Row{textOf(Vector<std::string>{"say \"hi\"", "C:\\dir", "two\nlines", "tab\there"}),
                 R"({"say \"hi\"", "C:\\dir", "two\nlines", "tab\there"})"},
             Row{textOf(Vector<std::string>{std::string("\x01\x7f\r", 3), "", "caf\xc3\xa9"}),
                 "{\"\\x01\\x7f\\r\", \"\", \"caf\xc3\xa9\"}"},
         }) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(row.text, row.expected);
    }
}

template <typename Collection>
void expectRoundTrip(const Collection& collection) {
    // Equality alone could miss a difference that == ignores, so the collection read back is also
    // written again and the two texts compared.
    std::string text = textOf(collection);
    bool read = false;
    // The type has to be named because a default argument takes no part in template deduction.
    Collection back = readFrom<Collection>(text, read);
    EXPECT_TRUE(read) << text;
    EXPECT_EQ(back, collection) << text;
    EXPECT_EQ(textOf(back), text);
}

// The strings hold braces, commas, colons and quotes, the characters that otherwise give the text
// its structure; reading must take them as content while inside quotes.
TEST_F(CollectionOpsTest, ReadsWhatItWrites) {
    expectRoundTrip(Vector<int>{1, -2, 3});
    expectRoundTrip(Vector<int>());
    // The explicit length 3 keeps the leading zero byte, as a string built from the bare literal
    // would end before it.
    expectRoundTrip(Vector<std::string>{"say \"hi\"", "C:\\dir", "two\nlines", "", "{a, b}",
                                        std::string("\0\x1f\x7f", 3), "caf\xc3\xa9"});
    expectRoundTrip(Vector<bool>{true, false});
    expectRoundTrip(Stack<std::string>{"bottom", "top"});
    expectRoundTrip(wrappedQueue());
    expectRoundTrip(Set<std::string>{"x:y", "a, b"});
    expectRoundTrip(Map<std::string, int>{{"a", 1}, {"b\"", -2}});
    expectRoundTrip(Map<int, Set<int>>{{1, {2, 3}}, {4, {}}});
    expectRoundTrip(Vector<Map<std::string, Vector<int>>>{{{"k", {1, 2}}}, {}});
    expectRoundTrip(Map<std::string, std::string>{{"", ""}, {":", ","}});
}

TEST_F(CollectionOpsTest, ReadsWithWhiteSpaceAndOneAfterAnother) {
    // Each read must stop right after its own closing brace, because the next collection may
    // follow at once, as in }{}. White space is allowed before and after every kind of token:
    // braces, commas, colons and values.
    std::istringstream in(" { 1 ,2,\n3 }{}\t{\"a\" : 1 , \"b\":2}  {\"x\"} ");
    Vector<int> numbers;
    Stack<int> none;
    Map<std::string, int> map;
    Set<std::string> set;
    in >> numbers >> none >> map >> set;
    EXPECT_TRUE(in);
    EXPECT_EQ(numbers, (Vector<int>{1, 2, 3}));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(map, (Map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(set, (Set<std::string>{"x"}));

    bool read = false;
    using WordCounts = Map<std::string, int>;
    // The later of two equal keys wins on reading too. The alias keeps the comma of
    // Map<std::string, int> out of the macro's arguments.
    EXPECT_EQ(readFrom<WordCounts>(R"({"a":1, "a":2})", read).get("a"), 2);
    EXPECT_TRUE(read);
    EXPECT_EQ(readFrom<Set<int>>("{2, 1, 2}", read), (Set<int>{1, 2}));
    EXPECT_EQ(readFrom<Queue<int>>("{1, 2}", read).peek(), 1);
    EXPECT_EQ(readFrom<Stack<int>>("{1, 2}", read).peek(), 2);
}

// Several texts fail only after a good first element, such as {"a",} with "a" already read. The
// result must still be {"kept"}, neither emptied nor extended by "a".
TEST_F(CollectionOpsTest, OtherTextFailsTheStreamAndChangesNothing) {
    const Vector<std::string> start = {"kept"};
    for (std::string text : {
             "",
             "   ",
             "\"a\"",
             "{",
             "{\"a\"",
             "{\"a\",",
             "{\"a\" \"b\"}",
             "{\"a\",}",
             "{,}",
             "{a}",
             "{\"open}",
             "{\"bad \\q escape\"}",
             "{\"\\x4\"}",
             "{\"\\xg0\"}",
             "[\"a\"]",
         }) {
        // Starting from true makes the later check meaningful: only the outcome of the stream can
        // turn it false.
        bool read = true;
        EXPECT_EQ(readFrom(text, read, start), start) << text;
        EXPECT_FALSE(read) << text;
    }
    const Map<std::string, int> map = {{"kept", 1}};
    // The rows break a pair at each of its parts: no colon, no value, a value that is no number, a
    // key without quotes, no comma between pairs, and no closing brace.
    for (std::string text : {"{\"a\"}", "{\"a\":}", "{\"a\" 1}", "{\"a\":x}", "{1:1}",
                             "{\"a\":1 \"b\":2}", "{\"a\":1"}) {
        bool read = true;
        EXPECT_EQ(readFrom(text, read, map), map) << text;
        EXPECT_FALSE(read) << text;
    }
    bool read = true;
    // The 1 is readable before x fails, yet the Vector must keep its 7.
    EXPECT_EQ(readFrom(" {1, x} ", read, Vector<int>{7}), (Vector<int>{7}));
    EXPECT_FALSE(read);
    // Here the inner {1} is complete and the failure comes at 2, which is not a braced list, so
    // nothing of the outer Vector may be kept.
    EXPECT_EQ(readFrom("{{1}, 2}", read, Vector<Vector<int>>()), Vector<Vector<int>>());
    EXPECT_FALSE(read);
}

}  // namespace
