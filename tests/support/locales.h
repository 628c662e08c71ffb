// A global locale that differs from "C" in every way numbers can: digits
// grouped in threes with '.', and a decimal comma.
#ifndef TESTS_SUPPORT_LOCALES_H
#define TESTS_SUPPORT_LOCALES_H

#include <locale>
#include <string>

/// Installs the grouping, decimal-comma locale as the global locale for as
/// long as it lives, then puts the previous one back.
class GroupedCommaLocale {
public:
    GroupedCommaLocale()
        : previous(std::locale::global(std::locale(std::locale::classic(), new Numbers))) {}
    ~GroupedCommaLocale() { std::locale::global(previous); }
    GroupedCommaLocale(const GroupedCommaLocale&) = delete;
    GroupedCommaLocale& operator=(const GroupedCommaLocale&) = delete;

private:
    struct Numbers : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale previous;
};

#endif
