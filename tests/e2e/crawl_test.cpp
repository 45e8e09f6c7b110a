// Visits every window the program opens from its main window and presses every control of
// each, then clicks randomly chosen controls with a fixed seed; the program must neither die
// nor report a sanitizer error, and every window it opened must close again.

#include "platform/registry.h"
#include "tests/e2e/program_driver.h"
#include "tests/server/server_process.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <random>

namespace vobi {
namespace {

const QSet<QString> kClickable = {"Button", "Option", "CheckBox", "ListLabelElement",
                                  "ListContainerElement"};

// Controls the crawl never presses, by window class and control name.
const struct {
    const char* window;
    const char* control;
} kSkip[] = {
    {"ExitFrame", "btnYes"},               // ends the program, or hides the main window in the tray
    {"VobiMainFrame", "btnOnline"},        // the desktop's browser
    {"VobiMainFrame", "BtnHomeQuestion"},  // a web page window (its own tests drive it)
    {"VobiMainFrame", "HomeGoods"},        // a web page window (its own tests drive it)
    {"VobiMainFrame", "WriteQQ"},          // the desktop's browser
    {"VobiMainFrame", "WriteSina"},        // the desktop's browser
    {"HardWordMainFrame", "AddWord"},      // the desktop's file dialog
    {"HardWordMainFrame", "OutWord"},      // the desktop's file dialog
    {"HardWordMainFrame", "MSina"},        // the desktop's browser
    {"HardWordMainFrame", "MQQ"},          // the desktop's browser
    {"HardWordMainFrame", "del"},          // removes the row the details window is opened from
    // The user's update check answers later, in a window of its own that may open while the
    // crawl is already elsewhere; the updater's own tests drive it.
    {"MenuWnd", "menuUpdata"},
};

bool Skipped(const QString& window, const QString& control) {
    for (const auto& s : kSkip) {
        if (window == QLatin1String(s.window) && control == QLatin1String(s.control)) {
            return true;
        }
    }
    return false;
}

// A control of a window, addressed as the automation interface addresses it.
struct Target {
    QString name;
    int index = 0;  // among the controls of that name
    QString Label() const { return QStringLiteral("%1[%2]").arg(name).arg(index); }
};

// One click on the way to a window: the control of the topmost window of `window`.
struct Step {
    QString window;
    Target control;
};

QString PathLabel(const std::vector<Step>& path) {
    QStringList parts;
    for (const Step& s : path) {
        parts << s.window + u'.' + s.control.Label();
    }
    return parts.isEmpty() ? QStringLiteral("(main window)") : parts.join(QStringLiteral(" > "));
}

class Crawler {
public:
    explicit Crawler(test::ProgramDriver& vobi) : vobi_(vobi) {}

    // The program still runs and has reported no sanitizer error; fails the test otherwise.
    bool Healthy(const QString& where) {
        output_ += vobi_.Output();
        const bool sanitizer = output_.contains(QLatin1String("ERROR: AddressSanitizer")) ||
                               output_.contains(QLatin1String("runtime error:"));
        const bool running = vobi_.Process().state() == QProcess::Running;
        if (!sanitizer && running) {
            return true;
        }
        if (!failed_) {
            failed_ = true;
            ADD_FAILURE() << (running ? "sanitizer error" : "the program ended") << " at "
                          << where.toStdString() << "\n"
                          << output_.right(12000).toStdString();
        }
        return false;
    }
    bool Failed() const { return failed_; }

    QJsonArray Windows() {
        return vobi_.Request(R"({"cmd":"windows"})").value("windows").toArray();
    }

    // The newest visible window of a class (what a click by class name reaches).
    int Newest(const QString& cls) {
        int id = 0;
        for (const QJsonValue& w : Windows()) {
            const QJsonObject o = w.toObject();
            if (o.value("class").toString() == cls && o.value("visible").toBool()) {
                id = o.value("id").toInt();
            }
        }
        return id;
    }

    QString ClassOf(int id) {
        for (const QJsonValue& w : Windows()) {
            if (w.toObject().value("id").toInt() == id) {
                return w.toObject().value("class").toString();
            }
        }
        return {};
    }

    // The named, visible, enabled controls of a window that take clicks.
    std::vector<Target> Clickables(int window, const QString& cls) {
        const QJsonObject tree = vobi_.Request(QJsonObject{{"cmd", "tree"}, {"window", window}});
        std::map<QString, int> seen;
        std::vector<Target> out;
        for (const QJsonValue& v : tree.value("controls").toArray()) {
            const QJsonObject c = v.toObject();
            const QString name = c.value("name").toString();
            if (name.isEmpty()) {
                continue;
            }
            const int index = seen[name]++;
            if (kClickable.contains(c.value("class").toString()) && c.value("visible").toBool() &&
                c.value("enabled").toBool() && !Skipped(cls, name)) {
                out.push_back({name, index});
            }
        }
        return out;
    }

    bool Click(const QJsonValue& window, const Target& t) {
        const bool ok =
            vobi_
                .Request(QJsonObject{
                    {"cmd", "click"}, {"window", window}, {"control", t.name}, {"index", t.index}})
                .value("ok")
                .toBool();
        ++clicks_;
        return ok;
    }

    // Closes a window by its close button (`byEscape`: by Esc) and checks that it went.
    bool Close(int id, bool byEscape) {
        bool sent = false;
        if (!byEscape) {
            for (const char* name : {"btnClose", "closebtn"}) {
                sent = sent || vobi_.Click(QString::number(id), QLatin1String(name));
            }
        }
        if (!sent) {
            vobi_.Request(QJsonObject{{"cmd", "key"}, {"window", id}, {"key", "Escape"}});
        }
        Windows();
        for (const QJsonValue& w : Windows()) {
            if (w.toObject().value("id").toInt() == id) {
                return false;
            }
        }
        return true;
    }

    // Closes every window but the main one, newest first.
    bool CloseAllButMain(const QString& where) {
        for (int round = 0; round < 10; ++round) {
            QJsonArray list = Windows();
            int id = 0;
            for (const QJsonValue& w : list) {
                const QJsonObject o = w.toObject();
                if (o.value("class").toString() != u"VobiMainFrame") {
                    id = o.value("id").toInt();
                }
            }
            if (!id) {
                return true;
            }
            const QString cls = ClassOf(id);
            if (!Close(id, false) && !Close(id, true)) {
                ADD_FAILURE() << "window " << cls.toStdString() << " does not close, at "
                              << where.toStdString();
                return false;
            }
            if (!Healthy(QStringLiteral("closing %1 at %2").arg(cls, where))) {
                return false;
            }
        }
        return false;
    }

    // Replays `path` from the main window alone; returns the window the last step opened
    // (or the main window), 0 when the way is gone.
    int Reach(const std::vector<Step>& path, const QString& cls) {
        if (!CloseAllButMain(PathLabel(path))) {
            return 0;
        }
        // Every way starts on the home page (a tab without a page of its own stays there).
        Click(QStringLiteral("VobiMainFrame"), {QStringLiteral("tabHome"), 0});
        for (const Step& s : path) {
            if (!Click(s.window, s.control) || !Healthy(PathLabel(path))) {
                ADD_FAILURE() << "cannot open " << PathLabel(path).toStdString() << " again";
                return 0;
            }
        }
        return Newest(cls);
    }

    // Presses every control of the window at the end of `path`; windows that open are
    // closed (the first time by their close button, then by Esc) and queued for a visit.
    void Visit(const std::vector<Step>& path, const QString& cls) {
        SCOPED_TRACE(PathLabel(path).toStdString());
        int window = Reach(path, cls);
        if (!window) {
            return;
        }
        places_ << PathLabel(path);
        const std::vector<Target> controls = Clickables(window, cls);
        for (const Target& t : controls) {
            if (failed_ || (cls == u"VobiMainFrame" && t.name.startsWith(QLatin1String("tab")))) {
                continue;  // tabs are visited as places of their own
            }
            const QString where = PathLabel(path) + QStringLiteral(" : ") + t.Label();
            SCOPED_TRACE(where.toStdString());
            if (!OnTop(window)) {
                window = Reach(path, cls);  // the last control closed it: open it again
                if (!window) {
                    return;
                }
            }
            if (cls == u"VobiMainFrame" && !path.empty()) {
                Click(path.back().window, path.back().control);  // back to the tab's page
            }
            QSet<int> before;
            for (const QJsonValue& w : Windows()) {
                before.insert(w.toObject().value("id").toInt());
            }
            Click(window, t);
            if (!Healthy(where)) {
                return;
            }
            // Newest first, so that a modal window closes before the one below it.
            QJsonArray after = Windows();
            for (qsizetype i = after.size() - 1; i >= 0; --i) {
                const QJsonObject o = after.at(i).toObject();
                const int id = o.value("id").toInt();
                if (before.contains(id) || !o.value("visible").toBool()) {
                    continue;
                }
                const QString newClass = o.value("class").toString();
                const QString key = newClass + u'|' + o.value("caption").toString();
                int& seen = seen_[key];
                ++seen;
                if (seen == 1) {
                    std::vector<Step> next = path;
                    next.push_back({cls, t});
                    queue_.push_back({next, newClass});
                }
                if (!Close(id, seen % 2 == 0) && !Close(id, seen % 2 != 0)) {
                    ADD_FAILURE() << "window " << newClass.toStdString() << " does not close, at "
                                  << where.toStdString();
                }
                if (!Healthy(QStringLiteral("closing %1 at %2").arg(newClass, where))) {
                    return;
                }
            }
        }
    }

    // True when `window` is still open and nothing above it is.
    bool OnTop(int window) {
        const QJsonArray list = Windows();
        return !list.isEmpty() && list.last().toObject().value("id").toInt() == window;
    }

    // Visits the main window's tabs and everything reachable from them, breadth first.
    void Crawl(int maxDepth) {
        const int main = Newest(QStringLiteral("VobiMainFrame"));
        ASSERT_NE(main, 0);
        for (const Target& t : Clickables(main, QStringLiteral("VobiMainFrame"))) {
            if (t.name.startsWith(QLatin1String("tab"))) {
                queue_.push_back(
                    {{{QStringLiteral("VobiMainFrame"), t}}, QStringLiteral("VobiMainFrame")});
            }
        }
        while (!queue_.empty() && !failed_) {
            auto [path, cls] = queue_.front();
            queue_.pop_front();
            if (static_cast<int>(path.size()) <= maxDepth) {
                Visit(path, cls);
            }
        }
        CloseAllButMain(QStringLiteral("the end of the crawl"));
    }

    // Clicks `count` controls chosen with a fixed seed among the visible enabled ones of the
    // newest window, closing everything but the main window now and then.
    void RandomClicks(int count, unsigned seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < count && !failed_; ++i) {
            const QJsonArray list = Windows();
            if (list.isEmpty()) {
                ADD_FAILURE() << "no window left";
                return;
            }
            if (list.size() > 3 || i % 25 == 24) {
                if (!CloseAllButMain(QStringLiteral("random click %1").arg(i))) {
                    return;
                }
                continue;
            }
            const QJsonObject top = list.last().toObject();
            const int id = top.value("id").toInt();
            const QString cls = top.value("class").toString();
            const std::vector<Target> controls = Clickables(id, cls);
            if (controls.empty()) {
                CloseAllButMain(QStringLiteral("random click %1").arg(i));
                continue;
            }
            const Target& t = controls[random() % controls.size()];
            const QString where =
                QStringLiteral("random click %1: %2.%3").arg(i).arg(cls, t.Label());
            SCOPED_TRACE(where.toStdString());
            Click(id, t);
            if (!Healthy(where)) {
                return;
            }
        }
        CloseAllButMain(QStringLiteral("the end of the random clicks"));
    }

    const QStringList& Places() const { return places_; }
    int Clicks() const { return clicks_; }
    QStringList DistinctWindows() const {
        QStringList keys;
        for (const auto& [key, count] : seen_) {
            keys << key;
        }
        return keys;
    }

private:
    test::ProgramDriver& vobi_;
    QString output_;
    bool failed_ = false;
    std::deque<std::pair<std::vector<Step>, QString>> queue_;
    std::map<QString, int> seen_;
    QStringList places_;
    int clicks_ = 0;
};

class Crawl : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings that touch the desktop (start with the session) stay in the test's folder.
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            saved_.emplace_back(var, qgetenv(var));
            qputenv(var, root_.file(QString::fromLatin1(var)).toLocal8Bit());
        }
        RegistryStore registry(root_.file("data/config/registry.ini"));
        registry.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi", "AppPath",
                             "%AppData%\\LantorVobi");
    }
    void TearDown() override {
        for (const auto& [var, value] : saved_) {
            if (value.isNull()) {
                qunsetenv(var);
            } else {
                qputenv(var, value);
            }
        }
    }
    void Run(test::ProgramDriver& vobi, const char* who) {
        QElapsedTimer timer;
        timer.start();
        Crawler crawler(vobi);
        crawler.Crawl(3);
        const qint64 crawlMs = timer.elapsed();
        if (!crawler.Failed()) {
            crawler.RandomClicks(300, 20240611);
        }
        EXPECT_TRUE(crawler.Healthy(QStringLiteral("the end")));
        EXPECT_GT(crawler.Places().size(), 5);
        std::printf(
            "crawl as %s: %lld places visited in %lld ms, %d clicks in all, %lld ms; "
            "windows opened: %s; places: %s\n",
            who, static_cast<long long>(crawler.Places().size()), static_cast<long long>(crawlMs),
            crawler.Clicks(), static_cast<long long>(timer.elapsed()),
            qPrintable(crawler.DistinctWindows().join(QStringLiteral(", "))),
            qPrintable(crawler.Places().join(QStringLiteral("; "))));
    }
    test::TempFolder root_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(Crawl, EveryWindowAsVisitor) {
    test::ProgramDriver vobi(root_);
    ASSERT_TRUE(vobi.Started()) << vobi.Output().toStdString();
    ASSERT_TRUE(vobi.EnterAsVisitor());
    Run(vobi, "visitor");
}

TEST_F(Crawl, EveryWindowLoggedIn) {
    test::ServerProcess server;
    ASSERT_TRUE(server.started());
    test::ProgramDriver vobi(root_, {"--service-url", server.baseUrl()});
    ASSERT_TRUE(vobi.Started());
    ASSERT_TRUE(vobi.WaitWindow("VobiWnd"));
    // Registers an account through the program, then logs in with it.
    const int login = vobi.Window("VobiWnd").value("id").toInt();
    ASSERT_TRUE(vobi.Click("VobiWnd", "BtnRegister"));
    const int reg = vobi.WaitNewestWindow({login});
    ASSERT_NE(reg, 0);
    for (const auto& [control, text] :
         {std::pair{"UserName", "crawler"}, std::pair{"PassWord", "secret1"},
          std::pair{"PassWordOk", "secret1"}}) {
        ASSERT_TRUE(vobi
                        .Request(QJsonObject{
                            {"cmd", "text"}, {"window", reg}, {"control", control}, {"text", text}})
                        .value("ok")
                        .toBool());
    }
    ASSERT_TRUE(
        vobi.Request(QJsonObject{{"cmd", "click"}, {"window", reg}, {"control", "BtnRegister"}})
            .value("ok")
            .toBool());
    // The registration answer comes from a worker: its message window opens when it is there.
    const int message = vobi.WaitNewestWindow({login, reg});
    ASSERT_NE(message, 0);
    vobi.Request(QJsonObject{{"cmd", "click"}, {"window", message}, {"control", "btnsure"}});
    ASSERT_TRUE(vobi.Click("VobiWnd", "BtnLogin"));
    ASSERT_TRUE(vobi.WaitWindow("VobiMainFrame", 20000));
    ASSERT_TRUE(vobi.State().value("loggedIn").toBool());
    Run(vobi, "logged-in user");
}

}  // namespace
}  // namespace vobi
