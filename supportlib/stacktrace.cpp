#include <cxxabi.h>
#include <dlfcn.h>
#include <dwarf.h>
#include <elfutils/libdwfl.h>
#include <gelf.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <typeinfo>

#include "private/stacktracepriv.h"
#include "private/symbolhashpriv.h"

namespace {

constexpr int kMostPlaceLines = 10;

// The directories whose sources are the C++ library's or the system's
// rather than the program's: the system's headers (a path as the compiler
// wrote it, "/usr/bin/../lib/gcc/...", made plain first). This library's own
// code is told by its symbols (private/symbolhashpriv.h), wherever its
// sources or the program's lie.
constexpr const char* kSystemDirectories[] = {"/usr/include/", "/usr/lib/", "/usr/local/include/"};
// Functions that a program carries in its executable without their being
// its own: those of the C++ library and of the start-up code, and those of
// this library's headers (its collection templates and their helpers),
// which the program's code instantiates.
constexpr const char* kNotOwnFunctionStarts[] = {
    // the C++ library and the start-up code
    "std::", "__gnu_cxx::", "__cxxabiv1::", "_start", "__libc_", "_GLOBAL__sub_I_",
    // this library's headers
    "collections_private::", "_fe::", "Vector<", "Stack<", "Queue<", "Map<", "Set<"};

thread_local CallStack throwCalls;
// Set on a thread whose throws are recorded only when a catcher of escapes
// (see recordThrowsWhenCaughtByCaller) is about to catch them.
thread_local bool throwsRecordedOnEscape = false;
constexpr int kMostEscapeCatchers = 8;
std::atomic<uintptr_t> escapeCatchers[kMostEscapeCatchers];
CallStack crashCallStack;
std::atomic<bool> crashRecordTaken{false};
std::atomic<bool> crashRecorded{false};
std::atomic<bool> placeAlwaysShown{false};

// The recording of one moment's calls: the innermost ones in place, the
// ones beyond in a ring whose last turn is the outermost ones.
struct Recording {
    CallStack* calls;
    long seen;
};

constexpr int kOutermost = CallStack::kCapacity - CallStack::kInnermost;

_Unwind_Reason_Code recordFrame(_Unwind_Context* context, void* argument) {
    auto* recording = static_cast<Recording*>(argument);
    int beforeInstruction = 0;
    uintptr_t address = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (address == 0) return _URC_END_OF_STACK;
    // A return address points past its call; an interrupted frame's points
    // at the instruction itself.
    if (!beforeInstruction) address -= 1;
    long at = recording->seen++;
    if (at >= CallStack::kInnermost)
        at = CallStack::kInnermost + (at - CallStack::kInnermost) % kOutermost;
    recording->calls->addresses[at] = reinterpret_cast<void*>(address);
    return _URC_NO_REASON;
}

// Puts the ring's outermost calls in order after the innermost ones.
void finishRecording(const Recording& recording) {
    CallStack& calls = *recording.calls;
    calls.count = int(std::min<long>(recording.seen, CallStack::kCapacity));
    calls.skipped = recording.seen - calls.count;
    if (calls.skipped == 0) return;
    void** ring = calls.addresses + CallStack::kInnermost;
    int oldest = int((recording.seen - CallStack::kInnermost) % kOutermost);
    std::rotate(ring, ring + oldest, ring + kOutermost);
}

// elfutils' libdw, loaded when the first report is written rather than
// linked: a program that never fails never loads it, nor the libraries it
// needs, which would add milliseconds to every start. The elf_ functions
// are libelf's, which libdw loads with itself.
// clang-format off
#define LIBDW_FUNCTIONS(X) \
    X(dwarf_attr) \
    X(dwarf_attr_integrate) \
    X(dwarf_child) \
    X(dwarf_diename) \
    X(dwarf_filesrc) \
    X(dwarf_formstring) \
    X(dwarf_formudata) \
    X(dwarf_get_units) \
    X(dwarf_getscopes_die) \
    X(dwarf_getsrc_die) \
    X(dwarf_getsrcfiles) \
    X(dwarf_haspc) \
    X(dwarf_lineno) \
    X(dwarf_linesrc) \
    X(dwarf_ranges) \
    X(dwarf_siblingof) \
    X(dwarf_tag) \
    X(dwfl_addrmodule) \
    X(dwfl_begin) \
    X(dwfl_end) \
    X(dwfl_linux_proc_find_elf) \
    X(dwfl_linux_proc_report) \
    X(dwfl_module_addrdie) \
    X(dwfl_module_addrinfo) \
    X(dwfl_module_addrname) \
    X(dwfl_module_getdwarf) \
    X(dwfl_module_getelf) \
    X(dwfl_report_begin) \
    X(dwfl_report_end) \
    X(elf_nextscn) \
    X(gelf_getshdr)
// clang-format on

struct LibDw {
#define LIBDW_POINTER(name) decltype(&::name) name = nullptr;
    LIBDW_FUNCTIONS(LIBDW_POINTER)
#undef LIBDW_POINTER
    bool loaded = false;
};

LibDw loadLibDw() {
    LibDw functions;
    void* library = dlopen("libdw.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return functions;
    bool all = true;
#define LIBDW_LOAD(name)                                                         \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    all = all && functions.name != nullptr;
    LIBDW_FUNCTIONS(LIBDW_LOAD)
#undef LIBDW_LOAD
    functions.loaded = all;
    return functions;
}

// The functions of libdw; loaded is false when it cannot be had.
const LibDw& dw() {
    static const LibDw functions = loadLibDw();
    return functions;
}

bool isEscapeCatcher(uintptr_t function) {
    for (const auto& catcher : escapeCatchers) {
        if (catcher.load(std::memory_order_relaxed) == function) return true;
    }
    return false;
}

// Finds the function that called recordThrowsWhenCaughtByCaller.
_Unwind_Reason_Code noteCaller(_Unwind_Context* context, void* argument) {
    uintptr_t function = _Unwind_GetRegionStart(context);
    if (function == reinterpret_cast<uintptr_t>(&recordThrowsWhenCaughtByCaller)) {
        return _URC_NO_REASON;
    }
    *static_cast<uintptr_t*>(argument) = function;
    return _URC_END_OF_STACK;
}

bool startsWith(const std::string& text, const char* start) {
    return text.compare(0, std::strlen(start), start) == 0;
}

bool isSystemFile(const std::string& file) {
    std::string plain = std::filesystem::path(file).lexically_normal().string();
    for (const char* start : kSystemDirectories) {
        if (startsWith(plain, start)) return true;
    }
    return false;
}

bool isNotOwnFunction(const std::string& function) {
    for (const char* start : kNotOwnFunctionStarts) {
        if (startsWith(function, start)) return true;
    }
    return false;
}

// The compiler's function that runs a source's initialisers at file scope,
// whose lines are those of the initialisers, is named for what it does; the
// one that calls it (_GLOBAL__sub_I_) is left out with the start-up code.
constexpr const char* kInitialisersRunner = "__static_initialization_and_destruction_";
constexpr const char* kInitialisersName = "file-scope initialisers";

bool isProgramsOwn(const SourceCall& call) {
    if (call.library || (call.function.empty() && call.file.empty())) return false;
    if (isNotOwnFunction(call.function)) return false;
    return call.file.empty() || !isSystemFile(call.file);
}

// True when a function symbol of the executable is one of this library's.
bool isLibrarySymbol(const char* name, uint64_t localSize) {
    if (&librarySymbolCount == nullptr || name == nullptr) return false;
    uint64_t key = symbolHash(name, localSize);
    const uint64_t* end = librarySymbolHashes + librarySymbolCount;
    return std::binary_search(librarySymbolHashes, end, key);
}

// The demangled name, with the standard string's long name shortened.
std::string readableName(const char* symbol) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : symbol;
    const std::string longString =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    for (size_t at = name.find(longString); at != std::string::npos;
         at = name.find(longString, at)) {
        name.replace(at, longString.size(), "std::string");
    }
    // The compiler's copies of a function ("[clone .cold]") are the function.
    size_t clone = name.find(" [clone ");
    return clone == std::string::npos ? name : name.substr(0, clone);
}

// The function's linkage name (its symbol); null when the debug information
// has none (a function of internal linkage).
const char* linkageSymbol(Dwarf_Die* function) {
    Dwarf_Attribute attribute;
    for (int name : {DW_AT_linkage_name, DW_AT_MIPS_linkage_name}) {
        if (dw().dwarf_attr_integrate(function, name, &attribute) == nullptr) continue;
        if (const char* symbol = dw().dwarf_formstring(&attribute)) return symbol;
    }
    return nullptr;
}

// The function's full name from its linkage name; "" without one.
std::string linkageName(Dwarf_Die* function) {
    const char* symbol = linkageSymbol(function);
    return symbol != nullptr ? readableName(symbol) : "";
}

std::string plainName(Dwarf_Die* function) {
    const char* name = dw().dwarf_diename(function);
    return name != nullptr ? name : "";
}

// Where an inlined call was made: its file and line in the calling function.
SourceCall callSite(Dwarf_Die* compileUnit, Dwarf_Die* inlined) {
    SourceCall site;
    Dwarf_Attribute attribute;
    Dwarf_Word value = 0;
    Dwarf_Files* files = nullptr;
    size_t fileCount = 0;
    if (dw().dwarf_formudata(dw().dwarf_attr(inlined, DW_AT_call_file, &attribute), &value) == 0 &&
        dw().dwarf_getsrcfiles(compileUnit, &files, &fileCount) == 0 && value < fileCount) {
        const char* file = dw().dwarf_filesrc(files, value, nullptr, nullptr);
        if (file != nullptr) site.file = file;
    }
    if (dw().dwarf_formudata(dw().dwarf_attr(inlined, DW_AT_call_line, &attribute), &value) == 0) {
        site.line = int(value);
    }
    return site;
}

// The separate debug files are never looked for (nor fetched from a
// server): the program's own debug information is in its executable.
int noSeparateDebugFile(Dwfl_Module*, void**, const char*, Dwarf_Addr, const char*, const char*,
                        GElf_Word, char**) {
    return -1;
}

// The address ranges of a module's compile units, read once, for the
// addresses that libdw's own look-up misses: it goes by the index of ranges
// (.debug_aranges), which clang writes only when asked. Type units hold no
// code and are passed over; a unit's ranges may be a list (DW_AT_ranges,
// also by index into .debug_rnglists), which libdw reads.
class UnitRanges {
public:
    explicit UnitRanges(Dwfl_Module* module) {
        Dwarf* dwarf = dw().dwfl_module_getdwarf(module, &bias);
        if (dwarf == nullptr) return;
        Dwarf_CU* unit = nullptr;
        Dwarf_CU* next = nullptr;
        Dwarf_Half version = 0;
        uint8_t type = 0;
        Dwarf_Die die;
        for (; dw().dwarf_get_units(dwarf, unit, &next, &version, &type, &die, nullptr) == 0;
             unit = next) {
            if (type != DW_UT_type && type != DW_UT_split_type) addRangesOf(die);
        }
        std::sort(ranges.begin(), ranges.end(),
                  [](const Range& a, const Range& b) { return a.low < b.low; });
    }

    // The compile unit whose code holds the process's address, and the
    // module's bias; null when no unit holds it.
    Dwarf_Die* unitAt(Dwarf_Addr address, Dwarf_Addr* moduleBias) {
        *moduleBias = bias;
        Dwarf_Addr inModule = address - bias;
        auto after = std::upper_bound(
            ranges.begin(), ranges.end(), inModule,
            [](Dwarf_Addr value, const Range& range) { return value < range.low; });
        // The code of two units never overlaps, so the last range that starts
        // at or before the address is the only one that may hold it.
        if (after == ranges.begin() || inModule >= std::prev(after)->high) return nullptr;
        return &std::prev(after)->unit;
    }

private:
    struct Range {
        Dwarf_Addr low;
        Dwarf_Addr high;
        Dwarf_Die unit;
    };

    // A range at 0 is code the linker left out (an unused copy of an inline
    // function), whose addresses it set to 0.
    void addRangesOf(Dwarf_Die& unit) {
        Dwarf_Addr base = 0, low = 0, high = 0;
        for (ptrdiff_t at = dw().dwarf_ranges(&unit, 0, &base, &low, &high); at > 0;
             at = dw().dwarf_ranges(&unit, at, &base, &low, &high)) {
            if (low != 0 && low < high) ranges.push_back({low, high, unit});
        }
    }

    Dwarf_Addr bias = 0;
    std::vector<Range> ranges;
};

// The process's modules as the debug information reader sees them.
class ProcessModules {
public:
    ProcessModules() {
        if (!dw().loaded) return;
        callbacks.find_elf = dw().dwfl_linux_proc_find_elf;
        callbacks.find_debuginfo = noSeparateDebugFile;
        dwfl = dw().dwfl_begin(&callbacks);
        if (dwfl == nullptr) return;
        dw().dwfl_report_begin(dwfl);
        int failed = dw().dwfl_linux_proc_report(dwfl, getpid());
        dw().dwfl_report_end(dwfl, nullptr, nullptr);
        if (failed == 0) executable = moduleAt(reinterpret_cast<uintptr_t>(&recordCalls));
        namesKnown = executable != nullptr && hasSymbolTable(executable);
    }
    ~ProcessModules() {
        if (dwfl != nullptr) dw().dwfl_end(dwfl);
    }
    ProcessModules(const ProcessModules&) = delete;
    ProcessModules& operator=(const ProcessModules&) = delete;

    // The calls at one address of the executable, innermost first: the
    // inlined ones, then the function they were inlined into; none for an
    // address elsewhere.
    // Code of this library, and all inlined into it, is marked as such
    // (SourceCall::library), as is a call of the library's inlined into the
    // program's code.
    std::vector<SourceCall> callsAt(void* code) {
        Dwarf_Addr address = reinterpret_cast<uintptr_t>(code);
        if (executable == nullptr || moduleAt(address) != executable) return {};
        bool library = isLibraryCode(address);
        Dwarf_Addr bias = 0;
        Dwarf_Die* compileUnit = unitAt(address, &bias);
        SourceCall place =
            compileUnit != nullptr ? lineAt(compileUnit, address - bias) : symbolAt(address);
        std::vector<SourceCall> calls;
        Dwarf_Die* scopes = nullptr;
        int scopeCount =
            compileUnit != nullptr ? enclosingScopes(compileUnit, address - bias, &scopes) : 0;
        for (int i = 0; i < scopeCount; ++i) {
            int tag = dw().dwarf_tag(&scopes[i]);
            if (tag != DW_TAG_inlined_subroutine && tag != DW_TAG_subprogram) continue;
            place.function = linkageName(&scopes[i]);
            // A function that was not inlined is in the symbol table too.
            if (place.function.empty() && tag == DW_TAG_subprogram) {
                place.function = symbolAt(address).function;
            }
            if (place.function.empty()) place.function = plainName(&scopes[i]);
            place.library = library || isLibrarySymbol(linkageSymbol(&scopes[i]), 0);
            calls.push_back(place);
            if (tag == DW_TAG_subprogram) break;
            place = callSite(compileUnit, &scopes[i]);
        }
        std::free(scopes);
        if (calls.empty()) {
            if (place.function.empty()) place.function = symbolAt(address).function;
            place.library = library;
            calls.push_back(place);
        }
        return calls;
    }

private:
    Dwfl_Module* moduleAt(Dwarf_Addr address) const { return dw().dwfl_addrmodule(dwfl, address); }

    // The executable's compile unit that holds address. libdw's look-up
    // takes an address between the units of its index of ranges as the
    // preceding unit's, so an address of a unit missing from that index (one
    // compiled by clang without -gdwarf-aranges) gets a wrong unit, whose
    // ranges do not hold it; the units' own ranges then tell.
    Dwarf_Die* unitAt(Dwarf_Addr address, Dwarf_Addr* bias) {
        Dwarf_Die* indexed = dw().dwfl_module_addrdie(executable, address, bias);
        if (indexed != nullptr && dw().dwarf_haspc(indexed, address - *bias) == 1) return indexed;
        if (!units) units.emplace(executable);
        return units->unitAt(address, bias);
    }

    // True when the function symbol that holds address is one of this
    // library's.
    bool isLibraryCode(Dwarf_Addr address) const {
        if (!namesKnown) return false;
        GElf_Off offset = 0;
        GElf_Sym symbol{};
        const char* name = dw().dwfl_module_addrinfo(executable, address, &offset, &symbol, nullptr,
                                                     nullptr, nullptr);
        bool local = GELF_ST_BIND(symbol.st_info) == STB_LOCAL;
        return isLibrarySymbol(name, local ? symbol.st_size : 0);
    }

    SourceCall symbolAt(Dwarf_Addr address) const {
        SourceCall call;
        if (!namesKnown) return call;
        const char* symbol = dw().dwfl_module_addrname(executable, address);
        if (symbol != nullptr) call.function = readableName(symbol);
        return call;
    }

    // The scopes round the code at address, innermost first, each inlined
    // call followed by the code it was inlined into. Returns their count
    // (the array is the caller's to free), or 0.
    static int enclosingScopes(Dwarf_Die* compileUnit, Dwarf_Addr address, Dwarf_Die** scopes) {
        Dwarf_Die innermost;
        if (!findInnermostScope(compileUnit, address, &innermost)) return 0;
        return std::max(dw().dwarf_getscopes_die(&innermost, scopes), 0);
    }

    // Finds, among the entries below `parent`, the innermost scope whose code
    // holds address (a function, an inlined call or a block), looking also
    // inside the namespaces and classes that hold functions. libdw's
    // dwarf_getscopes would look in the unit again for the outermost inlined
    // call's origin, which link-time optimisation puts in another unit (that
    // of the compiler's first pass), and then gives no scope at all.
    static bool findInnermostScope(Dwarf_Die* parent, Dwarf_Addr address, Dwarf_Die* innermost) {
        Dwarf_Die child;
        if (dw().dwarf_child(parent, &child) != 0) return false;
        do {
            switch (dw().dwarf_tag(&child)) {
                case DW_TAG_subprogram:
                case DW_TAG_inlined_subroutine:
                case DW_TAG_lexical_block:
                case DW_TAG_try_block:
                case DW_TAG_catch_block:
                    if (dw().dwarf_haspc(&child, address) != 1) break;
                    *innermost = child;
                    findInnermostScope(&child, address, innermost);
                    return true;
                case DW_TAG_namespace:
                case DW_TAG_class_type:
                case DW_TAG_structure_type:
                case DW_TAG_union_type:
                    if (findInnermostScope(&child, address, innermost)) return true;
                    break;
                default:
                    break;
            }
        } while (dw().dwarf_siblingof(&child, &child) == 0);
        return false;
    }

    // True when the module's file still has its symbol table. A stripped
    // program keeps only the dynamic one, which names none of the program's
    // own functions, only what the executable exports: this library's
    // replacements of the C++ runtime's functions and the runtime's template
    // code. Without the symbol table no function is named, so a stripped
    // program shows no place at all.
    static bool hasSymbolTable(Dwfl_Module* module) {
        Dwarf_Addr bias = 0;
        Elf* elf = dw().dwfl_module_getelf(module, &bias);
        if (elf == nullptr) return false;
        for (Elf_Scn* section = dw().elf_nextscn(elf, nullptr); section != nullptr;
             section = dw().elf_nextscn(elf, section)) {
            GElf_Shdr header;
            if (dw().gelf_getshdr(section, &header) != nullptr && header.sh_type == SHT_SYMTAB) {
                return true;
            }
        }
        return false;
    }

    static SourceCall lineAt(Dwarf_Die* compileUnit, Dwarf_Addr address) {
        SourceCall place;
        Dwarf_Line* line = dw().dwarf_getsrc_die(compileUnit, address);
        if (line == nullptr) return place;
        const char* file = dw().dwarf_linesrc(line, nullptr, nullptr);
        if (file != nullptr) place.file = file;
        dw().dwarf_lineno(line, &place.line);
        return place;
    }

    Dwfl_Callbacks callbacks{};
    Dwfl* dwfl = nullptr;
    Dwfl_Module* executable = nullptr;
    bool namesKnown = false;
    std::optional<UnitRanges> units;
};

std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

void recordThrow() {
    if (!throwsRecordedOnEscape) recordCalls(throwCalls);
}

void recordThrowCaughtBy(uintptr_t function) {
    if (throwsRecordedOnEscape && isEscapeCatcher(function)) recordCalls(throwCalls);
}

void recordThrowsWhenCaughtByCaller() {
    uintptr_t caller = 0;
    _Unwind_Backtrace(noteCaller, &caller);
    throwsRecordedOnEscape = true;
    if (caller == 0 || isEscapeCatcher(caller)) return;
    for (auto& catcher : escapeCatchers) {
        uintptr_t empty = 0;
        if (catcher.compare_exchange_strong(empty, caller)) return;
    }
}

void recordCalls(CallStack& into) {
    Recording recording{&into, 0};
    _Unwind_Backtrace(recordFrame, &recording);
    finishRecording(recording);
}

const CallStack& lastThrowCalls() { return throwCalls; }

void recordCrashCalls() {
    if (crashRecordTaken.exchange(true)) return;
    recordCalls(crashCallStack);
    crashRecorded.store(true, std::memory_order_release);
}

const CallStack& crashCalls() {
    static const CallStack none{};
    return crashRecorded.load(std::memory_order_acquire) ? crashCallStack : none;
}

namespace {

// One line of a place: a call and how many times it came in a row; a call
// without a function stands for calls left out unread.
struct Repeated {
    SourceCall call;
    long times;
};

bool sameCall(const SourceCall& a, const SourceCall& b) {
    if (a.file.empty() || b.file.empty()) return a.function == b.function && a.file == b.file;
    // An inlined copy of a function may be named without its parameters.
    return a.file == b.file && a.line == b.line;
}

void addRepeated(std::vector<Repeated>& lines, SourceCall call, long times) {
    if (!lines.empty() && !lines.back().call.function.empty() &&
        sameCall(lines.back().call, call)) {
        lines.back().times += times;
        return;
    }
    lines.push_back({std::move(call), times});
}

std::vector<SourceCall> ownCallsAt(ProcessModules& modules, void* address) {
    std::vector<SourceCall> own;
    for (SourceCall& call : modules.callsAt(address)) {
        if (!isProgramsOwn(call)) continue;
        if (startsWith(call.function, kInitialisersRunner)) call.function = kInitialisersName;
        own.push_back(std::move(call));
    }
    return own;
}

// The program's own calls of `calls`, innermost first, each run of one call
// as one line with its count; the calls left out between the innermost and
// the outermost ones join the run they lie in (a recursion), or stand as a
// line of their own, counted as they were recorded.
std::vector<Repeated> ownCallsNoting(const CallStack& calls, void (*progress)()) {
    std::vector<Repeated> own;
    if (calls.count == 0) return own;
    ProcessModules modules;
    long leftOut = 0;
    bool recursing = false;
    for (int i = 0; i < calls.count; ++i) {
        if (progress != nullptr) progress();
        std::vector<SourceCall> here = ownCallsAt(modules, calls.addresses[i]);
        if (i == CallStack::kInnermost && calls.skipped > 0) {
            // A recursion repeats one return address: each call left out
            // stands for as many of the program's calls as this one.
            recursing = calls.addresses[i] == calls.addresses[i - 1] && !here.empty();
            leftOut = recursing ? calls.skipped * long(here.size()) : calls.skipped;
        }
        for (SourceCall& call : here) {
            if (leftOut > 0) {
                addRepeated(own, recursing ? call : SourceCall{}, leftOut);
                leftOut = 0;
            }
            addRepeated(own, std::move(call), 1);
        }
    }
    if (leftOut > 0) addRepeated(own, SourceCall{}, leftOut);
    return own;
}

// 9991 as "9,991".
std::string withThousands(long number) {
    std::string digits = std::to_string(number);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return digits;
}

std::string described(const SourceCall& call) {
    std::string text = call.function;
    if (!call.file.empty())
        text += " (" + fileName(call.file) + ":" + std::to_string(call.line) + ")";
    return text;
}

void addLines(std::vector<std::string>& lines, const Repeated& repeated) {
    if (repeated.call.function.empty()) {
        lines.push_back("  \u2026 " + withThousands(repeated.times) + " more calls");
        return;
    }
    lines.push_back("  at " + described(repeated.call));
    if (repeated.times > 1) {
        lines.push_back("  \u2026 " + withThousands(repeated.times - 1) + " more calls of " +
                        described(repeated.call));
    }
}

long sumOf(const std::vector<long>& counts, size_t from, size_t to) {
    long total = 0;
    for (size_t i = from; i < to; ++i) total += counts[i];
    return total;
}

}  // namespace

std::vector<SourceCall> programsOwnCalls(const CallStack& calls) {
    std::vector<SourceCall> own;
    for (Repeated& repeated : ownCallsNoting(calls, nullptr)) {
        for (long i = 0; i < repeated.times && !repeated.call.function.empty(); ++i) {
            own.push_back(repeated.call);
        }
    }
    return own;
}

std::string placeLines(const CallStack& calls, void (*progress)()) {
    constexpr size_t kInnermostLines = 6, kOutermostLines = 3;
    std::vector<std::string> lines;
    std::vector<long> callsOfLine;
    for (const Repeated& repeated : ownCallsNoting(calls, progress)) {
        size_t before = lines.size();
        addLines(lines, repeated);
        callsOfLine.resize(lines.size(), 0);
        callsOfLine[before] = repeated.call.function.empty() ? repeated.times : 1;
        if (lines.size() > before + 1) callsOfLine[before + 1] = repeated.times - 1;
    }
    if (lines.size() > size_t(kMostPlaceLines)) {
        size_t outer = lines.size() - kOutermostLines;
        long hidden = sumOf(callsOfLine, kInnermostLines, outer);
        std::vector<std::string> shown(lines.begin(), lines.begin() + long(kInnermostLines));
        shown.push_back("  \u2026 " + withThousands(hidden) + " more calls");
        shown.insert(shown.end(), lines.begin() + long(outer), lines.end());
        lines = std::move(shown);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

void showPlaceInReports() { placeAlwaysShown = true; }

std::string wantedPlace(const CallStack& calls) {
    if (!placeAlwaysShown && std::getenv("ERROR_PLACE") == nullptr) return "";
    return placeLines(calls);
}
