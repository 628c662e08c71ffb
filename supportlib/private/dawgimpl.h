/*
 * private/dawgimpl.h - the edge of a word graph and the binary lexicon file
 * layout, shared by the lexicon's reader and the tool that writes the files.
 *
 * A binary file is "DAWG", one separator byte, the start index in decimal,
 * one separator byte, the byte count of the edge array in decimal, one
 * separator byte, then the edges as 32-bit big-endian integers:
 *
 *     _dawg::Edge e = _dawg::Edge::make(1, true, true, 1);  // 'a', last, accept, children at 1
 *     std::string head = _dawg::fileHeader(0, 8);           // "DAWG\n0\n8\n"
 */
#ifndef SUPPORTLIB_PRIVATE_DAWGIMPL_H
#define SUPPORTLIB_PRIVATE_DAWGIMPL_H

#include <cstdint>
#include <string>

namespace _dawg {

/// The four bytes every binary lexicon file starts with.
inline const std::string kMagic = "DAWG";

/// One edge: bits 0-4 the letter (1 for a to 26 for z), bit 5 set on the
/// last edge of its sibling list, bit 6 set when the path ending here spells
/// a word, bit 7 unused, bits 8-31 the index of the first edge of the child
/// list (0 when there is none).
class Edge {
public:
    static constexpr std::uint32_t kLetterMask = 0x1F;
    static constexpr std::uint32_t kLastEdgeBit = 1u << 5;
    static constexpr std::uint32_t kAcceptBit = 1u << 6;
    static constexpr int kChildrenShift = 8;
    /// The largest index a children field can hold.
    static constexpr std::uint32_t kMaxChildren = 0xFFFFFFu;

    /// An edge with every field 0.
    Edge() = default;
    /// The edge whose 32-bit value is bits.
    explicit Edge(std::uint32_t bits) : value(bits) {}
    /// The edge with these fields; letter and children are cut to their widths.
    static Edge make(int letter, bool lastEdge, bool accept, std::uint32_t children) {
        return Edge((std::uint32_t(letter) & kLetterMask) | (lastEdge ? kLastEdgeBit : 0) |
                    (accept ? kAcceptBit : 0) | ((children & kMaxChildren) << kChildrenShift));
    }

    /// The letter ordinal, 0 to 31.
    int letter() const { return int(value & kLetterMask); }
    /// True on the last edge of a sibling list.
    bool lastEdge() const { return (value & kLastEdgeBit) != 0; }
    /// True when the path ending with this edge spells a word.
    bool accept() const { return (value & kAcceptBit) != 0; }
    /// Index of the first edge of the child list, 0 for none.
    std::uint32_t children() const { return value >> kChildrenShift; }
    /// The 32-bit value as stored in a file.
    std::uint32_t bits() const { return value; }

private:
    std::uint32_t value = 0;
};

static_assert(sizeof(Edge) == 4, "an edge is one 32-bit value");

/// An index that no edge array reaches, for "no edge" in tables of edge indices.
inline constexpr std::uint32_t kNoEdge = 0xFFFFFFFFu;

/// The 32-bit value stored big-endian in the four bytes at p.
inline std::uint32_t decodeBigEndian(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

/// Stores value big-endian in the four bytes at p.
inline void encodeBigEndian(std::uint32_t value, unsigned char* p) {
    p[0] = (unsigned char)(value >> 24);
    p[1] = (unsigned char)(value >> 16);
    p[2] = (unsigned char)(value >> 8);
    p[3] = (unsigned char)value;
}

/// The text that precedes an edge array of byteCount bytes whose start list
/// begins at startIndex.
inline std::string fileHeader(int startIndex, int byteCount) {
    return kMagic + "\n" + std::to_string(startIndex) + "\n" + std::to_string(byteCount) + "\n";
}

}  // namespace _dawg

#endif
