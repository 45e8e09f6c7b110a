#pragma once

#include <QString>

namespace vobi {

// Fetches a URL with a blocking GET and returns the reply body decoded from UTF-8,
// whatever the HTTP status. Failures give a pseudo-reply: "12002" when the connection
// timed out, "12007" when the host name could not be resolved, an empty text otherwise;
// each failure is recorded in "Error.txt" of the program folder ([UrlError]).
// connectTimeoutMs limits the connection, any stall of the transfer (no data for that
// long, rounded up to whole seconds) and the whole request from start to end (a time-out
// gives "12002"); 0 leaves the defaults (60 s for the stall and for the whole request).
// A body longer than 1 MiB is no reply: it fails with an empty text.
// Safe to call from any thread.
QString GetStringFromUrl(const QString& url, int connectTimeoutMs);

}  // namespace vobi
