#pragma once

#include <QString>
#include <QStringList>

namespace vobi {

class WindowImplBase;

// What a page may ask of the main window that shows it.
class PageHost {
public:
    // The tabs, in the order of the tab options and of the "tabMain" layout.
    enum Tab { kHome = 0, kRead, kStudy, kWrite, kListen, kExam, kGame, kTabCount };

    virtual WindowImplBase& Window() = 0;
    virtual int CurrentTab() const = 0;
    // Selects a tab as a click on its option would.
    virtual void SelectTab(int tab) = 0;
    // Runs the settings window (modal).
    virtual void OpenSettings() = 0;
    // Runs the login window; true when a user logged in (the frame has then switched to them).
    virtual bool Login() = 0;
    // Runs the hard-word book (modal) and acts on its result.
    virtual void OpenHardWordBook() = 0;
    // Runs the translation window (modal).
    virtual void OpenTranslation() = 0;

protected:
    ~PageHost() = default;
};

// One tab of the main window. The frame builds its routing table from the control names a
// page claims: a click on one of them goes to that page and to no other. Selection changes,
// list selections, keys and timers go to the page on show. A page that is not built yet
// claims nothing and is simply not routed.
class CPage {
public:
    virtual ~CPage() = default;

    // The buttons (and other clicked controls) whose clicks this page takes.
    virtual QStringList ClickNames() const { return {}; }
    // After the main window and its layout exist: find the page's lasting controls.
    virtual void Attach() {}
    // The tab was selected / is being left for another one.
    virtual void Enter() {}
    virtual void Leave() {}

    virtual void Click(const QString& name) { static_cast<void>(name); }
    // "selectchanged" of an option inside the page.
    virtual void OptionChanged(const QString& name) { static_cast<void>(name); }
    // "itemselect" of a list inside the page.
    virtual void ItemSelect(const QString& list, int index) {
        static_cast<void>(list);
        static_cast<void>(index);
    }
    // A key while the page is shown; true when consumed. `editing`: a text box has the focus.
    virtual bool Key(int key, bool editing) {
        static_cast<void>(key);
        static_cast<void>(editing);
        return false;
    }
    // A timer of the main window while the page is shown.
    virtual void Timer(int id) { static_cast<void>(id); }
};

}  // namespace vobi
