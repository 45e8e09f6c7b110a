#pragma once

// Small bodies that pass the downloader's check of each kind, and garbage that does not.
#include <QByteArray>

#include <cstdint>
#include <random>
#include <string>

namespace vobi::test {

// An ID3v2.3 tag header with no frames, then `text`.
inline std::string Id3Sound(const std::string& text = "fetched sound") {
    return std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + text;
}

// `frames` MPEG-1 Layer III frames of 128 kbit/s at 44.1 kHz (417 bytes each), no tag.
inline std::string Mp3Frames(int frames) {
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    std::string body;
    for (int i = 0; i < frames; ++i) {
        body += frame;
    }
    return body;
}

inline std::string PngPicture() {
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(100, 'p');
}

inline std::string JpegPicture() {
    return std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) + std::string(100, 'j');
}

inline std::string Cabinet() {
    return std::string("MSCF\0\0\0\0", 8) + std::string(100, 'c');
}

// Random bytes from a fixed seed.
inline std::string RandomBytes(size_t size, uint32_t seed = 7) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

}  // namespace vobi::test
