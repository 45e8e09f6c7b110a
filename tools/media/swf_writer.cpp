/*
 * Builds an SWF movie in memory, from single bit fields up to the finished file. AddSlide stores
 * pictures at stage size; Finish turns a slide into a bitmap record, a rectangle shape filled with
 * that bitmap and a placement, followed by one show-frame record per frame. The records are
 * collected before the header because the header holds the file length and the frame count. Whole
 * numbers are little-endian, while bit-packed parts run from the high bit down and end on a byte
 * boundary.
 */
#include "tools/media/swf_writer.h"

#include <QtEndian>

#include <cstdint>

namespace vobi {
namespace {

// Writes bit fields most significant bit first, as the movie format packs them.
class BitWriter {
public:
    // Takes the low `count` bits and drops the rest, so a negative number keeps its two's
    // complement form; Bits(5, 3) adds 1, 0, 1.
    void Bits(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            current_ = static_cast<uint8_t>((current_ << 1) | ((value >> i) & 1));
            if (++used_ == 8) {
                bytes_.append(static_cast<char>(current_));
                current_ = 0;
                used_ = 0;
            }
        }
    }
    void Signed(int32_t value, int count) { Bits(static_cast<uint32_t>(value), count); }
    // Pads the last byte with zero bits, as the data after a bit-packed part starts on a whole
    // byte: 65 bits come out as 9 bytes.
    QByteArray Take() {
        if (used_ > 0) {
            Bits(0, 8 - used_);
        }
        return bytes_;
    }

private:
    QByteArray bytes_;
    uint8_t current_ = 0;
    int used_ = 0;
};

// Smallest two's complement width that holds the value, sign bit included: 0 needs 1 bit, 1 needs
// 2, and 12800 (640 pixels in twips) needs 15.
int SignedBits(int32_t value) {
    int bits = 1;
    while (value >= (1 << (bits - 1)) || value < -(1 << (bits - 1))) {
        ++bits;
    }
    return bits;
}

void U16(QByteArray& out, uint32_t v) {
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>((v >> 8) & 0xff));
}

void U32(QByteArray& out, uint32_t v) {
    U16(out, v & 0xffff);
    U16(out, v >> 16);
}

QByteArray Rect(int32_t xMax, int32_t yMax) {
    const int bits = std::max(SignedBits(xMax), SignedBits(yMax));
    BitWriter w;
    w.Bits(static_cast<uint32_t>(bits), 5);
    w.Signed(0, bits);
    w.Signed(xMax, bits);
    w.Signed(0, bits);
    w.Signed(yMax, bits);
    return w.Take();
}

// A length of 63 in the low six bits announces a separate 32-bit length, so bodies of 63 bytes or
// more take the long form. Code 9 with 3 bytes gives 9 * 64 + 3 = 579, stored as 43 02 in hex.
void Tag(QByteArray& out, int code, const QByteArray& body) {
    if (body.size() < 63) {
        U16(out, static_cast<uint32_t>(code << 6 | body.size()));
    } else {
        U16(out, static_cast<uint32_t>(code << 6 | 0x3f));
        U32(out, static_cast<uint32_t>(body.size()));
    }
    out.append(body);
}

QByteArray Bitmap(uint16_t id, const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QByteArray pixels;
    pixels.reserve(image.width() * image.height() * 4);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            pixels.append('\xff');  // opaque
            pixels.append(static_cast<char>(qRed(line[x])));
            pixels.append(static_cast<char>(qGreen(line[x])));
            pixels.append(static_cast<char>(qBlue(line[x])));
        }
    }
    QByteArray body;
    U16(body, id);
    body.append(char(5));  // 32-bit pixels
    U16(body, static_cast<uint32_t>(image.width()));
    U16(body, static_cast<uint32_t>(image.height()));
    body.append(qCompress(pixels, 6).mid(4));  // zlib stream without Qt's length prefix
    return body;
}

// A rectangle of the bitmap's size filled with the bitmap at 20 twips a pixel.
QByteArray Shape(uint16_t id, uint16_t bitmapId, int width, int height) {
    const int32_t w = width * 20;
    const int32_t h = height * 20;
    QByteArray body;
    U16(body, id);
    body.append(Rect(w, h));
    body.append(char(1));     // one fill style
    body.append(char(0x41));  // clipped bitmap
    U16(body, bitmapId);
    {
        BitWriter m;
        // 20 in 16.16 fixed point, 1310720, which takes 22 bits: one bitmap pixel covers 20 twips.
        const int32_t scale = 20 << 16;
        const int bits = SignedBits(scale);
        m.Bits(1, 1);  // has scale
        m.Bits(static_cast<uint32_t>(bits), 5);
        m.Signed(scale, bits);
        m.Signed(scale, bits);
        m.Bits(0, 1);  // no rotation
        m.Bits(0, 5);  // no translation
        body.append(m.Take());
    }
    body.append(char(0));  // no line styles
    BitWriter s;
    s.Bits(1, 4);  // fill bits
    s.Bits(0, 4);  // line bits
    // Style change: fill style 1, move to 0,0.
    s.Bits(0, 1);
    s.Bits(0, 1);  // new styles
    s.Bits(0, 1);  // line style
    s.Bits(1, 1);  // fill style 1
    s.Bits(0, 1);  // fill style 0
    s.Bits(1, 1);  // move to
    s.Bits(1, 5);
    s.Signed(0, 1);
    s.Signed(0, 1);
    s.Bits(1, 1);  // fill style 1 = 1
    auto edge = [&](bool vertical, int32_t delta) {
        // The field holds the width less 2, hence the minimum of 2. Its 4 bits allow widths up to
        // 17, so an edge may span at most 65535 twips, or 3276 whole pixels.
        const int bits = std::max(2, SignedBits(delta));
        s.Bits(1, 1);  // edge
        s.Bits(1, 1);  // straight
        s.Bits(static_cast<uint32_t>(bits - 2), 4);
        s.Bits(0, 1);  // not a general line
        s.Bits(vertical ? 1 : 0, 1);
        s.Signed(delta, bits);
    };
    edge(false, w);
    edge(true, h);
    edge(false, -w);
    edge(true, -h);
    s.Bits(0, 6);  // end of shape
    body.append(s.Take());
    return body;
}

}  // namespace

SwfSlideshowWriter::SwfSlideshowWriter(int width, int height, int framesPerSecond,
                                       QColor background)
    : width_(width), height_(height), fps_(framesPerSecond), background_(background) {}

void SwfSlideshowWriter::AddSlide(const QImage& image, int frames) {
    // Stretches to the stage without keeping proportions; a frame count below 1 becomes 1, so a
    // slide is shown at least once.
    slides_.append({image.scaled(width_, height_), std::max(1, frames)});
}

QByteArray SwfSlideshowWriter::Finish() const {
    QByteArray tags;
    Tag(tags, 69, QByteArray(4, '\0'));  // FileAttributes: nothing special
    QByteArray colour;
    colour.append(static_cast<char>(background_.red()));
    colour.append(static_cast<char>(background_.green()));
    colour.append(static_cast<char>(background_.blue()));
    Tag(tags, 9, colour);
    int frames = 0;
    uint16_t nextId = 1;
    for (qsizetype i = 0; i < slides_.size(); ++i) {
        const uint16_t bitmapId = nextId++;
        const uint16_t shapeId = nextId++;
        Tag(tags, 20, Bitmap(bitmapId, slides_[i].first));
        Tag(tags, 2, Shape(shapeId, bitmapId, width_, height_));
        QByteArray place;
        // The first slide fills the empty depth 1; later ones replace what is there, so no removal
        // record is needed.
        place.append(static_cast<char>(i == 0 ? 0x02 : 0x03));  // character (and replace)
        U16(place, 1);                                          // depth
        U16(place, shapeId);
        Tag(tags, 26, place);
        for (int f = 0; f < slides_[i].second; ++f) {
            // The stop has to precede the show-frame record of the last frame, or the player would
            // start again from the first.
            if (i == slides_.size() - 1 && f == slides_[i].second - 1) {
                Tag(tags, 12, QByteArray("\x07\x00", 2));  // stop on the last frame
            }
            Tag(tags, 1, {});
            ++frames;
        }
    }
    if (frames == 0) {
        Tag(tags, 12, QByteArray("\x07\x00", 2));
        Tag(tags, 1, {});
        frames = 1;
    }
    Tag(tags, 0, {});

    QByteArray header("FWS");
    header.append(char(8));
    const QByteArray rect = Rect(width_ * 20, height_ * 20);
    // 8 covers the signature, version and this length field, 4 the frame rate and frame count. A
    // 640 by 480 stage has a 9-byte rectangle, so 21 bytes precede the records.
    U32(header, static_cast<uint32_t>(8 + rect.size() + 4 + tags.size()));
    header.append(rect);
    U16(header, static_cast<uint32_t>(fps_ << 8));
    U16(header, static_cast<uint32_t>(frames));
    return header + tags;
}

}  // namespace vobi
