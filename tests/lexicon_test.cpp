/*
 * Checks Lexicon, the graph builder and the buildlexicon tool against small files that the tests
 * write themselves. The allocation operators are replaced for the whole program, so a test can
 * make one chosen allocation fail or measure peak heap use; the counters behind them are shared
 * and must be set just before the code under test and disarmed after it. Most tests fill a lexicon
 * from a graph file, a text file or single words, then compare its words, size and lookups with
 * literal lists. Larger checks use a brute-force model, a child process with limited memory, or
 * graphs with billions of paths.
 */
#include "lexicon.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "catchable.h"
#include "dawgbuilder.h"
#include "sanitizers.h"
#include "strlib.h"
#include "subprocess.h"

// While allocationsLeft is not negative, each allocation counts it down and
// the one that finds it at 0 fails, once. Every allocation is counted in
// heapInUse (as malloc_usable_size measures it), whose highest value is
// heapPeak. Array allocations keep their own pair of forms.
namespace {
// -1 means that no failure is due. These three start from constants, so they hold their values
// before any constructor of a global object can call operator new.
int allocationsLeft = -1;
std::size_t heapInUse = 0;
std::size_t heapPeak = 0;
}  // namespace

// With allocationsLeft at 2, two calls succeed (2 to 1, 1 to 0) and the third throws and leaves
// -1. Raising the starting value by one per round therefore moves the failure on to the next
// allocation of the code under test.
void* operator new(std::size_t size) {
    if (allocationsLeft == 0) {
        // Switched off before the throw, so that whoever handles the failure can allocate again,
        // for instance to build an error message.
        allocationsLeft = -1;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0) --allocationsLeft;
    // malloc(0) may return null, which the next line would take for exhausted memory, so an empty
    // request asks for one byte.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    // The usable size is counted, not the requested one, because operator delete can find the same
    // figure again from the pointer alone. That keeps additions and subtractions in balance.
    heapInUse += malloc_usable_size(p);
    heapPeak = std::max(heapPeak, heapInUse);
    return p;
}

// Goes through the throwing form, so these allocations take part in the countdown and the heap
// count too; the exception is turned into the null that callers of this form expect.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Every form that can release what the forms above hand out.
void operator delete(void* p) noexcept {
    // The block must be measured before it is freed; afterwards its size can no longer be asked
    // for.
    if (p != nullptr) heapInUse -= malloc_usable_size(p);
    std::free(p);
}

// The size passed in is ignored: it is the requested size, which can be smaller than the usable
// size that was counted.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

// A nothrow new expression calls this form when the constructor throws after the memory was
// obtained.
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

using Words = std::vector<std::string>;

// The length is given because the literal contains zero bytes, at the first of which a plain C
// string would end: 5 + 2 + 2 bytes of header lines and 8 bytes of edges make 17.
const std::string kExampleFile("DAWG\n0\n8\n\x00\x00\x01\x61\x00\x00\x00\x62", 17);

// Keeps the iterator's order and any repeats, so comparing the result with a literal list checks
// order and uniqueness as well as content.
Words wordsOf(const Lexicon& lexicon) {
    Words words;
    for (std::string word : lexicon) words.push_back(word);
    return words;
}

// Makes file contents readable in failure messages: a newline becomes \x0a, and quotes and
// backslashes are escaped too, so that the text is unambiguous.
std::string quoted(const std::string& bytes) {
    std::ostringstream out;
    out << '"';
    // Read as unsigned char, because a byte such as 0xC9 could otherwise be negative and print as
    // ffffffc9.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out << c;
        } else {
            // setw holds for one output only and so is given for each byte, while hex would stay
            // in force and is undone.
            out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int(c) << std::dec;
        }
    }
    out << '"';
    return out.str();
}

/// Errors throw; files go to a directory of the test's own.
class LexiconTest : public CatchableErrors {
protected:
    std::filesystem::path directory;

    void SetUp() override {
        CatchableErrors::SetUp();
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of each other's files.
        directory = std::filesystem::temp_directory_path() /
                    ("lexicon_test_" + std::to_string(getpid()) + "_" + test->name());
        std::filesystem::create_directories(directory);
    }

    // Undoes SetUp in reverse: the files go first, then the base class restores its own state.
    void TearDown() override {
        std::filesystem::remove_all(directory);
        CatchableErrors::TearDown();
    }

    // Replaces a file of the same name, which lets the table tests reuse one name for each row.
    // Binary mode keeps the bytes exactly as given.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string path = (directory / name).string();
        // The stream is a temporary that is closed at the end of this statement, so the contents
        // are complete before a reader gets the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    /// A binary file holding the minimal graph of words (sorted, a to z).
    std::string graphFile(const std::string& name, const Words& words) {
        // buildDawg turns the words into an edge array and dawgFileBytes puts the header before
        // it. Words out of order, repeated, empty or with other characters are refused by
        // buildDawg.
        return writeFile(name, dawgFileBytes(buildDawg(words)));
    }
};

TEST_F(LexiconTest, EmptyLexicon) {
    Lexicon lexicon;
    EXPECT_EQ(lexicon.size(), 0);
    EXPECT_TRUE(lexicon.isEmpty());
    // The empty string is a prefix even of a lexicon without words, but it is a word only once it
    // has been added.
    EXPECT_FALSE(lexicon.contains(""));
    EXPECT_TRUE(lexicon.containsPrefix(""));
    EXPECT_FALSE(lexicon.containsPrefix("a"));
    EXPECT_TRUE(lexicon.begin() == lexicon.end());
}

TEST_F(LexiconTest, AddedWordsAreLowerCasedAndKeptOnce) {
    Lexicon lexicon;
    // A named string is passed so that the check after add can show that the lower-casing leaves
    // the caller's copy alone.
    std::string hello = "Hello";
    lexicon.add(hello);
    EXPECT_EQ(hello, "Hello");
    EXPECT_TRUE(lexicon.contains("HELLO"));
    EXPECT_TRUE(lexicon.contains("hello"));
    EXPECT_FALSE(lexicon.contains("hell"));
    EXPECT_TRUE(lexicon.containsPrefix("HeL"));
    lexicon.add("hello");
    EXPECT_EQ(lexicon.size(), 1);
    EXPECT_EQ(wordsOf(lexicon), Words{"hello"});
    // The empty string counts as a word, and an apostrophe is kept as it is. The byte \xC9 is not
    // changed by the lower-casing, and it sorts after the ASCII letters, as an unsigned value
    // does.
    lexicon.add("");
    lexicon.add("It's");
    lexicon.add("\xC9t\xC9");
    EXPECT_EQ(lexicon.size(), 4);
    EXPECT_TRUE(lexicon.contains(""));
    EXPECT_TRUE(lexicon.contains("IT'S"));
    EXPECT_EQ(wordsOf(lexicon), (Words{"", "hello", "it's", "\xC9t\xC9"}));
}

TEST_F(LexiconTest, GraphAndAddedWordsMergeInOrder) {
    // Three words lie in the graph and three are added one by one. Iteration has to switch between
    // the two stores: aa is added, ab is from the graph, abb is added, abc is from the graph.
    Lexicon lexicon(graphFile("g.dat", {"ab", "abc", "b"}));
    for (std::string word : {"aa", "ABB", "ba"}) lexicon.add(word);
    EXPECT_EQ(lexicon.size(), 6);
    EXPECT_EQ(wordsOf(lexicon), (Words{"aa", "ab", "abb", "abc", "b", "ba"}));
    EXPECT_FALSE(lexicon.contains("a"));
    EXPECT_TRUE(lexicon.contains("AbC"));
    struct Row {
        std::string prefix;
        bool expected;
    };
    // The rows cover prefixes found in the graph alone (ab has a graph word), through an added
    // word alone (ABB, bA), and in neither. The prefix abcd runs past the end of the graph word
    // abc, and \x01 is no letter at all.
    for (const Row& row : {Row{"a", true}, Row{"ab", true}, Row{"ABB", true}, Row{"b", true},
                           Row{"bA", true}, Row{"bz", false}, Row{"abcd", false}, Row{"c", false},
                           Row{"aab", false}, Row{"\x01", false}}) {
        SCOPED_TRACE(row.prefix);
        EXPECT_EQ(lexicon.containsPrefix(row.prefix), row.expected) << row.prefix;
    }
    // A word that the graph already holds must not be stored a second time, or size() would count
    // it twice.
    lexicon.add("abc");
    EXPECT_EQ(lexicon.size(), 6);
}

TEST_F(LexiconTest, EmptyWordComesFirstBeforeGraphWords) {
    Lexicon lexicon(graphFile("g.dat", {"a", "b"}));
    // buildDawg refuses the empty word, so here it can come only from add; it must still be listed
    // before the first graph word.
    lexicon.add("");
    lexicon.add("c");
    EXPECT_EQ(wordsOf(lexicon), (Words{"", "a", "b", "c"}));
}

TEST_F(LexiconTest, CopiesAreDeep) {
    Lexicon source(graphFile("g.dat", {"ab", "abc", "b"}));
    source.add("zed");
    Lexicon copy(source);
    Lexicon assigned;
    // The target holds a word already, so the comparison below also shows that assignment replaces
    // the old contents instead of adding to them.
    assigned.add("old");
    assigned = source;
    for (std::string probe : {"ab", "abc", "b", "a", "zed", "c", ""}) {
        EXPECT_EQ(copy.contains(probe), source.contains(probe)) << probe;
        EXPECT_EQ(assigned.contains(probe), source.contains(probe)) << probe;
    }
    // Each copy is changed in its own way, one by an added word and one by clear, and the source
    // must show neither change.
    copy.add("new");
    assigned.clear();
    EXPECT_FALSE(source.contains("new"));
    EXPECT_EQ(wordsOf(source), (Words{"ab", "abc", "b", "zed"}));
    EXPECT_EQ(wordsOf(copy), (Words{"ab", "abc", "b", "new", "zed"}));
    // Assigning through a reference makes this a self-assignment without the direct form that
    // compilers warn about. An assignment that emptied its target first would lose the words here.
    Lexicon& alias = source;
    source = alias;
    EXPECT_EQ(wordsOf(source), (Words{"ab", "abc", "b", "zed"}));
}

// An assignment that runs out of memory part of the way leaves the target
// as it was: never the source's graph beside its own added words.
TEST_F(LexiconTest, AFailedAssignmentLeavesTheLexiconAsItWas) {
    Lexicon source(graphFile("g.dat", {"ab", "b"}));
    source.add("abc");
    source.add("zed");
    // The two lists differ in both words and length (3 against 4), so a mixture of the old and the
    // new contents matches neither.
    Words before{"a", "ab", "yes"}, after = wordsOf(source);
    // Round 0 fails the first allocation of the assignment, round 1 the second, and so on, until a
    // round needs no more allocations than it is allowed and succeeds. The number of rounds thus
    // follows the implementation.
    for (int allowed = 0;; ++allowed) {
        Lexicon target(graphFile("h.dat", {"a", "yes"}));
        target.add("ab");
        bool failed = false;
        // Armed only after the target is built, so that the countdown covers the assignment alone.
        allocationsLeft = allowed;
        try {
            target = source;
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        // Needed when the assignment succeeds with some of the countdown left: the checks below
        // allocate as well and would run into the failure.
        allocationsLeft = -1;
        EXPECT_EQ(wordsOf(target), failed ? before : after) << allowed << " allocations";
        EXPECT_EQ(target.size(), int(failed ? before.size() : after.size())) << allowed;
        if (!failed) break;
    }
}

TEST_F(LexiconTest, ClearEmptiesBothStores) {
    Lexicon lexicon(graphFile("g.dat", {"ab", "b"}));
    lexicon.add("zed");
    lexicon.clear();
    EXPECT_EQ(lexicon.size(), 0);
    EXPECT_FALSE(lexicon.containsPrefix("a"));
    EXPECT_TRUE(lexicon.begin() == lexicon.end());
    lexicon.add("new");
    EXPECT_EQ(wordsOf(lexicon), Words{"new"});
    lexicon.clear();
    // A binary file is accepted only by an empty lexicon, so this load succeeds only if clear has
    // removed the graph and the added words alike.
    lexicon.addWordsFromFile(graphFile("h.dat", {"c"}));
    EXPECT_EQ(wordsOf(lexicon), Words{"c"});
}

// The callback receives nothing but the word, so the lexicon that it adds to is handed over here.
// It must be set before mapAll runs visitAndAdd.
Lexicon* mapTarget = nullptr;
// Filled by both callbacks and not emptied by them; a test clears it before each mapAll.
Words visited;

// Changes the lexicon during the walk. The new word sorts right behind its origin, aax after aa,
// so a walk that noticed additions would go on to aax, aaxx and further without end.
void visitAndAdd(std::string word) {
    visited.push_back(word);
    mapTarget->add(word + "x");
}

// Takes a reference where visitAndAdd takes a value; mapAll has to accept both kinds of function.
void visitByReference(const std::string& word) { visited.push_back(word); }

TEST_F(LexiconTest, MapAllVisitsTheWordsPresentWhenItBegan) {
    Lexicon lexicon(graphFile("g.dat", {"ab", "b"}));
    lexicon.add("aa");
    mapTarget = &lexicon;
    visited.clear();
    lexicon.mapAll(visitAndAdd);
    EXPECT_EQ(visited, (Words{"aa", "ab", "b"}));
    EXPECT_EQ(wordsOf(lexicon), (Words{"aa", "aax", "ab", "abx", "b", "bx"}));
    // The second walk must see the words that the first one added, since they are present when it
    // begins.
    visited.clear();
    lexicon.mapAll(visitByReference);
    EXPECT_EQ(visited, wordsOf(lexicon));
}

TEST_F(LexiconTest, ExampleBinaryFileLoads) {
    Lexicon lexicon(writeFile("ab.dat", kExampleFile));
    EXPECT_EQ(lexicon.size(), 2);
    EXPECT_EQ(wordsOf(lexicon), (Words{"a", "ab"}));
    EXPECT_TRUE(lexicon.contains("A"));
    EXPECT_FALSE(lexicon.contains("b"));
    EXPECT_FALSE(lexicon.containsPrefix("b"));
}

TEST_F(LexiconTest, TextFilesGiveOneWordPerLine) {
    struct Row {
        std::string text;
        Words words;
    };
    // An empty line gives the empty word, but the end of the last line does not start another:
    // "\n" holds one word and an empty file none. DAW, DAWN and dawg come close to the opening
    // DAWG of a binary file and must still be read as text. Words that differ only in case, such
    // as b and B, become one. A tab sorts before a space, and a zero byte is an ordinary part of a
    // word, hence the explicit lengths 4 and 3.
    for (const Row& row : {
             Row{"Apple\nbanana\n\nCherry\n", {"", "apple", "banana", "cherry"}},
             Row{"one\r\ntwo\r\n", {"one\r", "two\r"}},
             Row{"ab", {"ab"}},
             Row{"a\n", {"a"}},
             Row{"\n", {""}},
             Row{"", {}},
             Row{"DAW", {"daw"}},
             Row{"DAWN\nx", {"dawn", "x"}},
             Row{"dawg\n", {"dawg"}},
             Row{"a\nb\ncd", {"a", "b", "cd"}},
             Row{"\n\nab\n", {"", "ab"}},
             Row{"abc\n", {"abc"}},
             Row{"abcdef\nxy", {"abcdef", "xy"}},
             Row{"b\na\nB\n", {"a", "b"}},
             Row{" a \n\ta\n", {"\ta", " a "}},
             Row{std::string("n\0l\n", 4), {std::string("n\0l", 3)}},
         }) {
        SCOPED_TRACE(quoted(row.text));
        Lexicon lexicon(writeFile("words.txt", row.text));
        EXPECT_EQ(wordsOf(lexicon), row.words) << quoted(row.text);
        EXPECT_EQ(lexicon.size(), int(row.words.size())) << quoted(row.text);
    }
}

TEST_F(LexiconTest, CarriageReturnsStayInTheWords) {
    // Only \n ends a line, so One\r\n gives the word one\r. The word without the \r is then merely
    // a prefix.
    Lexicon lexicon(writeFile("words.txt", "One\r\ntwo\r\n"));
    EXPECT_FALSE(lexicon.contains("one"));
    EXPECT_TRUE(lexicon.contains("ONE\r"));
    EXPECT_TRUE(lexicon.containsPrefix("one"));
}

// The file is written in pieces, so that the test itself never holds it.
TEST_F(LexiconTest, AOneLineWordFileReadsInLessThanThreeTimesItsSize) {
    // 50 MiB, or 52,428,800 bytes, so that the reader's own buffers outweigh any small allocation
    // and the ratio to the file size is meaningful. The bound checked below is then 150 MiB.
    const std::size_t size = std::size_t(50) << 20;
    std::string path = (directory / "line.txt").string();
    {
        // The inner block closes the file and frees the piece before the heap is measured.
        std::ofstream file(path, std::ios::binary);
        std::string piece(std::size_t(1) << 20, 'Q');
        for (std::size_t written = 0; written < size; written += piece.size()) file << piece;
    }
    std::size_t before = heapInUse;
    // The peak is brought down to the present use; otherwise a higher peak from earlier code would
    // be taken for the reader's.
    heapPeak = heapInUse;
    Lexicon lexicon(path);
    // Taken before anything else allocates: the last check of this test builds a string of another
    // 50 MiB, which must not count.
    std::size_t peak = heapPeak - before;
    EXPECT_LT(peak, 3 * size) << "peak heap " << double(peak) / double(size) << " times the file";
    EXPECT_EQ(lexicon.size(), 1);
    EXPECT_TRUE(lexicon.contains(std::string(size, 'q')));
}

/// What report returns once the address space is limited to what this
/// process uses now plus extraBytes; an exception that escapes is described.
std::string reportWithinLimit(std::size_t extraBytes, const std::function<std::string()>& report) {
    long pages = 0;
    // The first number in statm is the size of the whole address space in pages. With 50,000 pages
    // of 4096 bytes and 256 MiB extra, the limit is 204,800,000 + 268,435,456 = 473,235,456 bytes.
    std::ifstream("/proc/self/statm") >> pages;
    rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extraBytes;
    // Soft and hard limit are both set, so an unprivileged process cannot lift the bound later.
    rlimit bound{limit, limit};
    if (setrlimit(RLIMIT_AS, &bound) != 0) return "setrlimit failed";
    try {
        return report();
    } catch (const std::exception& ex) {
        return std::string("exception escaped: ") + ex.what();
    }
}

/// Runs reportWithinLimit in a child process, which never returns to the
/// test program, and gives back its report and how the child ended.
std::string reportFromChild(std::size_t extraBytes, const std::function<std::string()>& report) {
    int channel[2];
    if (pipe(channel) != 0) return "pipe failed";
    // Text still waiting in the buffer would be copied into the child and could be printed twice.
    std::cout.flush();
    pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        std::string text = reportWithinLimit(extraBytes, report);
        ssize_t written = write(channel[1], text.data(), text.size());
        // _exit leaves at once, without the exit handlers and destructors that belong to the
        // parent's test program.
        _exit(written == ssize_t(text.size()) ? 0 : 1);
    }
    // While the parent kept its own writing end open, read would never report the end of the pipe
    // and the loop below would hang. After a failed fork this also lets that loop end at once.
    close(channel[1]);
    std::string text;
    char buffer[256];
    // Reading comes before waiting: a child with more text than the pipe can hold would block in
    // write, and a parent already in waitpid would wait for ever.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(channel[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return text + " [no child to wait for]";
    // A child killed by a signal, for example after an abort, is thereby told apart from one that
    // merely reported nothing.
    if (WIFSIGNALED(status))
        text += " [child ended by signal " + std::to_string(WTERMSIG(status)) + "]";
    return text;
}

// A word file of one line as long as the bound allows (a sparse file of
// zeros): reading it runs out of memory.
TEST_F(LexiconTest, AWordFileThatOutgrowsTheMemoryFailsThroughError) {
    // The limit covers reserved address space, not only memory in use, so it cannot be combined
    // with reservations of that size.
    if (kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so no address "
                        "space limit can be set for this build";
    }
    std::string line = (directory / "line.dat").string();
    std::ofstream(line) << "";
    // Exactly 1 GiB, the largest size that is not refused outright; one byte more gives the
    // "larger than 1 GiB" error in the next test. The child gets only 256 MiB extra, so the line
    // cannot fit.
    std::filesystem::resize_file(line, std::uintmax_t(1) << 30);
    std::string report = reportFromChild(std::size_t(256) << 20, [&] {
        Lexicon lexicon;
        lexicon.add("kept");
        std::optional<std::string> message =
            errorMessageOf([&] { lexicon.addWordsFromFile(line); });
        // The lexicon exists only in the child, so its remaining words are appended to the message
        // and travel back as text. The expected |kept shows that the failed read removed nothing
        // and added nothing.
        std::string text = message.value_or("no error");
        for (std::string word : lexicon) text += "|" + word;
        return text;
    });
    EXPECT_EQ(report, "Couldn't read lexicon file " + line + "|kept");
}

// Files that never end, or keep their opening waiting, are refused before
// they are read, and so is a word file beyond the bound (a sparse file, so
// that it takes no room on the disk).
TEST_F(LexiconTest, FilesThatNeverEndOrPassTheBoundAreRefused) {
    std::string fifo = (directory / "fifo").string();
    // No process opens the other end of this pipe, so an ordinary open for reading would block and
    // the test would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string huge = (directory / "huge.txt").string();
    std::ofstream(huge) << "word\n";
    // One byte over the bound. The file begins with a valid word, so a reader that took in even
    // its first line would show in the check of the contents.
    std::filesystem::resize_file(huge, (std::uintmax_t(1) << 30) + 1);
    struct Row {
        std::string file, message;
    };
    // The device, the pipe and the directory count as files that cannot be opened; only the
    // regular file gets as far as the message about its size.
    const Row rows[] = {
        {"/dev/zero", "Couldn't open lexicon file /dev/zero"},
        {fifo, "Couldn't open lexicon file " + fifo},
        {directory.string(), "Couldn't open lexicon file " + directory.string()},
        {huge, "Lexicon file " + huge + " is larger than 1 GiB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        Lexicon lexicon;
        lexicon.add("kept");
        EXPECT_EQ(errorMessageOf([&] { lexicon.addWordsFromFile(row.file); }), row.message)
            << row.file;
        EXPECT_EQ(wordsOf(lexicon), Words{"kept"}) << row.file;
    }
}

// Each allocation in turn fails once: before the file is read it passes to
// the caller; while it is read it becomes the read error. Either way the
// lexicon keeps exactly its words.
TEST_F(LexiconTest, AnAllocationFailureWhileReadingATextFileChangesNothing) {
    std::string graph = graphFile("g.dat", {"ab", "b"});
    // The text mixes words that the graph has (AB), new ones and a repeated one (c). The 300
    // letters are too long for a string's internal buffer, so that word needs heap memory of its
    // own.
    std::string text = writeFile("words.txt", "AB\nzed\nc\n" + std::string(300, 'x') + "\nc");
    Words before{"aa", "ab", "b"}, after{"aa", "ab", "b", "c", std::string(300, 'x'), "zed"};
    int readErrors = 0;
    for (int allowed = 0;; ++allowed) {
        Lexicon lexicon(graph);
        lexicon.add("aa");
        std::optional<std::string> message;
        // Starts as true because a bad_alloc that passes through errorMessageOf skips the
        // assignment below; that way out counts as a failure without a message.
        bool failed = true;
        allocationsLeft = allowed;
        try {
            // The countdown is used up by the time the error is reported, so building the message
            // can allocate normally.
            message = errorMessageOf([&] { lexicon.addWordsFromFile(text); });
            failed = message.has_value();
        } catch (const std::bad_alloc&) {
        }
        allocationsLeft = -1;
        if (message) {
            EXPECT_EQ(*message, "Couldn't read lexicon file " + text) << allowed << " allocations";
            ++readErrors;
        }
        EXPECT_EQ(wordsOf(lexicon), failed ? before : after) << allowed << " allocations";
        if (!failed) break;
    }
    // Makes sure that some round failed during the reading itself. If every failure had passed
    // through as bad_alloc, the check of the message would never have run.
    EXPECT_GT(readErrors, 0);
}

TEST_F(LexiconTest, TextFilesAddOnlyWordsTheLexiconLacks) {
    Lexicon lexicon(graphFile("g.dat", {"ab", "abc", "b"}));
    std::string text = writeFile("words.txt", "AB\nzz\nb\n");
    lexicon.addWordsFromFile(text);
    // The second reading finds every word present, whether in the graph or among the added words,
    // and must leave the size at 4.
    lexicon.addWordsFromFile(text);
    EXPECT_EQ(wordsOf(lexicon), (Words{"ab", "abc", "b", "zz"}));
    EXPECT_EQ(lexicon.size(), 4);
}

TEST_F(LexiconTest, FileErrors) {
    std::string missing = (directory / "missing.txt").string();
    std::string graph = graphFile("g.dat", {"ab"});
    Lexicon empty;
    EXPECT_EQ(errorMessageOf([&] { empty.addWordsFromFile(missing); }),
              "Couldn't open lexicon file " + missing);
    // The constructor that takes a file name must report the same error as addWordsFromFile.
    EXPECT_EQ(errorMessageOf([&] { Lexicon{directory.string()}; }),
              "Couldn't open lexicon file " + directory.string());
    Lexicon withWord;
    withWord.add("x");
    // The graph is refused both beside an added word and, further down, beside another graph; in
    // either case the words that were there stay.
    EXPECT_EQ(errorMessageOf([&] { withWord.addWordsFromFile(graph); }),
              "Binary files require an empty lexicon");
    EXPECT_EQ(wordsOf(withWord), Words{"x"});
    Lexicon withGraph(graph);
    EXPECT_EQ(errorMessageOf([&] { withGraph.addWordsFromFile(graph); }),
              "Binary files require an empty lexicon");
    EXPECT_EQ(wordsOf(withGraph), Words{"ab"});
}

// Takes plain 32-bit values instead of letters and flags, so that a table can also contain values
// that edge would not produce. The result is the edge array as it stands in a file, highest byte
// first.
std::string edges(std::initializer_list<std::uint32_t> values) {
    std::string bytes;
    for (std::uint32_t value : values) {
        unsigned char big[4];
        _dawg::encodeBigEndian(value, big);
        // The count of 4 is needed because the encoded bytes may be zero.
        bytes.append(reinterpret_cast<const char*>(big), 4);
    }
    return bytes;
}

// Letters become ordinals from a = 1 to z = 26. Neighbouring characters reach the other values:
// the backquote gives 0, { gives 27 and \x7f gives 31. The flag last ends a list of siblings,
// accept marks the end of a word, and children is the index of the next list, with 0 for none.
std::uint32_t edge(char letter, bool last, bool accept, std::uint32_t children) {
    return _dawg::Edge::make(letter - 'a' + 1, last, accept, children).bits();
}

/// levels sibling lists of two edges, a and b, each leading to the next
/// list: 2 + 4 + ... + 2^levels distinct paths, each a word.
std::string doublingGraph(int levels) {
    std::string bytes;
    for (int level = 0; level < levels; ++level) {
        std::uint32_t next = level + 1 < levels ? std::uint32_t(2 * (level + 1)) : 0;
        bytes += edges({edge('a', false, true, next), edge('b', true, true, next)});
    }
    return _dawg::fileHeader(0, int(bytes.size())) + bytes;
}

TEST_F(LexiconTest, MalformedBinaryFilesAreRefusedAndChangeNothing) {
    // A complete one-edge array that spells the word a, so a row that uses it with a bad header
    // can be refused only because of the header or the length.
    const std::string a = edges({edge('a', true, true, 0)});
    struct Row {
        std::string what, bytes;
    };
    // Some numbers are chosen for narrow cases. 4294967300 is 2^32 + 4, which cut to 32 bits would
    // be 4 and fit the array. 2147483644 is the largest multiple of 4 in an int, with just 4 bytes
    // behind it. 31 levels spell 2^32 - 2 words. A cycle is refused if the start list leads to it,
    // even through an edge that spells no word. An index outside the array or a list without an
    // end is refused even where no walk arrives.
    for (const Row& row : {
             Row{"magic only", "DAWG"},
             Row{"start index not a number", "DAWG\nx\n4\n" + a},
             Row{"negative start index", "DAWG\n-1\n4\n" + a},
             Row{"negative byte count", "DAWG\n0\n-4\n" + a},
             Row{"start index beyond an int", "DAWG\n99999999999\n4\n" + a},
             Row{"byte count beyond an int", "DAWG\n0\n4294967300\n" + a},
             Row{"byte count not a multiple of 4", "DAWG\n0\n6\n" + a + "ab"},
             Row{"no edges", "DAWG\n0\n0\n"},
             Row{"header cut before its last byte", "DAWG\n0\n4"},
             Row{"edge array cut short", "DAWG\n0\n8\n" + a},
             Row{"huge byte count, one edge", "DAWG\n0\n2147483644\n" + a},
             Row{"start index at the edge count", "DAWG\n1\n4\n" + a},
             Row{"children index at the edge count",
                 "DAWG\n0\n4\n" + edges({edge('a', true, true, 1)})},
             Row{"children index at its largest",
                 "DAWG\n0\n4\n" + edges({edge('a', true, true, 0xFFFFFF)})},
             Row{"start list runs past the end",
                 "DAWG\n0\n4\n" + edges({edge('a', false, true, 0)})},
             Row{"child list runs past the end",
                 "DAWG\n0\n8\n" + edges({edge('a', true, true, 1), edge('b', false, true, 0)})},
             Row{"edge its own child",
                 "DAWG\n0\n8\n" + edges({edge('a', true, true, 1), edge('b', true, true, 1)})},
             Row{"cycle of two lists",
                 "DAWG\n0\n12\n" + edges({edge('a', true, false, 1), edge('b', true, false, 2),
                                          edge('c', true, true, 1)})},
             Row{"cycle through a later sibling",
                 "DAWG\n0\n12\n" + edges({edge('a', true, false, 1), edge('b', false, true, 0),
                                          edge('c', true, true, 1)})},
             Row{"cycle below a start list after a zero edge",
                 "DAWG\n1\n12\n" + edges({0, edge('a', true, true, 2), edge('b', true, true, 1)})},
             Row{"cycle through an edge that leads to no word",
                 "DAWG\n0\n8\n" + edges({edge('a', false, true, 0), edge('b', true, false, 1)})},
             Row{"children index outside the array in an unreachable edge",
                 "DAWG\n0\n8\n" + edges({edge('a', true, true, 0), edge('b', true, true, 2)})},
             Row{"unreachable edge leading to a list that runs past the end",
                 "DAWG\n0\n12\n" + edges({edge('a', true, true, 0), edge('b', true, true, 2),
                                          edge('c', false, true, 0)})},
             Row{"children index outside the array before an edge that points back",
                 "DAWG\n0\n8\n" + edges({edge('a', true, true, 5), edge('b', true, true, 1)})},
             Row{"more words than an int holds", doublingGraph(31)},
         }) {
        SCOPED_TRACE(row.what);
        std::string path = writeFile("bad.dat", row.bytes);
        Lexicon lexicon;
        EXPECT_EQ(errorMessageOf([&] { lexicon.addWordsFromFile(path); }),
                  "Improperly formed lexicon file " + path)
            << row.what << ": " << quoted(row.bytes);
        EXPECT_EQ(lexicon.size(), 0) << row.what;
        EXPECT_FALSE(lexicon.containsPrefix("a")) << row.what;
        EXPECT_TRUE(lexicon.begin() == lexicon.end()) << row.what;
        // The same lexicon then takes a good binary file, which demands an empty lexicon; anything
        // left over from the refused graph would make this fail.
        lexicon.addWordsFromFile(writeFile("good.dat", kExampleFile));
        EXPECT_EQ(wordsOf(lexicon), (Words{"a", "ab"})) << row.what;
    }
}

// Files that other tools may write: children before their parents, a start
// list anywhere, other separators, bytes after the array, unsorted lists,
// edges that no walk reaches holding anything, paths that spell no word.
// paths are strings whose letters lead somewhere but spell no word.
TEST_F(LexiconTest, WellFormedBinaryFilesLoad) {
    const std::string ab = edges({edge('a', true, true, 1), edge('b', true, true, 0)});
    struct Row {
        std::string what, bytes;
        Words words;
        // The default lets rows without such paths leave this field out.
        Words paths = {};
    };
    // In the row "paths to no word between words", the start list is a, c, d, e at indexes 0 to 3.
    // a leads to b at 4, which accepts nothing; e leads to f and g at 5 and 6, of which only g
    // accepts. So the words are c, e and eg, while a, ab, d and ef remain prefixes. In "siblings
    // out of letter order" the walk follows the file, giving b before a. A start list inside a
    // longer list leaves out the siblings before it.
    for (const Row& row : {
             Row{"start list at index 0", kExampleFile, {"a", "ab"}},
             Row{"start list at index 1 after a zero edge",
                 "DAWG\n1\n12\n" + edges({0, edge('a', true, true, 2), edge('b', true, true, 0)}),
                 {"a", "ab"}},
             Row{"start list at the end of the array",
                 "DAWG\n2\n12\n" + edges({0, edge('b', true, true, 0), edge('a', true, true, 1)}),
                 {"a", "ab"}},
             Row{"unreachable edges forming a cycle",
                 "DAWG\n0\n12\n" + edges({edge('a', true, true, 0), edge('b', true, false, 2),
                                          edge('c', true, true, 1)}),
                 {"a"}},
             Row{"unreachable edge its own child",
                 "DAWG\n0\n8\n" + edges({edge('a', true, true, 0), edge('b', true, true, 1)}),
                 {"a"}},
             Row{"unreachable edges of every other kind",
                 "DAWG\n4\n20\n" + edges({0xFF, 0x1F, edge('c', true, false, 0),
                                          edge('d', true, true, 3), edge('a', true, true, 0)}),
                 {"a"}},
             Row{"unreachable list with duplicate letters",
                 "DAWG\n0\n12\n" + edges({edge('a', true, true, 0), edge('b', false, true, 0),
                                          edge('b', true, false, 0)}),
                 {"a"}},
             Row{"non-accepting leaf",
                 "DAWG\n0\n8\n" + edges({edge('a', true, true, 1), edge('b', true, false, 0)}),
                 {"a"},
                 {"ab"}},
             Row{"non-accepting leaf before its parent",
                 "DAWG\n2\n12\n" + edges({0, edge('b', true, false, 0), edge('a', true, true, 1)}),
                 {"a"},
                 {"ab"}},
             Row{"paths to no word between words",
                 "DAWG\n0\n28\n" + edges({edge('a', false, false, 4), edge('c', false, true, 0),
                                          edge('d', false, false, 0), edge('e', true, true, 5),
                                          edge('b', true, false, 0), edge('f', false, false, 0),
                                          edge('g', true, true, 0)}),
                 {"c", "e", "eg"},
                 {"a", "ab", "d", "ef"}},
             Row{"a graph without words",
                 "DAWG\n0\n4\n" + edges({edge('a', true, false, 0)}),
                 {},
                 {"a"}},
             Row{"other separators and signs", "DAWG 0\t+8 " + ab, {"a", "ab"}},
             Row{"white space before the numbers", "DAWG\n  0\n\n8\n" + ab, {"a", "ab"}},
             Row{"bytes after the edge array", "DAWG\n0\n8\n" + ab + "junk", {"a", "ab"}},
             Row{"child list before its parent",
                 "DAWG\n2\n12\n" + edges({edge('z', true, true, 0), edge('b', true, true, 0),
                                          edge('a', true, true, 1)}),
                 {"a", "ab"}},
             Row{"one list below two parents, before both",
                 "DAWG\n2\n16\n" + edges({edge('z', true, true, 0), edge('c', true, true, 0),
                                          edge('a', false, false, 1), edge('b', true, false, 1)}),
                 {"ac", "bc"}},
             Row{"start list inside a longer list",
                 "DAWG\n1\n8\n" + edges({edge('a', false, true, 0), edge('b', true, true, 0)}),
                 {"b"}},
             Row{"edges after the last list end",
                 "DAWG\n0\n8\n" + edges({edge('a', true, true, 0), edge('b', false, true, 0)}),
                 {"a"}},
             Row{"letter ordinals 0 and 27 to 31",
                 "DAWG\n0\n12\n" + edges({edge('{', false, true, 2), edge('\x7f', true, true, 0),
                                          edge('`', true, true, 0)}),
                 {"{", "{`", "\x7f"}},
             Row{"siblings out of letter order",
                 "DAWG\n0\n8\n" + edges({edge('b', false, true, 0), edge('a', true, true, 0)}),
                 {"b", "a"}},
         }) {
        SCOPED_TRACE(row.what);
        std::string path = writeFile("odd.dat", row.bytes);
        Lexicon lexicon;
        EXPECT_EQ(errorMessageOf([&] { lexicon.addWordsFromFile(path); }), std::nullopt)
            << row.what;
        EXPECT_EQ(wordsOf(lexicon), row.words) << row.what;
        EXPECT_EQ(lexicon.size(), int(row.words.size())) << row.what;
        // mapAll is compared with the same list as the iterator, so both ways of walking must skip
        // the paths that spell no word.
        visited.clear();
        lexicon.mapAll(visitByReference);
        EXPECT_EQ(visited, row.words) << row.what;
        for (const std::string& word : row.words) EXPECT_TRUE(lexicon.contains(word)) << row.what;
        // containsPrefix asks only whether the letters can be followed in the graph, not whether a
        // word lies below them.
        for (const std::string& path : row.paths) {
            EXPECT_FALSE(lexicon.contains(path)) << row.what << ": " << path;
            EXPECT_TRUE(lexicon.containsPrefix(path)) << row.what << ": " << path;
        }
    }
}

// Below a and c lie 2 + 4 + ... + 2^40 paths that spell no word; the walk
// steps over them at once.
TEST_F(LexiconTest, BillionsOfPathsToNoWordAreSteppedOver) {
    const int levels = 40;
    // The first four edges take the indexes 0 to 3, so level n of the graph below begins at 4 +
    // 2n. Both a and c lead to index 4; only b and d are words.
    std::string bytes = edges({edge('a', false, false, 4), edge('b', false, true, 0),
                               edge('c', false, false, 4), edge('d', true, true, 0)});
    for (int level = 0; level < levels; ++level) {
        std::uint32_t next = level + 1 < levels ? std::uint32_t(4 + 2 * (level + 1)) : 0;
        // No edge here accepts, so each of the two parents has 2^41 - 2 paths below it without a
        // word. A walk that tried them one by one would not finish.
        bytes += edges({edge('a', false, false, next), edge('b', true, false, next)});
    }
    std::string path = writeFile("empty.dat", _dawg::fileHeader(0, int(bytes.size())) + bytes);
    Lexicon lexicon;
    ASSERT_EQ(errorMessageOf([&] { lexicon.addWordsFromFile(path); }), std::nullopt);
    EXPECT_EQ(lexicon.size(), 2);
    EXPECT_EQ(wordsOf(lexicon), (Words{"b", "d"}));
    EXPECT_TRUE(lexicon.containsPrefix("c" + std::string(levels, 'b')));
    EXPECT_FALSE(lexicon.contains("c" + std::string(levels, 'b')));
    // Added words may lie on paths where the graph has no word. They have to appear at their
    // places in the order, although the walk over the graph passes those paths by.
    lexicon.add("c");
    lexicon.add("aa");
    visited.clear();
    lexicon.mapAll(visitByReference);
    EXPECT_EQ(visited, (Words{"aa", "b", "c", "d"}));
}

// 2^30 - 2 words along distinct paths: counting each path would take minutes.
TEST_F(LexiconTest, WordCountOfAGraphWithBillionsOfPathsIsQuick) {
    Lexicon lexicon(writeFile("big.dat", doublingGraph(29)));
    // 2^30 - 2 is 1,073,741,822. The longest words have 29 letters, one for each level, so 30
    // letters lead nowhere.
    EXPECT_EQ(lexicon.size(), (1 << 30) - 2);
    EXPECT_TRUE(lexicon.contains(std::string(29, 'b')));
    EXPECT_FALSE(lexicon.contains(std::string(30, 'a')));
    // Only the first two words are fetched; collecting all of them with wordsOf would need far too
    // much memory.
    Lexicon::iterator it = lexicon.begin();
    EXPECT_EQ(*it, "a");
    EXPECT_EQ(*++it, "aa");
}

// A graph may spell INT_MAX words; words added beyond it keep size() there.
TEST_F(LexiconTest, SizeStopsAtTheLargestInt) {
    // 30 levels spell 2^31 - 2 words, one less than the largest int. Adding c reaches that limit,
    // and d and e must neither overflow the count nor be lost.
    Lexicon lexicon(writeFile("big.dat", doublingGraph(30)));
    EXPECT_EQ(lexicon.size(), INT32_MAX - 1);
    for (std::string word : {"c", "d", "e"}) lexicon.add(word);
    EXPECT_EQ(lexicon.size(), INT32_MAX);
    EXPECT_FALSE(lexicon.isEmpty());
    EXPECT_TRUE(lexicon.contains("e"));
    EXPECT_FALSE(lexicon.begin() == lexicon.end());
}

/// Every string of the brute-force word list's right languages: the number
/// of edges of the list's minimal graph when no list shares another's tail.
std::size_t minimalEdgeCount(const std::set<std::string>& words) {
    std::set<std::set<std::string>> lists;
    std::set<std::string> prefixes{""};
    for (const std::string& word : words) {
        for (std::size_t n = 1; n < word.size(); ++n) prefixes.insert(word.substr(0, n));
    }
    std::size_t edgeCount = 0;
    for (const std::string& prefix : prefixes) {
        std::set<std::string> rest;
        std::set<char> letters;
        for (const std::string& word : words) {
            // A word equal to the prefix is left out: its end is marked on the edge that leads to
            // the list, so it does not make the list a different one.
            if (word.size() > prefix.size() && word.compare(0, prefix.size(), prefix) == 0) {
                rest.insert(word.substr(prefix.size()));
                letters.insert(word[prefix.size()]);
            }
        }
        if (lists.insert(rest).second) edgeCount += letters.size();
    }
    return edgeCount;
}

// The length runs from 0 to maxLength inclusive, so the empty string turns up as well. The
// alphabet must not be empty.
std::string randomString(std::mt19937& random, const std::string& alphabet, int maxLength) {
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
}

// A word shorter than the prefix compares as unequal, so it does not match. With no words the
// answer is false even for the empty prefix, where an empty lexicon says true.
bool anyStartsWith(const std::set<std::string>& words, const std::string& prefix) {
    for (const std::string& word : words) {
        if (word.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

// Random word lists go through the builder's whole road: a text file read
// by a lexicon, the graph words chosen, the minimal graph written and read
// back, half of the other words added on top. Both the graph lexicon and the
// text lexicon must then agree with a brute-force scan of the word list.
TEST_F(LexiconTest, BuiltGraphsAgreeWithBruteForce) {
    // A fixed seed: the standard prescribes this generator's numbers, so each run tests the same
    // lists and a failure can be repeated.
    std::mt19937 random(2024);
    for (int round = 0; round < 150; ++round) {
        std::string text;
        std::set<std::string> all, graphWords;
        for (int i = int(random() % 40); i > 0; --i) {
            std::string word = randomString(random, "abcAB'", 6);
            text += word + "\n";
            word = toLowerCase(word);
            all.insert(word);
            // Applies the rule for graph words independently of selectGraphWords: after
            // lower-casing, the word is not empty and has no apostrophe, the only other character
            // in this alphabet.
            if (!word.empty() && word.find('\'') == std::string::npos) graphWords.insert(word);
        }
        Lexicon fromText(writeFile("words.txt", text));
        WordSelection selection = selectGraphWords(fromText);
        ASSERT_EQ(selection.words, Words(graphWords.begin(), graphWords.end())) << quoted(text);
        // buildDawg refuses an empty list. The skip also keeps empty lists away from the probes
        // below, where anyStartsWith and an empty lexicon disagree about the empty prefix.
        if (selection.words.empty()) continue;
        DawgImage image = buildDawg(selection.words);
        // The model does not count lists stored inside the tail of longer ones, so the builder may
        // need fewer edges but must not need more.
        EXPECT_LE(image.edges.size(), minimalEdgeCount(graphWords)) << quoted(text);
        Lexicon lexicon(writeFile("words.dat", dawgFileBytes(image)));
        // Every second skipped word is added, and the others have to stay unknown to this lexicon.
        // The model below takes the same indexes.
        for (std::size_t i = 0; i < selection.skipped.size(); i += 2) {
            lexicon.add(selection.skipped[i]);
        }
        std::set<std::string> held = graphWords;
        for (std::size_t i = 0; i < selection.skipped.size(); i += 2) {
            held.insert(selection.skipped[i]);
        }
        ASSERT_EQ(wordsOf(lexicon), Words(held.begin(), held.end())) << quoted(text);
        ASSERT_EQ(wordsOf(fromText), Words(all.begin(), all.end())) << quoted(text);
        for (int probe = 0; probe < 60; ++probe) {
            // The letter d occurs in no word and A checks the lower-casing, so the probes include
            // both misses and words in the wrong case.
            std::string s = randomString(random, "abcdA'", 5);
            std::string lower = toLowerCase(s);
            EXPECT_EQ(lexicon.contains(s), held.count(lower) == 1) << quoted(text) << s;
            EXPECT_EQ(lexicon.containsPrefix(s), anyStartsWith(held, lower)) << quoted(text) << s;
            EXPECT_EQ(fromText.containsPrefix(s), anyStartsWith(all, lower)) << quoted(text) << s;
        }
    }
}

TEST_F(LexiconTest, BuildDawgRefusesWordsItCannotStore) {
    struct Row {
        Words words;
        std::string message;
    };
    // The list a, "" is also out of order, yet the message names the empty word: that check comes
    // before the one for order. Equal neighbours count as out of order too.
    for (const Row& row : {
             Row{{}, "buildDawg: no words"},
             Row{{"a", ""}, "buildDawg: empty word"},
             Row{{"it's"}, "buildDawg: character other than a to z in it's"},
             Row{{"Ab"}, "buildDawg: character other than a to z in Ab"},
             Row{{"b", "a"}, "buildDawg: words not in strictly ascending order at a"},
             Row{{"a", "a"}, "buildDawg: words not in strictly ascending order at a"},
         }) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(errorMessageOf([&] { buildDawg(row.words); }), row.message) << row.message;
    }
}

TEST_F(LexiconTest, ListsEqualToTheTailOfALongerListAreStoredInsideIt) {
    // The list after y (c) is the tail of the list after x (a b c): 2 + 3 edges.
    DawgImage image = buildDawg({"xa", "xb", "xc", "yc"});
    // 2 edges for x and y and 3 for a, b, c. The y edge points at the c inside the longer list,
    // where a separate list would make it 6 edges.
    EXPECT_EQ(image.edges.size(), 5u);
    Lexicon lexicon(graphFile("g.dat", {"xa", "xb", "xc", "yc"}));
    EXPECT_EQ(wordsOf(lexicon), (Words{"xa", "xb", "xc", "yc"}));
    // Entering the shared list at c must not make the siblings before it reachable from y.
    EXPECT_FALSE(lexicon.contains("ya"));
}

TEST_F(LexiconTest, BuilderToolWritesTheExampleFileAndReports) {
    // AB and the last ab are one word after lower-casing, which leaves a and ab for the graph. The
    // empty line and it's are reported as skipped, in sorted order.
    std::string words = writeFile("words.txt", "a\nAB\nit's\n\nab\n");
    std::string out = (directory / "words.dat").string();
    ProcessResult run = runProcess({BUILDLEXICON, words, out});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput,
              "Skipped 2 words not made of the letters a to z: \"\", \"it's\"\n"
              "2 words, 2 edges, 17 bytes written to " +
                  out + "\n");
    // The tool's file must match the hand-written example byte for byte, which ties the writer to
    // the format that the reading tests use.
    EXPECT_EQ(fileContents(out), kExampleFile);
}

TEST_F(LexiconTest, BuilderToolFailures) {
    std::string missing = (directory / "missing.txt").string();
    std::string none = writeFile("none.txt", "it's\n\n");
    std::string good = writeFile("good.txt", "a\n");
    // The folder "no" is not created, so the output file cannot be opened for writing.
    std::string unwritable = (directory / "no" / "out.dat").string();
    std::string out = (directory / "out.dat").string();
    struct Row {
        std::vector<std::string> arguments;
        int status;
        std::string errors;
    };
    // Failures at work end with status 1 and an Error line, a wrong number of arguments with
    // status 2 and the usage line. The file none.txt holds only it's and an empty line, so nothing
    // is left to build a graph from.
    for (const Row& row : {
             Row{{missing, out}, 1, "Error: Couldn't open lexicon file " + missing + "\n"},
             Row{{none, out},
                 1,
                 "Error: buildlexicon: no word of the letters a to z in " + none + "\n"},
             Row{{good, unwritable}, 1, "Error: Couldn't write lexicon file " + unwritable + "\n"},
             Row{{none}, 2, "usage: buildlexicon WORDFILE OUTPUTFILE\n"},
         }) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        // The first element is the program itself; the row supplies the arguments after it.
        std::vector<std::string> argv{BUILDLEXICON};
        argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
        ProcessResult run = runProcess(argv);
        EXPECT_EQ(run.exitStatus, row.status) << row.arguments.back();
        EXPECT_EQ(run.standardError, row.errors) << row.arguments.back();
        // Checked after each run, since a failed run must not leave an output file behind for a
        // later step to pick up.
        EXPECT_FALSE(std::filesystem::exists(out)) << row.arguments.back();
    }
}

}  // namespace
