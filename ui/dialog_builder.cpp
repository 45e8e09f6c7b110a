/*
 * Turns layout markup into a tree of controls. ParseMarkup reads the text into MarkupNode values
 * under a root node without a tag; the Create overloads get that tree from the skin's cache, a
 * file or a string, keep it in markup_ and pass it to Build. Build walks the nodes in document
 * order: a Window first goes through ApplyWindow, which hands sizes, fonts, defaults and styles to
 * the manager, and then its children become controls. The order matters, since Build asks the
 * manager for those defaults and styles while it sets up a control.
 */
#include "ui/dialog_builder.h"

#include "platform/trace.h"
#include "ui/container.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "ui/paint_manager.h"
#include "ui/skin_package.h"

#include <QXmlStreamReader>

namespace vobi {

// Returns the first match. A missing attribute gives a null QString, which toInt() reads as 0 and
// isEmpty() treats like an attribute that is present but empty.
QString MarkupNode::Attribute(const QString& name) const {
    for (const auto& [k, v] : attributes) {
        if (k == name) {
            return v;
        }
    }
    return QString();
}

// The match is exact and case-sensitive: "Button" yields a control, "button" yields null. The
// caller receives a new control and has to add it to a container, return it or delete it.
CControlUI* CreateControlByClass(const QString& c) {
    if (c == u"Control")
        return new CControlUI;
    if (c == u"Container")
        return new CContainerUI;
    if (c == u"VerticalLayout")
        return new CVerticalLayoutUI;
    if (c == u"HorizontalLayout")
        return new CHorizontalLayoutUI;
    if (c == u"TileLayout")
        return new CTileLayoutUI;
    if (c == u"TabLayout")
        return new CTabLayoutUI;
    if (c == u"Label")
        return new CLabelUI;
    if (c == u"Text")
        return new CTextUI;
    if (c == u"Button")
        return new CButtonUI;
    if (c == u"Option")
        return new COptionUI;
    if (c == u"CheckBox")
        return new CCheckBoxUI;
    if (c == u"Progress")
        return new CProgressUI;
    if (c == u"Edit")
        return new CEditUI;
    if (c == u"RichEdit")
        return new CRichEditUI;
    if (c == u"List")
        return new CListUI;
    if (c == u"ListLabelElement")
        return new CListLabelElementUI;
    if (c == u"ListContainerElement")
        return new CListContainerElementUI;
    if (c == u"ScrollBar")
        return new CScrollBarUI(false);
    if (c == u"ActiveX" || c == u"WebBrowser" || c == u"Flash")
        return new CActiveXUI;
    return nullptr;
}

std::shared_ptr<const MarkupNode> ParseMarkup(const QString& xml, QString* error) {
    QXmlStreamReader reader(xml);
    auto root = std::make_shared<MarkupNode>();
    // Holds the path from the root to the open element. The pointers survive the growth of the
    // children vectors, because a vector gains an entry only while its owner is on top, when the
    // earlier children are already popped. With B and C inside A, B is off the stack before adding
    // C can move it.
    std::vector<MarkupNode*> stack{root.get()};
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            MarkupNode node;
            node.tag = reader.name().toString();
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                node.attributes.emplace_back(a.name().toString(), a.value().toString());
            }
            stack.back()->children.push_back(std::move(node));
            stack.push_back(&stack.back()->children.back());
        } else if (token == QXmlStreamReader::EndElement) {
            stack.pop_back();
        }
    }
    // Malformed text ends the loop too, so this test must come before the partly built tree is
    // used.
    if (reader.hasError()) {
        if (error) {
            *error =
                QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
        }
        return nullptr;
    }
    if (root->children.empty()) {
        if (error) {
            *error = QStringLiteral("no element");
        }
        return nullptr;
    }
    return root;
}

CControlUI* CDialogBuilder::Create(const QString& file, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    file_ = file;
    // A hit skips reading and parsing. A miss leaves markup_ null and drops the previous layout,
    // so after a failure below the overload without a file name returns null as well.
    markup_ = SkinPackage::Instance().CachedMarkup(file);
    if (!markup_) {
        bool found = false;
        const QByteArray data = SkinPackage::Instance().ReadFile(file, &found);
        if (!found) {
            error_ = QStringLiteral("%1: not found in the skin").arg(file);
            DebugTrace(error_);
            return nullptr;
        }
        QString err;
        markup_ = ParseMarkup(QString::fromUtf8(data), &err);
        if (!markup_) {
            error_ = QStringLiteral("%1: %2").arg(file, err);
            DebugTrace(error_);
            return nullptr;
        }
        // Reached only by markup that parsed; a missing or malformed file is read again at the
        // next call.
        SkinPackage::Instance().CacheMarkup(file, markup_);
    }
    return Create(callback, manager, parent);
}

CControlUI* CDialogBuilder::CreateFromString(const QString& xml, IDialogBuilderCallback* callback,
                                             CPaintManagerUI* manager, CControlUI* parent) {
    QString err;
    markup_ = ParseMarkup(xml, &err);
    if (!markup_) {
        error_ = err;
        DebugTrace(QStringLiteral("layout text: %1").arg(err));
        return nullptr;
    }
    return Create(callback, manager, parent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    if (!markup_) {
        return nullptr;
    }
    error_.clear();
    return Build(*markup_, callback, manager, parent, 0);
}

void CDialogBuilder::ApplyWindow(const MarkupNode& window, CPaintManagerUI* manager, int depth) {
    if (!manager) {
        return;
    }
    // Attributes are passed on before the child elements are read, so the values of an included
    // Window reach the manager after those of the Window that includes it.
    for (const auto& [k, v] : window.attributes) {
        if (k == u"size") {
            manager->SetInitSize(ParseSize(v));
        } else if (k == u"mininfo") {
            manager->SetMinInfo(ParseSize(v));
        } else if (k == u"maxinfo") {
            manager->SetMaxInfo(ParseSize(v));
        } else if (k == u"caption") {
            manager->SetCaptionRect(ParseRect(v));
        } else if (k == u"sizebox") {
            manager->SetSizeBox(ParseMargins(v));
        } else if (k == u"roundcorner") {
            manager->SetRoundCorner(ParseSize(v));
        }
    }
    for (const MarkupNode& child : window.children) {
        if (child.tag == u"Font") {
            bool ok = false;
            const int id = child.Attribute(QStringLiteral("id")).toInt(&ok);
            if (!ok) {
                continue;
            }
            const QFont f = MakeUiFont(child.Attribute(QStringLiteral("name")),
                                       child.Attribute(QStringLiteral("size")).toInt(),
                                       ParseBool(child.Attribute(QStringLiteral("bold"))),
                                       ParseBool(child.Attribute(QStringLiteral("italic"))),
                                       ParseBool(child.Attribute(QStringLiteral("underline"))));
            manager->AddFont(id, f, ParseBool(child.Attribute(QStringLiteral("default"))));
            if (ParseBool(child.Attribute(QStringLiteral("shared")))) {
                SetSharedFont(id, f);
            }
        } else if (child.tag == u"Default") {
            manager->SetDefaultAttributeList(child.Attribute(QStringLiteral("name")),
                                             child.Attribute(QStringLiteral("value")));
        } else if (child.tag == u"Style") {
            CPaintManagerUI::AttributeList list;
            for (const auto& [k, v] : child.attributes) {
                // These two say where the list is filed; the rest are attributes for controls. A
                // Style with both is registered twice, as defaults of the class and under its
                // name.
                if (k != u"name" && k != u"class") {
                    list.emplace_back(k, v);
                }
            }
            const QString cls = child.Attribute(QStringLiteral("class"));
            if (!cls.isEmpty()) {
                manager->AddDefaultAttributes(cls, list);
            }
            const QString name = child.Attribute(QStringLiteral("name"));
            if (!name.isEmpty()) {
                manager->SetStyle(name, list);
            }
        } else if (child.tag == u"Include" && depth < 8) {
            CDialogBuilder inner;
            // The depth test bounds the recursion. Starting from depth 0, includes are followed at
            // depths 0 to 7, so a file that includes itself stops after eight nested levels.
            const QString source = child.Attribute(QStringLiteral("source"));
            auto markup = SkinPackage::Instance().CachedMarkup(source);
            if (!markup) {
                bool found = false;
                const QByteArray data = SkinPackage::Instance().ReadFile(source, &found);
                QString err;
                markup = found ? ParseMarkup(QString::fromUtf8(data), &err) : nullptr;
                if (!markup) {
                    DebugTrace(QStringLiteral("include %1: %2")
                                   .arg(source, found ? err : QStringLiteral("not found")));
                    continue;
                }
                SkinPackage::Instance().CacheMarkup(source, markup);
            }
            for (const MarkupNode& top : markup->children) {
                if (top.tag == u"Window") {
                    ApplyWindow(top, manager, depth + 1);
                }
            }
        }
    }
}

// Returns the first control built, or null. With a container as parent, the controls are added to
// it; with no parent, only the first one at this level is kept, as the caller's root.
CControlUI* CDialogBuilder::Build(const MarkupNode& node, IDialogBuilderCallback* callback,
                                  CPaintManagerUI* manager, CControlUI* parent, int depth) {
    CControlUI* first = nullptr;
    CContainerUI* container = parent ? parent->AsContainer() : nullptr;
    for (const MarkupNode& child : node.children) {
        if (child.tag == u"Window") {
            // The whole Window is read before its controls are built, so a Default or Style that
            // stands after a control in the file still applies to it. The controls inside go to
            // the same parent, as a Window makes no control of its own.
            ApplyWindow(child, manager, depth);
            CControlUI* c = Build(child, callback, manager, parent, depth + 1);
            if (!first) {
                first = c;
            }
            continue;
        }
        if (child.tag == u"Font" || child.tag == u"Default" || child.tag == u"Style" ||
            child.tag == u"Include") {
            continue;  // window settings, read by ApplyWindow
        }
        CControlUI* c = CreateControlByClass(child.tag);
        // The callback is asked only for names that CreateControlByClass does not know. If it has
        // no answer either, the element is dropped with everything inside it.
        if (!c && callback) {
            c = callback->CreateControl(child.tag);
        }
        if (!c) {
            DebugTrace(QStringLiteral("%1: unknown control class %2").arg(file_, child.tag));
            continue;
        }
        // Defaults of the class, then named styles, then the element's own attributes.
        if (manager) {
            for (const auto& [k, v] : manager->GetDefaultAttributes(child.tag)) {
                c->SetAttribute(k, v);
            }
            const QString styles = child.Attribute(QStringLiteral("style"));
            // Styles apply from left to right: with "a b", a key found in both is set from a and
            // then from b.
            for (const QString& s : styles.split(u' ', Qt::SkipEmptyParts)) {
                for (const auto& [k, v] : manager->GetStyle(s)) {
                    c->SetAttribute(k, v);
                }
            }
        }
        for (const auto& [k, v] : child.attributes) {
            if (k != u"style") {
                c->SetAttribute(k, v);
            }
        }
        // Children are added to c before c joins its own parent, so the return value is not needed
        // here. Children of a control that is not a container are skipped.
        if (!child.children.empty() && c->AsContainer()) {
            Build(child, callback, manager, c, depth + 1);
        }
        if (container) {
            container->Add(c);
        } else if (parent) {
            // Only containers take children.
            delete c;
            // c is already deleted, so it must not reach the assignment to first below.
            continue;
        }
        if (!first) {
            first = c;
        } else if (!container) {
            delete c;  // a second top-level control has nowhere to go
        }
    }
    return first;
}

}  // namespace vobi
