#include "shell/write_wrong_wnd.h"

#include "content/dictionary.h"
#include "learning/write_test.h"
#include "ui/list.h"
#include "wordtools/hard_word_store.h"

namespace vobi {
namespace {

// The hard-word store takes an apostrophe as a backquote.
QString StoreForm(const QString& word) {
    return QString(word).replace(u'\'', u'`');
}

}  // namespace

void CWriteWrongWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        FillWrongList();
        return;
    }
    if (msg.sType == u"click" && msg.pSender) {
        const QString name = msg.pSender->GetName();
        if (name == u"Add") {
            auto* list = FindControl<CListUI>(QStringLiteral("list"));
            for (int i = 0; list && i < list->GetCount(); ++i) {
                auto* item = list->GetItemAt(i)->AsContainer();
                if (item && item->FindSubControlByName(QStringLiteral("Add")) == msg.pSender) {
                    AddOneWord(i);
                    return;
                }
            }
            return;
        }
        if (name == u"AddAllWrongWord") {
            AddAllWords();
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

void CWriteWrongWnd::FillWrongList() {
    auto* list = FindControl<CListUI>(QStringLiteral("list"));
    if (!list) {
        return;
    }
    list->RemoveAll();
    for (const QString& word : words_) {
        CControlUI* item = itemBuilder_.GetMarkup()
                               ? itemBuilder_.Create(nullptr, &GetManager())
                               : itemBuilder_.Create(QStringLiteral("list_item_wrong.xml"), nullptr,
                                                     &GetManager());
        CContainerUI* box = item ? item->AsContainer() : nullptr;
        if (!box) {
            delete item;
            return;
        }
        list->Add(box);
        if (CControlUI* c = box->FindSubControlByName(QStringLiteral("word"))) {
            c->SetText(word);
        }
        QString meaning;
        if (dictionary_.LookUpWord(StoreForm(word))) {
            meaning = CutAtAmpersand(dictionary_.entryMeaning);
        }
        if (CControlUI* c = box->FindSubControlByName(QStringLiteral("JieShi"))) {
            c->SetToolTip(meaning);
            c->SetText(QStringLiteral("{f 1}") + meaning + QStringLiteral("{/f}"));
        }
        CControlUI* add = box->FindSubControlByName(QStringLiteral("Add"));
        CControlUI* over = box->FindSubControlByName(QStringLiteral("AddOver"));
        if (add && over) {
            const bool inBook = hardWords_.CheckDb(hardWords_.userFile, StoreForm(word));
            add->SetVisible(!inBook);
            over->SetVisible(inBook);
        }
    }
}

void CWriteWrongWnd::MarkAdded(int index) {
    auto* list = FindControl<CListUI>(QStringLiteral("list"));
    CControlUI* item = list ? list->GetItemAt(index) : nullptr;
    CContainerUI* box = item ? item->AsContainer() : nullptr;
    if (!box) {
        return;
    }
    if (CControlUI* c = box->FindSubControlByName(QStringLiteral("Add"))) {
        c->SetVisible(false);
    }
    if (CControlUI* c = box->FindSubControlByName(QStringLiteral("AddOver"))) {
        c->SetVisible(true);
    }
}

void CWriteWrongWnd::AddOneWord(int index) {
    if (index < 0 || index >= words_.size()) {
        return;
    }
    // A word already in the book stays as it is (adding it again would only log a failure).
    const QString word = StoreForm(words_.at(index));
    if (!hardWords_.CheckDb(hardWords_.userFile, word)) {
        hardWords_.SetHardWord(false, word, 0);
    }
    MarkAdded(index);
}

void CWriteWrongWnd::AddAllWords() {
    for (int i = 0; i < words_.size(); ++i) {
        AddOneWord(i);
    }
}

}  // namespace vobi
