/*
 * foreachpriv.h - the loop over each element of a collection: FOR_EACH and
 * the machinery in namespace _fe behind it.
 *
 *     Set<string> words;
 *     ...
 *     FOR_EACH (string word, words) {
 *         if (word == "stop") break;
 *         cout << word << endl;
 *     }
 *
 * The loop walks a private copy of the collection, made once before the first
 * element, so its body may change the collection walked: elements added
 * during the loop are not visited and elements removed are still visited.
 * Each element reaches the loop variable as a fresh copy. The body may leave
 * with break, continue, return or an exception; the copy is released however
 * the loop ends. The loop variable may also be a variable declared earlier:
 * FOR_EACH (word, words). A type with a comma in it (Map<int, int>) needs an
 * alias or auto as the variable's type; the collection may contain commas.
 *
 * A range-based for (for (string word : words)) walks the collection itself
 * instead, without the copy; its body must not change the collection.
 *
 * Plugging in another collection type C. FOR_EACH walks any C that has
 *   - a copy constructor (the loop walks a copy),
 *   - begin() const and end() const, both returning the same iterator type,
 * where that iterator supports copying and assignment, ==, prefix ++ and *.
 * The element type E is the type that * gives, without const or reference;
 * E needs a default constructor (the loop produces a default E at the end,
 * which the body never sees). Nothing has to be declared or registered:
 *
 *     class WordList {
 *     public:
 *         class iterator {
 *         public:
 *             bool operator==(const iterator& other) const;
 *             bool operator!=(const iterator& other) const;
 *             iterator& operator++();
 *             std::string operator*() const;
 *             ...
 *         };
 *         iterator begin() const;
 *         iterator end() const;
 *     };
 *
 *     FOR_EACH (std::string word, list) { ... }
 *
 * Inside a member of C, the loop over the object itself is
 * FOR_EACH (std::string word, *this).
 *
 * How one loop runs. A State holds code (0 before the first element, 1 after
 * an element was produced, 2 once the range is exhausted or the body broke
 * out, higher only while leaving) and the range it owns. While code < 2: when
 * code is 0, Init copies the collection into a new CRange; Hook produces the
 * next element (code 1) or, at the end, a default one (code 2); the inner test
 * takes code and raises it by one, and runs the body only when it took 1;
 * after the body code is reset to 0, the inner test takes it and sets 1, and
 * the next element is fetched without a new range. break leaves the inner
 * loop with code 2, which ends the outer one; continue goes on to the reset.
 * The State's destructor deletes the range with its copy of the collection.
 */
#ifndef SUPPORTLIB_PRIVATE_FOREACHPRIV_H
#define SUPPORTLIB_PRIVATE_FOREACHPRIV_H

#include <type_traits>
#include <utility>

namespace _fe {

/// The base of every range, so that a State can delete a range of any collection type.
struct Range {
    virtual ~Range() {}
};

/// The control record of one loop; owns its range.
struct State {
    /// 0 before the first element, 1 after an element, 2 at the end or after break.
    int code;
    /// The range made on the first step, or null before it.
    Range* range;

    State() : code(0), range(nullptr) {}
    ~State() { delete range; }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

/// A copy of a collection, the iterator at its next element and its end.
template <typename CollectionType>
struct CRange : Range {
    using Iterator = decltype(std::declval<const CollectionType&>().begin());
    using Element = std::remove_cv_t<std::remove_reference_t<decltype(*std::declval<Iterator&>())>>;

    /// Copies the collection, then takes begin() and end() of the copy.
    explicit CRange(const CollectionType& source)
        : collection(source),
          next(std::as_const(collection).begin()),
          end(std::as_const(collection).end()) {}

    CollectionType collection;
    Iterator next;
    Iterator end;
};

/// Makes the range over a copy of collection, stores it in state and returns it.
template <typename CollectionType>
CRange<CollectionType>* Init(State& state, const CollectionType& collection) {
    auto* range = new CRange<CollectionType>(collection);
    state.range = range;
    return range;
}

/// The next element of the range stored in state (code 1), or a default
/// element when the range is exhausted (code 2).
template <typename CollectionType>
typename CRange<CollectionType>::Element HookImpl(State& state) {
    auto* range = static_cast<CRange<CollectionType>*>(state.range);
    if (range->next == range->end) {
        state.code = 2;
        return typename CRange<CollectionType>::Element();
    }
    state.code = 1;
    typename CRange<CollectionType>::Element element = *range->next;
    ++range->next;
    return element;
}

/// The next element of the loop; the range argument only names the collection
/// type (it is null after the first step), the range itself is in state.
template <typename CollectionType>
typename CRange<CollectionType>::Element Hook(State& state, CRange<CollectionType>*) {
    return HookImpl<CollectionType>(state);
}

}  // namespace _fe

#define SUPPORTLIB_FE_JOIN2(a, b) a##b
#define SUPPORTLIB_FE_JOIN(a, b) SUPPORTLIB_FE_JOIN2(a, b)
#define SUPPORTLIB_FE_STATE SUPPORTLIB_FE_JOIN(_fe_state_, __LINE__)

/// FOR_EACH (variable, collection) statement: runs the statement once for each
/// element of a copy of the collection, with the element in the variable.
#define FOR_EACH(variable, ...)                                                       \
    for (_fe::State SUPPORTLIB_FE_STATE; SUPPORTLIB_FE_STATE.code < 2;)               \
        for (variable = _fe::Hook(SUPPORTLIB_FE_STATE,                                \
                                  SUPPORTLIB_FE_STATE.code                            \
                                      ? nullptr                                       \
                                      : _fe::Init(SUPPORTLIB_FE_STATE, __VA_ARGS__)); \
             SUPPORTLIB_FE_STATE.code++ == 1; SUPPORTLIB_FE_STATE.code = 0)

#endif
