// The number conversions against std::from_chars on the same texts, a mix of
// short, long and exponent forms. Shown beside them: strtod.
#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "ratios.h"
#include "strlib.h"

namespace {

// The texts include forms with no digit on one side of the point and values at the ends of
// double's normal range. None starts with a space or a plus sign, which std::from_chars does not
// accept. The count, 16, is part of the names registered in main.
const std::vector<std::string> kReals = {"3.5",
                                         "-0.001",
                                         "42",
                                         "123456.789012345",
                                         "6.02214076e23",
                                         "-1.7976931348623157e308",
                                         "0.1",
                                         "2.2250738585072014E-308",
                                         "1e3",
                                         "-273.15",
                                         "0.30000000000000004",
                                         "7.",
                                         ".5e-7",
                                         "31415926535.897932",
                                         "100",
                                         "9.999999999999999e22"};

// All ten fit a 32-bit int, its two limits among them.
const std::vector<std::string> kIntegers = {"0",      "42",  "-7",  "2147483647", "-2147483648",
                                            "123456", "999", "-15", "65536",      "1000000007"};

// One iteration converts the whole list, so the table's time covers all its texts: 800 ns for 16
// reals is 50 ns each. The items count set at the end lets the console report show a rate per text
// instead.
template <typename Convert>
void convertAll(benchmark::State& state, const std::vector<std::string>& texts, Convert convert) {
    for (auto _ : state) {
        for (const std::string& text : texts) benchmark::DoNotOptimize(convert(text));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * texts.size()));
}

// Text that does not parse leaves value at its initial 0, and the end pointer spares from_chars
// the search for a terminating null.
template <typename Number>
Number fromChars(const std::string& text) {
    Number value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void stringToRealOurs(benchmark::State& state) {
    convertAll(state, kReals, [](const std::string& text) { return stringToReal(text); });
}

void stringToRealStd(benchmark::State& state) { convertAll(state, kReals, fromChars<double>); }

// Unlike from_chars, strtod reads up to a terminating null and follows the C locale's decimal
// point.
void stringToRealStrtod(benchmark::State& state) {
    convertAll(state, kReals,
               [](const std::string& text) { return std::strtod(text.c_str(), nullptr); });
}

void stringToIntegerOurs(benchmark::State& state) {
    convertAll(state, kIntegers, [](const std::string& text) { return stringToInteger(text); });
}

void stringToIntegerStd(benchmark::State& state) { convertAll(state, kIntegers, fromChars<int>); }

// Registers name/label, the row "name / label" comparing name/ours with it.
void registerReference(const std::string& name, const std::string& label,
                       void (*reference)(benchmark::State&)) {
    benchmark::RegisterBenchmark((name + "/" + label).c_str(), reference);
    // The library's side is not registered again: its times come from the name/ours benchmark that
    // registerPair made, so name must match that call's exactly. The goal of 0 leaves the goal
    // column blank.
    compareRuns("  / " + label, name + "/ours", name + "/" + label, 0);
}

}  // namespace

int main(int argc, char** argv) {
    registerPair("stringToReal, 16 texts", 1.5, stringToRealOurs, stringToRealStd);
    // Rows print in the order they are added, so this call directly after its pair puts the
    // indented strtod row beneath it.
    registerReference("stringToReal, 16 texts", "strtod", stringToRealStrtod);
    registerPair("stringToInteger, 10 texts", 1.2, stringToIntegerOurs, stringToIntegerStd);
    return runPairs(argc, argv, "conversion / from_chars");
}
