#include "wordtools/windows/translate_wnd.h"

#include "account/http_text.h"
#include "account/service_url.h"
#include "platform/format.h"
#include "settings/messages.h"
#include "ui/automation.h"
#include "ui/controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QNetworkInformation>

namespace vobi {

namespace {

// The system's own view: true only when it positively reports no network.
bool SystemReportsOffline() {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return false;  // no back end: leave it to the connection check
    }
    const QNetworkInformation* info = QNetworkInformation::instance();
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

// A connection to the address answers at all (any HTTP status counts).
bool AddressAnswers(const QString& url) {
    const HttpTextResult result = FetchText(url, 3000);
    return result.ok() || result.failure == HttpFailure::HttpStatus;
}

}  // namespace

CTranslate::CTranslate(WordToolSettings settings)
    : systemOffline(SystemReportsOffline),
      checkOnline(AddressAnswers),
      settings_(std::move(settings)) {}

CTranslate::~CTranslate() = default;

void CTranslate::InitWindow() {
    SetControlFocus(QStringLiteral("EditStr"));
}

void CTranslate::Notify(TNotifyUI& msg) {
    if (msg.sType != u"click" || !msg.pSender) {
        WindowImplBase::Notify(msg);
        return;
    }
    const QString name = msg.pSender->GetName();
    if (name == u"BtnFanyi") {
        StartTranslation();
    } else if (name == u"BtnReSet") {
        Reset();
    } else if (name == u"BtnCopy") {
        Copy();
    } else if (name == u"btnClose") {
        Close(0);
    } else {
        WindowImplBase::Notify(msg);
    }
}

std::intptr_t CTranslate::HandleMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam, bool& handled) {
    if (message == msg::kTimer && wParam == kWatchdogTimer) {
        handled = true;
        WatchdogTick();
        return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
}

void CTranslate::StartTranslation() {
    countdown_ = kWatchdogTicks;
    SetTimer(kWatchdogTimer, kWatchdogIntervalMs);
    inputText_ = GetControlText(QStringLiteral("EditStr"));
    reply_.clear();
    SetControlText(QStringLiteral("str"), QString());
    if (inputText_.isEmpty()) {
        KillTimer(kWatchdogTimer);
        return;
    }
    onlineCheck_.Cancel();
    SetControlVisible(QStringLiteral("load"), true);
    if (request_.Busy()) {
        return;  // one request at a time; the watchdog starts again
    }
    ++requestsStarted_;
    SetControlEnabled(QStringLiteral("BtnFanyi"), false);
    const QString base =
        serviceUrl.isEmpty() ? ServiceBaseUrl(ServiceKind::Translation) : serviceUrl;
    const QString url = TranslationRequestUrl(base, settings_.translateKey, inputText_);
    request_.Start([url] { return FetchText(url, kRequestTimeoutMs); },
                   [this](const HttpTextResult& result) { OnReply(result); });
}

void CTranslate::OnReply(const HttpTextResult& result) {
    SetControlEnabled(QStringLiteral("BtnFanyi"), true);
    // No answer (the service could not be reached, or answered with an error page): the
    // watchdog reports it.
    reply_ = result.ok() ? result.body : QString();
    if (reply_.isEmpty()) {
        return;
    }
    onlineCheck_.Cancel();
    KillTimer(kWatchdogTimer);
    SetControlVisible(QStringLiteral("load"), false);
    SetControlText(QStringLiteral("str"), QString());
    const TranslationReply parsed = ParseTranslationReply(reply_);
    if (parsed.kind != TranslationReply::Kind::Result) {
        ShowError(TranslationErrorNumber(parsed));
        return;
    }
    SetControlVisible(QStringLiteral("str"), true);
    if (auto* str = FindControl<CRichEditUI>(QStringLiteral("str"))) {
        str->SetText(ComposeTranslationText(parsed));
        str->SetRichFont(10);
    } else {
        SetControlText(QStringLiteral("str"), ComposeTranslationText(parsed));
    }
    SetControlVisible(QStringLiteral("error"), false);
}

void CTranslate::WatchdogTick() {
    if (--countdown_ > 0) {
        return;
    }
    KillTimer(kWatchdogTimer);
    SetControlVisible(QStringLiteral("load"), false);
    if (systemOffline && systemOffline()) {
        ShowError(10);
        return;
    }
    if (!checkOnline) {
        ShowError(5);
        return;
    }
    const QString base =
        serviceUrl.isEmpty() ? ServiceBaseUrl(ServiceKind::Translation) : serviceUrl;
    const QString url =
        settings_.onlineCheckUrl.isEmpty() ? base + QStringLiteral("/") : settings_.onlineCheckUrl;
    onlineCheck_.Start([check = checkOnline, url] { return check(url); },
                       [this](bool online) { ShowError(online ? 5 : 10); });
}

void CTranslate::ShowError(int number) {
    SetControlText(QStringLiteral("error"),
                   LoadMessageText(QStringLiteral("fanyi"),
                                   FormatPrintf(QStringLiteral("error%d"), {number})));
    SetControlVisible(QStringLiteral("error"), true);
    SetControlVisible(QStringLiteral("str"), false);
}

void CTranslate::Reset() {
    // A reset also drops the request in flight and its watchdog: nothing reports into the
    // emptied window later.
    KillTimer(kWatchdogTimer);
    request_.Cancel();
    onlineCheck_.Cancel();
    SetControlEnabled(QStringLiteral("BtnFanyi"), true);
    inputText_.clear();
    reply_.clear();
    SetControlText(QStringLiteral("EditStr"), QString());
    SetControlText(QStringLiteral("str"), QString());
    SetControlFocus(QStringLiteral("EditStr"));
    SetControlVisible(QStringLiteral("str"), false);
    SetControlVisible(QStringLiteral("error"), false);
    SetControlVisible(QStringLiteral("load"), false);
}

void CTranslate::Copy() {
    const QString text = GetControlText(QStringLiteral("str"));
    if (text.isEmpty()) {
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
    }
}

void OpenTranslation(WindowImplBase* parent, const WordToolSettings& settings) {
    CTranslate dialog(settings);
    if (!dialog.Create(parent, QString())) {
        return;
    }
    dialog.CenterWindow();
    dialog.ShowModal();
}

}  // namespace vobi
