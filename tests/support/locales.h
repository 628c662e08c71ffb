// Locales that differ from "C": a global C++ locale with digits grouped in
// threes with '.' and a decimal comma, and real C library locales made for
// the test.
#ifndef TESTS_SUPPORT_LOCALES_H
#define TESTS_SUPPORT_LOCALES_H

#include <stdlib.h>

#include <filesystem>
#include <locale>
#include <string>

#include "subprocess.h"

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

/// Makes the C library's locales de_DE.UTF-8 (decimal comma) and
/// tr_TR.UTF-8 (a dotted capital I) in a directory of their own, to be
/// named by LOCPATH, whatever locales the machine has; removes them at the
/// end.
class GeneratedLocales {
public:
    GeneratedLocales() {
        char pattern[] = "/tmp/locales.XXXXXX";
        directory = mkdtemp(pattern);
        for (const char* name : {"de_DE", "tr_TR"}) {
            runProcess({"/usr/bin/localedef", "-c", "-i", name, "-f", "UTF-8",
                        (directory / (std::string(name) + ".UTF-8")).string()});
        }
    }
    ~GeneratedLocales() { std::filesystem::remove_all(directory); }
    GeneratedLocales(const GeneratedLocales&) = delete;
    GeneratedLocales& operator=(const GeneratedLocales&) = delete;

    std::filesystem::path directory;
};

#endif
