// The README's gallery: a picture of what each example draws, kept in
// docs/images/. The examples come from one list (docs/gallery.txt); each runs
// in plain mode with GWINDOW_SNAPSHOT, and its snapshot is the picture. They
// run under a font configuration of their own, which only lists the fonts,
// so that no machine's or user's font settings (antialiasing, hinting) change
// a pixel.
//
//     gallery write <list> <examples-dir> <images-dir> <readme>
//         (re)writes every picture (scripts/gallery does this);
//     gallery check <list> <examples-dir> <images-dir> <readme>
//         fails when a picture differs in any pixel from what its example
//         draws now, is missing, is not in the list, or the README does not
//         show it.
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "subprocess.h"

namespace fs = std::filesystem;

namespace {

const char* const kRegenerate =
    "If the change in drawing is meant, run scripts/gallery and commit the pictures in "
    "docs/images/.";

// One line of the list: the example's program name and the environment it
// runs with, so that it ends by itself.
struct Example {
    std::string name;
    std::vector<std::pair<std::string, std::string>> environment;
};

struct Places {
    fs::path list;
    fs::path examples;
    fs::path images;
    fs::path readme;
    fs::path picture(const std::string& name) const { return images / (name + ".png"); }
};

// A scratch folder with the font configuration, removed at the end.
class Scratch {
public:
    Scratch() : folder(fs::temp_directory_path() / ("gallery-" + std::to_string(getpid()))) {
        fs::create_directories(folder);
        std::ofstream(fontConfig())
            << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
            << "  <dir>/usr/share/fonts</dir>\n"
            << "  <cachedir>" << (folder / "fontcache").string() << "</cachedir>\n</fontconfig>\n";
    }
    ~Scratch() { fs::remove_all(folder); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    fs::path fontConfig() const { return folder / "fonts.conf"; }
    fs::path file(const std::string& name) const { return folder / name; }

private:
    fs::path folder;
};

std::vector<Example> readList(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<Example> examples;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Example example;
        if (!(words >> example.name) || example.name[0] == '#') continue;
        std::string setting;
        while (words >> setting) {
            size_t equals = setting.find('=');
            if (equals == std::string::npos) {
                throw std::runtime_error(path.string() + ": not NAME=VALUE: " + setting);
            }
            example.environment.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
        }
        examples.push_back(example);
    }
    return examples;
}

// Runs the example in plain mode, without a display, in its own folder (the
// text example reads its picture from there); its snapshot lands in `to`.
void takeSnapshot(const Example& example, const Places& places, const Scratch& scratch,
                  const fs::path& to) {
    ProcessOptions options = plainMode();
    options.environment["FONTCONFIG_FILE"] = scratch.fontConfig().string();
    options.environment["DISPLAY"] = std::nullopt;
    options.environment["WAYLAND_DISPLAY"] = std::nullopt;
    options.environment["GWINDOW_SNAPSHOT"] = to.string();
    // Under the leak checker, no list of the suppressed leaks (fontconfig's).
    if (const char* leakOptions = std::getenv("LSAN_OPTIONS")) {
        options.environment["LSAN_OPTIONS"] = std::string(leakOptions) + ":print_suppressions=0";
    }
    for (const auto& [name, value] : example.environment) options.environment[name] = value;
    options.workingDirectory = places.examples.string();
    fs::remove(to);
    ProcessResult result = runProcess({(places.examples / example.name).string()}, options);
    if (result.exitStatus != 0 || !fs::exists(to)) {
        throw std::runtime_error("examples/" + example.name + " ended with status " +
                                 std::to_string(result.exitStatus) + " and no snapshot:\n" +
                                 result.standardError);
    }
}

std::string hexColour(QRgb pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "#%08X", unsigned(pixel));
    return text;
}

// What differs between the committed picture and the new one, or nothing.
std::optional<std::string> difference(const fs::path& committed, const fs::path& drawn) {
    QImage old =
        QImage(QString::fromStdString(committed.string())).convertToFormat(QImage::Format_ARGB32);
    QImage now =
        QImage(QString::fromStdString(drawn.string())).convertToFormat(QImage::Format_ARGB32);
    if (old.isNull()) return "it is missing or no PNG";
    if (old.size() != now.size()) {
        return "it is " + std::to_string(old.width()) + " x " + std::to_string(old.height()) +
               " pixels, the example draws " + std::to_string(now.width()) + " x " +
               std::to_string(now.height());
    }
    long differing = 0;
    std::string first;
    for (int y = 0; y < old.height(); ++y) {
        for (int x = 0; x < old.width(); ++x) {
            if (old.pixel(x, y) == now.pixel(x, y)) continue;
            if (differing++ == 0) {
                first = "(" + std::to_string(x) + ", " + std::to_string(y) +
                        "): " + hexColour(old.pixel(x, y)) + " in the picture, " +
                        hexColour(now.pixel(x, y)) + " drawn";
            }
        }
    }
    if (differing == 0) return std::nullopt;
    return std::to_string(differing) + " of " + std::to_string(long(old.width()) * old.height()) +
           " pixels differ, the first at " + first;
}

std::string readWhole(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every complaint about the gallery; none when it is true.
std::vector<std::string> check(const std::vector<Example>& examples, const Places& places) {
    std::vector<std::string> complaints;
    Scratch scratch;
    std::string readme = readWhole(places.readme);
    std::vector<fs::path> listed;
    for (const Example& example : examples) {
        fs::path picture = places.picture(example.name);
        listed.push_back(picture.filename());
        fs::path drawn = scratch.file(picture.filename().string());
        takeSnapshot(example, places, scratch, drawn);
        if (auto what = difference(picture, drawn)) {
            complaints.push_back("docs/images/" + example.name +
                                 ".png no longer shows what examples/" + example.name +
                                 " draws: " + *what + ".");
        }
        if (readme.find("(docs/images/" + example.name + ".png)") == std::string::npos) {
            complaints.push_back("README.md does not show docs/images/" + example.name +
                                 ".png: add ![...](docs/images/" + example.name +
                                 ".png) to its gallery.");
        }
    }
    for (const auto& entry : fs::directory_iterator(places.images)) {
        fs::path name = entry.path().filename();
        if (name.extension() == ".png" &&
            std::find(listed.begin(), listed.end(), name) == listed.end()) {
            complaints.push_back("docs/images/" + name.string() +
                                 " is no example's in docs/gallery.txt.");
        }
    }
    return complaints;
}

void write(const std::vector<Example>& examples, const Places& places) {
    fs::create_directories(places.images);
    Scratch scratch;
    for (const Example& example : examples) {
        takeSnapshot(example, places, scratch, places.picture(example.name));
        std::cout << "wrote " << places.picture(example.name).string() << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc == 6 ? argv[1] : "";
    if (mode != "write" && mode != "check") {
        std::cerr << "usage: gallery write|check <list> <examples-dir> <images-dir> <readme>\n";
        return 2;
    }
    try {
        Places places{argv[2], argv[3], argv[4], argv[5]};
        std::vector<Example> examples = readList(places.list);
        if (mode == "write") {
            write(examples, places);
            return 0;
        }
        std::vector<std::string> complaints = check(examples, places);
        for (const std::string& complaint : complaints) std::cout << complaint << "\n";
        if (complaints.empty()) {
            std::cout << "the gallery's " << examples.size() << " pictures match their examples\n";
            return 0;
        }
        std::cout << kRegenerate << std::endl;
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "gallery: " << e.what() << std::endl;
        return 1;
    }
}
