/*
 * Produces speech, pictures and lesson movies for a finished content folder. GenerateSampleMedia
 * reads words, units and sentences from the databases, draws the pictures as it goes and collects
 * a SoundJob for each sound. Speaker then voices the jobs one by one, and EncodeMp3 turns the
 * samples into files on a thread pool. Lesson movies, catalogues and placeholder images follow.
 * The word set and the job list must be complete before the stages that use them, and a failure
 * returns at once, leaving the files written so far.
 */
#include "tools/media/sample_media.h"

#include "content/content_db.h"
#include "content/db_text.h"
#include "media/media_paths.h"
#include "platform/hand_off.h"
#include "platform/profile.h"
#include "tools/media/swf_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>

#include <espeak-ng/speak_lib.h>
#include <lame/lame.h>
#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <set>

namespace vobi {
namespace {

// Sample rate of the synthesised answer marks. Spoken jobs use the rate reported by the
// synthesiser, so the rate travels with each job to the encoder.
constexpr int kMarkRate = 22050;

// One MP3 file to make. Either text is set and Speak() fills pcm later, or text is empty and pcm
// is complete from the start.
struct SoundJob {
    QString text;   // spoken text; empty: `pcm` is encoded instead
    QString voice;  // "en-us" or "en-gb"
    std::vector<short> pcm;
    QString path;
};

// Pictures for the words that have an obvious one.
const QHash<QString, QString>& Emoji() {
    // Built on the first call and shared afterwards. Keys are case-sensitive, and some contain
    // capitals, such as "TV" and "New Year".
    static const QHash<QString, QString> table = {
        {"apple", "🍎"},
        {"banana", "🍌"},
        {"orange", "🍊"},
        {"pear", "🍐"},
        {"grape", "🍇"},
        {"grapes", "🍇"},
        {"peach", "🍑"},
        {"watermelon", "🍉"},
        {"strawberry", "🍓"},
        {"cake", "🍰"},
        {"bread", "🍞"},
        {"egg", "🥚"},
        {"milk", "🥛"},
        {"water", "💧"},
        {"juice", "🧃"},
        {"rice", "🍚"},
        {"noodles", "🍜"},
        {"ice cream", "🍦"},
        {"hamburger", "🍔"},
        {"hot dog", "🌭"},
        {"cat", "🐱"},
        {"dog", "🐶"},
        {"bird", "🐦"},
        {"fish", "🐟"},
        {"rabbit", "🐰"},
        {"duck", "🦆"},
        {"pig", "🐷"},
        {"cow", "🐮"},
        {"horse", "🐴"},
        {"sheep", "🐑"},
        {"monkey", "🐵"},
        {"panda", "🐼"},
        {"tiger", "🐯"},
        {"lion", "🦁"},
        {"elephant", "🐘"},
        {"bear", "🐻"},
        {"mouse", "🐭"},
        {"giraffe", "🦒"},
        {"zebra", "🦓"},
        {"snake", "🐍"},
        {"sun", "☀️"},
        {"moon", "🌙"},
        {"star", "⭐"},
        {"rain", "🌧️"},
        {"snow", "❄️"},
        {"cloud", "☁️"},
        {"sunny", "☀️"},
        {"rainy", "🌧️"},
        {"snowy", "❄️"},
        {"cloudy", "☁️"},
        {"windy", "🌬️"},
        {"hot", "🥵"},
        {"cold", "🥶"},
        {"book", "📖"},
        {"pen", "🖊️"},
        {"pencil", "✏️"},
        {"ruler", "📏"},
        {"bag", "🎒"},
        {"school bag", "🎒"},
        {"school", "🏫"},
        {"car", "🚗"},
        {"bus", "🚌"},
        {"bike", "🚲"},
        {"train", "🚆"},
        {"plane", "✈️"},
        {"ship", "🚢"},
        {"boat", "⛵"},
        {"taxi", "🚕"},
        {"ball", "⚽"},
        {"kite", "🪁"},
        {"doll", "🪆"},
        {"robot", "🤖"},
        {"teddy bear", "🧸"},
        {"gift", "🎁"},
        {"balloon", "🎈"},
        {"birthday", "🎂"},
        {"hello", "👋"},
        {"hi", "👋"},
        {"goodbye", "👋"},
        {"bye", "👋"},
        {"good morning", "🌅"},
        {"good night", "🌙"},
        {"good afternoon", "🌤️"},
        {"mother", "👩"},
        {"mum", "👩"},
        {"father", "👨"},
        {"dad", "👨"},
        {"sister", "👧"},
        {"brother", "👦"},
        {"grandma", "👵"},
        {"grandpa", "👴"},
        {"baby", "👶"},
        {"family", "👪"},
        {"boy", "👦"},
        {"girl", "👧"},
        {"teacher", "🧑‍🏫"},
        {"doctor", "🧑‍⚕️"},
        {"nurse", "🧑‍⚕️"},
        {"cook", "🧑‍🍳"},
        {"farmer", "🧑‍🌾"},
        {"driver", "🚗"},
        {"police", "👮"},
        {"eye", "👁️"},
        {"ear", "👂"},
        {"nose", "👃"},
        {"mouth", "👄"},
        {"face", "🙂"},
        {"hand", "✋"},
        {"foot", "🦶"},
        {"head", "🙂"},
        {"hair", "💇"},
        {"red", "🟥"},
        {"blue", "🟦"},
        {"green", "🟩"},
        {"yellow", "🟨"},
        {"black", "⬛"},
        {"white", "⬜"},
        {"brown", "🟫"},
        {"purple", "🟪"},
        {"one", "1️⃣"},
        {"two", "2️⃣"},
        {"three", "3️⃣"},
        {"four", "4️⃣"},
        {"five", "5️⃣"},
        {"six", "6️⃣"},
        {"seven", "7️⃣"},
        {"eight", "8️⃣"},
        {"nine", "9️⃣"},
        {"ten", "🔟"},
        {"clock", "🕒"},
        {"time", "⏰"},
        {"spring", "🌷"},
        {"summer", "🏖️"},
        {"autumn", "🍂"},
        {"winter", "⛄"},
        {"tree", "🌳"},
        {"flower", "🌸"},
        {"house", "🏠"},
        {"home", "🏠"},
        {"bed", "🛏️"},
        {"chair", "🪑"},
        {"door", "🚪"},
        {"window", "🪟"},
        {"desk", "🪑"},
        {"box", "📦"},
        {"hat", "👒"},
        {"cap", "🧢"},
        {"coat", "🧥"},
        {"shirt", "👕"},
        {"T-shirt", "👕"},
        {"dress", "👗"},
        {"skirt", "👗"},
        {"shoes", "👟"},
        {"socks", "🧦"},
        {"trousers", "👖"},
        {"jacket", "🧥"},
        {"gloves", "🧤"},
        {"scarf", "🧣"},
        {"happy", "😀"},
        {"sad", "😢"},
        {"play", "🎲"},
        {"run", "🏃"},
        {"swim", "🏊"},
        {"sing", "🎤"},
        {"dance", "💃"},
        {"read", "📖"},
        {"write", "✍️"},
        {"draw", "🎨"},
        {"eat", "🍽️"},
        {"drink", "🥤"},
        {"sleep", "😴"},
        {"Christmas", "🎄"},
        {"New Year", "🎆"},
        {"Spring Festival", "🧧"},
        {"zoo", "🦁"},
        {"room", "🛋️"},
        {"TV", "📺"},
        {"phone", "📱"},
        {"computer", "💻"},
        {"music", "🎵"},
        {"bee", "🐝"},
        {"frog", "🐸"},
        {"chicken", "🐔"},
        {"fox", "🦊"},
        {"wolf", "🐺"},
        {"candy", "🍬"},
        {"tomato", "🍅"},
        {"potato", "🥔"},
        {"carrot", "🥕"},
        {"tea", "🍵"},
        {"coffee", "☕"},
        {"pizza", "🍕"},
        {"soup", "🍲"},
        {"morning", "🌅"},
        {"night", "🌙"},
        {"late", "⏰"},
        {"welcome", "🤗"},
        {"thank you", "🙏"},
        {"sorry", "🙇"},
        {"yes", "✅"},
        {"no", "❌"},
        {"OK", "👌"},
    };
    return table;
}

// Returns an empty string when the table has no picture, which callers take as the sign to use
// another layout or a drawn shape.
QString EmojiFor(const QString& word) {
    const auto& table = Emoji();
    auto it = table.find(word);
    if (it == table.end()) {
        // The exact spelling goes first so that "TV" is found; lower case is the second try, by
        // which "Apple" finds "apple". The reverse does not work: "tv" finds nothing.
        it = table.find(word.toLower());
    }
    return it == table.end() ? QString() : *it;
}

QColor CardColour(const QString& word) {
    static const QColor palette[] = {QColor(0xFF, 0xD6, 0xA5), QColor(0xFD, 0xFF, 0xB6),
                                     QColor(0xCA, 0xFF, 0xBF), QColor(0x9B, 0xF6, 0xFF),
                                     QColor(0xA0, 0xC4, 0xFF), QColor(0xBD, 0xB2, 0xFF),
                                     QColor(0xFF, 0xC6, 0xFF), QColor(0xFF, 0xAD, 0xAD)};
    // The colour depends on the word alone, so a card's background, border and shape agree without
    // passing a colour around. The divisor follows the table's length, at present 8.
    return palette[qHash(word) % (sizeof palette / sizeof palette[0])];
}

// Largest pixel size (at most `start`) at which `text` fits into `width`.
QFont FittedFont(const QString& family, const QString& text, int start, int width, bool bold) {
    QFont font(family);
    font.setBold(bold);
    // Tries start, start - 2 and so on while the size is above 8. From 50 the last try is 10, from
    // 37 it is 9. If even that is too wide, the font keeps this smallest size and the text exceeds
    // the width.
    for (int size = start; size > 8; size -= 2) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width) {
            break;
        }
    }
    return font;
}

// The rounded card in the word's colour that word cards and word pictures share; returns the
// card's rectangle. Leaves `p` antialiased.
QRectF DrawCardBackground(QPainter& p, const QString& word, int width, int height) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The inset leaves room for the outer half of the 3-pixel border. A 150-pixel image gets a
    // card 144 wide.
    const QRectF card(3, 3, width - 6, height - 6);
    QPainterPath path;
    path.addRoundedRect(card, width / 10.0, width / 10.0);
    p.fillPath(path, CardColour(word));
    p.setPen(QPen(CardColour(word).darker(140), 3));
    p.drawPath(path);
    return card;
}

// Draws the word with its emoji above and its meaning below, each part being optional. Sizes are
// fractions of the height, so the same code serves the 400 x 300 movie pages and the 150 x 150
// placeholder.
QImage WordCard(const QString& word, const QString& meaning, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Keeps the corners outside the rounded card see-through; the images are allocated
    // uninitialised.
    image.fill(Qt::transparent);
    QPainter p(&image);
    DrawCardBackground(p, word, width, height);

    const QString emoji = EmojiFor(word);
    // Where the text begins. At height 300 it is 165 below an emoji and 60 without one.
    const int textTop = emoji.isEmpty() ? height / 5 : height * 11 / 20;
    if (!emoji.isEmpty()) {
        QFont emojiFont(QStringLiteral("Noto Color Emoji"));
        emojiFont.setPixelSize(height * 2 / 5);
        p.setFont(emojiFont);
        // At height 300 this box runs from about 21 to 156, so it ends above the text at 165.
        p.drawText(QRectF(0, height / 14.0, width, height * 9 / 20.0), Qt::AlignCenter, emoji);
    }
    p.setPen(QColor(0x33, 0x33, 0x55));
    // With a meaning the word gets three fifths of the remaining height, otherwise everything down
    // to a bottom margin. At height 300 with an emoji that is 81 or 105.
    const int textHeight =
        meaning.isEmpty() ? height - textTop - height / 10 : (height - textTop) * 3 / 5;
    p.setFont(FittedFont(QStringLiteral("DejaVu Sans"), word,
                         emoji.isEmpty() ? height / 4 : height / 6, width - width / 8, true));
    p.drawText(QRectF(0, textTop, width, textHeight), Qt::AlignCenter, word);
    if (!meaning.isEmpty()) {
        p.setPen(QColor(0x55, 0x44, 0x33));
        p.setFont(FittedFont(QStringLiteral("Noto Sans CJK SC"), meaning, height / 10,
                             width - width / 8, false));
        // Takes what is left under the word, minus 8 pixels: at height 300 with an emoji it starts
        // at 246 and is 46 high.
        p.drawText(QRectF(0, textTop + textHeight, width, height - textTop - textHeight - 8),
                   Qt::AlignCenter, meaning);
    }
    return image;
}

// A simple drawing for words without a picture: one of a few shapes, in a deeper tone of
// the card's colour.
void DrawShape(QPainter& p, const QString& word, const QRectF& box) {
    const QColor ink = CardColour(word).darker(160);
    p.setPen(QPen(ink.darker(130), box.width() / 30));
    p.setBrush(ink);
    const QPointF c = box.center();
    // Half the shorter side, so the shapes keep their proportions in a box that is not square.
    const qreal r = std::min(box.width(), box.height()) / 2;
    QPainterPath path;
    // The seed 7 separates the shape from the colour. CardColour takes the unseeded hash modulo 8,
    // which would also fix its value modulo 4 and tie each shape to two colours.
    switch (qHash(word, 7) % 4) {
        case 0:  // star
            // Ten points at steps of 36 degrees, alternating between the outer radius and 0.45 of
            // it. The angle starts at -90 degrees, which is straight up because y grows downwards.
            for (int i = 0; i < 10; ++i) {
                const qreal radius = i % 2 == 0 ? r : r * 0.45;
                const qreal angle = -M_PI / 2 + i * M_PI / 5;
                const QPointF point(c.x() + radius * std::cos(angle),
                                    c.y() + radius * std::sin(angle));
                i == 0 ? path.moveTo(point) : path.lineTo(point);
            }
            path.closeSubpath();
            break;
        case 1:  // heart
            // Starts at the bottom tip, curves up the left side to the notch at 0.4 r above the
            // centre and comes back down the mirrored right side.
            path.moveTo(c.x(), c.y() + r * 0.85);
            path.cubicTo(c.x() - r * 1.3, c.y() - r * 0.1, c.x() - r * 0.6, c.y() - r * 1.1, c.x(),
                         c.y() - r * 0.4);
            path.cubicTo(c.x() + r * 0.6, c.y() - r * 1.1, c.x() + r * 1.3, c.y() - r * 0.1, c.x(),
                         c.y() + r * 0.85);
            break;
        case 2:  // flower
            // Six petals of radius 0.42 r whose centres lie 0.5 r from the middle. Neighbouring
            // centres are also 0.5 r apart, so the petals overlap, and the outline reaches 0.92 r.
            for (int i = 0; i < 6; ++i) {
                const qreal angle = i * M_PI / 3;
                path.addEllipse(
                    QPointF(c.x() + r * 0.5 * std::cos(angle), c.y() + r * 0.5 * std::sin(angle)),
                    r * 0.42, r * 0.42);
            }
            // The default odd-even rule would leave holes where two petals overlap.
            path.setFillRule(Qt::WindingFill);
            break;
        default:  // smiling face
            // Just the disc of the face; eyes and mouth are added after the path has been drawn.
            path.addEllipse(c, r * 0.9, r * 0.9);
            break;
    }
    p.drawPath(path);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // Details that lie on top of the filled path, so they have to come after drawPath. The hash
    // expression must stay the same as in the switch above, or a shape would receive another
    // shape's details. Star and heart need none.
    if (qHash(word, 7) % 4 == 2) {
        p.setBrush(QColor(0xFF, 0xE0, 0x66));
        p.drawEllipse(c, r * 0.32, r * 0.32);
    } else if (qHash(word, 7) % 4 == 3) {
        p.setBrush(ink.darker(200));
        p.drawEllipse(QPointF(c.x() - r * 0.3, c.y() - r * 0.2), r * 0.1, r * 0.12);
        p.drawEllipse(QPointF(c.x() + r * 0.3, c.y() - r * 0.2), r * 0.1, r * 0.12);
        p.setPen(QPen(ink.darker(200), r * 0.09, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting at
        // -20 and sweeping -140 passes through the lowest point, which gives a smile.
        p.drawArc(QRectF(c.x() - r * 0.45, c.y() - r * 0.35, r * 0.9, r * 0.8), -20 * 16,
                  -140 * 16);
    }
}

// The word's picture for the study card and the tests: its emoji (or a simple drawing) on the
// card's colour, without any text, since the picture is shown while the child looks for the
// word.
QImage WordPicture(const QString& word, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QRectF card = DrawCardBackground(p, word, width, height);
    const QString emoji = EmojiFor(word);
    if (emoji.isEmpty()) {
        // Takes a quarter of the image size off each side of the card, so a 150-pixel picture
        // leaves a centred box of 69 x 69 for the shape.
        DrawShape(p, word, card.adjusted(width / 4.0, height / 4.0, -width / 4.0, -height / 4.0));
    } else {
        QFont emojiFont(QStringLiteral("Noto Color Emoji"));
        emojiFont.setPixelSize(height * 3 / 5);
        p.setFont(emojiFont);
        p.drawText(card, Qt::AlignCenter, emoji);
    }
    return image;
}

// A volume's cover for the book chooser (130 x 96, like the skin's theme covers): a coloured
// card with the pictures of the volume's first words.
QImage VolumeCover(const QString& volume, const QStringList& words) {
    constexpr int kWidth = 130;
    constexpr int kHeight = 96;
    // The image has twice the nominal size, 260 x 192 pixels. With the painter scaled by 2, all
    // coordinates below can stay in the 130 x 96 system.
    QImage image(kWidth * 2, kHeight * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(2, 2);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 10, 10);
    p.fillPath(path, CardColour(volume).lighter(108));
    QStringList pictures;
    for (const QString& word : words) {
        // The words come from the database in key form and are converted back before the lookup.
        const QString emoji = EmojiFor(WordFromKey(word));
        // Words can share an emoji: "grape" and "grapes" add one picture, not two.
        if (!emoji.isEmpty() && !pictures.contains(emoji)) {
            pictures.append(emoji);
        }
        if (pictures.size() == 3) {
            break;
        }
    }
    QFont emojiFont(QStringLiteral("Noto Color Emoji"));
    emojiFont.setPixelSize(30);
    p.setFont(emojiFont);
    const int n = int(pictures.size());
    for (int i = 0; i < n; ++i) {
        // Splits the width into n equal parts and centres one picture in each: three pictures sit
        // at about 22, 65 and 108, a single one at 65.
        const qreal x = kWidth * (i + 0.5) / n;
        // Of three pictures the middle one is raised, so the 48-pixel boxes do not stand in one
        // row.
        const qreal y = n == 3 && i == 1 ? 38 : 56;
        p.drawText(QRectF(x - 24, y - 24, 48, 48), Qt::AlignCenter, pictures[i]);
    }
    // Without any picture the loop above does not run, so its division by n is not reached, and a
    // shape chosen by the volume's name fills the cover.
    if (n == 0) {
        DrawShape(p, volume, QRectF(40, 23, 50, 50));
    }
    return image;
}

// Has the same blue as the background given to the movie writer. The title starts at a sixth of
// the height and shrinks until it leaves 20 pixels on each side.
QImage TitleSlide(const QString& title, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x3A, 0x86, 0xFF));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::white);
    QFont font =
        FittedFont(QStringLiteral("Noto Sans CJK SC"), title, height / 6, width - 40, true);
    p.setFont(font);
    p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, title);
    return image;
}

// Flattens a card with transparent corners onto the given colour, because the movie slides are
// opaque images.
QImage OnWhite(const QImage& card, QColor background) {
    QImage image(card.size(), QImage::Format_RGB32);
    image.fill(background);
    // The temporary painter ends with this statement, so it no longer holds the image when that is
    // returned.
    QPainter(&image).drawImage(0, 0, card);
    return image;
}

// Creates the parent folders, then writes through QSaveFile, which replaces the target at
// commit(). A folder that cannot be made shows up as a failed open.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The result need not be tested here: QSaveFile remembers a write error and commit() then
    // returns false.
    file.write(bytes);
    return file.commit();
}

bool SaveImage(const QString& path, const QImage& image) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The order matters: when saving fails, commit() is skipped and QSaveFile drops its temporary
    // file, leaving an earlier picture untouched.
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

// A rising three-note chime, or a soft low buzz, as mono samples at kMarkRate.
std::vector<short> MarkSound(bool right) {
    constexpr double kRate = kMarkRate;
    std::vector<double> samples;
    if (right) {
        const double notes[] = {1046.5, 1318.5, 1568.0};
        for (int n = 0; n < 3; ++n) {
            // At 22050 samples a second the first two notes last 0.12 s and the third 0.3 s, 11907
            // samples together.
            const int length = n == 2 ? 6615 : 2646;
            for (int i = 0; i < length; ++i) {
                const double t = i / kRate;
                // The last note decays at half the speed of the others, so it rings out while the
                // first two stay short.
                const double envelope = std::exp(-t * (n == 2 ? 6 : 12));
                samples.push_back(
                    0.5 * envelope *
                    (std::sin(2 * M_PI * notes[n] * t) + 0.3 * std::sin(4 * M_PI * notes[n] * t)));
            }
        }
    } else {
        const int length = static_cast<int>(kRate * 0.35);
        for (int i = 0; i < length; ++i) {
            const double t = i / kRate;
            // Fades in over the first 25 ms and out over the last 50 ms. An abrupt start or end
            // would be heard as a click.
            const double envelope = std::min(1.0, t * 40) * std::min(1.0, (0.35 - t) * 20);
            double wave = 0;
            // Adds the odd harmonics 140, 420, 700 and 980 Hz, each with amplitude 1/h. This is
            // the start of a square wave's series, hence the buzz.
            for (int h = 1; h <= 7; h += 2) {
                wave += std::sin(2 * M_PI * 140 * h * t) / h;
            }
            samples.push_back(0.35 * envelope * wave);
        }
    }
    std::vector<short> pcm;
    pcm.reserve(samples.size());
    for (double v : samples) {
        // Clamping first limits the result to plus or minus 30000, which fits into a short.
        pcm.push_back(static_cast<short>(std::lround(std::clamp(v, -1.0, 1.0) * 30000)));
    }
    return pcm;
}

// The speech synthesiser has one global state: used from one thread at a time. It is
// started once per process and never terminated: espeak_Terminate can deadlock joining the
// library's own thread, and the process end frees everything anyway.
class Speaker {
public:
    // The constructor runs on the first call, so the library is not started until a sound stage
    // asks for it.
    static Speaker& Instance() {
        static Speaker speaker;
        return speaker;
    }
    // espeak_Initialize returns the sample rate on success and a negative value on failure, so one
    // field serves as both rate and status.
    bool ok() const { return rate_ > 0; }
    int rate() const { return rate_; }

    // Fills pcm with the spoken text at rate() and returns once synthesis has finished. Not to be
    // called from several threads at once, since the voice and the library state are shared.
    bool Speak(const QString& text, const QString& voice, std::vector<short>* pcm) {
        if (voice != voice_) {
            const QByteArray language = voice.toLatin1();
            espeak_VOICE wanted{};
            // Points into the byte array above, which therefore has to live until the voice has
            // been set.
            wanted.languages = language.constData();
            if (espeak_SetVoiceByProperties(&wanted) != EE_OK) {
                return false;
            }
            // Remembered after success only, so a voice that could not be set is tried again on
            // the next call.
            voice_ = voice;
        }
        // Collect() appends, so samples of an earlier text have to go first.
        pcm->clear();
        const QByteArray utf8 = text.toUtf8();
        // The size includes the terminating zero byte. The last argument comes back as user_data
        // in each event and tells Collect() which vector to fill.
        const espeak_ERROR result =
            espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER,
                         0, espeakCHARS_UTF8, nullptr, pcm);
        // Text that yields no samples counts as a failure, so no silent file is made for it.
        return result == EE_OK && espeak_Synchronize() == EE_OK && !pcm->empty();
    }

private:
    Speaker() {
        // In this mode the library passes samples to the callback instead of playing them.
        rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        espeak_SetSynthCallback(&Speaker::Collect);
    }

    // The library calls this with one block of samples after another, and with a null block at the
    // end, which must be skipped. Returning 0 lets the synthesis go on.
    static int Collect(short* samples, int count, espeak_EVENT* events) {
        if (samples != nullptr && count > 0 && events != nullptr && events->user_data != nullptr) {
            auto* pcm = static_cast<std::vector<short>*>(events->user_data);
            pcm->insert(pcm->end(), samples, samples + count);
        }
        return 0;
    }

    int rate_ = 0;
    QString voice_;
};

// Mono MP3 at 32 kbit/s, written beside the target and renamed.
bool EncodeMp3(const std::vector<short>& pcm, int rate, const QString& path) {
    // Each call has its own encoder, so several pool threads can encode at the same time.
    lame_global_flags* lame = lame_init();
    if (lame == nullptr) {
        return false;
    }
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, rate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 32);
    lame_set_quality(lame, 5);
    QByteArray mp3;
    bool ok = lame_init_params(lame) >= 0;
    if (ok) {
        const int samples = static_cast<int>(pcm.size());
        // LAME's worst case for encoding is 1.25 bytes per sample plus 7200, and flushing can need
        // up to 7200 more. The 11907 samples of the chime reserve 29283 bytes.
        mp3.resize(samples * 5 / 4 + 7200 + 7200);
        auto* out = reinterpret_cast<unsigned char*>(mp3.data());
        // Mono input: the right channel is not read.
        const int encoded =
            lame_encode_buffer(lame, const_cast<short*>(pcm.data()), const_cast<short*>(pcm.data()),
                               samples, out, static_cast<int>(mp3.size()));
        // Flushing writes the last buffered frames directly behind the encoded bytes. It is
        // skipped after an encoding error, where the negative count would give a wrong address.
        const int flushed = encoded < 0 ? -1
                                        : lame_encode_flush(lame, out + encoded,
                                                            static_cast<int>(mp3.size()) - encoded);
        // An encoder that reports success but produces no bytes is treated as failed.
        ok = encoded >= 0 && flushed >= 0 && encoded + flushed > 0;
        mp3.resize(ok ? encoded + flushed : 0);
    }
    lame_close(lame);
    // After a failed encoding nothing is written, so no empty file appears at the path.
    return ok && WriteFileAtomically(path, mp3);
}

// Rows of a query on a database opened read-only; every column as text.
QList<QStringList> Query(const QString& file, const char* sql, int columns) {
    // Errors are not reported: a missing file or a failing statement gives an empty list. Callers
    // that need the file have to check for it themselves.
    QList<QStringList> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList row;
                for (int c = 0; c < columns; ++c) {
                    // Copies the text at once, because SQLite's pointer is valid only until the
                    // next step. A NULL column gives a null pointer and so an empty string.
                    row.append(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
                }
                rows.append(row);
            }
        }
        // Finalising and closing accept null, so the paths where preparing or opening failed need
        // no branch of their own.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

QString ServerFile(const QString& serverRoot, const QString& serverPath) {
    // The server decodes request paths; the files carry the decoded names.
    return serverRoot + QUrl::fromPercentEncoding(serverPath.toUtf8());
}

// A unit as the lesson movies need it. number counts from 1, and folder ("v1" for the first
// volume) takes the place of the volume's name in server paths.
struct Unit {
    QString volume;
    QString folder;
    int number = 0;
    QString title;
    QStringList words;
};

}  // namespace

// Needs a content folder with word.db. error may be null, and so may report, which is filled only
// on success. Pictures, movies and catalogues are written anew on each run, while existing sounds
// stay.
bool GenerateSampleMedia(const QString& bookDir, const QString& outDir, QString* error,
                         SampleMediaReport* report) {
    QString ignored;
    QString& message = error != nullptr ? *error : ignored;
    // The one database checked up front. Without liju.db there are simply no sentence sounds, and
    // a book without a listening file is skipped.
    if (!QFileInfo::exists(bookDir + QStringLiteral("/word.db"))) {
        message = QStringLiteral("no word.db in %1").arg(bookDir);
        return false;
    }
    const QString serverRoot = outDir + QStringLiteral("/server");
    const QString appData = outDir + QStringLiteral("/app/appdata");
    SampleMediaReport counts;

    // Dictionary meanings and example sentences.
    QMap<QString, QString> meanings;
    for (const QStringList& row :
         Query(bookDir + QStringLiteral("/word.db"), "SELECT Word, Meaning FROM word", 2)) {
        // Keeps the part before the first "&", so "a&b" becomes "a". When a word occurs twice, the
        // later row wins.
        meanings.insert(row[0], row[1].section(QLatin1Char('&'), 0, 0));
    }
    // A set, because book words are added below and a word may occur in several units; each one
    // should be drawn and spoken once.
    std::set<QString> words(meanings.keyBegin(), meanings.keyEnd());

    // Books, their units and their listening items.
    QList<int> books;
    for (const QString& name : QDir(bookDir).entryList({QStringLiteral("*.db")}, QDir::Files)) {
        // Accepts names made of digits alone: 12.db matches, while 12L.db and word.db do not.
        static const QRegularExpression bookFile(QStringLiteral("^(\\d+)\\.db$"));
        const auto match = bookFile.match(name);
        if (match.hasMatch()) {
            books.append(match.captured(1).toInt());
        }
    }
    // File names sort as text, with 10 before 2; this puts the books in numeric order.
    std::sort(books.begin(), books.end());

    std::vector<SoundJob> jobs;
    QMap<int, QList<Unit>> lessons;
    QList<int> listeningBooks;
    const QString bookIni = bookDir + QStringLiteral("/book.ini");
    for (int book : books) {
        BookDatabase db = BookDatabase::ForBook(book, bookDir);
        QStringList volumes;
        QList<int> unitCounts;
        db.ListVolumes(volumes, &unitCounts);
        for (qsizetype v = 0; v < volumes.size(); ++v) {
            QStringList volumeWords;
            // A first pass over the units collects the words for the cover, which is saved before
            // the units themselves are recorded.
            for (int unit = 1; unit <= unitCounts.value(v); ++unit) {
                QStringList unitWords;
                // The database stores volume names in escaped form, so the name has to be escaped
                // again for the query.
                db.ListUnitWords(EscapeDbText(volumes[v]), unit, unitWords);
                volumeWords.append(unitWords);
            }
            const QString cover = bookDir + QStringLiteral("/%1").arg(BookCoverName(book, int(v)));
            if (!SaveImage(cover, VolumeCover(volumes[v], volumeWords))) {
                message = QStringLiteral("cannot write %1").arg(cover);
                return false;
            }
            ++counts.pictures;
            for (int unit = 1; unit <= unitCounts.value(v); ++unit) {
                Unit u;
                u.volume = volumes[v];
                u.folder = QStringLiteral("v%1").arg(v + 1);
                u.number = unit;
                // Uses the key under which WriteBookIni stored the title. If there is no entry,
                // the title becomes "Unit 3" or the like.
                u.title =
                    GetProfileString(bookIni, QStringLiteral("DyName"),
                                     QStringLiteral("%1-%2-%3").arg(book).arg(volumes[v]).arg(unit),
                                     QStringLiteral("Unit %1").arg(unit));
                db.ListUnitWords(EscapeDbText(volumes[v]), unit, u.words);
                // Book words missing from the dictionary still get sounds and a picture this way.
                for (const QString& word : u.words) {
                    words.insert(word);
                }
                lessons[book].append(u);
            }
        }

        BookDatabase listening = BookDatabase::ForListening(book, bookDir);
        QStringList listeningVolumes;
        QList<int> listeningUnits;
        // Books that fail this test are left out of listeningBooks, and so out of the listening
        // list written at the end.
        if (!QFileInfo::exists(listening.file()) ||
            !listening.ListVolumes(listeningVolumes, &listeningUnits)) {
            continue;
        }
        listeningBooks.append(book);
        for (qsizetype v = 0; v < listeningVolumes.size(); ++v) {
            for (int unit = 1; unit <= listeningUnits.value(v); ++unit) {
                QStringList items;
                listening.ListUnitRowWords(EscapeDbText(listeningVolumes[v]), unit, items);
                for (const QString& item : items) {
                    const QString path =
                        ListeningSoundServerPath(book, listeningVolumes[v], unit, item);
                    if (!path.isEmpty()) {
                        // The path is built from the key as stored, but the text to speak is
                        // converted back from it.
                        jobs.push_back({WordFromKey(item),
                                        QStringLiteral("en-gb"),
                                        {},
                                        ServerFile(serverRoot, path)});
                    }
                }
            }
        }
    }

    // Word sounds and pictures.
    for (const QString& word : words) {
        const QString american = AmericanSoundServerPath(word);
        const QString british = BritishSoundServerPath(word);
        // If either path is empty, the word gets no sounds and no picture at all.
        if (american.isEmpty() || british.isEmpty()) {
            continue;
        }
        jobs.push_back(
            {WordFromKey(word), QStringLiteral("en-us"), {}, ServerFile(serverRoot, american)});
        // When both accents share one path, a second job would write the same file again, so the
        // American voice is used alone.
        if (british != american) {
            jobs.push_back(
                {WordFromKey(word), QStringLiteral("en-gb"), {}, ServerFile(serverRoot, british)});
        }
        // Pictures are cheap to draw: always written, so that a new look replaces the old.
        const QString picture = ServerFile(serverRoot, WordImageServerPath(word));
        if (!SaveImage(picture, WordPicture(WordFromKey(word), 150, 150))) {
            message = QStringLiteral("cannot write %1").arg(picture);
            return false;
        }
        ++counts.pictures;
    }

    // Example sentences, numbered per word in table order.
    QHash<QString, int> sentenceNumbers;
    for (const QStringList& row :
         Query(bookDir + QStringLiteral("/liju.db"), "SELECT Word, En FROM word ORDER BY ID", 2)) {
        // A new entry starts at 0 and is raised before use, so numbering begins at 1. Rows for
        // cat, cat, dog give 1, 2, 1.
        const int n = ++sentenceNumbers[row[0]];
        const QString path = SentenceSoundServerPath(row[0], n);
        if (!path.isEmpty()) {
            jobs.push_back(
                {WordFromKey(row[1]), QStringLiteral("en-us"), {}, ServerFile(serverRoot, path)});
        }
    }

    // Answer marks.
    jobs.push_back({{}, {}, MarkSound(true), appData + QStringLiteral("/sound/Write/right.mp3")});
    jobs.push_back({{}, {}, MarkSound(false), appData + QStringLiteral("/sound/Write/wrong.mp3")});

    // Speak one after the other (the synthesiser is not reentrant); encode on every core.
    // Existing files are kept.
    std::erase_if(jobs, [](const SoundJob& job) { return QFileInfo(job.path).size() > 0; });
    {
        Speaker& speaker = Speaker::Instance();
        // Checked even when no jobs are left, so a synthesiser that cannot start ends the run in
        // that case too.
        if (!speaker.ok()) {
            message = QStringLiteral("the speech synthesiser cannot start");
            return false;
        }
        QThreadPool pool;
        pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        // The workers use these three by reference. They are declared after the pool and destroyed
        // before it, so each way out of this block must wait for the pool first.
        std::mutex mutex;
        QString firstError;
        std::atomic<int> done{0};
        for (SoundJob& job : jobs) {
            int rate = kMarkRate;
            if (!job.text.isEmpty()) {
                rate = speaker.rate();
                if (!speaker.Speak(job.text, job.voice, &job.pcm)) {
                    message = QStringLiteral("cannot speak \"%1\"").arg(job.text);
                    // Encoders already started still refer to the locals above and must finish
                    // before the function returns.
                    pool.waitForDone();
                    return false;
                }
            }
            // The samples are moved into the task, so the job does not keep a second copy. rate
            // changes with each pass and is therefore captured by value.
            StartHandedOff(pool, [&, rate, pcm = std::move(job.pcm), path = job.path] {
                if (EncodeMp3(pcm, rate, path)) {
                    ++done;
                } else {
                    std::lock_guard lock(mutex);
                    // Keeps the first failure to arrive. The other encoders carry on, and the
                    // error is returned once all have finished.
                    if (firstError.isEmpty()) {
                        firstError = QStringLiteral("cannot encode %1").arg(path);
                    }
                }
            });
        }
        pool.waitForDone();
        // Read after the wait, when the number is final. It counts the files made in this run, not
        // the ones kept.
        counts.sounds = done;
        std::lock_guard lock(mutex);
        if (!firstError.isEmpty()) {
            message = firstError;
            return false;
        }
    }

    // Lesson movies, three pages a unit, and the catalogues.
    constexpr int kWidth = 400;
    constexpr int kHeight = 300;
    constexpr int kFps = 12;
    for (auto it = lessons.cbegin(); it != lessons.cend(); ++it) {
        const int book = it.key();
        const QString catalogue = appData + QStringLiteral("/read/%1.dat").arg(book);
        // Starting without a file keeps entries of an earlier run, such as units that no longer
        // exist, out of the new catalogue.
        QFile::remove(catalogue);
        QDir().mkpath(QFileInfo(catalogue).absolutePath());
        for (const Unit& unit : it.value()) {
            // Written again for each unit of a volume, with the same value each time.
            WriteProfileString(catalogue, QStringLiteral("name"), unit.volume, unit.folder);
            const QString section = QStringLiteral("%1-%2").arg(unit.volume).arg(unit.number);
            // A unit gets a section such as "A-2", with Num=3 and the keys 1 to 3 naming its
            // pages. The 3 must agree with the page loop below and with its step through the
            // words.
            WriteProfileInt(catalogue, section, QStringLiteral("Num"), 3);
            for (int page = 1; page <= 3; ++page) {
                const QString name = QStringLiteral("Part_%1.dat").arg(page);
                WriteProfileString(catalogue, section, QString::number(page), name);
                SwfSlideshowWriter movie(kWidth, kHeight, kFps, QColor(0x3A, 0x86, 0xFF));
                movie.AddSlide(TitleSlide(QStringLiteral("%1 · Part %2").arg(unit.title).arg(page),
                                          kWidth, kHeight),
                               kFps * 2);
                // Deals the words out in turn. Of seven words page 1 gets indexes 0, 3 and 6, page
                // 2 gets 1 and 4, page 3 gets 2 and 5. With fewer than three words the later pages
                // hold just the title.
                for (qsizetype w = page - 1; w < unit.words.size(); w += 3) {
                    const QString& word = unit.words[w];
                    // Meanings are stored under the key form, so that is tried before the word as
                    // it stands. If both fail the meaning is empty and WordCard gives the space to
                    // the word.
                    movie.AddSlide(
                        OnWhite(
                            WordCard(word, meanings.value(WordToKey(word), meanings.value(word)),
                                     kWidth, kHeight),
                            Qt::white),
                        kFps * 3);
                }
                const QString file = serverRoot + QStringLiteral("/read/%1/%2/%3/Part_%4.swf")
                                                      .arg(book)
                                                      .arg(unit.folder)
                                                      .arg(unit.number)
                                                      .arg(page);
                if (!WriteFileAtomically(file, movie.Finish())) {
                    message = QStringLiteral("cannot write %1").arg(file);
                    return false;
                }
                ++counts.movies;
            }
        }
    }

    // Content lists, the empty movie and the picture placeholders.
    const QString readList = appData + QStringLiteral("/read/List.dll");
    const QString listenList = appData + QStringLiteral("/Listen/List.dll");
    QFile::remove(readList);
    QFile::remove(listenList);
    QDir().mkpath(appData + QStringLiteral("/Listen"));
    // A book without units has no entry in lessons and is therefore not listed.
    for (auto it = lessons.cbegin(); it != lessons.cend(); ++it) {
        WriteProfileInt(readList, QStringLiteral("book"), QString::number(it.key()), 1);
    }
    for (int book : listeningBooks) {
        WriteProfileInt(listenList, QStringLiteral("book"), QString::number(book), 1);
    }
    // A movie without any slide, used as the blank one.
    const QByteArray empty = SwfSlideshowWriter(kWidth, kHeight, kFps, Qt::white).Finish();
    QImage load(150, 150, QImage::Format_ARGB32_Premultiplied);
    load.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved below.
        QPainter p(&load);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x3A, 0x86, 0xFF), 10, Qt::SolidLine, Qt::RoundCap));
        // Sweeps 270 degrees counter-clockwise from twelve o'clock and leaves the upper right
        // quarter open, as in a loading ring.
        p.drawArc(QRectF(35, 35, 80, 80), 90 * 16, 270 * 16);
    }
    // "?" has no emoji and the meaning is empty, so the sign fills most of the card.
    const QImage fallback = WordCard(QStringLiteral("?"), {}, 150, 150);
    // The same three files go to both folders. The two images are counted per folder, four in all,
    // while the empty movie counts once.
    for (const QString& folder : {appData, outDir + QStringLiteral("/app")}) {
        if (!WriteFileAtomically(folder + QStringLiteral("/empty.swf"), empty) ||
            !SaveImage(folder + QStringLiteral("/image/load.png"), load) ||
            !SaveImage(folder + QStringLiteral("/image/default.png"), fallback)) {
            message = QStringLiteral("cannot write below %1").arg(folder);
            return false;
        }
        counts.pictures += 2;
    }
    ++counts.movies;
    if (report != nullptr) {
        *report = counts;
    }
    return true;
}

}  // namespace vobi
