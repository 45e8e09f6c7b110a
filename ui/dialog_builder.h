#pragma once

// CDialogBuilder: builds a control tree from a layout file of the skin (see ui/README.md
// for the format). The parsed markup is kept, so building the same list item many times
// parses it once.

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace vobi {

class CControlUI;
class CPaintManagerUI;

struct MarkupNode {
    QString tag;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<MarkupNode> children;
    QString Attribute(const QString& name) const;
};

// Creates controls of classes the library does not know ("Study", "Home", ...).
class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(const QString& className) = 0;
};

// The control of a layout class name, or null for an unknown name.
CControlUI* CreateControlByClass(const QString& className);

// Parses layout text. On failure returns null and sets `error` (with the line number).
std::shared_ptr<const MarkupNode> ParseMarkup(const QString& xml, QString* error);

class CDialogBuilder {
public:
    // Builds the layout file `file`. When `parent` (a container) is given, the controls are
    // added to it; otherwise the first control is returned as the root for the manager.
    // Window settings of the file (size, caption, fonts, styles) go to `manager`.
    CControlUI* Create(const QString& file, IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    // Builds again from the markup already loaded.
    CControlUI* Create(IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    CControlUI* CreateFromString(const QString& xml, IDialogBuilderCallback* callback = nullptr,
                                 CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);

    const MarkupNode* GetMarkup() const { return markup_.get(); }
    QString GetLastError() const { return error_; }

private:
    CControlUI* Build(const MarkupNode& node, IDialogBuilderCallback* callback,
                      CPaintManagerUI* manager, CControlUI* parent, int depth);
    void ApplyWindow(const MarkupNode& window, CPaintManagerUI* manager, int depth);

    std::shared_ptr<const MarkupNode> markup_;
    QString file_;
    QString error_;
};

}  // namespace vobi
