#pragma once

#include <QString>

namespace vobi {

// Fetches a URL with a blocking GET and returns the reply body decoded from UTF-8,
// whatever the HTTP status. Failures give a pseudo-reply: "12002" when the connection
// timed out, "12007" when the host name could not be resolved, an empty text otherwise;
// each failure is recorded in "Error.txt" of the program folder ([UrlError]).
// connectTimeoutMs limits the connection and also any stall of the transfer (no data for
// that long, rounded up to whole seconds); 0 leaves the defaults (a 60 s stall limit).
// Safe to call from any thread.
QString GetStringFromUrl(const QString& url, int connectTimeoutMs);

}  // namespace vobi
