#pragma once

// Zip archives through Qt's file classes: minizip's stream functions over a QIODevice that the
// caller opened (a QFile to read, a QSaveFile to write whole or not at all). The device must be
// random-access and outlive the archive handle; closing the handle leaves the device open.

#include <minizip/ioapi.h>
#include <minizip/unzip.h>

#include <QtGlobal>

class QByteArray;
class QIODevice;

namespace vobi {

// Pass the result to unzOpen2_64 or zipOpen2_64; the file name given there is ignored.
zlib_filefunc64_def ZipFunctionsFor(QIODevice* device);

// Reads the archive's current entry whole: false when it is encrypted, declares more than
// maxSize bytes, cannot be unpacked, is shorter or longer than its directory entry says or
// fails its CRC. Without `out` the entry is only checked, a piece at a time.
bool ReadCurrentZipEntry(unzFile zip, qint64 maxSize, QByteArray* out);

}  // namespace vobi
