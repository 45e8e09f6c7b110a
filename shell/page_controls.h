#pragma once

#include "ui/container.h"
#include "ui/controls.h"
#include "ui/window.h"

#include <QString>

namespace vobi {

// The controls of one tab page of the main window, found below the page's own container
// first (pages share some control names) and then in the whole window. The container is
// looked up once, by its layout class ("Write", "Listen", ...).
class PageControls {
public:
    PageControls(WindowImplBase& window, QString pageClass)
        : window_(window), pageClass_(std::move(pageClass)) {}

    CControlUI* Find(const QString& name) const {
        if (!page_) {
            if (CControlUI* root = window_.GetManager().GetRoot()) {
                root->Visit([this](CControlUI* c) {
                    if (c->GetClass() == pageClass_ && c->AsContainer()) {
                        page_ = c->AsContainer();
                        return false;
                    }
                    return true;
                });
            }
        }
        if (page_) {
            if (CControlUI* c = page_->FindSubControlByName(name)) {
                return c;
            }
        }
        return window_.FindControl(name);
    }
    template <typename T>
    T* Find(const QString& name) const {
        return dynamic_cast<T*>(Find(name));
    }
    void Show(const QString& name, bool visible) const {
        if (CControlUI* c = Find(name)) {
            c->SetVisible(visible);
        }
    }
    bool Visible(const QString& name) const {
        CControlUI* c = Find(name);
        return c && c->IsVisible();
    }
    void Enable(const QString& name, bool enabled) const {
        if (CControlUI* c = Find(name)) {
            c->SetEnabled(enabled);
        }
    }
    void SetText(const QString& name, const QString& text) const {
        if (CControlUI* c = Find(name)) {
            c->SetText(text);
        }
    }
    QString Text(const QString& name) const {
        CControlUI* c = Find(name);
        return c ? c->GetText() : QString();
    }
    void Focus(const QString& name) const {
        if (CControlUI* c = Find(name)) {
            c->SetFocus();
        }
    }
    bool Checked(const QString& name) const {
        auto* o = Find<COptionUI>(name);
        return o && o->IsSelected();
    }
    // Selects or clears an option; `notify`: send "selectchanged" as a click would.
    void SetChecked(const QString& name, bool check, bool notify = false) const {
        if (auto* o = Find<COptionUI>(name)) {
            o->Selected(check, notify);
        }
    }

private:
    WindowImplBase& window_;
    QString pageClass_;
    mutable CContainerUI* page_ = nullptr;
};

}  // namespace vobi
