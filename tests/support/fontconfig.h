// A font configuration of the tests' own, so that what the console shows
// does not depend on which fonts the machine has: the system's fonts and
// settings, but with "monospace" resolving first to DejaVu Sans, a family
// whose characters differ in width, as some desktops' "monospace" does.
#ifndef TESTS_SUPPORT_FONTCONFIG_H
#define TESTS_SUPPORT_FONTCONFIG_H

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "scoped.h"

/// While it lives, FONTCONFIG_FILE names the configuration, for this
/// process and the programs it starts. Make it before the window toolkit
/// starts.
class TestFontConfig {
public:
    TestFontConfig() : path("/tmp/supportlib-fonts-" + std::to_string(getpid()) + ".conf") {
        std::ofstream(path) << R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="strong">
    <family>monospace</family>
    <prefer><family>DejaVu Sans</family></prefer>
  </alias>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
</fontconfig>
)";
    }
    ~TestFontConfig() { std::remove(path.c_str()); }
    TestFontConfig(const TestFontConfig&) = delete;
    TestFontConfig& operator=(const TestFontConfig&) = delete;

private:
    std::string path;
    ScopedEnvironment variable{"FONTCONFIG_FILE", path};
};

#endif
