// Frames that show whether a picture is one whole frame: frame k fills the
// window with strips of one colour, then draws a marker whose colour names
// that strip colour. A picture taken while a frame was half drawn, or
// between its strips and its marker, has strips of two colours or a marker
// that names another colour.
#ifndef TESTS_SUPPORT_WHOLEFRAME_H
#define TESTS_SUPPORT_WHOLEFRAME_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace wholeframe {

constexpr int kColours = 4;
constexpr uint32_t kStripColours[kColours] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
constexpr uint32_t kMarkerColours[kColours] = {0x800000, 0x008000, 0x000080, 0x808000};
constexpr int kStrips = 30;
constexpr int kStripHeight = 10;  // a 500 x 300 window
constexpr int kMarkerSide = 20;

/// The colour as a "#RRGGBB" colour name.
inline std::string colourName(uint32_t rgb) {
    char name[8];
    std::snprintf(name, sizeof name, "#%06X", unsigned(rgb));
    return name;
}

/// Draws frame k into the buffer of gw (a GWindow): 30 strips, each one
/// drawing step, then the marker in the top-left corner.
template <typename Window>
void draw(Window& gw, int k) {
    gw.setColor(colourName(kStripColours[k % kColours]));
    for (int i = 0; i < kStrips; ++i) gw.fillRect(0, i * kStripHeight, 499, kStripHeight - 1);
    gw.setColor(colourName(kMarkerColours[k % kColours]));
    gw.fillRect(0, 0, kMarkerSide - 1, kMarkerSide - 1);
}

/// What a picture is, given its pixel at (x, y) as 0xRRGGBB.
enum class Seen { Blank, Whole, Torn };

template <typename PixelAt>
Seen classify(PixelAt pixelAt) {
    uint32_t marker = pixelAt(5, 5);
    if (marker == 0xFFFFFF) return Seen::Blank;
    int k = 0;
    while (k < kColours && kMarkerColours[k] != marker) ++k;
    if (k == kColours) return Seen::Torn;
    for (int i = 0; i < kStrips; ++i) {
        for (int x : {kMarkerSide + 5, 250, 494}) {
            if (pixelAt(x, i * kStripHeight + 5) != kStripColours[k]) return Seen::Torn;
        }
    }
    return Seen::Whole;
}

}  // namespace wholeframe

#endif
