#include "platform/zip_io.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <limits>

namespace vobi {
namespace {

QIODevice* DeviceOf(voidpf stream) {
    return static_cast<QIODevice*>(stream);
}

voidpf ZCALLBACK Open(voidpf opaque, const void* /*filename*/, int /*mode*/) {
    QIODevice* device = DeviceOf(opaque);
    return device && device->isOpen() && !device->isSequential() ? device : nullptr;
}

uLong ZCALLBACK Read(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
    const qint64 got =
        DeviceOf(stream)->read(static_cast<char*>(buffer), static_cast<qint64>(size));
    return got > 0 ? static_cast<uLong>(got) : 0;
}

uLong ZCALLBACK Write(voidpf /*opaque*/, voidpf stream, const void* buffer, uLong size) {
    const qint64 put =
        DeviceOf(stream)->write(static_cast<const char*>(buffer), static_cast<qint64>(size));
    return put > 0 ? static_cast<uLong>(put) : 0;
}

ZPOS64_T ZCALLBACK Tell(voidpf /*opaque*/, voidpf stream) {
    const qint64 pos = DeviceOf(stream)->pos();
    return pos >= 0 ? static_cast<ZPOS64_T>(pos) : static_cast<ZPOS64_T>(-1);
}

long ZCALLBACK Seek(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
    QIODevice* device = DeviceOf(stream);
    if (offset > static_cast<ZPOS64_T>(std::numeric_limits<qint64>::max())) {
        return -1;
    }
    qint64 base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = device->pos();
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = device->size();
            break;
        default:
            return -1;
    }
    const qint64 target = base + static_cast<qint64>(offset);
    if (target < base) {
        return -1;
    }
    return device->seek(target) ? 0 : -1;
}

int ZCALLBACK Close(voidpf /*opaque*/, voidpf /*stream*/) {
    return 0;  // the device belongs to the caller
}

int ZCALLBACK Error(voidpf /*opaque*/, voidpf /*stream*/) {
    return 0;  // failed reads and writes already report short counts
}

}  // namespace

zlib_filefunc64_def ZipFunctionsFor(QIODevice* device) {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = Open;
    functions.zread_file = Read;
    functions.zwrite_file = Write;
    functions.ztell64_file = Tell;
    functions.zseek64_file = Seek;
    functions.zclose_file = Close;
    functions.zerror_file = Error;
    functions.opaque = device;
    return functions;
}

bool ReadCurrentZipEntry(unzFile zip, qint64 maxSize, QByteArray* out) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        (info.flag & 1) != 0 || info.uncompressed_size > static_cast<ZPOS64_T>(maxSize)) {
        return false;
    }
    // Opening compares the entry's local header with its directory entry.
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return false;
    }
    constexpr qint64 kPiece = 1 << 20;
    const auto size = static_cast<qint64>(info.uncompressed_size);
    QByteArray scratch;
    if (out) {
        out->resize(static_cast<qsizetype>(size));
    } else {
        scratch.resize(static_cast<qsizetype>(std::min(size, kPiece)));
    }
    qint64 done = 0;
    bool ok = true;
    while (ok && done < size) {
        char* target = out ? out->data() + done : scratch.data();
        const qint64 piece = std::min(size - done, kPiece);
        const int got = unzReadCurrentFile(zip, target, static_cast<unsigned>(piece));
        ok = got > 0;
        done += ok ? got : 0;
    }
    // All of it read: closing checks the CRC.
    const int closed = unzCloseCurrentFile(zip);
    ok = ok && done == size && closed == UNZ_OK;
    if (!ok && out) {
        out->clear();
    }
    return ok;
}

}  // namespace vobi
