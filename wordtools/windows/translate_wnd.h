#pragma once

// The translation window: the child types English, "BtnFanyi" sends it to the translation
// service on a worker, and the window shows the word with its phonetic, the translation and
// up to three explanations. A watchdog (timer 33, 10 ticks of 500 ms) shows "error5" when
// the machine is online but no answer came, "error10" when it is offline; a late answer
// still replaces the error. "BtnCopy" puts the result on the clipboard.

#include "account/service_request.h"
#include "ui/window.h"
#include "wordtools/translation.h"
#include "wordtools/word_tool_settings.h"

#include <QString>

#include <functional>

namespace vobi {

class CTranslate : public WindowImplBase {
public:
    explicit CTranslate(WordToolSettings settings);
    ~CTranslate() override;

    QString GetWindowClassName() const override { return QStringLiteral("VobiWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_fanyi.xml"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

    static constexpr int kWatchdogTimer = 33;
    static constexpr int kWatchdogIntervalMs = 500;
    static constexpr int kWatchdogTicks = 10;
    static constexpr int kRequestTimeoutMs = 20000;

    // The service's base address; empty: ServiceBaseUrl(ServiceKind::Translation).
    QString serviceUrl;
    // How the watchdog tells "online" from "offline": first the system's network
    // information (UI thread; true when it reports no network at all), then, on a worker,
    // a connection to the check address (the setting, else the service's own address).
    std::function<bool()> systemOffline;
    std::function<bool(const QString& url)> checkOnline;

    int requestsStarted() const { return requestsStarted_; }
    bool requesting() const { return request_.Busy(); }
    int countdown() const { return countdown_; }
    const QString& inputText() const { return inputText_; }
    const QString& reply() const { return reply_; }

private:
    void StartTranslation();
    void OnReply(const HttpTextResult& result);
    void WatchdogTick();
    void ShowError(int number);
    void Reset();
    void Copy();

    WordToolSettings settings_;
    QString inputText_;
    QString reply_;
    int countdown_ = kWatchdogTicks;
    int requestsStarted_ = 0;
    ServiceRequest request_;
    ServiceRequest onlineCheck_;
};

// Opens the translation window modally over `parent`.
void OpenTranslation(WindowImplBase* parent, const WordToolSettings& settings);

}  // namespace vobi
