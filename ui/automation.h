#pragma once

// The automation interface: when VOBI_AUTOMATION names a socket path, the program listens
// there (a local socket, nothing else) for requests of one JSON object per line and answers
// each with one JSON line carrying "ok": true, or "ok": false and "error". Actions arrive as
// real input: synthesised Qt mouse and key events, handled exactly as a user's would be.
//
// Commands (W: a window id from "windows", or a window class name meaning the topmost
// visible window of that class):
//   {"cmd":"windows"}
//   {"cmd":"tree","window":W}
//   {"cmd":"click","window":W,"control":"btnClose"[,"index":n]}   n: n-th control of that name
//   {"cmd":"select","window":W,"control":"Wordlist","index":2}
//   {"cmd":"text","window":W,"control":"Swrite","text":"apple"}
//   {"cmd":"key","window":W,"key":"Return","modifiers":["ctrl"]}
//   {"cmd":"wait","window":W,"control":"StudyOk","prop":"visible","value":true,"timeout_ms":5000}
//   {"cmd":"wait","window":"StudyOkWnd","timeout_ms":5000}
//   {"cmd":"screenshot","window":W,"path":"/abs/path.png"}
//   {"cmd":"repaint","window":W}   a full repaint now; answers "ms"
//   {"cmd":"state"}
// A request's "id" (any value) is copied into its answer.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>

namespace vobi {

class AutomationServer;

// Starts the server when VOBI_AUTOMATION is set; returns false (with a log line) when the
// socket cannot be opened, true when it listens or when the variable is not set.
bool StartAutomationFromEnvironment();
// Starts listening on `path` (tests). Replaces a server already running.
bool StartAutomationServer(const QString& path, QString* error = nullptr);
void StopAutomationServer();

// Program facts for {"cmd":"state"}: each owner registers its fields ("page", "loggedIn",
// "user", "bookId", "volume", "unit", ...). An empty provider removes the field.
void SetAutomationStateField(const QString& key, std::function<QJsonValue()> provider);
// Notes a sound command; the last 20 appear as "sounds" (oldest first) unless a provider
// for "sounds" is registered.
void RecordAutomationSound(const QString& command);

// Runs one request and calls `reply` with the answer (at once, or later for "wait").
// Exposed for tests; the server calls it for every line.
void ExecuteAutomationRequest(const QJsonObject& request,
                              std::function<void(const QJsonObject&)> reply);

}  // namespace vobi
